// Replacing the source by the result a run made: only while both files are as the run left them,
// and on a refusal both files stay as they were, the reason in the user's words.
#include "common/texts.h"
#include "common/qtpath.h"
#include "common/scratch.h"
#include "core/failure.h"
#include "core/filesystem.h"
#include "core/resultfile.h"
#include "files/replacesource.h"
#include <QFile>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace linotvor;
using linotvor::testing::kNotThisWindowsResult;
using linotvor::testing::qtPath;
using linotvor::testing::readBytes;
using linotvor::testing::ScratchFolder;

TEST(ReplaceSource, OnlyTheResultTheRunMadeReplacesTheSource)
{
    struct Case {
        const char* name;
        // Called once the run's record exists and before the replace. It may change the files on
        // disk or, through the reference, the record itself, even to none.
        std::function<void(const ScratchFolder&, std::optional<FinishedRun>&)> meanwhile;
        const char* refusal;   // none: replaced
    };
    const Case cases[] = {
        {"as made", [](const ScratchFolder&, std::optional<FinishedRun>&) {}, nullptr},
        {"no run", [](const ScratchFolder&, std::optional<FinishedRun>& made) { made.reset(); },
         kNotThisWindowsResult},
        {"another result", [](const ScratchFolder& s, std::optional<FinishedRun>& made) { made->result = s.path("b.ltv"); },
         kNotThisWindowsResult},
        {"result rewritten", [](const ScratchFolder& s, std::optional<FinishedRun>&) { s.write("a.ltv", "other\r\n"); },
         "файл результата изменён или подменён после запуска"},
        {"result gone", [](const ScratchFolder& s, std::optional<FinishedRun>&) { std::filesystem::remove(s.path("a.ltv")); },
         "файла результата больше нет"},
        {"source rewritten", [](const ScratchFolder& s, std::optional<FinishedRun>&) { s.write("a.txt", "new/source\r\n"); },
         "исходный файл изменён после запуска"},
        {"source gone", [](const ScratchFolder& s, std::optional<FinishedRun>&) { std::filesystem::remove(s.path("a.txt")); },
         "исходного файла больше нет"},
    };
    for (const Case& c : cases) {
        const ScratchFolder scratch;
        const std::string source = scratch.write("a.txt", "a/b\r\n");
        const std::string result = scratch.write("a.ltv", "a(b\r\n");
        // The record is filled as a finished run would leave it. Both identities are taken while
        // the files are fresh, so whatever the row changes afterwards differs from them.
        std::optional<FinishedRun> made =
            FinishedRun{source, result, *identityOf(source, true), *identityOf(result, false)};
        c.meanwhile(scratch, made);
        // Read after the row's change, because a refusal must keep what it found, not what the run
        // left. A missing file counts as empty text, so in the "gone" rows it must not come back
        // with content.
        const std::string sourceBefore = std::filesystem::exists(source) ? readBytes(source) : "";
        const std::string resultBefore = std::filesystem::exists(result) ? readBytes(result) : "";

        // The query must agree with the replace below in every row. It is asked first because a
        // successful replace takes the result away.
        EXPECT_EQ(resultStillAsMade(qtPath(source), qtPath(result), made), c.refusal == nullptr) << c.name;
        std::string refusal;
        try {
            replaceSourceByResult(qtPath(source), qtPath(result), made);
        } catch (const Failure& failure) {
            refusal = failure.what();
        }
        // A null refusal must not reach the string comparison further down, so the replaced row is
        // checked here and leaves the loop.
        if (c.refusal == nullptr) {
            EXPECT_EQ(refusal, "") << c.name;
            EXPECT_EQ(readBytes(source), "a(b\r\n") << c.name;
            EXPECT_FALSE(std::filesystem::exists(result)) << c.name;
            // The record is unchanged but the files no longer match it, so the same result cannot
            // be used twice.
            EXPECT_FALSE(resultStillAsMade(qtPath(source), qtPath(result), made)) << "offered once";
            continue;
        }
        EXPECT_EQ(refusal, c.refusal) << c.name;
        EXPECT_EQ(std::filesystem::exists(source) ? readBytes(source) : "", sourceBefore) << c.name;
        EXPECT_EQ(std::filesystem::exists(result) ? readBytes(result) : "", resultBefore) << c.name;
    }
}

TEST(ReplaceSource, NeitherWhileAnotherRunReadsTheSourceNorOverItself)
{
    const ScratchFolder scratch;
    const std::string source = scratch.write("a.txt", "a/b\r\n");
    const std::string result = scratch.write("a.ltv", "a(b\r\n");
    const std::optional<FinishedRun> made =
        FinishedRun{source, result, *identityOf(source, true), *identityOf(result, false)};
    auto refusalOf = [&](const std::string& sourcePath, const std::string& resultPath) {
        try {
            replaceSourceByResult(qtPath(sourcePath), qtPath(resultPath), made);
        } catch (const Failure& failure) {
            return std::string(failure.what());
        }
        return std::string("replaced");
    };
    {
        // Holds the source as another run would. The inner block matters: the hold ends with it,
        // and the last replace of this test succeeds only after that.
        const SourceFile anotherRun(source);
        ASSERT_FALSE(anotherRun.busy());
        EXPECT_EQ(refusalOf(source, result), "исходный файл сейчас обрабатывает другой запуск программы");
    }
    // The record names a different result, yet the reason given is the more exact one, that both
    // paths are the same file.
    EXPECT_EQ(refusalOf(source, source), "файл результата и есть исходный файл");
    EXPECT_EQ(readBytes(source), "a/b\r\n");
    EXPECT_EQ(readBytes(result), "a(b\r\n");
    // Comes last because it uses up the result: the byte checks above need both files as the two
    // refusals left them.
    EXPECT_EQ(refusalOf(source, result), "replaced") << "once the other run is done";
}

} // namespace
