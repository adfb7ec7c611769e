// Files that are not tidy text, through the whole core run: every byte value, NUL bytes, no line
// end, CR alone, LF alone, an empty file.
#include "common/settings.h"
#include "core/channels.h"
#include "core/numbers.h"
#include "core/run.h"
#include "../core/recordingwindow.h"
#include "reference.h"
#include "scratch.h"
#include <gtest/gtest.h>

namespace {

using namespace linotvor;
using linotvor::testing::appending;
using linotvor::testing::RecordingWindow;
using linotvor::testing::search;

// One row of the table: the bytes of a source, the run made over them, and what must come out,
// namely the result byte for byte, the number of lines handled and the caption that tells the
// changes.
struct Case {
    const char* name;
    std::string source;
    OperationType operation;
    LineSettings settings;
    std::string written;
    double lines;
    const char* count;
};

using namespace std::string_literals;

// Literals with a NUL inside carry the s suffix, since without it the string would end at the
// first NUL. The replacement list starts over on each line: the two NULs of the first line take x
// and y, the one on the second takes x again, so the count is 3 and z stays unused. In "a\rb\r\rc"
// the lines are a, b, an empty one and c: four handled, one deleted, and the kept ones end in CR
// LF whatever ended them before.
const Case kCases[] = {
    {"no line end", "abc", opDeleteEmpty, {}, "abc\r\n", 1, " 0 раз"},
    {"CR alone ends lines", "a\rb\r\rc", opDeleteEmpty, {}, "a\r\nb\r\nc\r\n", 4, " 1 раз"},
    {"LF alone stays in the line", "a\nb\nc\n", opDeleteEmpty, {}, "a\nb\nc\n\r\n", 1, " 0 раз"},
    {"LF before CR LF", "a\n\r\nb", opDeleteEmpty, {}, "a\n\r\nb\r\n", 2, " 0 раз"},
    {"LF CR is LF then a line end", "a\n\rb", opDeleteEmpty, {}, "a\n\r\nb\r\n", 2, " 0 раз"},
    {"a lone CR LF is one empty line", "\r\n", opDeleteEmpty, {}, "", 1, " 1 раз"},
    {"final CR LF adds no line", "a\r\n\r\n", opDeleteEmpty, {}, "a\r\n", 2, " 1 раз"},
    {"NUL bytes are characters", "\0\0\r\n\0"s, opReplace, search("\0"s, {"x", "y", "z"}),
     "xy\r\nx\r\n", 2, " 3 раз"},
    {"NUL in the search window", "ab\0cd\r\nabcd"s, opCutToEnd, search("\0"s), "ab\r\nabcd\r\n", 2, " 1 раз"},
    {"append after a lone LF", "a\nb", opAppend, appending("Z"), "a\nbZ\r\n", 1, " 1 раз"},
    {"cut at a text after LF", "k\n=v\r\nq", opCutToEnd, search("="), "k\n\r\nq\r\n", 2, " 1 раз"},
    {"high bytes", "\xC0\xFF\r\n\xE0\r\n", opDeleteContaining, search("\xFF"), "\xE0\r\n", 2, " 1 раз"},
    {"control bytes", "\x01\x1A\x7F\r\x1A", opDeleteContaining, search("\x1A\x7F"), "\x1A\r\n", 2, " 1 раз"},
};

// Each test gets its own folder and window, but the cases looped over inside one test share them,
// so the loops replace the window before a run and the source file is written over.
class Untidy : public ::testing::Test {
protected:
    faults::ScratchFolder dir;
    RecordingWindow window;

    void run(const std::string& bytes, OperationType operation, const LineSettings& settings)
    {
        window.source = dir.path("source.txt");
        window.result = dir.path("source.ltv");
        window.type = operation;
        window.settings = settings;
        faults::writeFile(window.source, bytes);
        OpenFiles files;
        // The run goes to its end inside this call, so the files can be read right after it.
        TransformationRun(window, files, RunPacing::everyLine()).cmdStart_Click();
        EXPECT_EQ(faults::readFile(window.source), bytes) << "the source was changed";
    }
};

TEST_F(Untidy, EachFileGivesTheLinesOfTheLineRule)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        window = RecordingWindow();
        run(c.source, c.operation, c.settings);
        EXPECT_TRUE(window.messages.empty());
        // An expected "" still asks for a file that exists and is empty: for a missing one
        // readFile gives "<missing>".
        EXPECT_EQ(faults::readFile(window.result), c.written);
        // Lines handled, not lines written: a deleted line counts too.
        EXPECT_EQ(window.OutNumLine, c.lines);
        EXPECT_EQ(window.captions[RunLabel::lblZameny], c.count);
        EXPECT_EQ(window.percentage(), "100%");
    }
}

TEST_F(Untidy, EveryByteValueInEveryOperation)
{
    std::string bytes;
    // 7 and 256 have no common factor, so each round holds every byte value exactly once, in an
    // order shifted by the round. The byte after CR (13) is 20, so the CR of a round ends a line
    // alone.
    for (int round = 0; round < 3; ++round)
        for (int b = 0; b < 256; ++b)
            bytes += static_cast<char>((b * 7 + round) % 256);
    bytes += "\n\r\r\n\0\xFF"s;
    const std::string source = dir.path("source.txt");
    faults::writeFile(source, bytes);
    const std::vector<std::string> lines = faults::linesOf(source);
    ASSERT_EQ(lines.size(), 6u);   // three CR in the rounds, then LF CR, CR LF and the rest

    // Indexed by the operation's number, so the order here must follow the enum, with opReplace as
    // 0.
    const LineSettings byOperation[] = {search("\xFF", {"\0"s, "\r", "\n", ""}), search("\x80"), {},
                                        appending("\0\r\xFF"s), search("\x0A")};
    for (int op = opReplace; op <= opCutToEnd; ++op) {
        SCOPED_TRACE("operation " + std::to_string(op));
        window = RecordingWindow();
        run(bytes, static_cast<OperationType>(op), byOperation[op]);
        // The reference works out the same operation from the same file, which run() has just
        // checked to be unchanged.
        const faults::Expected expected = faults::expectedRun(source, static_cast<OperationType>(op), byOperation[op]);
        EXPECT_TRUE(window.messages.empty());
        EXPECT_EQ(faults::readFile(window.result), expected.written);
        EXPECT_EQ(window.OutNumLine, static_cast<double>(lines.size()));
        EXPECT_EQ(window.captions[RunLabel::lblZameny], NumberToText(expected.count) + " раз");
        EXPECT_EQ(window.percentage(), "100%");
    }
}

TEST_F(Untidy, AnEmptyFileEndsThroughTheFailureMessage)
{
    run("", opDeleteEmpty, {});
    EXPECT_EQ(window.messages, std::vector<std::string>{linotvor::testing::runFailure("файл пуст")});
    EXPECT_EQ(faults::readFile(window.result), "<missing>");
    EXPECT_NE(window.percentage(), "100%");
    EXPECT_FALSE(window.ended());
    EXPECT_TRUE(window.givenBack());
}

} // namespace
