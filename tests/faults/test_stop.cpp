// Stop at a random moment of a run over a 2 GB file, again and again: the result always holds
// exactly the lines handled before the stop, byte for byte, as the line operation gives them for
// the same first lines of the source.
#include "bigfiles.h"
#include "core/filesystem.h"
#include "core/numbers.h"
#include "core/run.h"
#include "fakerunwindow.h"
#include "reference.h"
#include "scratch.h"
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
        faults::writeRepeated(source(), b, kSourceBytes / static_cast<std::int64_t>(b.size()));
    }
    static void TearDownTestSuite()
    {
        delete dir_;
        dir_ = nullptr;
    }
    static std::string source() { return dir_->path("big.txt"); }
    static faults::ScratchFolder* dir_;
};

faults::ScratchFolder* StopUnderLoad::dir_ = nullptr;

TEST_F(StopUnderLoad, ResultHoldsExactlyTheLinesHandledBeforeTheStop)
{
    const Pass passes[] = {
        {opReplace, make("/", {"(", ")", "//"}, "", false), RunPacing::interactive()},
        {opDeleteContaining, make("=", {}, "", false), RunPacing::interactive()},
        {opAppend, make("", {}, "\xC0/", true), RunPacing::interactive()},
        {opCutToEnd, make("\n", {}, "", false), RunPacing::everyLine()},
        {opDeleteEmpty, make("", {}, "", false), RunPacing::everyLine()},
    };
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    const std::int64_t size = FileSize(source());
    for (const Pass& pass : passes) {
        // Interactive pacing yields every few milliseconds; the other yields at every line.
        const bool everyLine = pass.pacing.linesPerClockCheck == 1;
        const long stopAt = std::uniform_int_distribution<long>(1, everyLine ? 200000 : 60)(random);
        SCOPED_TRACE("seed " + std::to_string(seed) + ", operation " + std::to_string(pass.operation)
                     + ", stop in yield " + std::to_string(stopAt));

        faults::FakeRunWindow window;
        window.source = source();
        window.result = dir_->path("big.ltv");
        window.type = pass.operation;
        window.settings = pass.settings;
        TransformationRun run(window, pass.pacing);
        window.onYield = [&](long n) {
            if (n == stopAt)
                run.cmdStop_Click();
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
        const std::string percentage = NumberToText(std::trunc(100 - 100 * (left / size))) + "%";
        EXPECT_EQ(window.percentage(), handled == 0 ? "0%" : percentage);
    }
}

} // namespace
