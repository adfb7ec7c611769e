// What a kill -9 leaves where the program had no moment to tidy up: a Rename between its steps, a
// run from standard input. Each leftover is either never named or removed by the next run; the
// clean-up takes only its own files that no live process holds, never a link, another user's
// file or a content's last name. trash-cli, the desktop trash's own client, never sees a
// half-made entry.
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
        // The old content under the trash's files/ without its info: trash-list passes over it and
        // the next Rename of the same file takes it for its entry.
        {ReplaceStep::TrashHalfMade, {}, true, 1},
        // The checked result under a fresh hidden name beside the source, as well as at its own:
        // the next run removes it before its own result takes that name.
        {ReplaceStep::Linked, {kNew}, true, 2},
        {ReplaceStep::Linked, {kNew}, false, 1},
    };
    for (const Case& c : cases) {
        const int step = static_cast<int>(c.killedAfter);
        const faults::RenameScene scene(kOld, kNew);
        const ScratchFolder& scratch = scene.scratch;
        const std::string &source = scene.source, &result = scene.result, &data = scene.data;
        const FinishedRun& made = scene.made;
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
        if (c.killedAfter == ReplaceStep::TrashHalfMade) {
            EXPECT_EQ(faults::trashedContents(data + "/Trash"), std::vector<std::string>{kOld}) << step;
            EXPECT_EQ(entriesIn(data + "/Trash/info"), 0u) << "never an info whose file is missing";
            if (faults::haveProgram("trash-list")) {
                EXPECT_EQ(trashList(data), "") << "no entry that cannot be restored";
            }
        }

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
    const faults::RenameScene scene(kOld, kNew);
    const ScratchFolder& scratch = scene.scratch;
    const std::string &source = scene.source, &result = scene.result, &data = scene.data;
    const FinishedRun& made = scene.made;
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

// The program reading `input` as its standard input with TMPDIR at `tmp`, started and left running.
pid_t startOnStandardInput(const std::string& input, const std::string& tmp)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int in = ::open(input.c_str(), O_RDONLY);
        const int none = ::open("/dev/null", O_RDWR);
        ::dup2(in, STDIN_FILENO);
        ::dup2(none, STDOUT_FILENO);
        ::dup2(none, STDERR_FILENO);
        std::string tmpdir = "TMPDIR=" + tmp, path = "PATH=/usr/bin:/bin", locale = "LC_ALL=C.UTF-8";
        char* env[] = {tmpdir.data(), path.data(), locale.data(), nullptr};
        const char* argv[] = {LINOTVOR_PROGRAM, "-o", "replace", "-s", "/", "-r", "(", "-", nullptr};
        ::execve(LINOTVOR_PROGRAM, const_cast<char**>(argv), env);
        ::_exit(127);
    }
    return pid;
}

// Whether a file whose name ends with `end` is created in the watched folder before `pid` exits.
bool createdBeforeExit(int watch, pid_t pid, const std::string& end)
{
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        pollfd ready{watch, POLLIN, 0};
        if (::poll(&ready, 1, 50) == 0) {
            if (::waitpid(pid, nullptr, WNOHANG) == pid)
                return false;
            continue;
        }
        const ssize_t n = ::read(watch, buffer, sizeof buffer);
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0 && std::string(event->name).ends_with(end))
                return true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

// The program reading `path` as its standard input with TMPDIR at `tmp`, run to its end.
int exitOnStandardInput(const std::string& path, const std::string& tmp)
{
    const pid_t pid = startOnStandardInput(path, tmp);
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

std::vector<std::string> unfinishedNamesIn(const std::string& folder)
{
    std::vector<std::string> names = hiddenNamesIn(folder);
    std::erase_if(names, [](const std::string& name) { return !name.ends_with(".unfinished"); });
    return names;
}

// Whether another open file holds a lock on the file at `path`.
bool lockedElsewhere(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const bool locked = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (fd >= 0)
        ::close(fd);
    return locked;
}

// Stops the run `pid` while its one unfinished result in `tmp` is there and locked (a run locks
// its file a moment after making it): let on a little and stopped again until then.
bool stoppedWhileWriting(pid_t pid, const std::string& tmp)
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        int status = 0;
        if (::kill(pid, SIGSTOP) != 0 || ::waitpid(pid, &status, WUNTRACED) != pid || !WIFSTOPPED(status))
            return false;
        const std::vector<std::string> names = unfinishedNamesIn(tmp);
        if (names.size() != 1)
            return false;
        if (lockedElsewhere(tmp + "/" + names[0]))
            return true;
        ::kill(pid, SIGCONT);
        ::usleep(1000);
    }
    return false;
}

// A run from standard input stopped while it writes: the next run leaves its result alone; killed
// then, its result is removed by the next run, but never a link or another user's file of the kind.
TEST(KilledLeftovers, AStandardInputRunKilledMidwayIsCleanedByTheNextOne)
{
    const ScratchFolder scratch;
    fs::create_directory(scratch.path("tmp"));
    const std::string tmp = scratch.path("tmp");
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, tmp.c_str(), IN_CREATE), 0);
    pid_t stopped = -1;
    std::string input;
    for (std::size_t lines = std::size_t{1} << 18; stopped < 0 && lines <= std::size_t{1} << 23; lines *= 4) {
        input.clear();
        for (std::size_t i = 0; i < lines; ++i)
            input += kOld;
        writeFile(scratch.path("input"), input);
        const pid_t pid = startOnStandardInput(scratch.path("input"), tmp);
        if (createdBeforeExit(watch, pid, ".unfinished") && stoppedWhileWriting(pid, tmp)) {
            stopped = pid;
        } else {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    ::close(watch);
    ASSERT_GT(stopped, 0) << "every run ended before its result was seen";
    const std::vector<std::string> live = unfinishedNamesIn(tmp);
    ASSERT_EQ(live.size(), 1u);
    EXPECT_TRUE(live[0].starts_with(".linotvor-stdin-")) << live[0];

    // Planted beside it under the same pattern: a link, and another user's file where one can be made.
    const std::string linked = ".linotvor-stdin-abcdef.ltv.0123456789.unfinished";
    const std::string others = ".linotvor-stdin-XyZ123.ltv.abcdefghij.unfinished";
    fs::create_symlink("../input", tmp + "/" + linked);
    std::vector<std::string> planted{linked};
    if (const passwd* nobody = ::getpwnam("nobody"); runningAsRoot() && nobody) {
        writeFile(tmp + "/" + others, "another user's\n");
        ASSERT_EQ(::chown((tmp + "/" + others).c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        planted.push_back(others);
    } else {
        std::cout << "another user's file: needs root\n";
    }
    std::sort(planted.begin(), planted.end());
    writeFile(scratch.path("small"), kOld);

    EXPECT_EQ(exitOnStandardInput(scratch.path("small"), tmp), 0);
    std::vector<std::string> expected = planted;
    expected.push_back(live[0]);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(hiddenNamesIn(tmp), expected) << "a live run's result stays";

    ::kill(stopped, SIGKILL);
    ::waitpid(stopped, nullptr, 0);
    EXPECT_EQ(exitOnStandardInput(scratch.path("small"), tmp), 0);
    EXPECT_EQ(hiddenNamesIn(tmp), planted) << "the killed run's result goes, nothing else";
    EXPECT_EQ(readFile(scratch.path("input")), input) << "a link's target stays";
    EXPECT_EQ(fs::is_symlink(tmp + "/" + linked), true);
}

} // namespace
