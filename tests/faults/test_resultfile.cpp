// The result file as another user, a crash or a second program would meet it: a link or a FIFO
// planted at the result's name, the source's permissions, a run killed halfway, two runs at once,
// sources that are no regular files. The run writes only a new file of its own, and the result's
// name holds only a finished result.
#include "common/texts.h"
#include "child.h"
#include "core/channels.h"
#include "core/failure.h"
#include "core/resultfile.h"
#include "core/run.h"
#include "../core/recordingwindow.h"
#include "files/replacesource.h"
#include "privileges.h"
#include "scratch.h"
#include "unfinished.h"
#include <algorithm>
#include <csignal>
#include <cstddef>
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

namespace {

using namespace linotvor;
using faults::namesIn;
using linotvor::testing::RecordingWindow;
namespace fs = std::filesystem;

const std::string kSource = "a/b\r\nc/d\r\n";
const std::string kResult = "a(b\r\nc(d\r\n";
const std::string kBusy = linotvor::testing::kSourceBusy;

std::string lines(int count)
{
    std::string bytes;
    for (int i = 1; i <= count; ++i)
        bytes += "line/" + std::to_string(i) + "\r\n";
    return bytes;
}

std::string replaced(int count)
{
    std::string bytes;
    for (int i = 1; i <= count; ++i)
        bytes += "line(" + std::to_string(i) + "\r\n";
    return bytes;
}

void prepare(RecordingWindow& window, const std::string& source, const std::string& result)
{
    window.source = source;
    window.result = result;
    window.type = opReplace;
    window.settings.searchText = "/";
    window.settings.replacements = {"("};
}

void run(RecordingWindow& window)
{
    OpenFiles files;
    TransformationRun(window, files, RunPacing::everyLine()).cmdStart_Click();
}

struct stat statOf(const std::string& path, bool follow = false)
{
    struct stat status {};
    if ((follow ? ::stat(path.c_str(), &status) : ::lstat(path.c_str(), &status)) != 0)
        status.st_mode = 0;
    return status;
}

const passwd* nobody()
{
    return ::getpwnam("nobody");
}

// ---- what stands at the result's name

TEST(ResultFile, WhatStandsAtTheResultsNameIsNeverWrittenThrough)
{
    faults::ScratchFolder dir;
    const std::string victim = dir.path("victim-private.txt");
    struct Case {
        const char* name;
        std::function<void(const std::string& result)> plant;
        bool finishes;
    };
    const Case cases[] = {
        {"a dangling link", [&](const std::string& r) { fs::create_symlink(dir.path("created-through-link"), r); }, true},
        {"a link to another user's file",
         [&](const std::string& r) {
             faults::writeFile(victim, "private\r\n");
             ::chmod(victim.c_str(), 0600);
             if (const passwd* user = nobody())
                 ::chown(victim.c_str(), user->pw_uid, user->pw_gid);
             fs::create_symlink(victim, r);
         },
         true},
        {"an earlier result", [&](const std::string& r) { faults::writeFile(r, "earlier\r\n"); }, true},
        {"a FIFO", [&](const std::string& r) { ::mkfifo(r.c_str(), 0666); }, false},
        {"a folder", [&](const std::string& r) { fs::create_directory(r); }, false},
        {"a device",
         [&](const std::string& r) {
             if (::mknod(r.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)   // like /dev/null
                 ::mkfifo(r.c_str(), 0666);   // not root: a FIFO stands in
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string result = dir.path("a.ltv");
        fs::remove_all(result);
        fs::remove(victim);
        faults::writeFile(dir.path("a.txt"), kSource);
        c.plant(result);
        const struct stat planted = statOf(result);
        const struct stat victimBefore = statOf(victim);
        RecordingWindow window;
        prepare(window, dir.path("a.txt"), result);
        ::alarm(20);   // a FIFO must not hang the run: a hang ends the test here
        run(window);
        ::alarm(0);
        if (c.finishes) {
            EXPECT_TRUE(window.messages.empty()) << window.messages.front();
            EXPECT_TRUE(S_ISREG(statOf(result).st_mode)) << "a new regular file in the link's place";
            EXPECT_EQ(faults::readFile(result), kResult);
        } else {
            EXPECT_EQ(window.messages,
                      std::vector<std::string>{linotvor::testing::runFailure("на месте файла результата стоит не обычный файл")});
            EXPECT_EQ(window.yields, 0) << "refused before any line";
            EXPECT_EQ(statOf(result).st_mode, planted.st_mode) << "what stood there is untouched";
            EXPECT_EQ(statOf(result).st_ino, planted.st_ino);
        }
        EXPECT_FALSE(fs::exists(dir.path("created-through-link")));
        if (victimBefore.st_mode != 0) {
            EXPECT_EQ(faults::readFile(victim), "private\r\n") << "the link's target is byte-identical";
            EXPECT_EQ(statOf(victim).st_mode, victimBefore.st_mode) << "and its mode unchanged";
            EXPECT_EQ(statOf(victim).st_uid, victimBefore.st_uid);
        }
        EXPECT_TRUE(faults::unfinishedFilesFor(result).empty()) << "no unfinished file left";
    }
}

// ---- the source's permissions, owner and group

TEST(ResultFile, TheResultHasTheSourcesPermissionsFromItsFirstByte)
{
    faults::ScratchFolder dir;
    const passwd* user = nobody();
    struct Case {
        mode_t mode;
        bool otherOwner;   // as root: a source of another user
    };
    const Case cases[] = {{0600, false}, {0640, false}, {0664, false}, {0604, false}, {0640, true}};
    const mode_t previousMask = ::umask(022);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + (c.otherOwner ? " of another user" : ""));
        if (c.otherOwner && (::geteuid() != 0 || !user))
            continue;   // only root may give a file away
        const std::string source = dir.path("a.txt");
        const std::string result = dir.path("a.ltv");
        fs::remove(result);
        faults::writeFile(source, lines(2000));
        ::chmod(source.c_str(), c.mode);
        if (c.otherOwner)
            ::chown(source.c_str(), user->pw_uid, user->pw_gid);
        RecordingWindow window;
        prepare(window, source, result);
        // While the run writes, the unfinished file already has the mode: no moment of 0644.
        mode_t modeWhileWriting = 0;
        window.onYield = [&](long n) {
            if (const auto writing = faults::unfinishedFilesFor(result); n == 10 && writing.size() == 1)
                modeWhileWriting = statOf(writing.front()).st_mode & 07777;
        };
        run(window);
        ASSERT_TRUE(window.messages.empty()) << window.messages.front();
        EXPECT_EQ(modeWhileWriting, c.mode);
        const struct stat made = statOf(result);
        EXPECT_EQ(made.st_mode & 07777, c.mode);
        EXPECT_EQ(made.st_uid, c.otherOwner ? user->pw_uid : ::geteuid());
        EXPECT_EQ(made.st_gid, c.otherOwner ? user->pw_gid : ::getegid());
        EXPECT_EQ(faults::readFile(result), replaced(2000));
    }
    ::umask(previousMask);
}

// ---- a run killed halfway

TEST(ResultFile, ARunKilledHalfwayLeavesTheResultsNameAsItWas)
{
    faults::ScratchFolder dir;
    const std::string source = dir.path("a.txt");
    const std::string result = dir.path("a.ltv");
    faults::writeFile(source, lines(60000));
    faults::writeFile(result, "an earlier result\r\n");
    const faults::ChildEnd killed = faults::runInChild([&](const auto&) {
        RecordingWindow window;
        prepare(window, source, result);
        window.onYield = [](long n) {
            if (n == 50000)   // far past what one buffer holds: much is written by now
                ::kill(::getpid(), SIGKILL);
        };
        run(window);
        return 0;
    });
    ASSERT_EQ(killed.signal, SIGKILL);
    EXPECT_EQ(faults::readFile(result), "an earlier result\r\n");
    const std::vector<std::string> left = faults::unfinishedFilesFor(result);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_GT(fs::file_size(left.front()), 0u) << "the killed run's file is there, hidden";
    EXPECT_EQ(fs::path(left.front()).filename().string()[0], '.');

    // The next run for the same result removes it and finishes its own.
    RecordingWindow window;
    prepare(window, source, result);
    run(window);
    EXPECT_TRUE(window.messages.empty());
    EXPECT_EQ(faults::readFile(result), replaced(60000));
    EXPECT_EQ(namesIn(dir.root()), (std::vector<std::string>{"a.ltv", "a.txt"}));
}

// ---- two runs at once

TEST(ResultFile, ASecondRunOfTheSourceRefusesAtOnceAndTheFirstsResultIsExact)
{
    faults::ScratchFolder dir;
    const std::string source = dir.path("notes.txt");
    const std::string other = dir.path("notes.bak");   // another source with the same result name
    const std::string result = dir.path("notes.ltv");
    faults::writeFile(source, lines(5000));
    faults::writeFile(other, lines(10));
    // An earlier run's result, which this process could offer for Rename.
    RecordingWindow earlier;
    prepare(earlier, source, result);
    OpenFiles files;
    TransformationRun earlierRun(earlier, files, RunPacing::everyLine());
    earlierRun.cmdStart_Click();
    ASSERT_TRUE(earlierRun.lastFinished());
    int paused[2], resume[2];
    ASSERT_EQ(::pipe(paused), 0);
    ASSERT_EQ(::pipe(resume), 0);
    const pid_t first = ::fork();
    if (first == 0) {
        RecordingWindow window;
        prepare(window, source, result);
        window.onYield = [&](long n) {
            if (n == 2500) {   // halfway: let the others try, then go on
                char byte = 'p';
                (void)!::write(paused[1], &byte, 1);
                (void)!::read(resume[0], &byte, 1);
            }
        };
        run(window);
        _exit(window.messages.empty() && window.percentage() == "100%" ? 0 : 1);
    }
    char byte = 0;
    ASSERT_EQ(::read(paused[0], &byte, 1), 1);
    const std::vector<std::string> unfinished = faults::unfinishedFilesFor(result);
    ASSERT_EQ(unfinished.size(), 1u);
    const auto firstsFile = statOf(unfinished.front()).st_ino;

    RecordingWindow second; // the same source
    prepare(second, source, result);
    ::alarm(20);
    run(second);
    EXPECT_EQ(second.messages, std::vector<std::string>{kBusy + source + " | error | " + linotvor::testing::kRunFailedTitle});
    EXPECT_TRUE(std::none_of(second.calls.begin(), second.calls.end(), [](const std::string& call) { return call.starts_with("visible "); }))
        << "touches nothing, not even the window";

    // Rename of the earlier result while the first run still reads the source: refused.
    std::string refusal = "not refused";
    try {
        replaceSourceByResult(QString::fromStdString(source), QString::fromStdString(result), earlierRun.lastFinished());
    } catch (const Failure& failure) {
        refusal = failure.what();
    }
    EXPECT_EQ(refusal, "исходный файл сейчас обрабатывает другой запуск программы");
    EXPECT_EQ(faults::readFile(source), lines(5000));
    EXPECT_EQ(faults::readFile(result), replaced(5000)) << "the earlier result, whole";

    // Another source with the same result writes under a name of its own and finishes; the first
    // run's file stays as it is.
    RecordingWindow third;
    prepare(third, other, result);
    run(third);
    ::alarm(0);
    EXPECT_TRUE(third.messages.empty()) << third.messages.front();
    EXPECT_EQ(faults::readFile(result), replaced(10));
    EXPECT_EQ(faults::unfinishedFilesFor(result), unfinished);
    EXPECT_EQ(statOf(unfinished.front()).st_ino, firstsFile) << "the first run's file stays";

    (void)!::write(resume[1], &byte, 1);
    int status = 0;
    ::waitpid(first, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(faults::readFile(result), replaced(5000)) << "the last to finish, whole";
    EXPECT_TRUE(faults::unfinishedFilesFor(result).empty());
    for (int fd : {paused[0], paused[1], resume[0], resume[1]})
        ::close(fd);
}

// A file system that will not lock (flock fails, as over NFS without its lock service): the run
// could not keep a second one off the source, so it does not start, and says why.
TEST(ResultFile, ASourceThatCannotBeLockedIsNotRun)
{
    faults::ScratchFolder dir;
    const std::string source = dir.path("in.txt"), result = dir.path("in.ltv");
    faults::writeFile(source, kSource);
    const faults::ChildEnd end = faults::runInChild([&](const auto& say) {
        // From here on every flock of this process fails with ENOLCK.
        sock_filter filter[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_flock, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (ENOLCK & SECCOMP_RET_DATA)),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
            return 3;
        RecordingWindow window;
        prepare(window, source, result);
        run(window);
        say((window.messages.empty() ? std::string("no message") : window.messages.front()) + "\n"
            + (window.reasons.empty() ? std::string("no reason") : window.reasons.front()));
        return 0;
    });
    ASSERT_TRUE(end.cleanExit()) << "exit " << end.exitCode << ", signal " << end.signal;
    EXPECT_EQ(end.report.substr(0, end.report.find('\n')), linotvor::testing::runFailure("файловая система отказала"));
    EXPECT_NE(end.report.find("lock source"), std::string::npos) << end.report;
    EXPECT_FALSE(fs::exists(result));
    EXPECT_TRUE(faults::unfinishedFilesFor(result).empty());
    EXPECT_EQ(faults::readFile(source), kSource);
}

// ---- sources that are no regular files

TEST(ResultFile, SourcesThatAreNoRegularFilesEndWithTheMessageAtOnce)
{
    faults::ScratchFolder dir;
    ::mkfifo((dir.path("fifo.txt")).c_str(), 0666);
    fs::create_directory(dir.path("folder.txt"));
    const std::pair<std::string, std::string> sources[] = {
        {dir.path("fifo.txt"), "это именованный канал (FIFO), а не обычный файл"},
        {"/dev/zero", "это устройство, а не обычный файл"},
        {"/dev/null", "это устройство, а не обычный файл"},
        {dir.path("folder.txt"), "это папка, а не файл"},
    };
    for (const auto& [source, reason] : sources) {
        SCOPED_TRACE(source);
        const faults::ChildEnd end = faults::runInChild(
            [&](const auto& say) {
                ::alarm(20);   // a hang ends the child by its alarm
                RecordingWindow window;
                prepare(window, source, dir.path("out.ltv"));
                run(window);
                say(window.messages.empty() ? std::string("no message") : window.messages.front());
                return 0;
            },
            // /dev/zero read as one endless line would run out of this; the sanitizers need room of
            // their own (no bound there: the alarm ends a hang).
            faults::kSanitized ? 0 : std::uint64_t{1} << 32);
        EXPECT_TRUE(end.cleanExit()) << "signal " << end.signal;
        EXPECT_EQ(end.report, linotvor::testing::runFailure(reason));
        EXPECT_FALSE(fs::exists(dir.path("out.ltv")));
        EXPECT_TRUE(faults::unfinishedFilesFor(dir.path("out.ltv")).empty());
    }
}

} // namespace
