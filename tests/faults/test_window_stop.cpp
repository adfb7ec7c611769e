// Stop clicked at a random moment of a run through the real window, again and again: the result
// holds exactly the lines handled before the stop, byte for byte, and the labels agree with them.
// The moment is a number of lines handled: how many yields a whole run takes depends on the speed
// of the machine, so a click drawn by yields may come after the last one.
#include "bigfiles.h"
#include "core/numbers.h"
#include "reference.h"
#include "scratch.h"
#include "seed.h"
#include "windowscenario.h"
#include <QScrollBar>
#include <algorithm>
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
    const std::int64_t times = kSourceBytes / static_cast<std::int64_t>(b.size());
    faults::writeRepeated(source, b, times);
    const std::int64_t lines = times * std::count(b.begin(), b.end(), '\r');
    const unsigned seed = faults::testSeed();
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
            // In the first quarter of the file: the rest takes many yields.
            const std::int64_t stopAfter = std::uniform_int_distribution<std::int64_t>(1, lines / 4)(random);
            bool due = false;
            bool clicked = false;
            double handledAtClick = -1;
            window.platform.onYield = [&](int) {
                // The run shows the number of lines handled so far before each yield.
                if (!due && window->OutNumLine >= static_cast<double>(stopAfter)) {
                    due = true;
                    handledAtClick = window->OutNumLine;
                    clicked = window.click("cmdStop");   // a real click on the button over Start
                }
            };
            window->cmdStart_Click();
            window.platform.onYield = nullptr;
            const auto handled = static_cast<std::int64_t>(window->OutNumLine);
            const faults::Expected expected = faults::expectedRun(source, linotvor::opReplace, settings, handled);
            const std::string r = "round " + std::to_string(round) + " ";
            report.put(r + "stop after", static_cast<long long>(stopAfter));
            report.put(r + "due", due);
            report.put(r + "clicked", clicked);
            report.put(r + "lines", static_cast<long long>(handled));
            report.put(r + "all lines", handled == lines);
            report.put(r + "lines as at the click", static_cast<double>(handled) == handledAtClick);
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
    SCOPED_TRACE(faults::seedTrace(seed));
    auto r = Report::parse(end.report);
    EXPECT_EQ(r["opened"], "yes");
    for (int round = 0; round < 3; ++round) {
        const std::string k = "round " + std::to_string(round) + " ";
        SCOPED_TRACE(k + "stop after line " + r[k + "stop after"] + ", " + r[k + "lines"] + " lines");
        if (r[k + "due"] == "yes") {
            EXPECT_EQ(r[k + "clicked"], "yes");
            EXPECT_EQ(r[k + "lines as at the click"], "yes") << "the line read before the click is dropped";
            EXPECT_NE(r[k + "lblOst"], "100%");
        } else { // no yield came after the drawn line: the whole file is done
            EXPECT_EQ(r[k + "all lines"], "yes");
            EXPECT_EQ(r[k + "lblOst"], "100%");
        }
        EXPECT_EQ(r[k + "same bytes"], "yes");
        EXPECT_EQ(r[k + "count"], "yes");
        EXPECT_EQ(r[k + "scroll maximum"], "yes");
        EXPECT_EQ(r[k + "tag"], "0");
        EXPECT_EQ(r[k + "messages"], "0");
    }
}

} // namespace
