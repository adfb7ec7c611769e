// A file whose lines end in LF alone is one line as long as the file (1 GB here): every operation
// either works within a small multiple of the line's size or ends through the run's failure
// message; never a crash and never an unbounded appetite for memory.
#include "bigfiles.h"
#include "child.h"
#include "core/channels.h"
#include "core/run.h"
#include "../core/recordingwindow.h"
#include "scratch.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <sstream>

namespace {

using namespace linotvor;
using faults::kMiB;

const std::int64_t kLineBytes = faults::scaled(1024 * kMiB, 64 * kMiB);
// A run holds the line, the text it writes and the pieces around a replacement.
constexpr std::int64_t kMemoryFactor = 4;
// Fixed allowance on top of the multiple: a 1024 MiB line may peak at 4 * 1024 + 128 = 4224 MiB.
constexpr std::int64_t kBaseBytes = 128 * kMiB;

std::string repeat(std::string_view piece, std::int64_t times)
{
    std::string out;
    for (std::int64_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

// The piece is 11 bytes, so the block holds only whole pieces and ends one byte short of a MiB:
// 95325 * 11 = 1048575. Its LFs are never preceded by CR, so they stay text inside the one line.
const std::string kBlock = repeat("abc/def=gh\n", kMiB / 11);
// Rounded down to whole blocks, so the real line length is kBlocks times the block size, not
// kLineBytes. Must stay below kBlock, whose size it reads during initialization in this order.
const std::int64_t kBlocks = kLineBytes / static_cast<std::int64_t>(kBlock.size());

// One operation and the output it must give: head, then `blocks` copies of kBlock, then tail,
// compared piecewise so that the parent never builds the whole expected text.
struct Case {
    const char* name;
    OperationType operation;
    LineSettings settings;
    std::string head;      // the first block as written (or all of the output when blocks is 0)
    std::int64_t blocks;   // unchanged blocks after it
    std::string tail;
    const char* count;
};

LineSettings settings(std::string search, std::vector<Text> replacements = {}, std::string append = {})
{
    LineSettings s;
    s.searchText = std::move(search);
    s.replacements = std::move(replacements);
    s.appendText = std::move(append);
    return s;
}

// Two replacements serve only the first two slashes, at offsets 3 and 11 + 3 = 14; later ones
// stay, which leaves kBlocks - 1 blocks unchanged.
std::string replacedHead()
{
    std::string head = kBlock;
    head[3] = '(';
    head[14] = ')';
    return head;
}

// The source is written once and shared by every case, so no run may alter it.
class OneHugeLine : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new faults::ScratchFolder;
        faults::writeRepeated(dir_->path("lf.txt"), kBlock, kBlocks);
    }
    static void TearDownTestSuite()
    {
        delete dir_;
        dir_ = nullptr;
    }
    static faults::ScratchFolder* dir_;
};

faults::ScratchFolder* OneHugeLine::dir_ = nullptr;

TEST_F(OneHugeLine, EveryOperationWorksWithinASmallMultipleOfTheLineOrFailsCleanly)
{
    const std::int64_t line = kBlocks * static_cast<std::int64_t>(kBlock.size());
    // "zz" occurs nowhere and the line is not empty, so both deletions keep it. The cut stops
    // before the first "=", at offset 7, leaving "abc/def".
    const Case cases[] = {
        {"replace", opReplace, settings("/", {"(", ")"}), replacedHead(), kBlocks - 1, "\r\n", " 2 раз"},
        {"delete containing", opDeleteContaining, settings("zz"), "", kBlocks, "\r\n", " 0 раз"},
        {"delete empty", opDeleteEmpty, settings(""), "", kBlocks, "\r\n", " 0 раз"},
        {"append", opAppend, settings("", {}, "XY"), "", kBlocks, "XY\r\n", " 1 раз"},
        {"cut to the end", opCutToEnd, settings("="), "abc/def\r\n", 0, "", " 1 раз"},
    };
    const std::string source = dir_->path("lf.txt");
    const std::string result = dir_->path("lf.ltv");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A child per case keeps each peak separate and turns a crash into a reported end.
        const faults::ChildEnd end = faults::runInChild(
            [&](const auto& say) {
                linotvor::testing::RecordingWindow window;
                window.source = source;
                window.result = result;
                window.type = c.operation;
                window.settings = c.settings;
                OpenFiles files;
                TransformationRun(window, files).cmdStart_Click();
                std::ostringstream report;
                // Message, percentage, line number and counter label, joined by bars; a run
                // without a message therefore starts with a bar.
                report << (window.messages.empty() ? "" : window.messages.front()) << '|' << window.percentage()
                       << '|' << window.OutNumLine << '|' << window.captions[RunLabel::lblZameny];
                say(report.str());
                return 0;
            },
            faults::kSanitized ? 0 : static_cast<std::uint64_t>(2 * kMemoryFactor * line + 2048 * kMiB));

        ASSERT_TRUE(end.cleanExit()) << "signal " << end.signal << ", exit " << end.exitCode << ": " << end.report;
        RecordProperty(std::string(c.name) + " peak MiB", static_cast<int>(end.peakBytes / kMiB));
        if (!faults::kSanitized) {
            EXPECT_LE(end.peakBytes, kMemoryFactor * line + kBaseBytes) << "peak " << end.peakBytes / kMiB << " MiB";
        }
        // A reported failure is accepted, provided the window does not also show completion.
        if (end.report.starts_with(linotvor::testing::kRunFailureStart)) {
            EXPECT_EQ(end.report.find("|100%|"), std::string::npos) << end.report;
        } else {
            EXPECT_EQ(end.report, "|100%|1|" + std::string(c.count));
            EXPECT_EQ(faults::firstDifference(result, c.head, kBlock, c.blocks, c.tail), -1);
        }
        // Every case writes to the same path, so the next one must not find this result.
        std::remove(result.c_str());
    }
    EXPECT_EQ(faults::firstDifference(source, "", kBlock, kBlocks, ""), -1) << "the source was changed";
}

} // namespace
