// What a kill -9 leaves where the program had no moment to tidy up: a Rename between its steps.
// Each leftover is removed by the next run or Rename; the clean-up takes only its own files that
// no live process holds, never a link, another user's file or a content's last name.
#include "child.h"
#include "core/replacefile.h"
#include "core/resultfile.h"
#include "files/trash.h"
#include "program.h"
#include "trashkit.h"
#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

using namespace linotvor;
using faults::readFile;
using faults::ScratchFolder;
using faults::writeFile;
using linotvor::testing::runningAsRoot;
namespace fs = std::filesystem;

const std::string kOld = "old/text\r\n";
const std::string kNew = "old(text\r\n";

// The hidden names in `folder` (dot files), sorted.
std::vector<std::string> hiddenNamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (const std::string name = entry.path().filename().string(); name.starts_with("."))
            names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

std::size_t entriesIn(const std::string& folder)
{
    std::error_code ignored;
    const auto entries = fs::directory_iterator(folder, ignored);
    return static_cast<std::size_t>(std::distance(fs::begin(entries), fs::end(entries)));
}

std::size_t timesListed(const std::string& listing, const std::string& path)
{
    std::size_t times = 0;
    for (std::size_t at = 0; (at = listing.find(" " + path + "\n", at)) != std::string::npos; ++at)
        ++times;
    return times;
}

std::string trashList(const std::string& dataHome)
{
    return faults::outputOf("XDG_DATA_HOME=" + faults::quoted(dataHome) + " trash-list 2>&1");
}

// What trash-restore puts back at `path`, one entry after another (its first offer each time), in
// sorted order. The file at `path` goes first each time, as trash-restore never writes over one.
std::vector<std::string> restoredOneByOne(const std::string& dataHome, const std::string& path, std::size_t entries)
{
    std::vector<std::string> restored;
    for (std::size_t i = 0; i < entries; ++i) {
        fs::remove(path);
        faults::outputOf("cd " + faults::quoted(folderOf(path)) + " && echo 0 | XDG_DATA_HOME=" + faults::quoted(dataHome)
                         + " trash-restore 2>&1");
        restored.push_back(readFile(path));
    }
    std::sort(restored.begin(), restored.end());
    return restored;
}

TEST(KilledLeftovers, ARenameKilledBetweenItsStepsLeavesNothingTheNextRunKeeps)
{
    struct Case {
        ReplaceStep killedAfter;
        std::vector<std::string> hiddenLeft;   // what the hidden names beside the source hold, right after the kill
        bool renameNext;                       // the next run renames too, or only runs
        std::size_t trashEntries;              // once the next run is done
    };
    const Case cases[] = {
        // The checked result under a fresh hidden name beside the source, as well as at its own:
        // the next run removes it before its own result takes that name.
        {ReplaceStep::Linked, {kNew}, true, 2},
        {ReplaceStep::Linked, {kNew}, false, 1},
    };
    for (const Case& c : cases) {
        const int step = static_cast<int>(c.killedAfter);
        const ScratchFolder scratch;
        fs::create_directory(scratch.path("work"));
        const std::string source = scratch.path("work/a.txt");
        const std::string result = scratch.path("work/a.ltv");
        const std::string data = scratch.path("data");
        writeFile(source, kOld);
        writeFile(result, kNew);
        const FinishedRun made{source, result, *identityOf(source, true), *identityOf(result, false)};
        const faults::ChildEnd end = faults::runInChild([&](const auto&) {
            const faults::DataHome home(data);
            replaceFile(source, result, {made.sourceIdentity, made.resultIdentity, trashEntryFor, [&](ReplaceStep at) {
                                             if (at == c.killedAfter)
                                                 ::raise(SIGKILL);
                                         }});
            return 0;
        });
        ASSERT_EQ(end.signal, SIGKILL) << step;
        EXPECT_EQ(readFile(source), kOld) << step;
        EXPECT_EQ(readFile(result), kNew) << step;
        std::vector<std::string> hiddenHold;
        for (const std::string& name : hiddenNamesIn(scratch.path("work")))
            hiddenHold.push_back(readFile(scratch.path("work/" + name)));
        EXPECT_EQ(hiddenHold, c.hiddenLeft) << step;

        std::vector<std::string> arguments{"-o", "replace", "-s", "/", "-r", "(", "a.txt"};
        if (c.renameNext)
            arguments.insert(arguments.end() - 1, "--rename");
        const faults::ProgramEnd next =
            faults::runProgram(arguments, scratch.path("work"), "C.UTF-8", {}, {"XDG_DATA_HOME=" + data});
        ASSERT_EQ(next.exitCode, 0) << step << ": " << next.err;
        EXPECT_EQ(readFile(source), c.renameNext ? kNew : kOld) << step;
        EXPECT_EQ(hiddenNamesIn(scratch.path("work")), std::vector<std::string>{}) << step;
        EXPECT_EQ(entriesIn(data + "/Trash/files"), c.trashEntries) << step;
        EXPECT_EQ(entriesIn(data + "/Trash/info"), c.trashEntries) << step << ": every trashed file has its info";
        for (const std::string& content : faults::trashedContents(data + "/Trash"))
            EXPECT_EQ(content, kOld) << step;
        if (faults::haveProgram("trash-list") && faults::haveProgram("trash-restore")) {
            EXPECT_EQ(timesListed(trashList(data), source), c.trashEntries) << step << "\n" << trashList(data);
            EXPECT_EQ(restoredOneByOne(data, source, c.trashEntries), std::vector<std::string>(c.trashEntries, kOld))
                << step;
        }
    }
}

// A live Rename stopped just after its link, while another process cleans beside the source: its
// fresh name stays, and the Rename then ends as it would have.
TEST(KilledLeftovers, ALiveRenamesFreshNameOutlastsAnotherProcesssCleanUp)
{
    const ScratchFolder scratch;
    fs::create_directory(scratch.path("work"));
    const std::string source = scratch.path("work/a.txt");
    const std::string result = scratch.path("work/a.ltv");
    const std::string data = scratch.path("data");
    writeFile(source, kOld);
    writeFile(result, kNew);
    const FinishedRun made{source, result, *identityOf(source, true), *identityOf(result, false)};
    const faults::ChildEnd end = faults::runInChild([&](const auto& say) {
        const faults::DataHome home(data);
        replaceFile(source, result, {made.sourceIdentity, made.resultIdentity, trashEntryFor, [&](ReplaceStep at) {
                                         if (at != ReplaceStep::Linked)
                                             return;
                                         const faults::ChildEnd other = faults::runInChild([&](const auto&) {
                                             removeDeadRenamesLeftovers(source);
                                             return 0;
                                         });
                                         say("clean-up " + std::to_string(other.exitCode) + ", hidden names left "
                                             + std::to_string(hiddenNamesIn(scratch.path("work")).size()) + "\n");
                                     }});
        return 0;
    });
    EXPECT_TRUE(end.cleanExit()) << end.report;
    EXPECT_EQ(end.report, "clean-up 0, hidden names left 1\n");
    EXPECT_EQ(readFile(source), kNew);
    EXPECT_EQ(hiddenNamesIn(scratch.path("work")), std::vector<std::string>{});
    EXPECT_EQ(faults::trashedContents(data + "/Trash"), std::vector<std::string>{kOld});
}

// A Rename's hidden names beside a.txt, planted as a killed Rename or someone else would leave
// them: removed only when it is this user's own file, no link, held by nobody, and its content
// keeps another name.
TEST(KilledLeftovers, TheRenamesCleanUpTakesOnlyItsOwnSpareNames)
{
    const std::string fresh = ".a.txt.0123456789abcdEF";
    struct Case {
        const char* name;
        std::function<bool(const ScratchFolder&, std::vector<int>& held)> plant;   // false: cannot here
        bool removed;
    };
    const auto work = [](const ScratchFolder& s, const std::string& name) { return s.path("work/" + name); };
    const Case cases[] = {
        {"the result, killed before the swap",
         [&](const ScratchFolder& s, auto&) { return ::link(work(s, "a.ltv").c_str(), work(s, fresh).c_str()) == 0; }, true},
        {"the old content, killed after the swap",
         [&](const ScratchFolder& s, auto&) {
             fs::create_directory(s.path("trash"));
             writeFile(s.path("trash/a.txt"), kOld);
             return ::link(s.path("trash/a.txt").c_str(), work(s, fresh).c_str()) == 0;
         },
         true},
        {"a content with no other name", [&](const ScratchFolder& s, auto&) { writeFile(work(s, fresh), "mine\n"); return true; },
         false},
        {"a symbolic link", [&](const ScratchFolder& s, auto&) { fs::create_symlink("a.ltv", work(s, fresh)); return true; },
         false},
        {"locked through another open file, as a live Rename holds it",
         [&](const ScratchFolder& s, std::vector<int>& held) {
             if (::link(work(s, "a.ltv").c_str(), work(s, fresh).c_str()) != 0)
                 return false;
             held.push_back(::open(work(s, fresh).c_str(), O_RDONLY | O_CLOEXEC));
             return ::flock(held.back(), LOCK_SH) == 0;
         },
         false},
        {"another user's",
         [&](const ScratchFolder& s, auto&) {
             const passwd* nobody = ::getpwnam("nobody");
             return runningAsRoot() && nobody && ::link(work(s, "a.ltv").c_str(), work(s, fresh).c_str()) == 0
                 && ::lchown(work(s, fresh).c_str(), nobody->pw_uid, nobody->pw_gid) == 0;
         },
         false},
        {"a random part one letter short",
         [&](const ScratchFolder& s, auto&) { return ::link(work(s, "a.ltv").c_str(), work(s, ".a.txt.0123456789abcdE").c_str()) == 0; },
         false},
        {"a random part with a byte no random part has",
         [&](const ScratchFolder& s, auto&) { return ::link(work(s, "a.ltv").c_str(), work(s, ".a.txt.0123456789abcd-F").c_str()) == 0; },
         false},
        {"another file's",
         [&](const ScratchFolder& s, auto&) { return ::link(work(s, "a.ltv").c_str(), work(s, ".b.txt.0123456789abcdEF").c_str()) == 0; },
         false},
    };
    for (const Case& c : cases) {
        const ScratchFolder scratch;
        fs::create_directory(scratch.path("work"));
        writeFile(work(scratch, "a.txt"), kOld);
        writeFile(work(scratch, "a.ltv"), kNew);
        std::vector<int> held;
        if (!c.plant(scratch, held)) {
            std::cout << "skipped: " << c.name << " needs root\n";
            continue;
        }
        const std::vector<std::string> planted = hiddenNamesIn(scratch.path("work"));
        ASSERT_EQ(planted.size(), 1u) << c.name;
        removeDeadRenamesLeftovers(work(scratch, "a.txt"));
        EXPECT_EQ(hiddenNamesIn(scratch.path("work")).empty(), c.removed) << c.name;
        EXPECT_EQ(readFile(work(scratch, "a.txt")), kOld) << c.name;
        EXPECT_EQ(readFile(work(scratch, "a.ltv")), kNew) << c.name << ": a link's target stays";
        for (const int fd : held)
            ::close(fd);
    }
}

} // namespace
