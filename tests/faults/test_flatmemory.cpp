// One line of 3 GiB (a sparse file: a few bytes of text at both ends of a run of NULs) is run
// through every operation, counted, previewed and opened in the window by a child that may map
// only 1 GiB: each ends well, within a flat 64 MiB, and writes what the plain operation makes of a
// short line of the same shape, with the run of NULs as long as it is in the source.
#include "bigfiles.h"
#include "child.h"
#include "common/lines.h"
#include "core/channels.h"
#include "core/run.h"
#include "../core/recordingwindow.h"
#include "files/linecount.h"
#include "files/previewpage.h"
#include "kit/fixture.h"
#include "scratch.h"
#include "windowchild.h"
#include <QLabel>
#include <gtest/gtest.h>

namespace {

using namespace linotvor;
using faults::kMiB;

// NULs in the line; 3 GiB passes every 32-bit count. Under the sanitizers, which hold no memory
// bound, a smaller one keeps the test quick.
const std::int64_t kLineBytes = faults::scaled(3072 * kMiB, 64 * kMiB);
constexpr std::uint64_t kAddressLimit = 1024 * kMiB;
constexpr std::int64_t kFlatBytes = 64 * kMiB;
// NULs in the short copy: far more than any search window or cut reaches.
constexpr std::int64_t kShortNuls = 2 * kMiB;

const std::string kHead = "a/b=c/ж/" + std::string(100, 'h') + "/=";
const std::string kTail = "=tail/";
const std::string kNextLine = "x/y=z";

struct Shape {
    std::int64_t nuls;
    std::string lineEnd;
    std::string bytes() const { return kHead + std::string(static_cast<std::size_t>(nuls), '\0') + kTail + lineEnd + kNextLine + lineEnd; }
};

// The huge line, stored sparsely.
void writeHuge(const std::string& path, const Shape& shape)
{
    const std::int64_t nuls = shape.nuls;
    const std::string after = kTail + shape.lineEnd + kNextLine + shape.lineEnd;
    faults::writeSparse(path, static_cast<std::int64_t>(kHead.size()) + nuls + static_cast<std::int64_t>(after.size()),
                        {{0, kHead}, {static_cast<std::int64_t>(kHead.size()) + nuls, after}});
}

// What the plain operation makes of the short copy, each line with its end as the run writes it.
std::string plainResult(const std::string& bytes, OperationType type, const LineSettings& settings)
{
    std::vector<std::string> lines;
    if (settings.convention.lineEnds == LineEnds::Lf) {
        for (std::size_t at = 0; at < bytes.size();) {
            const std::size_t lf = bytes.find('\n', at);
            lines.push_back(bytes.substr(at, lf - at));
            at = lf + 1;
        }
    } else {
        lines = linotvor::testing::linesOf(bytes);
    }
    const std::string end = settings.convention.lineEnds == LineEnds::Lf ? "\n" : "\r\n";
    std::string out;
    std::string work;
    for (const std::string& line : lines) {
        const LineResult piece = TransformLine(type, line, settings, work);
        if (piece.write)
            out.append(piece.text).append(end);
    }
    return out;
}

// The result expected of the huge line: the short copy's, its run of NULs stretched.
std::int64_t firstDifferenceFromStretched(const std::string& path, const std::string& shortResult, std::int64_t nuls)
{
    const std::string block(static_cast<std::size_t>(kMiB), '\0');
    const std::size_t at = shortResult.find(std::string(static_cast<std::size_t>(kShortNuls), '\0'));
    if (at == std::string::npos) // the run of NULs was dropped with the rest of its line
        return faults::firstDifference(path, shortResult, block, 0, "");
    const std::string head = shortResult.substr(0, at) + std::string(static_cast<std::size_t>(nuls % kMiB), '\0');
    return faults::firstDifference(path, head, block, nuls / kMiB, shortResult.substr(at + kShortNuls));
}

LineSettings settings(std::string search, std::vector<Text> entries = {}, std::string append = {})
{
    LineSettings s;
    s.searchText = std::move(search);
    s.replacements = std::move(entries);
    s.appendText = std::move(append);
    return s;
}

class OneLineOf3GiB : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new faults::ScratchFolder;
        writeHuge(dir_->path("crlf.txt"), {kLineBytes, "\r\n"});
        writeHuge(dir_->path("lf.txt"), {kLineBytes, "\n"});
    }
    static void TearDownTestSuite()
    {
        delete dir_;
        dir_ = nullptr;
    }

    // Checks how the child ended and the most memory it held.
    static void expectFlat(const faults::ChildEnd& end, const std::string& what)
    {
        ASSERT_TRUE(end.cleanExit()) << "signal " << end.signal << ", exit " << end.exitCode << ": " << end.report;
        RecordProperty(what + " peak MiB", static_cast<int>(end.peakBytes / kMiB));
        if (!faults::kSanitized) {
            EXPECT_LT(end.peakBytes, kFlatBytes) << what << ": peak " << end.peakBytes / kMiB << " MiB";
        }
    }

    static std::uint64_t addressLimit() { return faults::kSanitized ? 0 : kAddressLimit; }

    static faults::ScratchFolder* dir_;
};

faults::ScratchFolder* OneLineOf3GiB::dir_ = nullptr;

TEST_F(OneLineOf3GiB, EveryOperationRunsInFlatMemoryAndWritesWhatThePlainOperationMakes)
{
    struct Case {
        const char* name;
        OperationType type;
        LineSettings settings;
    };
    // Two of them write the whole line again, 3 GiB each, the others drop its rest. A line kept
    // past the window and a text appended after a line are the same streaming, checked on
    // shorter lines by the core's tests.
    std::vector<Case> cases = {
        {"replace from column 1.5, which looks through the line first", opReplace, settings("/", {"(", ")", "[", "]"})},
        {"delete containing", opDeleteContaining, settings("b=c")},
        {"delete empty", opDeleteEmpty, settings("")},
        {"append and cut", opAppend, settings("", {}, "XY")},
        {"cut to the end", opCutToEnd, settings("=")},
        {"cut to the end, UTF-8 and LF", opCutToEnd, settings("ж/")},
    };
    cases[0].settings.FirstSim = 1.5f; // the short copy's rest is as even as the huge line's
    cases[3].settings.cutEnabled = true;
    cases[3].settings.cutLength = "65535";
    cases[5].settings.convention.characters = Characters::Utf8;
    cases[5].settings.convention.lineEnds = LineEnds::Lf;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool lf = c.settings.convention.lineEnds == LineEnds::Lf;
        const std::string source = dir_->path(lf ? "lf.txt" : "crlf.txt");
        const std::string result = dir_->path(lf ? "lf.ltv" : "crlf.ltv");
        const faults::ChildEnd end = faults::runInChild(
            [&](const auto& say) {
                linotvor::testing::RecordingWindow window;
                window.source = source;
                window.result = result;
                window.type = c.type;
                window.settings = c.settings;
                OpenFiles files;
                TransformationRun(window, files).cmdStart_Click();
                say((window.messages.empty() ? "" : window.messages.front()) + "|" + window.percentage() + "|"
                    + std::to_string(static_cast<long long>(window.OutNumLine)));
                return 0;
            },
            addressLimit());
        expectFlat(end, c.name);
        EXPECT_EQ(end.report, "|100%|2");
        const std::string expected = plainResult(Shape{kShortNuls, lf ? "\n" : "\r\n"}.bytes(), c.type, c.settings);
        EXPECT_EQ(firstDifferenceFromStretched(result, expected, kLineBytes), -1);
        std::remove(result.c_str());
    }
}

// No window: no events wait.
class NoEvents final : public EventPump {
public:
    void YieldToEvents() override {}
};

TEST_F(OneLineOf3GiB, TheLineCountAndThePreviewReadPastTheLine)
{
    const std::string source = dir_->path("crlf.txt");
    const faults::ChildEnd end = faults::runInChild(
        [&](const auto& say) {
            NoEvents events;
            OpenFiles files;
            const QString path = QString::fromStdString(source);
            const std::int64_t lines = countLines(files, path, events, RunPacing::interactive(), LineEnds::CrLf);
            Page shown;
            readPage(files, path, 1, events, RunPacing::interactive(), [&](const Page& page) { shown = page; });
            std::string report = std::to_string(lines) + "|" + std::to_string(shown.size());
            for (const PageLine& line : shown)
                report += "|" + std::to_string(line.bytes.size()) + (line.cut ? " cut " : " ")
                        + line.bytes.substr(0, kHead.size());
            say(report);
            return 0;
        },
        addressLimit());
    expectFlat(end, "count and preview");
    EXPECT_EQ(end.report, "2|2|16384 cut " + kHead + "|5 " + kNextLine);
}

TEST_F(OneLineOf3GiB, TheWindowOpensItInFlatMemory)
{
    const std::string source = dir_->path("crlf.txt");
    const faults::ChildEnd end = faults::inWindowChild(
        [] { return true; },
        [&](const faults::Say& say) {
            linotvor::testing::Window window(RunPacing::interactive());
            faults::Report report;
            report.put("opened", window.open(QString::fromStdString(source)));
            report.put("Label7", window.control<QLabel>("Label7")->text());
            report.put("preview start", window.preview().left(3));
            say(report.text());
            return 0;
        },
        addressLimit());
    expectFlat(end, "window");
    auto values = faults::Report::parse(end.report);
    EXPECT_EQ(values["opened"], "yes");
    const std::int64_t size = static_cast<std::int64_t>((kHead + kTail + "\r\n" + kNextLine + "\r\n").size()) + kLineBytes;
    EXPECT_EQ(values["Label7"], "Файл " + source + ":  " + std::to_string(size) + " символов,  2 строк.");
    EXPECT_EQ(values["preview start"], "a/b");
}

} // namespace
