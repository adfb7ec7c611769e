// Replacing the source by the result where the file system refuses, through the real window:
// the source's folder read-only (for root too), the source and the result on different file
// systems. Nothing is lost, and the user is told clearly.
#include "core/transform.h"
#include "privileges.h"
#include "scratch.h"
#include "windowscenario.h"
#include <filesystem>
#include <gtest/gtest.h>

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
    EXPECT_EQ(r["source after"], Report::escape(kText));
    EXPECT_EQ(r["result after"], Report::escape(kResult));
}

TEST(WindowRename, ResultGoneBeforeTheRename)
{
    faults::ScratchDir dir;
    const std::string source = dir / "a.txt";
    const std::string result = dir / "a.ltv";
    faults::writeFile(source, kText);
    auto r = runAndRename([] { return true; }, source, result, [&] { return std::filesystem::remove(result); });
    EXPECT_EQ(r["messages"], "1");
    EXPECT_TRUE(r["message 0"].starts_with("Ошибка переименования файла: | ")) << r["message 0"];
    EXPECT_EQ(r["source after"], Report::escape(kText));
    EXPECT_EQ(r["result after"], "<missing>");
}

TEST(WindowRename, SourceInAReadOnlyFolder)
{
    faults::ScratchDir dir;
    const std::string folder = dir / "work";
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
    faults::ScratchDir dir;
    const std::string other = dir / "other";
    std::filesystem::create_directory(other);
    const std::string source = dir / "a.txt";
    const std::string result = dir / "a.ltv";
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
    faults::ScratchDir dir;
    const std::string other = dir / "other";
    std::filesystem::create_directory(other);
    const std::string real = other + "/real.txt";
    const std::string source = dir / "a.txt";
    const std::string result = dir / "a.ltv";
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
    if (r["messages"] == "0") {
        // Done: the source's path holds the result, and the file it showed is kept or replaced.
        EXPECT_EQ(r["source after"], Report::escape(kResult));
        EXPECT_EQ(r["result after"], "<missing>");
        EXPECT_TRUE(r[real] == Report::escape(kText) || r[real] == Report::escape(kResult)) << r[real];
        RecordProperty("outcome", r[real] == Report::escape(kText) ? "link replaced, file kept" : "file replaced");
    } else {
        expectRefusedAndKept(r, source, result);
        EXPECT_EQ(r[real], Report::escape(kText));
        RecordProperty("outcome", "refused");
    }
}

} // namespace
