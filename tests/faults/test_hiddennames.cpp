// The hidden name a run writes under: nobody can make it ready in advance, it fits NAME_MAX
// whatever the result's name, and what others planted beside it (files they own, locks they
// hold) neither stops the run nor is removed by it.
#include "child.h"
#include "core/channels.h"
#include "core/run.h"
#include "../core/recordingwindow.h"
#include "scratch.h"
#include "unfinished.h"
#include <QString>
#include <climits>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <gtest/gtest.h>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace linotvor;
namespace fs = std::filesystem;

constexpr uid_t kPlanter = 23411;   // another user of a shared folder
constexpr uid_t kRunner = 23412;

// Runs replace over `source` into `result`; the hidden names it wrote under, seen while it ran.
struct Ran {
    std::vector<std::string> messages;
    std::set<std::string> hidden;
};

Ran runOnce(const std::string& source, const std::string& result)
{
    linotvor::testing::RecordingWindow window;
    window.source = source;
    window.result = result;
    window.type = opReplace;
    window.settings.searchText = "/";
    window.settings.replacements = {"("};
    Ran ran;
    window.onYield = [&](long) {
        for (const std::string& file : faults::unfinishedFilesFor(result))
            ran.hidden.insert(fs::path(file).filename().string());
    };
    OpenFiles files;
    TransformationRun(window, files, RunPacing::everyLine()).cmdStart_Click();
    ran.messages = window.messages;
    return ran;
}

TEST(HiddenNames, AreFreshForEveryRunAndFitWhateverTheResultsName)
{
    faults::ScratchFolder dir;
    const std::string shortName = "a.txt";
    const std::string longest = std::string(NAME_MAX - 4, 'x') + ".txt";                 // 255 bytes
    std::string cyrillic(151, 'y');   // 253 bytes; the hidden name cuts it inside a letter's two bytes
    for (int i = 0; i < 49; ++i)
        cyrillic += "\xd1\x8f";
    cyrillic += ".txt";
    for (const std::string& name : {shortName, std::string(NAME_MAX - 5, 'x') + ".txt", longest, cyrillic}) {
        SCOPED_TRACE(std::to_string(name.size()) + " bytes");
        ASSERT_LE(name.size(), std::size_t{NAME_MAX});
        const std::string source = dir.path(name);
        const std::string result = dir.path(name.substr(0, name.size() - 3) + "ltv");
        faults::writeFile(source, "a/b\r\nc/d\r\n");
        const Ran first = runOnce(source, result);
        const Ran second = runOnce(source, result);
        ASSERT_TRUE(first.messages.empty()) << first.messages.front();
        ASSERT_TRUE(second.messages.empty()) << second.messages.front();
        EXPECT_EQ(faults::readFile(result), "a(b\r\nc(d\r\n");
        ASSERT_EQ(first.hidden.size(), 1u);
        ASSERT_EQ(second.hidden.size(), 1u);
        EXPECT_NE(*first.hidden.begin(), *second.hidden.begin()) << "a random part, new for every run";
        for (const std::string& hidden : {*first.hidden.begin(), *second.hidden.begin()}) {
            EXPECT_LE(hidden.size(), std::size_t{NAME_MAX});
            EXPECT_EQ(hidden[0], '.');
            EXPECT_TRUE(QString::fromUtf8(hidden.data(), static_cast<qsizetype>(hidden.size())).toUtf8().toStdString() == hidden)
                << "cut between letters: " << hidden;
        }
        EXPECT_TRUE(faults::unfinishedFilesFor(result).empty());
        fs::remove(source);
        fs::remove(result);
    }
}

bool become(uid_t user)
{
    return ::setgroups(0, nullptr) == 0 && ::setgid(user) == 0 && ::setuid(user) == 0;
}

// What another user planted in the shared folder: hidden names of every shape the run could pick,
// empty or locked by a process of theirs that lives on.
struct Planted {
    std::vector<std::string> files;
    pid_t holder = -1;
};

Planted plant(const std::string& folder, const std::string& resultName, uid_t owner, bool lock)
{
    Planted planted;
    const std::string names[] = {"." + resultName + ".unfinished",                 // the name of earlier versions
                                 "." + resultName + ".AAAAAAAAAA.unfinished",       // the shape of today's
                                 "." + resultName + ".zz00000000.unfinished"};
    for (const std::string& name : names)
        planted.files.push_back(folder + "/" + name);
    int ready[2];
    if (::pipe(ready) != 0)
        return planted;
    planted.holder = ::fork();
    if (planted.holder == 0) {
        if (owner != ::geteuid() && !become(owner))
            ::_exit(2);
        for (const std::string& file : planted.files) {
            const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            if (fd >= 0 && lock)
                ::flock(fd, LOCK_EX);   // held while this process lives
        }
        char byte = 'r';
        (void)!::write(ready[1], &byte, 1);
        ::pause();
        ::_exit(0);
    }
    char byte = 0;
    (void)!::read(ready[0], &byte, 1);
    ::close(ready[0]);
    ::close(ready[1]);
    return planted;
}

struct PlantCase {
    const char* what;
    bool anotherUser;   // planted by another user (as root only), else by the runner itself
    bool lock;
    bool runAsRoot;
};

TEST(HiddenNames, WhatOthersPlantedBesideTheResultNeitherStopsTheRunNorIsRemoved)
{
    const PlantCase cases[] = {
        {"another user's empty files, the run by a user", true, false, false},
        {"another user's locked files, the run by a user", true, true, false},
        {"another user's locked files, the run by root", true, true, true},
        {"the runner's own files, locked by a live process", false, true, false},
    };
    for (const PlantCase& c : cases) {
        SCOPED_TRACE(c.what);
        if ((c.anotherUser || !c.runAsRoot) && ::geteuid() != 0) {
            std::cout << "skipped (acting as other users needs root): " << c.what << "\n";
            continue;
        }
        faults::ScratchFolder dir;
        const std::string folder = dir.path("shared");
        fs::create_directory(folder);
        ::chmod(folder.c_str(), 01777);   // sticky: each removes only their own
        const std::string source = folder + "/a.txt";
        faults::writeFile(source, "a/b\r\n");
        const uid_t runner = c.runAsRoot ? 0 : kRunner;
        ::chown(source.c_str(), runner, runner);
        const Planted planted = plant(folder, "a.ltv", c.anotherUser ? kPlanter : runner, c.lock);
        const faults::ChildEnd end = faults::runInChild([&](const auto& say) {
            if (runner != ::geteuid() && !become(runner))
                return 2;
            const Ran ran = runOnce(source, folder + "/a.ltv");
            say(ran.messages.empty() ? "finished" : ran.messages.front());
            return 0;
        });
        ::kill(planted.holder, SIGKILL);
        ::waitpid(planted.holder, nullptr, 0);
        EXPECT_TRUE(end.cleanExit());
        EXPECT_EQ(end.report, "finished");
        EXPECT_EQ(faults::readFile(folder + "/a.ltv"), "a(b\r\n");
        for (const std::string& file : planted.files)
            EXPECT_TRUE(fs::exists(file)) << "left alone: " << file;
    }
}

} // namespace
