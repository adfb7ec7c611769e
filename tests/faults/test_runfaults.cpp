// Faults while a run writes its result: the result's folder read-only or taken, the disk full,
// the result and the source being one file, the source deleted or truncated halfway. Every one
// ends through the run's failure message or with a result true to what was read; the source is
// never touched, and nothing claims success after a failure.
#include "bigfiles.h"
#include "child.h"
#include "core/channels.h"
#include "core/failure.h"
#include "core/resultfile.h"
#include "core/run.h"
#include "../core/recordingwindow.h"
#include "files/replacesource.h"
#include "privileges.h"
#include "reference.h"
#include "scratch.h"
#include "unfinished.h"
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace linotvor;
using linotvor::testing::RecordingWindow;

// Lines of every length up to 300 with '/' here and there, CR LF and CR endings, some lone LF.
std::string text(std::int64_t bytes)
{
    std::string out;
    for (std::uint32_t i = 0; static_cast<std::int64_t>(out.size()) < bytes; ++i) {
        const std::uint32_t length = (i * 2654435761u) % 300;
        for (std::uint32_t k = 0; k < length; ++k)
            out += "abc/de\nfgh"[(i + k) % 10];
        out += i % 7 == 0 ? "\r" : "\r\n";
    }
    return out;
}

LineSettings replacing()
{
    LineSettings s;
    s.searchText = "/";
    s.replacements = {"(", ")", "[", "]"};
    return s;
}

class RunFaults : public ::testing::Test {
protected:
    faults::ScratchFolder dir;
    RecordingWindow window;
    std::string original;

    void prepare(std::int64_t bytes, const std::string& result)
    {
        original = text(bytes);
        window.source = dir.path("source.txt");
        window.result = result;
        window.type = opReplace;
        window.settings = replacing();
        faults::writeFile(window.source, original);
        faults::writeFile(dir.path("copy.txt"), original);
    }
    void run()
    {
        OpenFiles files;
        TransformationRun(window, files, pacing).cmdStart_Click();
    }

    RunPacing pacing = RunPacing::everyLine();
    // A real yield every 97 lines: the lines between are taken in blocks.
    static constexpr RunPacing kInBlocks{std::chrono::nanoseconds{0}, 97};
    void fillUpTheSmallFileSystem();

    void expectFailedRun(const std::string& reason)
    {
        EXPECT_EQ(window.messages, std::vector<std::string>{linotvor::testing::runFailure(reason)});
        EXPECT_NE(window.percentage(), "100%") << "a failed run claims to be complete";
        EXPECT_FALSE(window.ended());
        EXPECT_TRUE(window.givenBack());
    }
    // What the result must hold after `lines` lines were handled.
    std::string writtenFor(double lines)
    {
        return faults::expectedRun(dir.path("copy.txt"), window.type, window.settings,
                                   static_cast<std::int64_t>(lines)).written;
    }
};

TEST_F(RunFaults, ResultFolderReadOnly)
{
    const std::string locked = dir.path("locked");
    std::filesystem::create_directory(locked);
    prepare(64 * 1024, locked + "/source.ltv");
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec
                                             | std::filesystem::perms::others_read
                                             | std::filesystem::perms::others_exec);
    const faults::ChildEnd end = faults::runInChild([&](const auto& say) {
        if (!faults::dropRoot())
            return 77;
        run();
        say(window.messages.empty() ? "no message" : window.messages.front());
        say("|" + window.percentage());
        return 0;
    });
    if (end.exitCode == 77)
        GTEST_SKIP() << "cannot give up root here";
    ASSERT_TRUE(end.cleanExit()) << end.signal;
    EXPECT_EQ(end.report, linotvor::testing::runFailure("нет прав на доступ к файлу или его папке") + "|0%");
    EXPECT_FALSE(std::filesystem::exists(window.result));
    EXPECT_EQ(faults::readFile(window.source), original);
}

TEST_F(RunFaults, ResultNameTakenByAFolder)
{
    prepare(64 * 1024, dir.path("source.ltv"));
    std::filesystem::create_directory(window.result);
    run();
    expectFailedRun("на месте файла результата стоит не обычный файл");
    EXPECT_TRUE(std::filesystem::is_directory(window.result));
    EXPECT_EQ(faults::readFile(window.source), original);
}

TEST_F(RunFaults, DiskFullWhileWriting)
{
    // A device at the result's name (/dev/full refuses every write) is refused before any line.
    for (const std::int64_t bytes : {std::int64_t{40}, std::int64_t{8} << 20}) {
        SCOPED_TRACE(bytes);
        window = RecordingWindow();
        prepare(bytes, "/dev/full");
        run();
        expectFailedRun("на месте файла результата стоит не обычный файл");
        EXPECT_EQ(faults::readFile(window.source), original);
    }
}

TEST_F(RunFaults, SmallFileSystemFillsUp)
{
    for (const RunPacing each : {RunPacing::everyLine(), kInBlocks}) {
        SCOPED_TRACE(each.linesPerClockCheck);
        window = RecordingWindow();
        pacing = each;
        fillUpTheSmallFileSystem();
    }
}

void RunFaults::fillUpTheSmallFileSystem()
{
    prepare(4 << 20, dir.path("small/source.ltv"));
    std::filesystem::create_directories(dir.path("small"));
    const faults::ChildEnd end = faults::runInChild([&](const auto& say) {
        // A private mount namespace: the small file system goes away with the child.
        if (!faults::privateMounts() || !faults::mountSmallFileSystem(dir.path("small"), "size=256k"))
            return 77;
        run();
        // A failed run leaves neither a partial result nor its unfinished file.
        const bool left = std::filesystem::exists(window.result)
            || !faults::unfinishedFilesFor(window.result).empty();
        say(window.messages.empty() ? "no message" : window.messages.front());
        say("|" + window.percentage());
        say(left ? "|something left" : "|nothing left");
        return 0;
    });
    if (end.exitCode == 77)
        GTEST_SKIP() << "cannot mount a small file system here";
    ASSERT_TRUE(end.cleanExit()) << end.signal << " " << end.report;
    EXPECT_TRUE(end.report.starts_with(linotvor::testing::runFailure("на диске не хватает места"))) << end.report;
    EXPECT_EQ(end.report.find("|100%"), std::string::npos) << end.report;
    EXPECT_TRUE(end.report.ends_with("|nothing left")) << end.report;
    EXPECT_EQ(faults::readFile(window.source), original);
}

TEST_F(RunFaults, ResultThatIsTheSourceItself)
{
    // A source whose name ends in "ltv" is its own result; a link can make them one file too.
    original = text(64 * 1024);
    const std::string named = dir.path("notes.ltv");
    faults::writeFile(named, original);
    faults::writeFile(dir.path("real.txt"), original);
    std::filesystem::create_symlink(dir.path("real.txt"), dir.path("real.ltv"));
    faults::writeFile(dir.path("hard.txt"), original);
    std::filesystem::create_hard_link(dir.path("hard.txt"), dir.path("hard.ltv"));
    const std::pair<std::string, std::string> pairs[] = {
        {named, named}, {dir.path("real.txt"), dir.path("real.ltv")}, {dir.path("hard.txt"), dir.path("hard.ltv")}};
    for (const auto& [source, result] : pairs) {
        SCOPED_TRACE(source);
        window = RecordingWindow();
        window.source = source;
        window.result = result;
        window.settings = replacing();
        window.type = opReplace;
        run();
        ASSERT_EQ(window.messages.size(), 1u);
        EXPECT_NE(window.messages[0].find(result + " | error | "), std::string::npos) << window.messages[0];
        EXPECT_NE(window.percentage(), "100%");
        EXPECT_EQ(faults::readFile(source), original) << "the source was lost";
    }
}

// The run reads the file it opened, measured through the same descriptor: its name deleted or
// another file put there halfway changes nothing of what the run reads, and Rename then refuses.
TEST_F(RunFaults, SourceDeletedOrSwappedHalfway)
{
    for (const bool swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "another file put at the name" : "the name deleted");
        window = RecordingWindow();
        prepare(1 << 20, dir.path("source.ltv"));
        std::filesystem::remove(window.result);
        window.onYield = [&](long n) {
            if (n != 100)
                return;
            std::filesystem::remove(window.source);
            if (swapped)
                faults::writeFile(window.source, "another/file\r\n");
        };
        OpenFiles files;
        TransformationRun transformation(window, files, pacing);
        transformation.cmdStart_Click();
        EXPECT_TRUE(window.messages.empty()) << window.messages.front();
        EXPECT_EQ(window.percentage(), "100%");
        EXPECT_EQ(faults::readFile(window.result), writtenFor(1e18)) << "the whole file as it was opened";
        std::string refusal = "not refused";
        try {
            replaceSourceByResult(window.source, window.result, transformation.lastFinished());
        } catch (const Failure& failure) {
            refusal = failure.what();
        }
        EXPECT_EQ(refusal, swapped ? "исходный файл изменён после запуска" : "исходного файла больше нет");
    }
}

TEST_F(RunFaults, SourceTruncatedHalfway)
{
    struct Cut {
        const char* name;
        std::size_t keep;
    };
    prepare(16 << 20, dir.path("source.ltv"));
    const std::size_t lineEnd = original.find("\r\n", 12 << 20) + 2;
    // Far ahead of what was read so far: at a line end, and inside a line; then to nothing.
    const Cut cuts[] = {{"at a line end", lineEnd}, {"inside a line", lineEnd + 5}, {"to nothing", 0}};
    for (std::size_t i = 0; i < 2 * std::size(cuts); ++i) { // each cut line by line, then in blocks
        const Cut& cut = cuts[i % std::size(cuts)];
        pacing = i < std::size(cuts) ? RunPacing::everyLine() : kInBlocks;
        SCOPED_TRACE(std::string(cut.name) + ", a clock check every " + std::to_string(pacing.linesPerClockCheck) + " lines");
        window = RecordingWindow();
        prepare(16 << 20, dir.path("source.ltv"));
        std::filesystem::remove(window.result);   // the last cut's result
        window.onYield = [&](long n) {
            if (n == 3)
                std::filesystem::resize_file(window.source, cut.keep);
        };
        run();
        EXPECT_EQ(faults::readFile(window.source), original.substr(0, cut.keep)) << "the run changed the source";
        const std::string written = faults::readFile(window.result);
        if (!window.messages.empty()) {
            expectFailedRun("файл пуст");   // the percentage of a source cut to nothing has no measure
        } else {
            EXPECT_EQ(window.percentage(), "100%");
            EXPECT_TRUE(window.ended());
        }
        if (!window.messages.empty()) {
            EXPECT_EQ(written, "<missing>") << "no partial result under the result's name";
        } else if (cut.keep != 0) {
            // Cut beyond anything read: the run sees the file as it now is, each line whole.
            faults::writeFile(dir.path("copy.txt"), original.substr(0, cut.keep));
            EXPECT_EQ(written, writtenFor(window.OutNumLine));
            if (window.messages.empty()) {
                EXPECT_EQ(written, writtenFor(1e18)) << "the run ended before the source's new end";
            }
        } else {
            // What was read before the cut still counts; all lines before the last are whole.
            EXPECT_TRUE(written.starts_with(writtenFor(window.OutNumLine - 1)));
        }
    }
}

// Whatever failed, the user sees one fixed message; the window is told why, for the log.
TEST_F(RunFaults, TheWindowIsToldWhyTheRunFailed)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* reason;   // a part of what the window is told
    };
    const Case cases[] = {
        {"result name taken by a folder",
         [&] {
             prepare(40, dir.path("source.ltv"));
             std::filesystem::create_directory(window.result);
         },
         "not a regular file"},
        {"empty source",
         [&] {
             prepare(40, dir.path("other.ltv"));
             faults::writeFile(window.source, "");
         },
         "past the end"},
        {"no source",
         [&] {
             prepare(40, dir.path("other.ltv"));
             window.source = dir.path("missing.txt");
         },
         "No such file"},
        {"source emptied halfway",
         [&] {
             prepare(1 << 20, dir.path("other.ltv"));
             window.onYield = [&](long n) {
                 if (n == 100)
                     std::filesystem::resize_file(window.source, 0);
             };
         },
         "empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window = RecordingWindow();
        c.arrange();
        run();
        ASSERT_EQ(window.messages.size(), 1u);
        EXPECT_TRUE(window.messages[0].starts_with(linotvor::testing::kRunFailureStart)) << window.messages[0];
        ASSERT_EQ(window.reasons.size(), 1u);
        EXPECT_NE(window.reasons[0].find(c.reason), std::string::npos) << window.reasons[0];
        std::filesystem::remove_all(dir.path("source.ltv"));
    }
    window = RecordingWindow();
    prepare(40, dir.path("fine.ltv"));
    run();
    EXPECT_TRUE(window.reasons.empty()) << "a run that ends well tells no failure";
}

} // namespace
