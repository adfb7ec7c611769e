// Rename puts the source's old content in the desktop's trash before the result takes its name:
// a crash at any step loses no content and never the source's name, what moves at a name meanwhile
// never replaces the source, and where no trash can be had nothing changes. trash-cli, the desktop
// trash's own client, reads and restores what Rename left.
#include "child.h"
#include "common/qtpath.h"
#include "core/failure.h"
#include "core/replacefile.h"
#include "files/replacesource.h"
#include "files/trash.h"
#include "privileges.h"
#include "trashkit.h"
#include <QFile>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <pwd.h>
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

// Apart from the child's exit code 3, for root that could not be dropped: this one makes the
// parent skip, while 3 is left to its assertion.
constexpr int kSkippedChild = 77;   // the child could not set up its fault
const std::string kOld = "old/text\r\n";
const std::string kNew = "old(text\r\n";

// Every file under `folder` but the trash's, by name, with what it holds.
std::map<std::string, std::string> filesBeside(const std::string& folder)
{
    // Hidden names are listed too, so a temporary link left behind shows up as an extra key.
    // Subfolders are not entered.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file())
            files[entry.path().filename().string()] = readFile(entry.path().string());
    return files;
}

bool holds(const std::map<std::string, std::string>& files, const std::string& bytes)
{
    return std::any_of(files.begin(), files.end(), [&](const auto& file) { return file.second == bytes; });
}

// Takes a callable, so the same wrapper serves replaceSourceByResult and a direct replaceFile with
// a step hook.
std::string refusalOf(const std::function<void()>& replace)
{
    try {
        replace();
    } catch (const Failure& failure) {
        return failure.what();
    }
    return "replaced";
}

std::string trashList(const std::string& dataHome)
{
    // The variable is set for this one command, which points trash-list at the test's own trash.
    // Its error output is merged in, so it appears in a failed check's message.
    return faults::outputOf("XDG_DATA_HOME=" + faults::quoted(dataHome) + " trash-list 2>&1");
}

// trash-restore's first offer for files trashed from `folder`, put back at its original path.
void trashRestore(const std::string& dataHome, const std::string& folder)
{
    // trash-restore offers what was trashed from the current folder, hence the cd, and asks for a
    // number, hence the echo. The output is dropped: callers judge by the file that comes back.
    faults::outputOf("cd " + faults::quoted(folder) + " && echo 0 | XDG_DATA_HOME=" + faults::quoted(dataHome)
                     + " trash-restore 2>&1");
}

// The child is killed from the step hook, so what lies on the disk is what that step left, with no
// cleanup run. The parent then looks for both contents by name.
TEST(RenameTrash, ACrashAtEachStepLeavesEveryContentAtAName)
{
    struct Case {
        ReplaceStep killedAfter;
        const char* sourceHolds;
        bool inTrash;
        bool resultNameLeft;
    };
    // In the order of the steps. The source's name changes content at Renamed, with no state in
    // which it is missing. The old content is in the trash from InTrash on, before that change,
    // and the result's name goes last, at Cleaned.
    const Case cases[] = {
        {ReplaceStep::Checked, "old", false, true},
        {ReplaceStep::InTrash, "old", true, true},
        {ReplaceStep::Linked, "old", true, true},
        {ReplaceStep::Renamed, "new", true, true},
        {ReplaceStep::Cleaned, "new", true, false},
    };
    for (const Case& c : cases) {
        // A fresh scene for each case, since the killed child leaves its files half way.
        const faults::RenameScene scene(kOld, kNew);
        const ScratchFolder& scratch = scene.scratch;
        const std::string &source = scene.source, &result = scene.result, &data = scene.data;
        const FinishedRun& made = scene.made;
        const faults::ChildEnd end = faults::runInChild([&](const auto&) {
            const faults::DataHome home(data);
            // Called directly rather than through replaceSourceByResult, because the hook is given
            // here. The identities come from the finished run and trashEntryFor makes the trash
            // entry.
            replaceFile(source, result,
                        {made.sourceIdentity, made.resultIdentity, trashEntryFor, [&](ReplaceStep step) {
                             // SIGKILL cannot be caught, so no destructor or handler gets to tidy
                             // up, just as in a real crash.
                             if (step == c.killedAfter)
                                 ::raise(SIGKILL);
                         }});
            return 0;
        });
        const int step = static_cast<int>(c.killedAfter);
        // Also proves that the step was reached: a hook that never saw it would let the child end
        // with 0.
        ASSERT_EQ(end.signal, SIGKILL) << step;

        // The two names are looked up one by one rather than the whole map compared, as a kill
        // part way may leave a further name in the folder.
        const auto left = filesBeside(scratch.path("work"));
        ASSERT_TRUE(left.contains("a.txt")) << "the source's name never goes missing, step " << step;
        // The std::string makes this a comparison of text, not of two pointers.
        EXPECT_EQ(left.at("a.txt"), c.sourceHolds == std::string("old") ? kOld : kNew) << step;
        EXPECT_EQ(left.contains("a.ltv"), c.resultNameLeft) << step;
        const std::vector<std::string> trashed = faults::trashedContents(data + "/Trash");
        EXPECT_EQ(trashed, c.inTrash ? std::vector<std::string>{kOld} : std::vector<std::string>{}) << step;
        // Both contents reachable by a name: beside the source or in the trash.
        EXPECT_TRUE(holds(left, kNew)) << step;
        // Until the rename the old content is still at the source's name; after it, the trash is
        // the one place left for it.
        EXPECT_TRUE(holds(left, kOld) || !trashed.empty()) << step;
        if (c.inTrash && faults::haveProgram("trash-list")) {
            EXPECT_NE(trashList(data).find(source), std::string::npos) << step << "\n" << trashList(data);
        }
    }
}

// Two replaces in quick succession trash the same name from the same path, possibly with the same
// deletion time. Neither entry may overwrite the other, and spaces and Cyrillic letters in the
// path must survive the trip.
TEST(RenameTrash, RenameThenTrashRestoreBringsBackTheOldBytesTwiceInOneSecond)
{
    if (!faults::haveProgram("trash-list") || !faults::haveProgram("trash-restore"))
        GTEST_SKIP() << "trash-cli is not installed";
    const ScratchFolder scratch;
    const std::string data = scratch.path("data");
    const faults::DataHome home(data);
    fs::create_directory(scratch.path("work"));
    const std::string source = scratch.path("work/отчёт за май.txt");
    const std::string result = scratch.path("work/отчёт за май.ltv");
    // Replacing first by second and then second by third leaves third at the source and the other
    // two in the trash.
    const std::string versions[] = {"first\r\n", "second\r\n", "third\r\n"};
    writeFile(source, versions[0]);
    for (int i = 1; i <= 2; ++i) {
        writeFile(result, versions[i]);
        // The run's record is made anew on each pass: after the first replace another file stands
        // at the source's name, and the old record would no longer fit it.
        replaceSourceByResult(qtPath(source), qtPath(result), madeFrom(source, result));
        EXPECT_EQ(readFile(source), versions[i]);
    }
    const std::string listed = trashList(data);
    std::size_t entries = 0;
    // The space before and the line end after the path keep a longer path from counting. ++at
    // steps past each hit, or the search would find the same one for ever.
    for (std::size_t at = 0; (at = listed.find(" " + source + "\n", at)) != std::string::npos; ++at)
        ++entries;
    EXPECT_EQ(entries, 2u) << listed;

    std::vector<std::string> restored;
    for (int i = 0; i < 2; ++i) {
        fs::remove(source);   // trash-restore never writes over a file
        trashRestore(data, scratch.path("work"));
        restored.push_back(readFile(source));
        // Moved aside, so the name is free for the next restore. On the first pass the remove
        // above takes away "third"; on the second it finds nothing, which is no error.
        fs::rename(source, scratch.path("work/restored" + std::to_string(i)));
    }
    // With equal deletion times the order of the offers is not settled, so the contents are
    // compared sorted.
    std::sort(restored.begin(), restored.end());
    EXPECT_EQ(restored, (std::vector<std::string>{versions[0], versions[1]}));
}

// The hook plays another program that renames its own file over one of the two names at a chosen
// step. The foreign file must neither be taken for the result nor be replaced itself.
TEST(RenameTrash, WhatMovesAtANameBetweenTheCheckAndTheRenameNeverReplacesTheSource)
{
    const std::string other = "another program's file\n";
    struct Case {
        const char* name;
        ReplaceStep at;
        const char* movedOver;   // the name another program renames a file of its own to
        const char* refusal;     // none: replaced by the checked result
        std::string sourceHolds, resultHolds;
    };
    // After Linked the checked result has a second name, so losing a.ltv does not matter: the
    // source gets the new content and the foreign file stays at a.ltv. A foreign file at a.txt is
    // noticed even then, and both names keep what they hold.
    const Case cases[] = {
        // The checked result lost its last name: there is nothing left to link, and nothing replaced.
        {"result swapped after the check", ReplaceStep::Checked, "a.ltv", "файл результата изменён или подменён после запуска",
         kOld, other},
        {"result swapped after the link", ReplaceStep::Linked, "a.ltv", nullptr, kNew, other},
        {"source swapped after the link", ReplaceStep::Linked, "a.txt", "исходный файл изменён после запуска", other, kNew},
    };
    for (const Case& c : cases) {
        const faults::RenameScene scene(kOld, kNew);
        const ScratchFolder& scratch = scene.scratch;
        const std::string &source = scene.source, &result = scene.result, &data = scene.data;
        const FinishedRun& made = scene.made;
        const faults::DataHome home(data);
        // Kept outside "work", so it is not counted among the files there, but within the same
        // scratch folder, so the hook can move it with a plain rename.
        writeFile(scratch.path("other"), other);
        const std::string refusal = refusalOf([&] {
            replaceFile(source, result, {made.sourceIdentity, made.resultIdentity, trashEntryFor, [&](ReplaceStep step) {
                                             if (step == c.at)
                                                 fs::rename(scratch.path("other"), scratch.path("work/") + c.movedOver);
                                         }});
        });
        EXPECT_EQ(refusal, c.refusal ? c.refusal : "replaced") << c.name;
        const auto left = filesBeside(scratch.path("work"));
        // The whole map is compared here, so a leftover temporary name fails the case as well.
        EXPECT_EQ(left, (std::map<std::string, std::string>{{"a.txt", c.sourceHolds}, {"a.ltv", c.resultHolds}}))
            << c.name << ": no hidden name left either";
        // In the last case the swap comes after the InTrash step, so an empty trash means that the
        // entry was taken back.
        EXPECT_EQ(faults::trashedContents(data + "/Trash"), c.refusal ? std::vector<std::string>{} : std::vector<std::string>{kOld})
            << c.name;
    }
}

// Every .trashinfo under `folder`.
int trashInfosUnder(const std::string& folder)
{
    int count = 0;
    // Searches all that lies below, so an entry put in an unexpected place is found too. Folders
    // that may not be opened are passed over instead of throwing.
    for (const auto& entry : fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied))
        count += entry.path().extension() == ".trashinfo";
    return count;
}

// Each case spoils the home trash in one way and expects the message for exactly that. Both files
// must keep their content and no .trashinfo may appear under the scratch folder.
TEST(RenameTrash, WhereNoTrashCanBeHadNothingChanges)
{
    struct Case {
        const char* name;
        // Runs in the parent, with its rights, before the child gives up root.
        std::function<bool(const ScratchFolder&)> spoil;   // false: cannot be made here
        const char* reason;
    };
    const Case cases[] = {
        {"a file at the trash's place", [](const ScratchFolder& s) { fs::create_directory(s.path("data")); writeFile(s.path("data/Trash"), "x"); return true; },
         "исходный файл некуда убрать в корзину: на месте корзины стоит не папка"},
        {"a link at the trash's place",
         [](const ScratchFolder& s) {
             fs::create_directories(s.path("data"));
             fs::create_directories(s.path("elsewhere/files"));
             fs::create_directories(s.path("elsewhere/info"));
             // Open to everyone and with files and info in place, so the link itself is the one
             // thing left to refuse.
             fs::permissions(s.path("elsewhere"), fs::perms::all);
             fs::create_directory_symlink(s.path("elsewhere"), s.path("data/Trash"));
             return true;
         },
         "исходный файл некуда убрать в корзину: на месте корзины стоит ссылка"},
        {"another user's trash",
         [](const ScratchFolder& s) {
             fs::create_directories(s.path("data/Trash"));
             // Anyone may write here, so the refusal can come from the owner alone and not from
             // missing rights.
             fs::permissions(s.path("data/Trash"), fs::perms::all);
             // Without root the folder would belong to the very user the child runs as, and there
             // would be nothing to refuse.
             return runningAsRoot();   // the child then runs as nobody
         },
         "исходный файл некуда убрать в корзину: корзина принадлежит другому пользователю"},
        {"a home folder nobody may write",
         [](const ScratchFolder& s) {
             fs::create_directory(s.path("data"));
             // Mode 0505. The child is "others" when the parent is root and the owner when it is
             // not, so neither gets the write bit.
             fs::permissions(s.path("data"), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read
                                                 | fs::perms::others_exec);
             return true;
         },
         "исходный файл некуда убрать в корзину: корзину создать нельзя: нет прав на доступ к файлу или его папке"},
    };
    for (const Case& c : cases) {
        const ScratchFolder scratch;
        if (!c.spoil(scratch)) {
            std::cout << "skipped: " << c.name << " needs root to make another user's folder\n";
            continue;
        }
        const faults::ChildEnd end = faults::runInChild([&](const auto& say) {
            if (!faults::dropRoot())
                return 3;
            const faults::DataHome home(scratch.path("data"));
            // The child writes both files itself, so they are its own and the ownership check on
            // the source cannot get in first.
            writeFile(scratch.path("a.txt"), kOld);
            writeFile(scratch.path("a.ltv"), kNew);
            const FinishedRun made = madeFrom(scratch.path("a.txt"), scratch.path("a.ltv"));
            say(refusalOf([&] { replaceSourceByResult(qtPath(made.source), qtPath(made.result), made); }));
            return 0;
        });
        ASSERT_TRUE(end.cleanExit()) << c.name << " " << end.exitCode;
        EXPECT_EQ(end.report, c.reason) << c.name;
        EXPECT_EQ(readFile(scratch.path("a.txt")), kOld) << c.name;
        EXPECT_EQ(readFile(scratch.path("a.ltv")), kNew) << c.name;
        // Counted from the scratch folder's root, which takes in the "elsewhere" folder that the
        // link points to.
        EXPECT_EQ(trashInfosUnder(scratch.root().string()), 0) << c.name;
    }
}

// The trash entry is made first; a rename that then fails takes it back, so the trash never holds a
// second entry for a file that was not replaced.
TEST(RenameTrash, AReplaceThatFailsAfterTheTrashTakesItsEntryBack)
{
    const ScratchFolder scratch;
    const std::string work = scratch.path("work");
    fs::create_directory(work);
    // After dropping root the child runs as nobody and has to own this folder, both to write in it
    // and to change its mode later.
    if (runningAsRoot()) {
        const passwd* nobody = ::getpwnam("nobody");
        ASSERT_NE(nobody, nullptr);
        ASSERT_EQ(::chown(work.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    const faults::ChildEnd end = faults::runInChild([&](const auto& say) {
        if (!faults::dropRoot())
            return 3;
        const faults::DataHome home(scratch.path("data"));
        writeFile(work + "/a.txt", kOld);
        writeFile(work + "/a.ltv", kNew);
        // Recorded while the folder is still writable; the chmod that follows touches the folder
        // and neither of the files.
        const FinishedRun made = madeFrom(work + "/a.txt", work + "/a.ltv");
        ::chmod(work.c_str(), 0555);   // the files stay writable; their folder no longer is
        // The trash lies under "data", which stays writable, so the entry can be made and the
        // failure comes afterwards, when a name in "work" has to change.
        say(refusalOf([&] { replaceSourceByResult(qtPath(made.source), qtPath(made.result), made); }));
        return 0;
    });
    ::chmod(work.c_str(), 0755);
    ASSERT_TRUE(end.cleanExit()) << end.exitCode;
    // The message lacks the words about the trash that the cases above expect, which shows that
    // the later step failed and not the trash.
    EXPECT_EQ(end.report, "нет прав на доступ к файлу или его папке");
    EXPECT_EQ(readFile(work + "/a.txt"), kOld);
    EXPECT_EQ(readFile(work + "/a.ltv"), kNew);
    // Both halves of the entry must be gone: the .trashinfo and the trashed content.
    EXPECT_EQ(trashInfosUnder(scratch.path("data")), 0);
    EXPECT_EQ(faults::trashedContents(scratch.path("data/Trash")), std::vector<std::string>{});
}

// The home trash is on another file system than the source, so the entry has to go to a trash at
// the top of the source's own. Where none can be made, the replace is refused.
TEST(RenameTrash, ASourceOnAnotherFileSystemGoesToThatFileSystemsOwnTrash)
{
    if (!runningAsRoot())
        GTEST_SKIP() << "mounting a second file system needs root";
    struct Case {
        const char* name;
        bool administratorsTrash;   // $topdir/.Trash made with the sticky bit
        bool asNobody;              // and the top folder is root's: no .Trash-$uid can be made
        const char* trash;          // under the mount, "" when refused
    };
    // The test needs root, so the user's number in the first two names is 0. In the last case the
    // child is nobody and the top folder, mode 0755, belongs to root.
    const Case cases[] = {
        {"own trash made at the top", false, false, ".Trash-0"},
        {"the administrator's shared trash", true, false, ".Trash/0"},
        {"no trash for another user", false, true, ""},
    };
    for (const Case& c : cases) {
        const ScratchFolder scratch;
        const std::string top = scratch.path("mnt");
        fs::create_directory(top);
        // The mount is private to the child and the parent does not see it. Whatever has to be
        // checked on it is read in the child and sent back in the report.
        const faults::ChildEnd end = faults::runInChild([&](const auto& say) {
            if (!faults::privateMounts() || !faults::mountSmallFileSystem(top, "size=4m,mode=0755"))
                return kSkippedChild;
            fs::create_directory(top + "/sub");
            // Nobody may write the source's folder, so in the last case the top folder alone
            // stands in the way.
            fs::permissions(top + "/sub", fs::perms::all);
            if (c.administratorsTrash) {
                fs::create_directory(top + "/.Trash");
                ::chmod((top + "/.Trash").c_str(), 01777);
            }
            // Comes after the mount and the folders, which need root, and before the files, which
            // must belong to the caller.
            if (c.asNobody && !faults::dropRoot())
                return 3;
            const faults::DataHome home(scratch.path("data"));   // the home trash on the other file system
            const std::string source = top + "/sub/a.txt";
            writeFile(source, kOld);
            writeFile(top + "/sub/a.ltv", kNew);
            const FinishedRun made = madeFrom(source, top + "/sub/a.ltv");
            // The report is a sequence the parent picks apart: the outcome, the source's content,
            // the .trashinfo, then what trash-cli lists and restores.
            say(refusalOf([&] { replaceSourceByResult(qtPath(made.source), qtPath(made.result), made); }) + "\n");
            say(readFile(source) + "\n");
            say(readFile(top + "/" + c.trash + "/info/a.txt.trashinfo") + "\n");
            if (*c.trash && faults::haveProgram("trash-list")) {
                say(trashList(scratch.path("data")));
                // The new content is taken away first, so what is read at this name afterwards can
                // come from the trash alone.
                fs::remove(source);
                trashRestore(scratch.path("data"), top + "/sub");
                say("restored: " + readFile(source));
            }
            return 0;
        });
        if (end.exitCode == kSkippedChild) {
            std::cout << "skipped: mounting is not allowed here\n";
            // Ends the test rather than this case: the remaining cases need the same mount.
            return;
        }
        ASSERT_TRUE(end.cleanExit()) << c.name;
        const std::string& r = end.report;
        if (!*c.trash) {
            // Compared by its beginning: the message may go on with the cause.
            EXPECT_TRUE(r.starts_with("исходный файл некуда убрать в корзину: домашняя корзина на другом диске, а на его "
                                      "диске корзину создать нельзя"))
                << c.name << "\n" << r;
            EXPECT_NE(r.find("\n" + kOld), std::string::npos) << c.name << ": the source is kept\n" << r;
            continue;
        }
        // One check for two facts: the replace went through, and the source's name then held the
        // new bytes.
        EXPECT_TRUE(r.starts_with("replaced\n" + kNew)) << c.name << "\n" << r;
        // Told from the top of its file system, as that file system's trash keeps paths.
        EXPECT_NE(r.find("[Trash Info]\nPath=sub/a.txt\nDeletionDate="), std::string::npos) << c.name << "\n" << r;
        // The same condition as in the child, so these lines are looked for where the child had
        // the tool to produce them.
        if (faults::haveProgram("trash-list")) {
            EXPECT_NE(r.find(" " + top + "/sub/a.txt\n"), std::string::npos) << c.name << "\n" << r;
            EXPECT_NE(r.find("restored: " + kOld), std::string::npos) << c.name << "\n" << r;
        }
    }
}

} // namespace
