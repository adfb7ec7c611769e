// Who may read the result: the source's permission bits, its ACL and its extended attributes,
// copied to the result before its first byte; where they cannot be copied, the result is its
// owner's alone. Checked with getfacl and getfattr, and by other users trying to read it. Needs
// root (to act as other users) and the acl and attr tools: skipped elsewhere.
#include "child.h"
#include "core/channels.h"
#include "core/run.h"
#include "../core/recordingwindow.h"
#include "scratch.h"
#include "unfinished.h"
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace linotvor;

// Ids without names: the kernel needs no account to check them.
constexpr uid_t kOwner = 23401;
constexpr uid_t kNamedUser = 23402;   // granted by the source's ACL
constexpr uid_t kGroupMember = 23403; // in the owner's group, which the source does not let read
constexpr uid_t kStranger = 23404;    // in no group of the source's
constexpr gid_t kGroup = 23400;
constexpr gid_t kStrangersGroup = 23405;

bool shell(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

std::string output(const std::string& command)
{
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            text.append(buffer, n);
        ::pclose(pipe);
    }
    return text;
}

bool become(uid_t user)
{
    return ::setgroups(0, nullptr) == 0 && ::setgid(user == kStranger ? kStrangersGroup : kGroup) == 0
        && ::setuid(user) == 0;
}

// Whether `user` can open the file for reading.
bool canRead(uid_t user, const std::string& path)
{
    const faults::ChildEnd end = faults::runInChild([&](const auto&) {
        if (!become(user))
            return 2;
        const int fd = ::open(path.c_str(), O_RDONLY);
        return fd >= 0 ? 0 : 1;
    });
    EXPECT_TRUE(end.exited && end.exitCode != 2) << "could not become " << user;
    return end.cleanExit();
}

struct Case {
    const char* what;
    mode_t mode;
    const char* prepare;    // shell commands as root; %s the source, %d its folder
    bool copiedWhole;       // or made its owner's alone, with a note for the log
};

std::string filled(std::string command, const std::string& source, const std::string& folder)
{
    for (std::size_t at; (at = command.find("%s")) != std::string::npos;)
        command.replace(at, 2, "'" + source + "'");
    for (std::size_t at; (at = command.find("%d")) != std::string::npos;)
        command.replace(at, 2, "'" + folder + "'");
    return command;
}

TEST(Access, TheResultLetsReadWhomTheSourceLetsReadAndNobodyElse)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as other users needs root";
    if (!shell("command -v setfacl getfacl setfattr getfattr"))
        GTEST_SKIP() << "the acl and attr tools are not installed";
    const Case cases[] = {
        {"a named user in the ACL, and an attribute", 0600,
         "setfacl -m u:23402:rw %s && setfattr -n user.note -v 'кто читает' %s", true},
        {"the folder's default ACL grants the group member", 0600, "setfacl -d -m u:23403:rw %d", true},
        {"the owner's group and a named group under a mask", 0640, "setfacl -m g:23409:r,m::r %s", true},
        {"an attribute only root may set", 0644, "setfattr -n security.linotvor -v x %s", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        faults::ScratchFolder scratch;
        const std::string folder = scratch.path("home");
        std::filesystem::create_directory(folder);
        const std::string source = folder + "/a.txt";
        const std::string result = folder + "/a.ltv";
        faults::writeFile(source, "one/line\r\n");
        ASSERT_EQ(::chown(folder.c_str(), kOwner, kGroup), 0);
        ASSERT_EQ(::chown(source.c_str(), kOwner, kGroup), 0);
        ASSERT_EQ(::chmod(source.c_str(), c.mode), 0);
        ASSERT_TRUE(shell(filled(c.prepare, source, folder))) << "the file system keeps no ACLs or attributes here";

        const faults::ChildEnd run = faults::runInChild([&](const auto& say) {
            if (!become(kOwner))
                return 2;
            linotvor::testing::RecordingWindow window;
            window.source = source;
            window.result = result;
            window.type = opReplace;
            window.settings.searchText = "/";
            window.settings.replacements = {"("};
            OpenFiles files;
            TransformationRun(window, files, RunPacing::everyLine()).cmdStart_Click();
            say(window.messages.empty() ? "" : window.messages.front());
            say(window.notes.empty() ? "|no note" : "|note");
            return 0;
        });
        ASSERT_TRUE(run.cleanExit()) << run.report;
        EXPECT_EQ(run.report, c.copiedWhole ? "|no note" : "|note");
        EXPECT_EQ(faults::readFile(result), "one(line\r\n");

        const std::string sourceAcl = output("getfacl -cp '" + source + "' 2>&1");
        const std::string resultAcl = output("getfacl -cp '" + result + "' 2>&1");
        if (c.copiedWhole) {
            EXPECT_EQ(resultAcl, sourceAcl);
            EXPECT_EQ(output("getfattr -d --absolute-names '" + result + "' | tail -n +2"),
                      output("getfattr -d --absolute-names '" + source + "' | tail -n +2"));
        } else {
            struct stat made {};
            ::stat(result.c_str(), &made);
            EXPECT_EQ(made.st_mode & 07777, c.mode & 0700) << resultAcl;
        }
        for (const uid_t user : {kNamedUser, kGroupMember, kStranger}) {
            SCOPED_TRACE("user " + std::to_string(user));
            EXPECT_EQ(canRead(user, result), c.copiedWhole && canRead(user, source)) << resultAcl;
        }
        if (c.prepare == cases[0].prepare) {
            EXPECT_TRUE(canRead(kNamedUser, result)) << "the ACL's grant is kept, not only its limits";
        }
        EXPECT_TRUE(faults::unfinishedFilesFor(result).empty());
    }
}

} // namespace
