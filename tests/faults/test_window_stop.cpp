// Stop clicked at a random moment of a run through the real window, again and again: the result
// holds exactly the lines handled before the stop, byte for byte, and the labels agree with them.
#include "bigfiles.h"
#include "core/numbers.h"
#include "reference.h"
#include "scratch.h"
#include "windowscenario.h"
#include <QScrollBar>
#include <gtest/gtest.h>
#include <random>

namespace {

using faults::kMiB;
using faults::Report;
using linotvor::testing::Window;

const std::int64_t kSourceBytes = faults::scaled(256 * kMiB, 32 * kMiB);

std::string block()
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> length(0, 120);
    std::uniform_int_distribution<int> letter(0, 11);
    std::string out;
    while (out.size() < static_cast<std::size_t>(kMiB)) {
        for (int n = length(random); n > 0; --n)
            out += "ab/cd/\nef\xC0\xE0 /"[letter(random)];
        out += "\r\n";
    }
    return out;
}

TEST(WindowStop, ResultHoldsExactlyTheLinesHandledBeforeTheStop)
{
    faults::ScratchFolder dir;
    const std::string source = dir.path("big.txt");
    const std::string result = dir.path("big.ltv");
    const std::string b = block();
    faults::writeRepeated(source, b, kSourceBytes / static_cast<std::int64_t>(b.size()));
    const unsigned seed = std::random_device{}();
    linotvor::LineSettings settings;
    settings.searchText = "/";
    settings.replacements = {"(", ")", "//"};

    const faults::ChildEnd end = faults::inWindowChild([] { return true; }, [&](const faults::Say& say) {
        Window window(linotvor::RunPacing::interactive());
        Report report;
        report.put("opened", window.open(QString::fromStdString(source)));
        faults::chooseOperation(window, linotvor::opReplace, QStringLiteral("/"),
                                {QStringLiteral("("), QStringLiteral(")"), QStringLiteral("//")});
        std::mt19937 random(seed);
        for (int round = 0; round < 3; ++round) {
            const int stopAt = std::uniform_int_distribution<int>(1, 40)(random);
            bool clicked = false;
            window.platform.yields = 0;
            window.platform.onYield = [&](int n) {
                if (n == stopAt && !clicked)
                    clicked = window.click("cmdStop");   // a real click on the button over Start
            };
            window->cmdStart_Click();
            window.platform.onYield = nullptr;
            const auto handled = static_cast<std::int64_t>(window->OutNumLine);
            const faults::Expected expected = faults::expectedRun(source, linotvor::opReplace, settings, handled);
            const std::string r = "round " + std::to_string(round) + " ";
            report.put(r + "stop at", static_cast<long long>(stopAt));
            report.put(r + "clicked", clicked);
            report.put(r + "lines", static_cast<long long>(handled));
            report.put(r + "same bytes", faults::readFile(result) == expected.written);
            report.put(r + "count", window.control<QLabel>("lblZameny")->text().toStdString()
                                        == linotvor::NumberToText(expected.count) + " раз");
            report.put(r + "scroll maximum", window.control<QScrollBar>("vsOutFileReadPos")->maximum()
                                                 == std::min<std::int64_t>(handled, 32767));
            report.put(r + "lblOst", window.control<QLabel>("lblOst")->text());
            report.put(r + "tag", window.control<QWidget>("cmdStart")->property("Tag").toString());
            report.put(r + "messages", static_cast<long long>(window.platform.messages.size()));
        }
        say(report.text());
        return 0;
    });
    ASSERT_TRUE(end.cleanExit()) << "signal " << end.signal << ", exit " << end.exitCode << ": " << end.report;
    SCOPED_TRACE("seed " + std::to_string(seed));
    auto r = Report::parse(end.report);
    EXPECT_EQ(r["opened"], "yes");
    for (int round = 0; round < 3; ++round) {
        const std::string k = "round " + std::to_string(round) + " ";
        SCOPED_TRACE(k + "stop at yield " + r[k + "stop at"] + ", " + r[k + "lines"] + " lines");
        EXPECT_EQ(r[k + "clicked"], "yes");
        EXPECT_EQ(r[k + "same bytes"], "yes");
        EXPECT_EQ(r[k + "count"], "yes");
        EXPECT_EQ(r[k + "scroll maximum"], "yes");
        EXPECT_NE(r[k + "lblOst"], "100%") << "stopped long before the end";
        EXPECT_EQ(r[k + "tag"], "0");
        EXPECT_EQ(r[k + "messages"], "0");
    }
}

} // namespace
