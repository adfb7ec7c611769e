// What Rename refuses and what it keeps: an edit that put the modification time back, a caller who
// may not write the source or cannot keep its owner (judged as the kernel judges, ACL included),
// the source's access list and extended attributes, and a source reached through a symbolic link.
#include "child.h"
#include "common/qtpath.h"
#include "core/failure.h"
#include "files/replacesource.h"
#include "privileges.h"
#include "trashkit.h"
#include <QFile>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using namespace linotvor;
using faults::madeFrom;
using faults::readFile;
using faults::ScratchFolder;
using faults::writeFile;
using linotvor::testing::qtPath;
using linotvor::testing::runningAsRoot;
namespace fs = std::filesystem;

// Both contents are ten bytes long and differ in one character, so the size cannot tell a replaced
// file from an untouched one. The tests compare whole contents for that reason.
const std::string kOld = "old/text\r\n";
const std::string kNew = "old(text\r\n";

// Turns the outcome into text that a test can compare and a child process can pass to say(): the
// Failure's message, or "replaced" when the call returns. An exception of any other type is not
// caught and ends the test.
std::string refusalOf(const FinishedRun& made)
{
    try {
        replaceSourceByResult(qtPath(made.source), qtPath(made.result), made);
    } catch (const Failure& failure) {
        return failure.what();
    }
    return "replaced";
}

// As `dd conv=notrunc` then `touch -r`: the same size, other bytes, the old modification time.
void editInPlaceKeepingTheTime(const std::string& path)
{
    // Taken before the write, since the write itself moves the modification time.
    struct stat before {};
    ::stat(path.c_str(), &before);
    // No O_TRUNC: the file keeps its identity and its length, as an in-place edit does.
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    // One byte at offset 0: "old/text" becomes "Xld/text", still ten bytes.
    ASSERT_EQ(::pwrite(fd, "X", 1, 0), 1);
    // futimens wants the access time first, then the modification time. The change time cannot be
    // set this way and moves on with the call, so it is the trace such an edit leaves in the
    // file's metadata.
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::futimens(fd, times), 0);
    ::close(fd);
}

bool haveAclAndAttributeTools()
{
    // All four must be there: the access-list test sets both kinds of data and reads both back.
    return faults::haveProgram("setfacl") && faults::haveProgram("getfacl") && faults::haveProgram("setfattr")
        && faults::haveProgram("getfattr");
}

// One edit per case, to the source or to the result, with a message of its own for each, so the
// refusal also tells which file was touched.
TEST(RenameChecks, AnEditThatPutTheTimeBackIsRefused)
{
    const struct {
        const char* edited;
        const char* refusal;
    } cases[] = {
        {"a.txt", "исходный файл изменён после запуска"},
        {"a.ltv", "файл результата изменён или подменён после запуска"},
    };
    for (const auto& c : cases) {
        const ScratchFolder scratch;
        const faults::DataHome home(scratch.path("data"));
        writeFile(scratch.path("a.txt"), kOld);
        writeFile(scratch.path("a.ltv"), kNew);
        // Has to come before the edit: the record must describe the files as the run left them, or
        // there would be no difference to find.
        const FinishedRun made = madeFrom(scratch.path("a.txt"), scratch.path("a.ltv"));
        editInPlaceKeepingTheTime(scratch.path(c.edited));
        // Read after the edit, so the comparison below shows that the refusal left the edited
        // bytes alone.
        const std::string edited = readFile(scratch.path(c.edited));
        EXPECT_EQ(refusalOf(made), c.refusal) << c.edited;
        EXPECT_EQ(readFile(scratch.path(c.edited)), edited) << c.edited;
        EXPECT_TRUE(fs::exists(scratch.path("a.txt")) && fs::exists(scratch.path("a.ltv"))) << c.edited;
    }
}

// The source is root's and the caller is not. Without the right to write, the refusal names that
// right; with it, the owner is what stands in the way, as the new file would belong to the caller.
TEST(RenameChecks, ACallerWhoMayNotWriteTheSourceOrKeepItsOwnerIsRefused)
{
    if (!runningAsRoot())
        GTEST_SKIP() << "another user's file needs root to make";
    const char* kMayNotWrite = "у вас нет права изменять исходный файл";
    const char* kOwnerLost = "владельца и группу исходного файла сохранить нельзя: он принадлежит другому пользователю";
    struct Case {
        const char* name;
        mode_t mode;
        const char* acl;   // setfacl -m, or none
        const char* refusal;
    };
    // In the last two cases the mode bits alone mislead. With 0600 and u:nobody:rw, nobody may
    // write through the named entry. With 0666 and u:nobody:r, the named entry is the one that
    // applies to nobody, so the rw for others is not consulted and writing is denied.
    const Case cases[] = {
        {"readable by all", 0644, nullptr, kMayNotWrite},
        {"writable by all", 0666, nullptr, kOwnerLost},
        {"writable through a named user's entry", 0600, "u:nobody:rw", kOwnerLost},
        {"denied by a named user's entry though others may write", 0666, "u:nobody:r", kMayNotWrite},
    };
    for (const Case& c : cases) {
        // Missing tools drop just the cases with an access list; those made by mode alone still
        // run.
        if (c.acl && !haveAclAndAttributeTools()) {
            std::cout << "skipped: " << c.name << ": setfacl is not installed\n";
            continue;
        }
        const ScratchFolder scratch;   // a folder everyone may write, as a shared one
        const std::string source = scratch.path("a.txt");
        writeFile(source, kOld);
        ::chmod(source.c_str(), c.mode);
        // Must follow the chmod: once a file has an access list, chmod's group bits set its mask,
        // and 0600 would then void the rw given to nobody.
        if (c.acl) {
            ASSERT_EQ(std::system(("setfacl -m " + std::string(c.acl) + " " + faults::quoted(source)).c_str()), 0);
        }
        // Root passes the kernel's permission checks, so the caller has to be someone else. A
        // child gives up root, and the parent keeps it for the next case and for the checks below.
        const faults::ChildEnd end = faults::runInChild([&](const auto& say) {
            if (!faults::dropRoot())
                return 3;
            const faults::DataHome home(scratch.path("data"));
            // Written after root is dropped, so the result belongs to the caller while the source
            // stays root's.
            writeFile(scratch.path("a.ltv"), kNew);
            say(refusalOf(madeFrom(source, scratch.path("a.ltv"))));
            return 0;
        });
        ASSERT_TRUE(end.cleanExit()) << c.name;
        EXPECT_EQ(end.report, c.refusal) << c.name;
        struct stat after {};
        ::stat(source.c_str(), &after);
        EXPECT_EQ(readFile(source), kOld) << c.name;
        EXPECT_EQ(after.st_uid, 0u) << c.name << ": still root's";
        // A refusal must leave no trash entry for a file that was not replaced.
        EXPECT_FALSE(fs::exists(scratch.path("data/Trash/info/a.txt.trashinfo"))) << c.name;
    }
}

TEST(RenameChecks, TheSourceKeepsItsAccessListAndExtendedAttributes)
{
    if (!haveAclAndAttributeTools())
        GTEST_SKIP() << "setfacl or setfattr is not installed";
    const ScratchFolder scratch;
    const faults::DataHome home(scratch.path("data"));
    const std::string source = scratch.path("a.txt");
    writeFile(source, kOld);
    ::chmod(source.c_str(), 0600);
    const std::string q = faults::quoted(source);
    // setfacl works out the mask from the entries, here rw from nobody's rw and the group's r. The
    // && makes a failure of either command fail the assertion.
    ASSERT_EQ(std::system(("setfacl -m u:nobody:rw,g::r " + q + " && setfattr -n user.note -v kept " + q).c_str()), 0)
        << "the file system takes no ACL or no user attributes";
    // Without the header, the listing holds the entries alone and can be compared as text before
    // and after.
    const std::string acl = faults::outputOf("getfacl -cp " + q);
    // Makes sure the entry really took hold; otherwise two plain listings would match and prove
    // nothing.
    ASSERT_NE(acl.find("user:nobody:rw-"), std::string::npos) << acl;
    writeFile(scratch.path("a.ltv"), kNew);   // a result that carries neither
    ::chmod(scratch.path("a.ltv").c_str(), 0600);

    EXPECT_EQ(refusalOf(madeFrom(source, scratch.path("a.ltv"))), "replaced");
    EXPECT_EQ(readFile(source), kNew);
    EXPECT_EQ(faults::outputOf("getfacl -cp " + q), acl) << "mask and entries as they were";
    EXPECT_EQ(faults::outputOf("getfattr --absolute-names --only-values -n user.note " + q), "kept");
}

// The result lies beside the link and the target in another folder, so the replaced name and the
// result's name are in different folders of one file system.
TEST(RenameChecks, ThroughASymbolicLinkTheFileItPointsToIsReplacedAndTheLinkStays)
{
    const ScratchFolder scratch;
    const std::string data = scratch.path("data");
    const faults::DataHome home(data);
    fs::create_directory(scratch.path("real"));
    const std::string target = scratch.path("real/a.txt");
    writeFile(target, kOld);
    // A relative target is resolved from the link's own folder, so it must still read exactly
    // "real/a.txt" afterwards.
    fs::create_symlink("real/a.txt", scratch.path("link.txt"));
    writeFile(scratch.path("link.ltv"), kNew);

    EXPECT_EQ(refusalOf(madeFrom(scratch.path("link.txt"), scratch.path("link.ltv"))), "replaced");
    ASSERT_TRUE(fs::is_symlink(scratch.path("link.txt")));
    EXPECT_EQ(fs::read_symlink(scratch.path("link.txt")), "real/a.txt");
    EXPECT_EQ(readFile(target), kNew);
    EXPECT_FALSE(fs::exists(scratch.path("link.ltv")));
    EXPECT_EQ(faults::trashedContents(data + "/Trash"), std::vector<std::string>{kOld});
    // The trash remembers the file that was replaced, not the link.
    EXPECT_NE(readFile(data + "/Trash/info/a.txt.trashinfo").find("\nPath=" + fs::canonical(target).string() + "\n"),
              std::string::npos);
}

// A rename or a hard link cannot cross file systems, so a result beside the link cannot take the
// name of a target on another one. Both files and the link must stay as they were.
TEST(RenameChecks, ALinkToAnotherFileSystemIsRefused)
{
    struct stat here {}, shm {};
    const ScratchFolder scratch;
    // Different st_dev values mean different file systems. With /dev/shm absent, or on the same
    // device as the scratch folder, the case cannot be made.
    if (::stat("/dev/shm", &shm) != 0 || ::stat(scratch.root().c_str(), &here) != 0 || shm.st_dev == here.st_dev)
        GTEST_SKIP() << "no second file system at hand";
    const faults::DataHome home(scratch.path("data"));
    const ScratchFolder elsewhere;   // only its name: the file itself goes to /dev/shm
    const std::string target = "/dev/shm/" + elsewhere.root().filename().string() + ".txt";
    writeFile(target, kOld);
    fs::create_symlink(target, scratch.path("link.txt"));
    writeFile(scratch.path("link.ltv"), kNew);

    EXPECT_EQ(refusalOf(madeFrom(scratch.path("link.txt"), scratch.path("link.ltv"))),
              "исходный файл — ссылка на файл на другом диске, чем файл результата");
    EXPECT_TRUE(fs::is_symlink(scratch.path("link.txt")));
    EXPECT_EQ(readFile(target), kOld);
    EXPECT_EQ(readFile(scratch.path("link.ltv")), kNew);
    // The target lies outside the scratch folders, so it has to be removed by hand.
    fs::remove(target);
}

} // namespace
