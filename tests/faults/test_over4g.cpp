// A file over 4 GiB, stored sparsely: its size, its lines and the run's percentage stay right
// past every 32-bit boundary.
#include "bigfiles.h"
#include "core/channels.h"
#include "core/filesystem.h"
#include "core/numbers.h"
#include "core/run.h"
#include "../core/recordingwindow.h"
#include "scratch.h"
#include <cmath>
#include <gtest/gtest.h>

namespace {

using namespace linotvor;
using faults::kMiB;

constexpr std::int64_t kLineBytes = 16 * kMiB;            // CR LF included
constexpr std::int64_t kSize = (std::int64_t{4} << 30) + 12345;
constexpr std::int64_t kLines = kSize / kLineBytes + 1;   // the last one short, with no line end

class Over4GiB : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new faults::ScratchFolder;
        // Each line: "x", NUL bytes, CR LF; the holes between the marks cost no disk.
        std::vector<std::pair<std::int64_t, std::string>> marks;
        for (std::int64_t at = 0; at < kSize; at += kLineBytes) {
            marks.emplace_back(at, "x");
            if (at + kLineBytes <= kSize)
                marks.emplace_back(at + kLineBytes - 2, "\r\n");
        }
        faults::writeSparse(path(), kSize, marks);
    }
    static void TearDownTestSuite()
    {
        delete dir_;
        dir_ = nullptr;
    }
    static std::string path() { return dir_->path("huge.txt"); }
    static faults::ScratchFolder* dir_;
};

faults::ScratchFolder* Over4GiB::dir_ = nullptr;

TEST_F(Over4GiB, SizeIsExact)
{
    ASSERT_LT(faults::storedBytes(path()), 64 * kMiB) << "the file system keeps no holes";
    EXPECT_EQ(FileSize(path()), kSize);
    EXPECT_EQ(FindFile(path()), "huge.txt");
}

TEST_F(Over4GiB, EveryLineIsReadWhole)
{
    OpenFiles files;
    files.OpenForReading(kReadChannel, path());
    std::int64_t lines = 0;
    std::int64_t chars = 0;
    bool marked = true;
    while (!files.AtEndOfFile(kReadChannel)) {
        const std::string_view line = files.readLineView(kReadChannel);
        marked = marked && !line.empty() && line[0] == 'x';
        chars += static_cast<std::int64_t>(line.size());
        ++lines;
    }
    files.CloseAllFiles();
    EXPECT_EQ(lines, kLines);
    EXPECT_EQ(chars, kSize - 2 * (kLines - 1));
    EXPECT_TRUE(marked);
}

TEST_F(Over4GiB, RunCountsEveryLineAndShowsTheRightPercentage)
{
    linotvor::testing::RecordingWindow window;
    window.source = path();
    window.result = dir_->path("huge.ltv");
    window.type = opDeleteContaining;
    window.settings.searchText.assign(1, 'x');   // GCC 12 warns wrongly on = "x" here
    OpenFiles files;
    TransformationRun(window, files, RunPacing::everyLine()).cmdStart_Click();   // captions shown for every line

    EXPECT_TRUE(window.messages.empty());
    EXPECT_EQ(window.OutNumLine, static_cast<double>(kLines));
    EXPECT_EQ(window.captions[RunLabel::lblZameny], NumberToText(kLines) + " раз");
    EXPECT_EQ(FileSize(window.result), 0);

    // The percentage after each line, from the characters left (line ends not counted).
    std::vector<std::string> expected{"0%"};
    std::int64_t left = kSize;
    for (std::int64_t i = 0; i < kLines; ++i) {
        left -= i + 1 < kLines ? kLineBytes - 2 : kSize % kLineBytes;
        expected.push_back(NumberToText(std::trunc(100 - 100 * (static_cast<double>(left) / kSize))) + "%");
    }
    expected.push_back("100%");
    EXPECT_EQ(window.captionsOf(RunLabel::lblOst), expected);
}

} // namespace
