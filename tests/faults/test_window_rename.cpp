// Replacing the source by the result where the file system refuses or another program got there
// first, through the real window: the source's folder read-only (for root too), the source and the
// result on different file systems, either file changed after the run, a result no run of this
// window made. Nothing is lost, and the user is told clearly. Also what Rename keeps of the source
// (owner, group, mode), short file names, and sources that are no regular files.
#include "common/texts.h"
#include "core/transform.h"
#include "privileges.h"
#include "scratch.h"
#include "trashkit.h"
#include "windowscenario.h"
#include <QTimer>
#include <filesystem>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>

namespace {

using faults::Report;
using linotvor::testing::Window;

const std::string kText = "keep/me\r\nand/me\r\n";
const std::string kResult = "keep(me\r\nand(me\r\n";

// Opens `source`, runs search and replace into its result, calls `beforeRename`, presses Rename
// and reports what both paths hold afterwards.
std::map<std::string, std::string> runAndRename(const std::function<bool()>& prepare, const std::string& source,
                                                const std::string& result, const std::function<bool()>& beforeRename,
                                                const std::vector<std::string>& alsoRead = {})
{
    const faults::ChildEnd end = faults::inWindowChild(prepare, [&](const faults::Say& say) {
        Window window;
        Report report;
        report.put("opened", window.open(QString::fromStdString(source)));
        faults::chooseOperation(window, linotvor::opReplace, QStringLiteral("/"), {QStringLiteral("(")});
        window->cmdStart_Click();
        report.put("result before", faults::readFile(result));
        if (!beforeRename())
            return faults::kSkipped;
        window.control<QWidget>("cmdReName")->show();   // as the refresh does while a result exists
        report.put("renamed", window.click("cmdReName"));
        describe(window, report);
        report.put("source after", faults::readFile(source));
        report.put("result after", faults::readFile(result));
        for (const std::string& path : alsoRead)
            report.put(path, faults::readFile(path));
        say(report.text());
        return 0;
    });
    return faults::reportOf(end);
}

// A refused replace: one error message naming both files, both kept as they were.
void expectRefusedAndKept(std::map<std::string, std::string>& r, const std::string& source, const std::string& result)
{
    EXPECT_EQ(r["result before"], Report::escape(kResult));
    EXPECT_EQ(r["messages"], "1");
    const std::string message = r["message 0"];
    EXPECT_TRUE(message.starts_with("Ошибка переименования файла: | ")) << message;
    EXPECT_NE(message.find(source), std::string::npos) << message;
    EXPECT_NE(message.find(result), std::string::npos) << message;
    // The reason in the user's words: no function name, no system text.
    const std::size_t reason = message.find(linotvor::testing::kReasonLead);
    ASSERT_NE(reason, std::string::npos) << message;
    EXPECT_EQ(message.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", reason), std::string::npos)
        << message;
    EXPECT_EQ(r["source after"], Report::escape(kText));
    EXPECT_EQ(r["result after"], Report::escape(kResult));
}

TEST(WindowRename, ResultGoneBeforeTheRename)
{
    faults::ScratchFolder dir;
    const std::string source = dir.path("a.txt");
    const std::string result = dir.path("a.ltv");
    faults::writeFile(source, kText);
    auto r = runAndRename([] { return true; }, source, result, [&] { return std::filesystem::remove(result); });
    EXPECT_EQ(r["messages"], "1");
    EXPECT_TRUE(r["message 0"].starts_with("Ошибка переименования файла: | ")) << r["message 0"];
    EXPECT_EQ(r["source after"], Report::escape(kText));
    EXPECT_EQ(r["result after"], "<missing>");
}

TEST(WindowRename, SourceInAReadOnlyFolder)
{
    faults::ScratchFolder dir;
    const std::string folder = dir.path("work");
    std::filesystem::create_directory(folder);
    const std::string source = folder + "/a.txt";
    const std::string result = folder + "/a.ltv";
    faults::writeFile(source, kText);
    const bool root = geteuid() == 0;
    auto r = runAndRename(root ? faults::privateMounts : [] { return true; }, source, result, [&] {
        if (root)
            return faults::makeReadOnly(folder);
        std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        return true;
    });
    if (r["skipped"] == "yes")
        GTEST_SKIP() << "cannot make a folder read-only here";
    expectRefusedAndKept(r, source, result);
}

TEST(WindowRename, SourceMountedFromAnotherFileSystem)
{
    // The source's name shows a file of another file system: a rename onto it cannot be made.
    faults::ScratchFolder dir;
    const std::string other = dir.path("other");
    std::filesystem::create_directory(other);
    const std::string source = dir.path("a.txt");
    const std::string result = dir.path("a.ltv");
    faults::writeFile(source, "");
    auto r = runAndRename(
        [&] {
            if (!faults::privateMounts() || !faults::mountSmallFileSystem(other))
                return false;
            faults::writeFile(other + "/real.txt", kText);
            return faults::mountFileOver(other + "/real.txt", source);
        },
        source, result, [] { return true; });
    if (r["skipped"] == "yes")
        GTEST_SKIP() << "cannot mount here";
    expectRefusedAndKept(r, source, result);
}

TEST(WindowRename, SourceLinkedToAnotherFileSystem)
{
    faults::ScratchFolder dir;
    const std::string other = dir.path("other");
    std::filesystem::create_directory(other);
    const std::string real = other + "/real.txt";
    const std::string source = dir.path("a.txt");
    const std::string result = dir.path("a.ltv");
    std::filesystem::create_symlink(real, source);
    auto r = runAndRename(
        [&] {
            if (!faults::privateMounts() || !faults::mountSmallFileSystem(other))
                return false;
            faults::writeFile(real, kText);
            return true;
        },
        source, result, [] { return true; }, {real});
    if (r["skipped"] == "yes")
        GTEST_SKIP() << "cannot mount here";
    EXPECT_EQ(r["result before"], Report::escape(kResult));
    // The file the link points to cannot take the result's place across file systems, and the
    // link itself is not replaced either: refused, with the reason.
    expectRefusedAndKept(r, source, result);
    EXPECT_EQ(r[real], Report::escape(kText));
    EXPECT_TRUE(r["message 0"].ends_with(std::string(linotvor::testing::kReasonLead) + "исходный файл — ссылка на файл на другом диске, чем файл результата"))
        << r["message 0"];
    EXPECT_TRUE(std::filesystem::is_symlink(source));
}

// As an editor saves through a link (a dotfile kept in a folder of its own): the file it points
// to takes the result, and the link stays.
TEST(WindowRename, ThroughALinkReplacesTheFileItPointsTo)
{
    faults::ScratchFolder dir;
    std::filesystem::create_directory(dir.path("kept"));
    const std::string real = dir.path("kept/real.txt");
    const std::string source = dir.path("a.txt");
    const std::string result = dir.path("a.ltv");
    faults::writeFile(real, kText);
    std::filesystem::create_symlink("kept/real.txt", source);
    const std::string data = dir.path("data");
    auto r = runAndRename([&] { return ::setenv("XDG_DATA_HOME", data.c_str(), 1) == 0; }, source, result,
                          [] { return true; }, {real});
    EXPECT_EQ(r["messages"], "0") << r["message 0"];
    EXPECT_EQ(r[real], Report::escape(kResult));
    EXPECT_EQ(r["result after"], "<missing>");
    ASSERT_TRUE(std::filesystem::is_symlink(source));
    EXPECT_EQ(std::filesystem::read_symlink(source), "kept/real.txt");
    EXPECT_EQ(faults::readFile(data + "/Trash/files/real.txt"), kText);
}

// Either file changed between the run and the click, or no run of this window made the result:
// refused with a reason that names what changed, both files as they then were.
TEST(WindowRename, RefusesWhatTheLastRunDidNotLeave)
{
    struct Case {
        const char* name;
        bool runFirst;
        std::string sourceAfter;   // "" leaves it
        std::string resultAfter;
        const char* reason;
    };
    const Case cases[] = {
        {"a file that merely has the result's name", false, "", "unrelated\r\n",
         linotvor::testing::kNotThisWindowsResult},
        {"the source changed by another program", true, "keep/me\r\nand/me\r\nand a new line\r\n", "",
         "исходный файл изменён после запуска"},
        {"the result changed by another program", true, "", "keep(me\r\nedited\r\n",
         "файл результата изменён или подменён после запуска"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        faults::ScratchFolder dir;
        const std::string source = dir.path("a.txt");
        const std::string result = dir.path("a.ltv");
        faults::writeFile(source, kText);
        const faults::ChildEnd end = faults::inWindowChild([] { return true; }, [&](const faults::Say& say) {
            Window window;
            Report report;
            report.put("opened", window.open(QString::fromStdString(source)));
            faults::chooseOperation(window, linotvor::opReplace, QStringLiteral("/"), {QStringLiteral("(")});
            if (c.runFirst)
                window->cmdStart_Click();
            if (!c.sourceAfter.empty())
                faults::writeFile(source, c.sourceAfter);
            if (!c.resultAfter.empty())
                faults::writeFile(result, c.resultAfter);
            window->Timer1_Timer();
            report.put("offered", !window.control<QWidget>("cmdReName")->isHidden());
            window.control<QWidget>("cmdReName")->show();   // as a refresh just before the change did
            report.put("renamed", window.click("cmdReName"));
            describe(window, report);
            say(report.text());
            return 0;
        });
        auto r = faults::reportOf(end);
        EXPECT_EQ(r["offered"], "no");
        EXPECT_EQ(r["messages"], "1");
        EXPECT_TRUE(r["message 0"].ends_with(std::string(linotvor::testing::kReasonLead) + c.reason)) << r["message 0"];
        EXPECT_EQ(faults::readFile(source), c.sourceAfter.empty() ? kText : c.sourceAfter);
        EXPECT_EQ(faults::readFile(result), c.resultAfter.empty() ? kResult : c.resultAfter);
    }
}

// Another user swaps the finished result for a link to a private file of the victim's: Rename
// neither moves the link over the source nor changes the file it points to.
TEST(WindowRename, NeverFollowsALinkPlantedAtTheResultsName)
{
    faults::ScratchFolder dir;
    const std::string source = dir.path("a.txt");
    const std::string result = dir.path("a.ltv");
    const std::string victim = dir.path("private.txt");
    faults::writeFile(source, kText);
    faults::writeFile(victim, "private\r\n");
    ::chmod(victim.c_str(), 0600);
    auto r = runAndRename([] { return true; }, source, result, [&] {
        std::filesystem::remove(result);
        std::filesystem::create_symlink(victim, result);
        return true;
    });
    EXPECT_EQ(r["messages"], "1");
    EXPECT_TRUE(r["message 0"].starts_with("Ошибка переименования файла: | ")) << r["message 0"];
    EXPECT_EQ(faults::readFile(source), kText);
    EXPECT_EQ(faults::readFile(victim), "private\r\n");
    struct stat status {};
    ASSERT_EQ(::stat(victim.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_TRUE(std::filesystem::is_symlink(result)) << "the link stays where it was planted";
}

// The old content goes to the desktop's trash, where trash-cli finds it and puts it back, and the
// info line tells what the source now holds.
TEST(WindowRename, PutsTheOldContentInTheTrashAndShowsTheNewFigures)
{
    faults::ScratchFolder dir;
    const std::string data = dir.path("data");
    const std::string source = dir.path("a.txt");
    const std::string result = dir.path("a.ltv");
    faults::writeFile(source, kText + "one/more\r\n");
    const std::string resultText = kResult + "one(more\r\n";
    auto r = runAndRename([&] { return ::setenv("XDG_DATA_HOME", data.c_str(), 1) == 0; }, source, result, [] { return true; });
    EXPECT_EQ(r["messages"], "0") << r["message 0"];
    EXPECT_EQ(r["source after"], Report::escape(resultText));
    EXPECT_EQ(r["Label7"], "Файл " + source + ":  " + std::to_string(resultText.size()) + " символов,  3 строк.");
    EXPECT_EQ(faults::readFile(data + "/Trash/files/a.txt"), kText + "one/more\r\n");
    if (!faults::haveProgram("trash-list") || !faults::haveProgram("trash-restore"))
        GTEST_SKIP() << "trash-cli is not installed: the trash checked by its layout alone";
    const std::string env = "XDG_DATA_HOME=" + faults::quoted(data);
    EXPECT_NE(faults::outputOf(env + " trash-list").find(" " + source + "\n"), std::string::npos);
    std::filesystem::remove(source);
    faults::outputOf("cd " + faults::quoted(dir.root().string()) + " && echo 0 | " + env + " trash-restore");
    EXPECT_EQ(faults::readFile(source), kText + "one/more\r\n");
}

TEST(WindowRename, WithoutATrashRefusesAndSaysWhy)
{
    faults::ScratchFolder dir;
    const std::string data = dir.path("data");
    std::filesystem::create_directory(data);
    faults::writeFile(data + "/Trash", "a file where the trash should be");
    const std::string source = dir.path("a.txt");
    const std::string result = dir.path("a.ltv");
    faults::writeFile(source, kText);
    auto r = runAndRename([&] { return ::setenv("XDG_DATA_HOME", data.c_str(), 1) == 0; }, source, result, [] { return true; });
    expectRefusedAndKept(r, source, result);
    EXPECT_TRUE(r["message 0"].ends_with(std::string(linotvor::testing::kReasonLead) + "исходный файл некуда убрать в корзину: на месте корзины стоит не папка"))
        << r["message 0"];
}

TEST(WindowRename, KeepsTheSourcesOwnerGroupAndMode)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root may give a file to another user";
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    faults::ScratchFolder dir;
    const std::string source = dir.path("a.txt");
    const std::string result = dir.path("a.ltv");
    faults::writeFile(source, kText);
    ASSERT_EQ(::chown(source.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    ASSERT_EQ(::chmod(source.c_str(), 0640), 0);
    auto r = runAndRename([] { return true; }, source, result, [] { return true; });
    EXPECT_EQ(r["messages"], "0") << r["message 0"];
    EXPECT_EQ(r["source after"], Report::escape(kResult));
    struct stat status {};
    ASSERT_EQ(::stat(source.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, nobody->pw_uid);
    EXPECT_EQ(status.st_gid, nobody->pw_gid);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
}

TEST(WindowRename, AShortFileNameWritesNothingOutsideItsFolder)
{
    faults::ScratchFolder dir;
    std::filesystem::create_directory(dir.path("docs"));
    for (const char* name : {"ab", "a"}) {
        SCOPED_TRACE(name);
        const std::string source = dir.path(std::string("docs/") + name);
        faults::writeFile(source, kText);
        auto r = runAndRename([] { return true; }, source, source + ".ltv", [] { return true; });
        EXPECT_EQ(r["NewFileName"], source + ".ltv");
        EXPECT_EQ(r["messages"], "0") << r["message 0"];
        EXPECT_EQ(r["source after"], Report::escape(kResult));
        std::vector<std::string> outside;
        for (const auto& entry : std::filesystem::directory_iterator(dir.root()))
            outside.push_back(entry.path().filename().string());
        EXPECT_EQ(outside, std::vector<std::string>{"docs"}) << "nothing beside the folder";
        std::filesystem::remove(source);
    }
}

// A FIFO or a device chosen as the source: the open and Start end at once, the window usable.
TEST(WindowRename, SourcesThatAreNoRegularFilesNeverHangTheWindow)
{
    faults::ScratchFolder dir;
    const std::string fifo = dir.path("pipe.txt");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    const std::pair<std::string, std::string> sources[] = {
        {fifo, "это именованный канал (FIFO), а не обычный файл"},
        {"/dev/zero", "это устройство, а не обычный файл"},
    };
    for (const auto& [source, reason] : sources) {
        SCOPED_TRACE(source);
        const faults::ChildEnd end = faults::inWindowChild(
            [] {
                alarm(30);   // a hang ends the child with SIGALRM
                return true;
            },
            [&](const faults::Say& say) {
                Window window;
                Report report;
                report.put("opened", window.open(QString::fromStdString(source)));
                faults::chooseOperation(window, linotvor::opDeleteEmpty);
                window->cmdStart_Click();
                describe(window, report);
                say(report.text());
                return 0;
            });
        auto r = faults::reportOf(end);
        EXPECT_EQ(r["opened"], "yes");
        EXPECT_EQ(r["Label7"], linotvor::testing::kCounting);
        EXPECT_EQ(r["messages"], "1");
        EXPECT_EQ(r["message 0"], faults::runFailureMessage(reason));
    }
}

} // namespace
