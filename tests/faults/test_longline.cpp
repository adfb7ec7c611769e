// Reading one line of 200 MB holds memory in proportion to the line, not more, whether it has a
// line end or not.
#include "bigfiles.h"
#include "child.h"
#include "core/channels.h"
#include "scratch.h"
#include <gtest/gtest.h>

namespace {

using namespace linotvor;
using faults::kMiB;

// Writes a file holding a single line of 'x' bytes, once for each of three endings, and has two
// readers take it in through child processes. Each child reports the length, the content and
// whether the file is at its end; the parent compares that text first and the child's peak memory
// after it. kLineBytes sets both the file's size and the memory limit, so the two scale together.
// A child for each reading keeps one reader's peak out of the other's figure.
const std::int64_t kLineBytes = faults::scaled(200 * kMiB, 32 * kMiB);
constexpr std::int64_t kBaseBytes = 64 * kMiB;

struct Reader {
    const char* name;
    bool view;
    std::int64_t factor;   // copies of the line a reader may hold at once
};

TEST(LongLine, ReadingIsBoundedByTheLine)
{
    faults::ScratchFolder dir;
    const std::string block(static_cast<std::size_t>(kMiB), 'x');
    const std::int64_t blocks = kLineBytes / kMiB;
    const std::pair<const char*, std::string> ends[] = {{"no line end", ""}, {"CR LF", "\r\n"}, {"CR", "\r"}};
    const Reader readers[] = {{"readLineView", true, 2}, {"ReadLine", false, 3}};
    for (const auto& [endName, end] : ends) {
        const std::string path = dir.path("long.txt");
        faults::writeRepeated(path, block, blocks);
        std::ofstream(path, std::ios::binary | std::ios::app) << end;
        for (const Reader& reader : readers) {
            SCOPED_TRACE(std::string(endName) + ", " + reader.name);
            const faults::ChildEnd child = faults::runInChild([&](const auto& say) {
                OpenFiles files;
                files.OpenForReading(kReadChannel, path);
                std::size_t length = 0;
                bool allX = false;
                if (reader.view) {
                    const std::string_view line = files.readLineView(kReadChannel);
                    length = line.size();
                    allX = line.find_first_not_of('x') == std::string_view::npos;
                } else {
                    const Text line = files.ReadLine(kReadChannel);
                    length = line.size();
                    allX = line.find_first_not_of('x') == std::string::npos;
                }
                // A line end left in the text reads as " other", and a line returned before the
                // file's end as " more"; 32 MiB read whole gives "33554432 x end".
                say(std::to_string(length) + (allX ? " x" : " other") + (files.AtEndOfFile(kReadChannel) ? " end" : " more"));
                files.CloseAllFiles();
                return 0;
            });
            ASSERT_TRUE(child.cleanExit()) << "signal " << child.signal << ": " << child.report;
            EXPECT_EQ(child.report, std::to_string(blocks * kMiB) + " x end");
            ::testing::Test::RecordProperty(std::string(endName) + " " + reader.name + " peak MiB",
                                            static_cast<int>(child.peakBytes / kMiB));
            // A sanitizer's own bookkeeping adds to the peak, so the limit is skipped there. For a
            // 200 MiB line it is 2 * 200 + 64 = 464 MiB through readLineView and 3 * 200 + 64 =
            // 664 MiB through ReadLine.
            if (!faults::kSanitized) {
                EXPECT_LE(child.peakBytes, reader.factor * kLineBytes + kBaseBytes)
                    << "peak " << child.peakBytes / kMiB << " MiB for a line of " << kLineBytes / kMiB << " MiB";
            }
        }
    }
}

} // namespace
