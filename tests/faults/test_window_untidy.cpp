// Untidy sources through the real window's open: every byte value, and a sparse file over 4 GiB
// whose size and line count must survive every 32-bit boundary on their way to the info line.
#include "bigfiles.h"
#include "reference.h"
#include "scratch.h"
#include "windowscenario.h"
#include <gtest/gtest.h>

namespace {

using faults::kMiB;
using faults::Report;
using linotvor::testing::Window;

// The window lives and dies in the child process; only the key=value text from describe comes
// back, so callers look values up by key, and a key that is absent reads as an empty string.
std::map<std::string, std::string> openOnly(const std::string& path)
{
    const faults::ChildEnd end = faults::inWindowChild([] { return true; }, [&](const faults::Say& say) {
        Window window(linotvor::RunPacing::interactive());
        Report report;
        report.put("opened", window.open(QString::fromStdString(path)));
        describe(window, report);
        say(report.text());
        return 0;
    });
    // EXPECT rather than ASSERT, since gtest's ASSERT macros need a function returning void; after
    // a failure the partial report is still parsed.
    EXPECT_TRUE(end.cleanExit()) << "signal " << end.signal << ", exit " << end.exitCode << ": " << end.report;
    return Report::parse(end.report);
}

TEST(WindowUntidy, EveryByteValue)
{
    faults::ScratchFolder dir;
    std::string bytes;
    // 11 is odd, so each round visits all 256 values once, 1024 bytes in total. Neighbours within
    // a round differ by 11: a CR (13) is followed by 24, never by LF.
    for (int round = 0; round < 4; ++round)
        for (int b = 0; b < 256; ++b)
            bytes += static_cast<char>((b * 11 + round * 3) % 256);
    const std::string source = dir.path("bytes.txt");
    faults::writeFile(source, bytes);
    const auto lines = static_cast<long long>(faults::linesOf(source).size());
    auto r = openOnly(source);
    EXPECT_EQ(r["Label7"], "Файл " + source + ":  " + std::to_string(bytes.size()) + " символов,  "
                               + std::to_string(lines) + " строк.");
    // The very first byte is 0, so text cut at a zero byte would leave this empty.
    EXPECT_FALSE(r["preview"].empty());
    EXPECT_EQ(r["messages"], "0");
    EXPECT_EQ(faults::readFile(source), bytes);
}

TEST(WindowUntidy, SparseFileOver4GiB)
{
    faults::ScratchFolder dir;
    constexpr std::int64_t kLine = 16 * kMiB;
    // The shift is done in 64 bits, as 4 << 30 overflows a 32-bit int. A size truncated to 32 bits
    // would show as 777.
    constexpr std::int64_t kSize = (std::int64_t{4} << 30) + 777;
    std::vector<std::pair<std::int64_t, std::string>> marks;
    // Each CR LF fills the last two bytes of a 16 MiB line; the last pair ends exactly at 4 GiB.
    for (std::int64_t at = kLine - 2; at + 2 <= kSize; at += kLine)
        marks.emplace_back(at, "\r\n");
    marks.emplace_back(0, "head");
    const std::string source = dir.path("huge.txt");
    faults::writeSparse(source, kSize, marks);
    ASSERT_LT(faults::storedBytes(source), 64 * kMiB) << "the file system keeps no holes";
    auto r = openOnly(source);
    // 256 terminated lines plus the 777-byte tail without an end make 257.
    EXPECT_EQ(r["Label7"], "Файл " + source + ":  " + std::to_string(kSize) + " символов,  "
                               + std::to_string(kSize / kLine + 1) + " строк.");
    EXPECT_TRUE(r["preview"].starts_with("head")) << r["preview"].substr(0, 20);
}

} // namespace
