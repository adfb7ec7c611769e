/*
 * Tests file lookups and the replacing of one file by another on real files in a scratch folder.
 * Lookups separate three outcomes: an ordinary file, nothing suitable (an empty name from
 * FindFile), and a Failure. For replaceFile, success must move the content and keep the target's
 * permissions, while a refusal must leave both files as they were. Cases that depend on permission
 * bits are skipped for root, whom those bits do not stop.
 */
#include "core/failure.h"
#include "core/filesystem.h"
#include "core/replacefile.h"
#include "common/scratch.h"
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace linotvor;
using linotvor::testing::readBytes;
using linotvor::testing::runningAsRoot;
using linotvor::testing::ScratchFolder;

namespace {

// The mask drops the file type and keeps the permission bits with setuid, setgid and sticky. A
// failed stat gives 0, which differs from the nonzero modes the tests expect.
mode_t permissionsOf(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return 0;
    return status.st_mode & 07777;
}

// lstat does not follow links, so a dangling link counts as existing here.
bool exists(const std::string& path)
{
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

class FileSystem : public ::testing::Test {
protected:
    ScratchFolder scratch;
};

TEST_F(FileSystem, FileSizeCountsBytesAndFailsForWhatIsNoFile)
{
    // The CR LF counts as two bytes: 3 + 2 + 4 = 9.
    EXPECT_EQ(FileSize(scratch.write("a.txt", "abc\r\ndefg")), 9);
    EXPECT_EQ(FileSize(scratch.write("empty.txt", "")), 0);
    EXPECT_THROW(FileSize(scratch.path("missing.txt")), Failure);
    EXPECT_THROW(FileSize(""), Failure);
    // stat succeeds on a folder, so this failure has to come from looking at the file's type.
    EXPECT_THROW(FileSize(scratch.root().string()), Failure);
}

TEST_F(FileSystem, FindFileGivesTheNameOfAnOrdinaryFile)
{
    scratch.write("a.txt", "x");
    scratch.write(".hidden", "x");
    ::mkdir(scratch.path("folder").c_str(), 0777);
    ::symlink("a.txt", scratch.path("link.txt").c_str());
    ::symlink("missing.txt", scratch.path("dangling.txt").c_str());
    struct Case {
        std::string path;
        const char* name;
    };
    // An empty name means that no ordinary file is there. Links are followed, so link.txt is found
    // under its own name and the dangling one is not. A path that leads through a file, such as
    // a.txt/inside, counts as absent, not as a Failure.
    const Case cases[] = {
        {scratch.path("a.txt"), "a.txt"},
        {scratch.path("link.txt"), "link.txt"},
        {scratch.path(".hidden"), ".hidden"},   // no hidden attribute here: a dot-file is a file
        {scratch.path("folder"), ""},
        {scratch.path("missing.txt"), ""},
        {scratch.path("dangling.txt"), ""},
        {scratch.path("a.txt/inside"), ""},
        {scratch.path("no/such/a.txt"), ""},
        {"", ""},
        {"/dev/null", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindFile(c.path), c.name) << c.path;
}

TEST_F(FileSystem, FindFileFailsWhenTheLookupItselfFails)
{
    ::symlink("loop", scratch.path("loop").c_str());
    // The link points to itself, so resolving it ends in an error that does not say whether a file
    // exists. That must not pass for the empty name of an absent file.
    EXPECT_THROW(FindFile(scratch.path("loop")), Failure);
    // Root could look into a folder with mode 0, and the lookup would then succeed.
    if (!runningAsRoot()) {
        ::mkdir(scratch.path("locked").c_str(), 0777);
        scratch.write("locked/a.txt", "x");
        ::chmod(scratch.path("locked").c_str(), 0);
        EXPECT_THROW(FindFile(scratch.path("locked/a.txt")), Failure);
    }
}

TEST_F(FileSystem, SameFileKnowsOneFileByEveryName)
{
    const std::string a = scratch.write("a.txt", "A");
    // The content equals that of a.txt, so comparing contents would wrongly make the two one file.
    const std::string b = scratch.write("b.txt", "A");
    ::link(a.c_str(), scratch.path("hard.txt").c_str());
    ::symlink(a.c_str(), scratch.path("soft.txt").c_str());
    ::mkdir(scratch.path("dir").c_str(), 0777);
    struct Case {
        std::string first, second;
        bool same;
    };
    // Two different spellings must lead to one existing file. A missing path still equals itself,
    // although there is no file to look up, but two empty paths are not the same.
    const Case cases[] = {
        {a, a, true},
        {scratch.path("missing.ltv"), scratch.path("missing.ltv"), true},
        {a, scratch.path("hard.txt"), true},
        {scratch.path("soft.txt"), a, true},
        {a, scratch.path("dir/../a.txt"), true},
        {a, b, false},
        {a, scratch.path("missing.ltv"), false},
        {scratch.path("missing1"), scratch.path("missing2"), false},
        {"", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sameFile(c.first, c.second), c.same) << c.first << " " << c.second;
}

TEST_F(FileSystem, ReplaceFilePutsTheReplacementInPlaceWithTheTargetsPermissions)
{
    const std::string target = scratch.write("a.txt", "source");
    const std::string replacement = scratch.write("a.ltv", "result");
    ::chmod(target.c_str(), 0640);
    ::chmod(replacement.c_str(), 0600);
    replaceFile(target, replacement);
    EXPECT_EQ(readBytes(target), "result");
    // The replacement had 0600, so 0640 shows that the target's mode was carried over to it.
    EXPECT_EQ(permissionsOf(target), 0640u);
    EXPECT_FALSE(exists(replacement));
}

TEST_F(FileSystem, ReplaceFileRefusesAndChangesNothing)
{
    const std::string target = scratch.write("a.txt", "source");
    const std::string replacement = scratch.write("a.ltv", "result");
    ::chmod(target.c_str(), 0640);
    ::chmod(replacement.c_str(), 0600);
    ::link(target.c_str(), scratch.path("hard.txt").c_str());

    EXPECT_THROW(replaceFile(scratch.path("missing.txt"), replacement), Failure);
    EXPECT_THROW(replaceFile(target, scratch.path("missing.ltv")), Failure);
    // The target itself and its hard link are one file with the target. POSIX rename does nothing
    // and reports success for two names of one file, so this has to be refused before the rename.
    EXPECT_THROW(replaceFile(target, target), Failure);
    EXPECT_THROW(replaceFile(target, scratch.path("hard.txt")), Failure);
    EXPECT_THROW(replaceFile(target, scratch.root().string()), Failure);
    // Checked once after all five refusals, so a change made by any of them would show here.
    EXPECT_EQ(readBytes(target), "source");
    EXPECT_EQ(readBytes(replacement), "result");
    EXPECT_EQ(permissionsOf(replacement), 0600u);
}

TEST_F(FileSystem, ReplaceFileRefusesAcrossFileSystems)
{
    // rename cannot cross file systems, so the case needs two different device numbers. Without a
    // second file system the test is skipped, not failed.
    struct stat here {}, shm {};
    if (::stat("/dev/shm", &shm) != 0 || ::stat(scratch.root().c_str(), &here) != 0 || shm.st_dev == here.st_dev)
        GTEST_SKIP() << "no second file system at hand";
    char pattern[] = "/dev/shm/linotvor-XXXXXX";
    const int fd = ::mkstemp(pattern);
    ASSERT_GE(fd, 0);
    ::write(fd, "result", 6);
    ::close(fd);
    ::chmod(pattern, 0600);
    const std::string target = scratch.write("a.txt", "source");
    ::chmod(target.c_str(), 0644);
    EXPECT_THROW(replaceFile(target, pattern), Failure);
    EXPECT_EQ(readBytes(target), "source");
    EXPECT_EQ(readBytes(pattern), "result");
    EXPECT_EQ(permissionsOf(pattern), 0600u) << "the permissions given before the rename are taken back";
    ::unlink(pattern);
}

TEST_F(FileSystem, ReplaceFileRefusesInAReadOnlyFolder)
{
    // This has to be asked first, because root's rename would succeed and the expected Failure
    // would not come.
    if (runningAsRoot())
        GTEST_SKIP() << "root writes into read-only folders";
    ::mkdir(scratch.path("ro").c_str(), 0777);
    // Both files are written before the folder becomes 0555, after which no entry can be added,
    // renamed or removed in it.
    const std::string target = scratch.write("ro/a.txt", "source");
    const std::string replacement = scratch.write("ro/a.ltv", "result");
    ::chmod(scratch.path("ro").c_str(), 0555);
    EXPECT_THROW(replaceFile(target, replacement), Failure);
    EXPECT_EQ(readBytes(target), "source");
    EXPECT_EQ(readBytes(replacement), "result");
}

} // namespace
