// A power cut right after a run, and right after Rename: a small XFS (default options) or ext4
// (noauto_da_alloc, which drops ext4's own guard for a replace by rename) on a loop device, the
// run (and Rename), then the file system's shutdown ioctl without flushing its log, as a cut would
// leave it. After the next mount the result's name, or the source, holds the new content whole.
// Needs root and the right to mount: skipped elsewhere.
#include "child.h"
#include "core/channels.h"
#include "core/run.h"
#include "../core/recordingwindow.h"
#include "files/replacesource.h"
#include "privileges.h"
#include "scratch.h"
#include <QString>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <linux/types.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

using namespace linotvor;

// The shutdown ioctl is the same number on both file systems (XFS_IOC_GOINGDOWN,
// EXT4_IOC_SHUTDOWN); "no log flush" is what a cut leaves.
constexpr unsigned long kShutdown = _IOR('X', 125, __u32);
constexpr __u32 kNoLogFlush = 2;

std::string lines(int count, const char* mark)
{
    std::string bytes;
    for (int i = 1; i <= count; ++i)
        bytes += std::string(mark) + "/" + std::to_string(i) + " and some more text on the line\r\n";
    return bytes;
}

std::string replaced(std::string bytes)
{
    for (char& c : bytes)
        if (c == '/')
            c = '(';
    return bytes;
}

bool shell(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

struct FileSystem {
    const char* name;
    const char* make;      // mkfs command, the image appended
    const char* options;   // mount options besides loop
    const char* size;
};

TEST(PowerCut, TheRunsResultAndRenameSurviveAShutdownRightAfterThem)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "mounting a loop device needs root";
    const FileSystem systems[] = {
        {"xfs", "mkfs.xfs -q -f", "loop", "320M"},   // XFS needs 300 MB at least
        {"ext4", "mkfs.ext4 -q -F", "loop,noauto_da_alloc", "32M"},
    };
    int ran = 0;
    std::string skipped;
    for (const bool renamed : {false, true})
    for (const FileSystem& fs : systems) {
        SCOPED_TRACE(std::string(fs.name) + (renamed ? ", after Rename" : ", after the run"));
        faults::ScratchFolder dir;
        const std::string image = dir.path("fs.img");
        const std::string mountPoint = dir.path("mnt");
        std::filesystem::create_directory(mountPoint);
        const std::string before = lines(40000, "old");
        const faults::ChildEnd end = faults::runInChild([&](const auto& say) {
            if (!faults::privateMounts()) {
                say("no mount namespace");
                return 77;
            }
            if (!shell("truncate -s " + std::string(fs.size) + " " + image) || !shell(std::string(fs.make) + " " + image)) {
                say(std::string("no ") + fs.name + " tools");
                return 77;
            }
            const std::string mountCommand = "mount -t " + std::string(fs.name) + " -o " + fs.options + " " + image + " " + mountPoint;
            if (!shell(mountCommand)) {
                say("mounting a loop device is not allowed here");
                return 77;
            }
            const std::string source = mountPoint + "/notes.txt";
            faults::writeFile(source, before);
            ::sync();   // the old content is on the disk before Rename

            linotvor::testing::RecordingWindow window;
            window.source = source;
            window.result = mountPoint + "/notes.ltv";
            window.type = opReplace;
            window.settings.searchText = "/";
            window.settings.replacements = {"("};
            OpenFiles files;
            TransformationRun run(window, files, RunPacing::interactive());
            run.cmdStart_Click();
            if (!window.messages.empty()) {
                say("run failed: " + window.messages.front());
                shell("umount " + mountPoint);
                return 1;
            }
            if (renamed)
                replaceSourceByResult(source, window.result, run.lastFinished());

            const int folder = ::open(mountPoint.c_str(), O_RDONLY | O_DIRECTORY);
            __u32 flags = kNoLogFlush;
            const bool down = folder >= 0 && ::ioctl(folder, kShutdown, &flags) == 0;
            if (folder >= 0)
                ::close(folder);
            shell("umount " + mountPoint);
            if (!down) {
                say("no shutdown ioctl");
                return 77;
            }
            if (!shell(mountCommand)) {   // the log is replayed here
                say("remount failed");
                return 1;
            }
            const std::string after = faults::readFile(renamed ? source : window.result);
            say(after == replaced(before) ? "whole" : after == before ? "the old content" : "lost: " + std::to_string(after.size()) + " bytes, " + after.substr(0, 40));
            shell("umount " + mountPoint);
            return 0;
        });
        if (end.exitCode == 77) {
            skipped += std::string(fs.name) + ": " + end.report + "; ";
            continue;
        }
        ++ran;
        EXPECT_TRUE(end.cleanExit()) << end.signal << " " << end.report;
        EXPECT_EQ(end.report, "whole");
    }
    if (ran == 0)
        GTEST_SKIP() << skipped;
}

} // namespace
