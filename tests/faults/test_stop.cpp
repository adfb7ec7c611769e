// Stop at a random moment of a run over a 2 GB file, again and again: the result always holds
// exactly the lines handled before the stop, byte for byte, as the line operation gives them for
// the same first lines of the source. The moment is a number of lines handled, not of yields:
// how many yields a whole run takes depends on the machine's speed, and a stop drawn past the
// last of them would find the run already at the end of the file.
#include "bigfiles.h"
#include "core/channels.h"
#include "core/filesystem.h"
#include "core/numbers.h"
#include "core/run.h"
#include "../core/recordingwindow.h"
#include "reference.h"
#include "scratch.h"
#include "seed.h"
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace {

using namespace linotvor;
using faults::kMiB;

const std::int64_t kSourceBytes = faults::scaled(2048 * kMiB, 256 * kMiB);

// About 1 MiB of lines of random lengths, CR LF or CR ended, some with a lone LF; ends in CR LF.
std::string block(std::mt19937& random)
{
    std::string out;
    std::uniform_int_distribution<int> length(0, 160);
    std::uniform_int_distribution<int> letter(0, 15);
    while (out.size() < static_cast<std::size_t>(kMiB)) {
        for (int n = length(random); n > 0; --n)
            out += "abcdef/gh=ij\nk\xC0\xE0"[letter(random)];
        out += letter(random) == 0 ? "\r" : "\r\n";
    }
    return out + "\r\n";
}

struct Pass {
    OperationType operation;
    LineSettings settings;
    RunPacing pacing;
};

LineSettings make(std::string search, std::vector<Text> replacements, std::string append, bool cut)
{
    LineSettings s;
    s.searchText = std::move(search);
    s.replacements = std::move(replacements);
    s.appendText = std::move(append);
    s.cutEnabled = cut;
    s.cutLength = "40";
    return s;
}

class StopUnderLoad : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new faults::ScratchFolder;
        std::mt19937 random(12345);
        const std::string b = block(random);
        const std::int64_t times = kSourceBytes / static_cast<std::int64_t>(b.size());
        faults::writeRepeated(source(), b, times);
        lines_ = times * std::count(b.begin(), b.end(), '\r');   // every line ends at a CR
    }
    static void TearDownTestSuite()
    {
        delete dir_;
        dir_ = nullptr;
    }
    static std::string source() { return dir_->path("big.txt"); }
    static faults::ScratchFolder* dir_;
    static std::int64_t lines_;   // of the source
};

faults::ScratchFolder* StopUnderLoad::dir_ = nullptr;
std::int64_t StopUnderLoad::lines_ = 0;

TEST_F(StopUnderLoad, ResultHoldsExactlyTheLinesHandledBeforeTheStop)
{
    const Pass passes[] = {
        {opReplace, make("/", {"(", ")", "//"}, "", false), RunPacing::interactive()},
        {opDeleteContaining, make("=", {}, "", false), RunPacing::interactive()},
        {opAppend, make("", {}, "\xC0/", true), RunPacing::interactive()},
        {opCutToEnd, make("\n", {}, "", false), RunPacing::everyLine()},
        {opDeleteEmpty, make("", {}, "", false), RunPacing::everyLine()},
    };
    const unsigned seed = faults::testSeed();
    std::mt19937 random(seed);
    const std::int64_t size = FileSize(source());
    for (const Pass& pass : passes) {
        // The stop comes in the first yield after the drawn line. Interactive pacing yields every
        // few milliseconds: the line lies in the first quarter of the file, the rest takes many.
        // The other pacing yields at every line: the line lies among the first ones.
        const bool everyLine = pass.pacing.linesPerClockCheck == 1;
        const std::int64_t last = everyLine ? 200000 : lines_ / 4;
        const std::int64_t stopAfter = std::uniform_int_distribution<std::int64_t>(0, last)(random);
        SCOPED_TRACE(faults::seedTrace(seed) + ", operation " + std::to_string(pass.operation)
                     + ", stop after line " + std::to_string(stopAfter));

        linotvor::testing::RecordingWindow window;
        window.source = source();
        window.result = dir_->path("big.ltv");
        window.type = pass.operation;
        window.settings = pass.settings;
        OpenFiles files;
        TransformationRun run(window, files, pass.pacing);
        long stoppedInYield = 0;
        std::int64_t handledAtStop = 0;
        window.onYield = [&](long n) {
            // The run shows the number of lines handled so far before each yield.
            if (stoppedInYield == 0 && window.OutNumLine >= static_cast<double>(stopAfter)) {
                stoppedInYield = n;
                handledAtStop = static_cast<std::int64_t>(window.OutNumLine);
                run.cmdStop_Click();
            }
        };
        run.cmdStart_Click();

        ASSERT_TRUE(window.messages.empty()) << window.messages.front();
        ASSERT_TRUE(window.ended());
        EXPECT_EQ(window.tag, "0");
        const auto handled = static_cast<std::int64_t>(window.OutNumLine);
        const faults::Expected expected = faults::expectedRun(source(), pass.operation, pass.settings, handled);
        EXPECT_EQ(FileSize(window.result), static_cast<std::int64_t>(expected.written.size()));
        EXPECT_TRUE(faults::readFile(window.result) == expected.written) << "the result differs, " << handled << " lines";
        EXPECT_EQ(window.captions[RunLabel::lblZameny], NumberToText(expected.count) + " раз");
        const double left = static_cast<double>(size - expected.sourceChars);
        const std::string percentage = NumberToText(std::trunc(100 - 100 * (left / static_cast<double>(size)))) + "%";
        if (stoppedInYield != 0) {
            SCOPED_TRACE("stopped in yield " + std::to_string(stoppedInYield));
            EXPECT_EQ(handled, handledAtStop) << "the line read before the stop is dropped, and no more follow";
            EXPECT_EQ(window.percentage(), handled == 0 ? "0%" : percentage);
        } else { // no yield came after the drawn line: the whole file is done
            EXPECT_EQ(handled, lines_);
            EXPECT_EQ(window.percentage(), "100%");
        }
    }
}

} // namespace
