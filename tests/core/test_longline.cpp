// A line longer than the buffer read as its head and its rest in pieces (or looked through), and
// the run that streams such a line through: both give, byte for byte, what reading and
// transforming the whole line gives.
#include "common/scratch.h"
#include "core/channels.h"
#include "core/failure.h"
#include "core/linetransformer.h"
#include "core/longline.h"
#include "core/plainrunwindow.h"
#include "core/run.h"
#include <deque>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace linotvor;
using linotvor::testing::ScratchFolder;

namespace {

// Line lengths below are built from the buffer's size, so the edges they aim at move with it.
constexpr std::size_t kBuffer = kChannelBufferSize;

// The defaulted comparison covers both text and end, so comparing two vectors of these also
// catches an end that was lost or given to the wrong line.
struct ReadLine {
    std::string text;
    std::string end;   // LF convention only
    bool operator==(const ReadLine&) const = default;
};

// Every line of the file, whole, as the channel gathers it.
std::vector<ReadLine> wholeLines(const std::string& path, LineEnds lineEnds)
{
    OpenFiles files;
    files.OpenForReading(kReadChannel, path);
    std::vector<ReadLine> lines;
    while (!files.AtEndOfFile(kReadChannel)) {
        std::string_view end;
        // readLineView is not handed the end, so under the other convention it stays empty and
        // takes no part in the comparison.
        const std::string_view text = lineEnds == LineEnds::Lf ? files.readLfLineView(kReadChannel, end)
                                                               : files.readLineView(kReadChannel);
        lines.push_back({std::string(text), std::string(end)});
    }
    return lines;
}

// The same lines, each longer one read as its head and the pieces of its rest.
std::vector<ReadLine> linesInPieces(const std::string& path, LineEnds lineEnds, std::size_t headBytes, std::size_t& heads)
{
    OpenFiles files;
    files.OpenForReading(kReadChannel, path);
    // Set before the first read, so that the first line can already be split.
    files.setLongLineHead(kReadChannel, headBytes);
    std::vector<ReadLine> lines;
    heads = 0;
    while (!files.AtEndOfFile(kReadChannel)) {
        // Declared anew for each line, so an end cannot carry over from the line before.
        std::string_view end;
        const std::string_view head = lineEnds == LineEnds::Lf ? files.readLfLineView(kReadChannel, end)
                                                               : files.readLineView(kReadChannel);
        ReadLine line{std::string(head), {}};
        // True after a read means that only the head was given and the rest is still waiting in
        // the channel.
        if (files.lineContinues(kReadChannel)) {
            ++heads;
            // The head reaches the larger of the two sizes or falls one byte short of it. With
            // headBytes 0 that is at least kBuffer - 1 bytes, with kBuffer + 3 at least kBuffer +
            // 2.
            EXPECT_GE(head.size(), std::max(headBytes, kBuffer) - 1);
            EXPECT_TRUE(lineEnds != LineEnds::Lf || head.back() != '\r') << "a CR that may begin the end";
            std::string looked;
            // Looking through must not consume anything: the loop below has to read the same bytes
            // again.
            files.lookThroughLineRest(kReadChannel, lineEnds, [&](std::string_view piece) { looked += piece; });
            // Each call gives one piece, and the one that reaches the line's end makes
            // lineContinues false and, under the LF convention, fills in the end.
            while (files.lineContinues(kReadChannel))
                line.text += files.readLineRest(kReadChannel, lineEnds, end);
            // By now line.text holds the head and the rest, so the head's size is taken off. Equal
            // length here and the matching tail below together prove that both passes saw the same
            // bytes.
            EXPECT_EQ(looked.size(), line.text.size() - head.size());
            EXPECT_TRUE(line.text.ends_with(looked)) << "the rest looked through is the rest read";
        }
        // The end comes from the first read for a line given at once, and from the last piece for
        // a split one.
        if (lineEnds == LineEnds::Lf)
            line.end = end;
        lines.push_back(line);
    }
    // With the file used up no line is half read, so asking for a rest must fail instead of giving
    // an empty piece.
    std::string_view none;
    EXPECT_THROW(files.readLineRest(kReadChannel, lineEnds, none), Failure) << "no line goes on";
    return lines;
}

// Reads each file twice, once whole and once in pieces, and demands equal lines. The whole reading
// is the reference, so this test shows that the two agree, not that the line ends themselves are
// right.
TEST(LongLineReading, HeadAndRestMakeTheWholeLineWhereverItsEndFalls)
{
    ScratchFolder scratch;
    // Longer than two buffers, so even a line that starts at the beginning of a buffer crosses two
    // edges.
    const std::string big(2 * kBuffer + 5, 'x');
    // Lengths that put a line's end, or a CR of a CR LF, on the edges of the buffer.
    std::vector<std::string> files = {
        big,
        big + "\r\n" + big,
        std::string(kBuffer - 1, 'a') + "\r\nb",
        std::string(kBuffer, 'a') + "\r\nb",
        std::string(kBuffer, 'a') + "\n\r\nb\r",
        std::string(kBuffer + 1, 'a') + "\r",
        std::string(kBuffer - 1, 'a') + "\r" + std::string(kBuffer, 'b') + "\n",
        std::string(2 * kBuffer - 1, 'a') + "\r\nz\n",
        std::string(2 * kBuffer, 'a') + "\r\r\n",
        std::string(kBuffer + 7, 'a') + "\r\n\r\n" + std::string(kBuffer * 3, 'c') + "\rq\r",
        std::string(kBuffer * 3 - 1, 'a') + "\r",
    };
    for (std::size_t c = 0; c < files.size(); ++c) {
        const std::string path = scratch.write("f" + std::to_string(c) + ".txt", files[c]);
        for (const LineEnds lineEnds : {LineEnds::CrLf, LineEnds::Lf}) {
            // With 0 the buffer's size alone sets the least head, kBuffer + 3 puts the head's edge
            // just past a buffer's, and 2 * kBuffer puts it on one.
            for (const std::size_t headBytes : {std::size_t{0}, kBuffer + 3, 2 * kBuffer}) {
                SCOPED_TRACE("file " + std::to_string(c) + (lineEnds == LineEnds::Lf ? " LF" : " CR") + " head "
                             + std::to_string(headBytes));
                std::size_t heads = 0;
                const std::vector<ReadLine> whole = wholeLines(path, lineEnds);
                EXPECT_EQ(linesInPieces(path, lineEnds, headBytes, heads), whole);
                // Lines somewhat longer than the head may come either way, so only those above
                // this limit are counted. With headBytes 0 the limit is 2 * kBuffer and a line of
                // 2 * kBuffer + 5 counts; with headBytes 2 * kBuffer the limit is 3 * kBuffer and
                // it does not. If any line counts, at least one head must have been seen, or the
                // comparison would have tested nothing.
                std::size_t longLines = 0;
                for (const ReadLine& line : whole)
                    longLines += line.text.size() > std::max(headBytes, kBuffer) + kBuffer; // never gathered whole
                EXPECT_GE(heads, longLines > 0 ? 1u : 0u);
            }
        }
    }
}

// A window that hands the run its settings and keeps its messages.
class QuietWindow final : public PlainRunWindow {
public:
    void ShowMessage(std::string_view text, MessageIcon, std::string_view) override { messages.emplace_back(text); }
    // The test expects this to stay empty, so a run that reports trouble fails there and not
    // merely by a wrong result.
    std::vector<std::string> messages;
};

// What the plain operation makes of every line, each with its end as the run writes it.
std::string plainResult(const std::vector<ReadLine>& lines, OperationType type, const LineSettings& settings)
{
    std::string out;
    // One work string serves all lines, so each piece is copied into out before the next call uses
    // it again.
    std::string work;
    for (const ReadLine& line : lines) {
        const LineResult piece = TransformLine(type, line.text, settings, work);
        // A dropped line loses its end too. Under LF a last line without an end stays without one,
        // while under the other convention CR LF follows each written line, the last included.
        if (piece.write)
            out.append(piece.text).append(settings.convention.lineEnds == LineEnds::Lf ? line.end : "\r\n");
    }
    return out;
}

// Opening at the end makes tellg give the size, and seekg then goes back to read it all. Binary
// mode keeps CR and LF as they are.
std::string contentOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
    in.seekg(0).read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// Settings not named here keep their defaults, and the callers change them afterwards where a case
// needs it.
LineSettings settingsOf(Characters characters, LineEnds lineEnds, std::string search, std::vector<Text> entries = {})
{
    LineSettings s;
    s.convention.characters = characters;
    s.convention.lineEnds = lineEnds;
    s.searchText = std::move(search);
    s.replacements = std::move(entries);
    return s;
}

// Runs each operation through TransformationRun and compares the result file with TransformLine
// applied to whole lines, in both character sets and both line end conventions.
TEST(LongLineRun, EveryOperationWritesWhatThePlainOperationMakesOfTheWholeLine)
{
    ScratchFolder scratch;
    // Lines longer than the buffer with the search text at the window's edges, inside and beyond
    // the deciding part, UTF-8 letters of two and three bytes across the head's edge, a lone CR
    // or LF inside, and short lines between.
    const std::string letters = "ж€";
    // Each repeat takes 2 + 2 + 3 + 2 = 9 bytes, so letters of several bytes fall at changing
    // places against the edges. It holds no / or =, so those come only from the start and end
    // given to lineOf.
    std::string filler;
    while (filler.size() < kBuffer / 2)
        filler += "ab" + letters + "cd";
    // Whole fillers are added until the length is reached and the end comes after that, so a line
    // is at least `bytes` long and usually longer.
    auto lineOf = [&](std::string start, std::size_t bytes, std::string end) {
        std::string line = std::move(start);
        while (line.size() < bytes)
            line += filler;
        return line + end;
    };
    // In the third piece 65530 letters q come first, which puts / at characters 65531 and 65534
    // and == at 65532 and 65533, close to the 65535 that windows reach.
    const std::string bytes = lineOf("a/b=c/ж/", 3 * kBuffer, "/=tail/") + "\r\n" + "x/y=z\r\n"
                            + lineOf(std::string(65530, 'q') + "/==/", kBuffer + 1, "=/") + "\n\r\n" + "\r\n"
                            + lineOf("Жук/Ж", 4 * kBuffer - 3, "\r") + "\n"
                            + lineOf(std::string(70000, 'w') + "ЖЖ/", 2 * kBuffer + 2, "=");
    const std::string source = scratch.write("long.txt", bytes);
    struct Case {
        const char* name;
        OperationType type;
        LineSettings settings;
    };
    std::deque<Case> cases; // `with` hands out pointers into it: a deque keeps them valid
    for (const Characters characters : {Characters::SingleByte, Characters::Utf8}) {
        for (const LineEnds lineEnds : {LineEnds::CrLf, LineEnds::Lf}) {
            // The returned pointer lets a case change settings that settingsOf does not take,
            // after the case is already in the list.
            auto with = [&](const char* name, OperationType type, std::string search, std::vector<Text> entries = {}) {
                cases.push_back({name, type, settingsOf(characters, lineEnds, std::move(search), std::move(entries))});
                return &cases.back().settings;
            };
            with("replace", opReplace, "/", {"(", ")", "", "[[", "]"});
            with("replace a longer text", opReplace, "/=", {"", "==", "/"});
            with("replace, no entries", opReplace, "/");
            // This window begins after the / at character 65531 of the line of q and before the
            // one at 65534, so only the later of the two may be replaced.
            with("replace in a window", opReplace, "/", {"<", ">"})->FirstSim = 65532;
            with("replace, fraction", opReplace, "/", {"#", "%"})->FirstSim = 2.25;
            with("replace, half", opReplace, "/", {"#", "%"})->FirstSim = 1.5;
            LineSettings* ignoring = with("replace ignoring case", opReplace, "ж", {"1", "2"});
            ignoring->ignoreCase = true;
            with("delete containing, in the window", opDeleteContaining, "ж/");
            with("delete containing, beyond the window", opDeleteContaining, "tail");
            // The == after the letters q stands at characters 65532 and 65533, outside a window of
            // 65000 characters.
            with("delete containing, past the window's end", opDeleteContaining, "==")->LenLine = 65000;
            with("delete empty", opDeleteEmpty, "");
            LineSettings* append = with("append", opAppend, "");
            append->appendText = "Ъ!";
            LineSettings* cut = with("append and cut", opAppend, "");
            *cut = *append;
            // Set after the copy from append, which would otherwise overwrite it. The copy also
            // brings the convention and the appended text.
            cut->cutEnabled = true;
            cut->cutLength = "65535";
            LineSettings* shortCut = with("append and cut short", opAppend, "");
            *shortCut = *cut;
            shortCut->cutLength = "7";
            with("cut to the end", opCutToEnd, "=");
            with("cut to the end, in a window", opCutToEnd, "/")->FirstSim = 70000.5f;
            with("cut to the end, not found", opCutToEnd, "tail");
        }
    }
    // The order matters: the comparison below picks an element by a bool, so CR LF has to be at 0
    // and LF at 1.
    const std::vector<ReadLine> lines[] = {wholeLines(source, LineEnds::CrLf), wholeLines(source, LineEnds::Lf)};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.settings.convention.characters == Characters::Utf8 ? ", UTF-8" : "")
                     + (c.settings.convention.lineEnds == LineEnds::Lf ? ", LF" : ""));
        // Window, channels and run are new for each case, so nothing carries over. The result path
        // is shared, so each run has to replace what the last one wrote.
        QuietWindow window;
        window.source = source;
        window.result = scratch.path("long.ltv");
        window.type = c.type;
        window.settings = c.settings;
        OpenFiles files;
        TransformationRun run(window, files, RunPacing::everyLine());
        // The result is read right after this call, so the test relies on the run being finished
        // when it returns.
        run.cmdStart_Click();
        EXPECT_TRUE(window.messages.empty());
        const std::string expected = plainResult(lines[c.settings.convention.lineEnds == LineEnds::Lf], c.type, c.settings);
        const std::string got = contentOf(window.result);
        // Sizes are compared by value, but contents only as true or false: EXPECT_EQ on them would
        // print both texts, often more than 100,000 bytes, at a mismatch.
        EXPECT_EQ(got.size(), expected.size());
        EXPECT_TRUE(got == expected);
    }
}

// Asks LongLine alone, without a file, how much of a line must be held. The bounds are upper
// limits, so a smaller head passes.
TEST(LongLineRun, OnlyTheDecidingPartIsHeldWhereThatIsEnough)
{
    struct Case {
        const char* name;
        OperationType type;
        Characters characters;
        float FirstSim;
        std::size_t entries;
        std::size_t atMost;   // head bytes; LongLine::kWholeLine where the whole line decides
    };
    // A window of 65535 characters fits in 65600 bytes, and in four times that in UTF-8, where a
    // character takes up to four bytes. Starting at column 65534 the same window ends at 65534 +
    // 65535 - 1 = 131068, within 131200.
    const Case cases[] = {
        {"deleting empty lines", opDeleteEmpty, Characters::SingleByte, 1, 0, 64},
        {"a window of 65535 characters", opDeleteContaining, Characters::SingleByte, 1, 0, 65600},
        {"the same in UTF-8", opCutToEnd, Characters::Utf8, 1, 0, 4 * 65600},
        {"a window from column 65534", opCutToEnd, Characters::Utf8, 65534, 0, 4 * 131200},
        {"a few entries", opReplace, Characters::SingleByte, 1, 10, 65600},
        {"a half FirstSim", opReplace, Characters::SingleByte, 2.5, 2, 65600},
        {"entries that reach far", opReplace, Characters::SingleByte, 1, 3000000, LongLine::kWholeLine},
    };
    for (const Case& c : cases) {
        LineSettings settings = settingsOf(c.characters, LineEnds::CrLf, "ab", std::vector<Text>(c.entries, "x"));
        settings.FirstSim = c.FirstSim;
        const std::size_t head = LongLine(c.type, settings).headBytes();
        // kWholeLine is compared for equality, because as an upper bound it would let a head that
        // is too short pass.
        if (c.atMost == LongLine::kWholeLine)
            EXPECT_EQ(head, LongLine::kWholeLine) << c.name;
        else
            EXPECT_LE(head, c.atMost) << c.name;
    }
}

} // namespace
