// Opening and previewing a file whose lines end in LF alone, one line of 1 GB, through the real
// window: the count, the info line and the preview either work within a small multiple of the
// line's size or give up through their failure paths; the window never crashes or runs out of
// memory, and a run from it still writes the whole line.
#include "bigfiles.h"
#include "core/transform.h"
#include "scratch.h"
#include "windowchild.h"
#include "kit/fixture.h"
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace {

using faults::kMiB;

const std::int64_t kLineBytes = faults::scaled(1024 * kMiB, 64 * kMiB);
constexpr std::int64_t kMemoryFactor = 4;
constexpr std::int64_t kBaseBytes = 256 * kMiB;

TEST(WindowOneHugeLine, OpenPreviewAndRunStayBounded)
{
    faults::ScratchFolder dir;
    std::string block;
    while (block.size() + 11 <= static_cast<std::size_t>(kMiB))
        block += "abc/def=gh\n";
    const std::int64_t blocks = kLineBytes / static_cast<std::int64_t>(block.size());
    const std::int64_t size = blocks * static_cast<std::int64_t>(block.size());
    const std::string source = dir.path("lf.txt");
    faults::writeRepeated(source, block, blocks);

    const faults::ChildEnd end = faults::inWindowChild(
        [] { return true; },
        [&](const faults::Say& say) {
            linotvor::testing::Window window(linotvor::RunPacing::interactive());
            faults::Report report;
            report.put("opened", window.open(QString::fromStdString(source)));
            report.put("Label7", window.control<QLabel>("Label7")->text());
            const QString page = window.preview();
            report.put("preview length", static_cast<long long>(page.size()));
            report.put("preview start", page.left(21));
            report.put("preview end", page.right(1));
            window.control<QComboBox>("cboType")->setCurrentIndex(linotvor::opDeleteEmpty);
            window->cmdStart_Click();
            report.put("lblOst", window.control<QLabel>("lblOst")->text());
            report.put("messages", static_cast<long long>(window.platform.messages.size()));
            say(report.text());
            return 0;
        },
        faults::kSanitized ? 0 : static_cast<std::uint64_t>(2 * kMemoryFactor * size + 4096 * kMiB));

    ASSERT_TRUE(end.cleanExit()) << "signal " << end.signal << ", exit " << end.exitCode << ": " << end.report;
    RecordProperty("peak MiB", static_cast<int>(end.peakBytes / kMiB));
    if (!faults::kSanitized) {
        EXPECT_LE(end.peakBytes, kMemoryFactor * size + kBaseBytes) << "peak " << end.peakBytes / kMiB << " MiB";
    }
    auto values = faults::Report::parse(end.report);
    EXPECT_EQ(values["opened"], "yes");
    EXPECT_EQ(values["Label7"], "Файл " + source + ":  " + std::to_string(size) + " символов,  1 строк.");
    EXPECT_EQ(values["lblOst"], "100%");
    EXPECT_EQ(values["messages"], "0");
    // The page shows the beginning of the line, as much as a text box can lay out at once, its
    // line feeds as signs, and a sign that the line goes on.
    EXPECT_EQ(values["preview start"], "abc/def=gh\u240Aabc/def=gh");
    EXPECT_EQ(values["preview length"], "16385");
    EXPECT_EQ(values["preview end"], "\u2026");
    EXPECT_EQ(faults::firstDifference(dir.path("lf.ltv"), "", block, blocks, "\r\n"), -1);
    EXPECT_EQ(faults::firstDifference(source, "", block, blocks, ""), -1) << "the source was changed";
}

} // namespace
