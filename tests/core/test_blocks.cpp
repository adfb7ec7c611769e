// Lines taken in blocks against the plain operation taken line by line: the same bytes, counts
// and increments, and the block ends where a line does not end inside it as the convention's
// lines end (CR LF; LF, with or without a CR before it), with and without ignoring case.
#include "common/settings.h"
#include "core/failure.h"
#include "core/linetransformer.h"
#include "core/transform.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <memory>
#include <cstring>
#include <random>
#include <string>

using namespace linotvor;
using linotvor::testing::appending;
using linotvor::testing::search;

namespace {

struct Taken {
    std::size_t lines = 0;
    std::size_t taken = 0;
    std::size_t lineBytes = 0;
    std::int64_t increment = 0;
    std::string written;
};

// The leading lines of `in` that end inside it as the convention's lines end, at most maxLines,
// by TransformLine: CR LF; or LF, with the CR before it, each line written with its own end.
Taken lineByLine(OperationType type, const LineSettings& settings, std::string_view in, std::size_t maxLines)
{
    const bool lf = settings.convention.lineEnds == LineEnds::Lf;
    Taken t;
    std::string work;
    while (t.lines < maxLines) {
        std::size_t textEnd = 0, next = 0;
        if (lf) {
            const std::size_t end = in.find('\n', t.taken);
            if (end == std::string_view::npos)
                break;
            textEnd = end > t.taken && in[end - 1] == '\r' ? end - 1 : end;
            next = end + 1;
        } else {
            const std::size_t cr = in.find('\r', t.taken);
            if (cr == std::string_view::npos || cr + 1 >= in.size() || in[cr + 1] != '\n')
                break;
            textEnd = cr;
            next = cr + 2;
        }
        const std::string_view line = in.substr(t.taken, textEnd - t.taken);
        const LineResult r = TransformLine(type, line, settings, work);
        if (r.write)
            t.written += std::string(r.text) + std::string(r.tail) + std::string(in.substr(textEnd, next - textEnd));
        t.increment += r.increment;
        t.lineBytes += line.size();
        t.taken = next;
        ++t.lines;
    }
    return t;
}

// Room for what the operations make of `in`, appending texts of up to 14 bytes included.
std::size_t roomFor(std::string_view in)
{
    return 8 * in.size() + 16;
}

// The block form on `in`, its input and output followed by bytes it must not take for data.
Taken inBlock(const LineTransformer& transformer, std::string_view in, std::size_t maxLines, std::size_t room)
{
    std::string input(in);
    for (std::size_t i = 0; i < LineTransformer::kBlockSlack; ++i)
        input += "\n\r/ a"[i % 5];
    std::string out(room + LineTransformer::kBlockSlack, '#');
    const BlockResult b = transformer.transformBlock(std::string_view(input).substr(0, in.size()), maxLines, out.data(), room);
    EXPECT_LE(b.written, room);
    return {b.lines, b.taken, b.lineBytes, b.increment, out.substr(0, b.written)};
}

Taken inBlock(const LineTransformer& transformer, std::string_view in, std::size_t maxLines)
{
    return inBlock(transformer, in, maxLines, roomFor(in));
}

void expectSame(const Taken& expected, const Taken& actual, const std::string& where)
{
    EXPECT_EQ(actual.lines, expected.lines) << where;
    EXPECT_EQ(actual.taken, expected.taken) << where;
    EXPECT_EQ(actual.lineBytes, expected.lineBytes) << where;
    EXPECT_EQ(actual.increment, expected.increment) << where;
    EXPECT_EQ(actual.written, expected.written) << where;
}

std::string repeated(std::string_view piece, std::size_t times)
{
    std::string s;
    while (times-- > 0)
        s += piece;
    return s;
}

// The settings for LF line ends.
LineSettings lf(LineSettings settings)
{
    settings.convention.lineEnds = LineEnds::Lf;
    return settings;
}

LineSettings ignoringCase(LineSettings settings)
{
    settings.ignoreCase = true;
    return settings;
}

// UTF-8 case rules of Latin and of Ж, Ё: enough for the two-byte openings of a search regardless
// of case.
std::shared_ptr<const CaseFold> utf8Fold()
{
    auto fold = std::make_shared<CaseFold>();
    for (unsigned c = 0; c < 256; ++c)
        fold->bytes[c] = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    for (unsigned c = 0; c < fold->twoBytes.size(); ++c)
        fold->twoBytes[c] = static_cast<char16_t>(c);
    fold->twoBytes[0x416] = 0x436; // Ж ж
    fold->twoBytes[0x401] = 0x451; // Ё ё
    return fold;
}

// The last entry for every further occurrence.
LineSettings every(LineSettings settings)
{
    settings.everyOccurrence = true;
    return settings;
}

LineSettings byPattern(LineSettings settings)
{
    settings.regex = true;
    return settings;
}

LineSettings inUtf8(LineSettings settings)
{
    settings.convention.characters = Characters::Utf8;
    settings.convention.caseFold = utf8Fold();
    return settings;
}

TEST(Blocks, TheOperationsTheRunTakesInBlocks)
{
    struct Row {
        const char* name;
        OperationType type;
        LineSettings settings;
        bool inBlocks;
    };
    LineSettings utf8 = search("/", {"(", ")"});
    utf8.convention.characters = Characters::Utf8;
    LineSettings utf8Appending = appending("\xD0\x96");
    utf8Appending.convention.characters = Characters::Utf8;
    LineSettings utf8Cut = appending("\xD0\x96", true, "5");
    utf8Cut.convention.characters = Characters::Utf8;
    const LineSettings anyCase = ignoringCase(search("a"));
    // clang-format off
    const Row rows[] = {
        {"single characters for one", opReplace, search("/", {"(", ")", "(", ")"}), true},
        {"UTF-8, the window from the first column", opReplace, utf8, true},
        {"deleting lines containing", opDeleteContaining, search("/"), true},
        {"deleting lines containing a longer text", opDeleteContaining, search(" //"), true},
        {"deleting empty lines", opDeleteEmpty, {}, true},
        {"cutting to the end", opCutToEnd, search("/"), true},
        {"cutting at a longer text", opCutToEnd, search(" //"), true},
        {"a window from a later column", opCutToEnd, search("/", {}, 3, 4), true},
        {"an entry longer than one character", opReplace, search("/", {"(", "[]"}), false},
        {"no entries", opReplace, search("/"), false},
        {"an unrounded first column", opDeleteContaining, search("/", {}, 1.5f), false},
        {"a search text with a CR", opCutToEnd, search("a\rb"), false},
        {"an empty search text", opCutToEnd, search(""), false},
        {"ignoring case", opDeleteContaining, anyCase, true},
        {"ignoring case, a longer text", opCutToEnd, ignoringCase(search("Ab/")), true},
        {"ignoring case, UTF-8", opDeleteContaining, ignoringCase(inUtf8(search("\xD0\x96" "a"))), true},
        {"ignoring case, an unrounded first column", opDeleteContaining, ignoringCase(search("a", {}, 2.5f)), false},
        {"LF: single characters for one", opReplace, lf(search("/", {"(", ")"})), true},
        {"LF: cutting at a longer text", opCutToEnd, lf(search(" //")), true},
        {"LF: deleting empty lines", opDeleteEmpty, lf({}), true},
        {"LF: appending", opAppend, lf(appending("XY", true, "20")), true},
        {"LF: a search text with an LF", opDeleteContaining, lf(search("a\nb")), false},
        {"LF: a search text with a CR", opReplace, lf(search("\r", {"("})), false},
        {"appending", opAppend, appending(" //"), true},
        {"appending, cut to 5", opAppend, appending(" //", true, "5"), true},
        {"appending nothing", opAppend, appending(""), true},
        {"UTF-8, appending", opAppend, utf8Appending, true},
        {"UTF-8, appending with a cut", opAppend, utf8Cut, true},
        {"UTF-8, a window from a later column", opCutToEnd, inUtf8(search("/", {}, 5, 10)), true},
        {"UTF-8, single characters in a window", opReplace, inUtf8(search("/", {"(", ")"}, 3, 4)), true},
        {"UTF-8, an unrounded first column", opDeleteContaining, inUtf8(search("/", {}, 2.5f, 4)), false},
        {"every occurrence by one longer entry", opReplace, every(search("/", {", "})), true},
        {"every occurrence by nothing", opReplace, every(search("/", {""})), true},
        {"every occurrence of a longer text", opReplace, every(search("lib", {"LIBRARY"})), true},
        {"every occurrence, UTF-8 and LF", opReplace, lf(every(inUtf8(search("\xD0\x96", {"\xD0\xB6\xD0\xB6"})))), true},
        {"every occurrence of a plain pattern", opReplace, [] {
             LineSettings s = every(search("ab", {"[$0]"}));
             s.regex = true;
             return s;
         }(), true},
        {"every occurrence, two entries", opReplace, every(search("/", {", ", "; "})), false},
        {"every occurrence ignoring case", opReplace, ignoringCase(every(search("a", {", "}))), false},
        {"every occurrence in a window from column 2", opReplace, every(search("/", {", "}, 2)), false},
        {"every occurrence, a window narrower than the entry", opReplace, every(search("/", {", "}, 1, 2)), false},
        {"every occurrence of a text with an LF", opReplace, every(search("a\nb", {", "})), false},
        {"deleting by pattern", opDeleteContaining, byPattern(search("a+/")), true},
        {"cutting by pattern, UTF-8 and LF", opCutToEnd, lf(inUtf8(byPattern(search("(?:\xD0\x96|b)/")))), true},
        {"replacing by pattern", opReplace, byPattern(search("a+", {"("})), false},
        {"every occurrence by pattern", opReplace, [] {
             LineSettings s = every(search("a+", {", "}));
             s.regex = true;
             return s;
         }(), false},
    };
    // clang-format on
    for (const Row& row : rows)
        EXPECT_EQ(LineTransformer(row.type, row.settings).takesBlocks(), row.inBlocks) << row.name;
}

// Each row one block; a block that takes nothing leaves its first line to the line-by-line way.
TEST(Blocks, EdgesOfLinesAndPieces)
{
    struct Row {
        const char* name;
        OperationType type;
        LineSettings settings;
        std::string in;
        std::size_t maxLines;
        std::size_t lines; // taken by the block
    };
    const std::string line63 = repeated("a/", 31) + "a"; // its CR the last of 64 bytes
    // clang-format off
    const Row rows[] = {
        {"the last line's LF begins the next 64 bytes", opReplace, search("/", {"(", ")"}), line63 + "\r\n/b/\r\n", 1, 1},
        {"the same, all taken", opReplace, search("/", {"(", ")"}), line63 + "\r\n/b/\r\n", 9, 2},
        {"a lone CR ends the block", opReplace, search("/", {"("}), "a/\r\nb/\rc\r\nd\r\n", 9, 1},
        {"a CR as the last byte", opDeleteContaining, search("/"), "a\r\nb/\r", 9, 1},
        {"a lone LF stays in its line", opCutToEnd, search("/"), "a\nb/c\r\n\n/\r\n", 9, 2},
        {"LF searched: not the line end's", opCutToEnd, search("\n"), "x\r\n\ny\r\na\nb\r\n", 9, 3},
        {"LF searched, deleting", opDeleteContaining, search("\n"), "x\r\n\ny\r\nab\r\n", 9, 3},
        {"LF and more searched: not across the line end", opDeleteContaining, search("\nab"), "x\r\nab\r\n\nab\r\n", 9, 3},
        {"a longer text across 64 bytes", opCutToEnd, search(" //"), repeated("x", 62) + " //y\r\n //\r\n", 9, 2},
        {"kept lines, a CR the last byte of the block", opDeleteContaining, search("z"), repeated("ab\r\n", 15) + "abc\r", 99, 15},
        {"kept lines, a CR LF the last of 64 bytes", opCutToEnd, search(" //"), repeated("ab\r\n", 15) + "ab\r\n", 99, 16},
        {"a longer text past the block's end", opDeleteContaining, search("ab"), "xa\r\nya", 9, 1},
        {"a longer text only by its first byte", opDeleteContaining, search("ab"), "xa\r\nbb\r\n", 9, 2},
        {"the window from column 3, 2 wide", opReplace, search("/", {"1", "2", "3"}, 3, 2), "////\r\n/\r\n", 9, 2},
        {"a text longer than the window", opCutToEnd, search("ab", {}, 2, 2), "xab\r\nxxab\r\nab\r\n", 9, 3},
        {"no window at all", opDeleteContaining, search("/", {}, 1, 0), "/\r\n//\r\n", 9, 2},
        {"empty lines together and first", opDeleteEmpty, {}, "\r\n\r\na\r\n\r\nb\r\n\r\n", 9, 6},
        {"only so many lines", opDeleteEmpty, {}, "\r\na\r\n\r\nb\r\n", 3, 3},
        {"a long run of kept lines", opDeleteEmpty, {}, repeated("abc\r\n", 40) + "\r\n" + repeated("abc\r\n", 40), 200, 81},
        {"every line cut", opCutToEnd, search("/"), repeated("ab/cd\r\n", 30), 25, 25},
        {"entries run out in a line", opReplace, search("/", {"(", ")"}), repeated("/", 100) + "\r\n//\r\n", 9, 2},
        {"entries left for a line across 64 bytes", opReplace, search("/", {"1", "2", "3", "4", "5"}),
         repeated("a", 62) + "/" + "a" + "/a/a/a/a/\r\n/\r\n", 9, 2},
        {"the window ends inside 64 bytes", opReplace, search("/", {"1", "2", "3"}, 1, 70),
         repeated("a", 68) + "////\r\n" + repeated("a", 130) + "//\r\n", 9, 2},
        {"the block full inside 64 bytes", opReplace, search("/", {"(", ")"}), repeated("a/b/\r\n", 30), 25, 25},
        {"many lines, the last one's end outside", opReplace, search("/", {"(", ")", "("}),
         repeated("//a/\r\n", 20) + "/x/", 99, 20},
        {"a lone CR among 64 bytes", opReplace, search("/", {"("}), repeated("a/\r\n", 10) + "b/\rc/\r\n" + repeated("a/\r\n", 10), 99, 10},
        {"appending to short and empty lines", opAppend, appending(" //"), "a\r\n\r\n" + repeated("b", 70) + "\r\n", 9, 3},
        {"appending, a lone CR ends the block", opAppend, appending("+"), "a\r\nb\rc\r\n", 9, 1},
        {"appending, cut inside the line, at its end and in the text", opAppend, appending("xyz", true, "3"),
         "abcdef\r\nabc\r\nab\r\n\r\n", 9, 4},
        {"appending, cut to nothing", opAppend, appending("xyz", true, "0"), "abc\r\n\r\n", 9, 2},
        {"appending, only so many lines", opAppend, appending("!"), repeated("ab\r\n", 40), 33, 33},
        {"a longer text by its first two bytes", opDeleteContaining, search("ab/"), "ab\r\naab\r\nab/\r\nxab\r\n", 9, 4},
        {"a longer text's second byte the next 64 bytes' first", opCutToEnd, search("a/"), repeated("x", 63) + "a/b\r\n", 9, 1},
        {"ignoring case, both cases of the first character", opCutToEnd, ignoringCase(search("ab")),
         "xAb\r\nxaB\r\nxb\r\nAB\r\n", 9, 4},
        {"ignoring case across 16 and 64 bytes", opDeleteContaining, ignoringCase(search("aBc")),
         repeated("x", 15) + "Abc\r\n" + repeated("x", 40) + "ABC\r\n" + repeated("y", 62) + "abC\r\nab\r\n", 9, 4},
        {"ignoring case, a place that is not the text", opDeleteContaining, ignoringCase(search("ab")), "aXab\r\nAa\r\nA\r\n", 9, 3},
        {"ignoring case, UTF-8 letters of both cases", opCutToEnd, ignoringCase(inUtf8(search("\xD0\x96\xD0\x81"))),
         "a\xD0\xB6\xD1\x91"
         "b\r\n\xD0\x96\xD1\x91\r\n\xD0\x96\xD0\x95\r\n"
             + repeated("x", 63) + "\xD0\xB6\xD0\x81!\r\n",
         9, 4},
        {"LF: own ends kept, a lone CR inside a line", opDeleteContaining, lf(search("/")), "a\nb/\r\nc\rd\r\ne\n/\n", 9, 5},
        {"LF: cut lines keep their own ends", opCutToEnd, lf(search("/")), "a/b\r\nc/d\ne/\r\n\r\n/\n", 9, 5},
        {"LF: a CR the last of 64 bytes, its LF the next one's first", opCutToEnd, lf(search("/")),
         repeated("a", 30) + "/" + repeated("b", 32) + "\r\n/\n", 9, 2},
        {"LF: a CR that ends the block", opDeleteContaining, lf(search("/")), "a\nb\r", 9, 1},
        {"LF: empty lines of either end", opDeleteEmpty, lf({}), "\n\r\na\n\r\r\n\n", 9, 5},
        {"LF: appending before either end", opAppend, lf(appending("+")), "a\r\nb\n\r\n\n\rc\n", 9, 5},
        {"LF: appending, cut", opAppend, lf(appending("xyz", true, "3")), "abcdef\r\nab\n\r\n", 9, 3},
        {"LF: single characters, lines of 64 bytes and more", opReplace, lf(search("/", {"(", ")", "("})),
         repeated("a/\n", 21) + "/\r\n" + repeated("//\r\n", 20) + repeated("a", 70) + "///\n", 99, 43},
        {"LF: single characters, a CR LF across 64 bytes", opReplace, lf(search("/", {"(", ")"})),
         repeated("/", 63) + "\r\n//\n" + repeated("a/\r\n", 20), 99, 22},
        {"LF: the window from column 3", opReplace, lf(search("/", {"1", "2"}, 3, 3)), "////\r\n///\n/\n", 9, 3},
        {"LF: ignoring case, a longer text", opCutToEnd, lf(ignoringCase(search("Xy"))), "axY\r\nXY\nxx\r\n", 9, 3},
        {"every occurrence: runs across 16 and 64 bytes", opReplace, every(search("/", {", "})),
         repeated("a", 15) + "/" + repeated("b", 47) + "/" + "/c/\r\n" + repeated("/", 70) + "\r\n\r\nx\r\n", 9, 4},
        {"every occurrence: a line end at 63 and 64", opReplace, every(search("/", {""})),
         repeated("a/", 31) + "a\r\n/" + repeated("b/", 31) + "\r\n/\r\n", 9, 3},
        {"every occurrence: a longer text across 64 bytes", opReplace, every(search("lib", {"LIBRARY"})),
         repeated("x", 63) + "lib/lib" + repeated("y", 54) + "li" + "b\r\nlilib\r\nli\r\n", 9, 3},
        {"every occurrence: never inside its own entry", opReplace, every(search("aa", {"aaa"})),
         "aaaaa\r\naaaa\r\na\r\n", 9, 3},
        {"every occurrence: a lone CR ends the block", opReplace, every(search("/", {"(("})), "a/\r\nb/\rc/\r\n", 9, 1},
        {"every occurrence: the last line without its end", opReplace, every(search("/", {"(("})), "a/\r\nb/c/\r", 9, 1},
        {"every occurrence: only so many lines", opReplace, every(search("/", {"(("})), repeated("/a/\r\n", 40), 33, 33},
        {"LF: every occurrence, own ends kept", opReplace, lf(every(search("ab", {"-"}))), "xab\r\nab\nabab\r\r\n\n", 9, 4},
        {"LF: every occurrence across 64 bytes", opReplace, lf(every(search("/", {"[]"}))),
         repeated("/", 63) + "\n" + repeated("a/", 40) + "\r\n", 9, 2},
        {"UTF-8: every occurrence of a two-byte letter", opReplace, every(inUtf8(search("\xD0\x96", {"\xD0\xB6\xD0\xB6"}))),
         repeated("\xD0\x96", 40) + "\r\n\xD0\x96\x80\xD0\x96\r\n", 9, 2},
    };
    // clang-format on
    for (const Row& row : rows) {
        const LineTransformer transformer(row.type, row.settings);
        ASSERT_TRUE(transformer.takesBlocks()) << row.name;
        const Taken expected = lineByLine(row.type, row.settings, row.in, row.maxLines);
        ASSERT_EQ(expected.lines, row.lines) << row.name << " (the row itself)";
        expectSame(expected, inBlock(transformer, row.in, row.maxLines), row.name);
    }
}

// A line end at the last and first bytes of the first two 64-byte pieces, as CR LF and as a lone
// CR, for each operation: lines of "a/b/" before it, one more line after it. Searches never found
// there take those pieces whole, their lines counted from the masks; in LF, with the CR before
// the next piece's first LF.
TEST(Blocks, LineEndsAtTheEdgesOfPieces)
{
    auto crAt = [](std::size_t at, std::string_view next) {
        std::string s;
        while (at - s.size() >= 12)
            s += "a/b/\r\n";
        while (s.size() < at)
            s += s.size() % 2 ? '/' : 'a';
        return s + "\r" + std::string(next) + "c/\r\n";
    };
    const std::pair<OperationType, LineSettings> rows[] = {
        {opReplace, search("/", {"(", ")", "[", "]"})},
        {opDeleteContaining, search("/")},
        {opDeleteEmpty, {}},
        {opAppend, appending("+")},
        {opCutToEnd, search("b")},
        {opDeleteContaining, search("z")},
        {opCutToEnd, search(" //")},
        {opDeleteContaining, lf(search("z"))},
        {opCutToEnd, lf(search(" //"))},
        {opCutToEnd, lf(search("/b"))},
    };
    for (const auto& [type, settings] : rows) {
        const LineTransformer transformer(type, settings);
        const bool lfEnds = settings.convention.lineEnds == LineEnds::Lf;
        ASSERT_TRUE(transformer.takesBlocks()) << type;
        for (const std::size_t at : {63u, 64u, 127u, 128u}) {
            for (const std::string_view next : {"\n", "x"}) {
                const std::string in = crAt(at, next);
                const bool lineEnd = next == "\n";
                const std::string where = "type " + std::to_string(type) + ", S [" + settings.searchText + "]"
                                          + (lfEnds ? ", LF" : "") + ", CR at " + std::to_string(at) + (lineEnd ? " with its LF" : " alone");
                const auto before = static_cast<std::size_t>(std::count(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(at), '\r'));
                const Taken expected = lineByLine(type, settings, in, 99);
                // In LF a lone CR stays in its line, which ends with the last one.
                ASSERT_EQ(expected.lines, lineEnd ? before + 2 : before + (lfEnds ? 1 : 0)) << where << " (the row itself)";
                expectSame(expected, inBlock(transformer, in, 99), where);
            }
        }
    }
}

// A search text of two or three bytes is looked for at the places of its first two: the text, and
// near misses of its second or last byte, begun at the last and first bytes of the first two
// 64-byte pieces (the second byte then the next piece's first), after lines without its first byte.
TEST(Blocks, SearchTextsAcrossTheEdgesOfPieces)
{
    auto textAt = [](std::size_t at, const std::string& text, const std::string& end) {
        std::string s;
        while (at - s.size() >= 12)
            s += "kept" + end;
        s.append(at - s.size(), 'x');
        return s + text + "y" + end + "x" + end;
    };
    for (const std::string S : {" //", "a/"})
        for (const OperationType type : {opDeleteContaining, opCutToEnd})
            for (const bool lfEnds : {false, true}) {
                const LineSettings settings = lfEnds ? lf(search(S)) : search(S);
                const LineTransformer transformer(type, settings);
                ASSERT_TRUE(transformer.takesBlocks()) << S;
                const std::string end = lfEnds ? "\n" : "\r\n";
                std::string secondMissed = S, lastMissed = S;
                secondMissed[1] = 'x';
                lastMissed.back() = 'z';
                for (const std::size_t at : {62u, 63u, 64u, 126u, 127u, 128u})
                    for (const std::string& text : {S, secondMissed, lastMissed}) {
                        const std::string in = textAt(at, text, end);
                        const std::string where = "S [" + S + "], type " + std::to_string(type) + (lfEnds ? ", LF" : "")
                                                  + ", [" + text + "] at " + std::to_string(at);
                        const Taken expected = lineByLine(type, settings, in, 99);
                        ASSERT_EQ(expected.increment, text == S ? 1 : 0) << where << " (the row itself)";
                        expectSame(expected, inBlock(transformer, in, 99), where);
                    }
            }
}

// Pieces of lines that all stay as they are are taken at once: the block full at, before and after
// the end of such a piece, lines with their own CR LF in LF, a lone CR inside a piece.
TEST(Blocks, PiecesOfKeptLinesTakenAtOnce)
{
    struct Row {
        const char* name;
        LineSettings settings;
        std::string in;
    };
    const Row rows[] = {
        {"CR LF, 16 lines a piece", search(" //"), repeated("abcdefghijklmn\r\n", 8) + " //\r\n" + repeated("abc\r\n", 40)},
        {"LF, 16 lines a piece", lf(search(" //")), repeated("abc\n", 40) + "a //b\n" + repeated("abc\n", 20)},
        {"LF, ends of either kind", lf(search("ab/")), repeated("abc\r\nd\n", 20) + "ab/\n" + repeated("\r\n\n", 30)},
        {"LF, a lone CR in a kept line", lf(search("z")), repeated("ab\rc\n", 30) + "z\n" + repeated("x\r\n", 30)},
        {"CR LF, a lone CR after kept lines", search("z"), repeated("abc\r\n", 20) + "a\rb\r\n" + repeated("abc\r\n", 20)},
        {"CR LF, an LF alone in a kept line", search("zz"), repeated("ab\nc\r\n", 20) + "zz\r\n" + repeated("a\r\n", 30)},
    };
    for (const Row& row : rows)
        for (const OperationType type : {opDeleteContaining, opCutToEnd}) {
            const LineTransformer transformer(type, row.settings);
            ASSERT_TRUE(transformer.takesBlocks()) << row.name;
            for (const std::size_t maxLines : {1u, 15u, 16u, 17u, 31u, 32u, 33u, 48u, 200u}) {
                const std::string where = std::string(row.name) + ", type " + std::to_string(type) + ", at most "
                                          + std::to_string(maxLines) + " lines";
                expectSame(lineByLine(type, row.settings, row.in, maxLines), inBlock(transformer, row.in, maxLines), where);
            }
        }
}

// Appending makes more bytes than it takes: the block ends before the line that would pass the
// room it was given, and what it made fits.
TEST(Blocks, AppendingEndsBeforeTheLineThatWouldPassTheRoom)
{
    const LineSettings settings = appending("+++");
    const LineTransformer transformer(opAppend, settings);
    const std::string in = repeated("abcd\r\n", 10); // each line makes 9 bytes
    for (const std::size_t room : {0u, 8u, 9u, 17u, 18u, 45u, 89u, 90u, 200u}) {
        const std::size_t lines = std::min<std::size_t>(room / 9, 10);
        expectSame(lineByLine(opAppend, settings, in, lines), inBlock(transformer, in, 99, room),
                   "room " + std::to_string(room));
    }
}

// By pattern each line is matched alone, as the line forms match it: the block ends before a line
// whose match runs into PCRE2's limits, for the run to take that line alone and say which it was.
TEST(Blocks, APatternEndsTheBlockBeforeALineItFailsOn)
{
    const LineSettings settings = byPattern(search("(a+)+$"));
    const LineTransformer transformer(opDeleteContaining, settings);
    ASSERT_TRUE(transformer.takesBlocks());
    const std::string in = "ab\r\nba\r\n" + std::string(40, 'a') + "b\r\nab\r\n";
    const Taken taken = inBlock(transformer, in, 99);
    expectSame(lineByLine(opDeleteContaining, settings, in, 2), taken, "two lines, then the runaway one");
    EXPECT_EQ(taken.written, "ab\r\n");
    std::string work;
    EXPECT_THROW(transformer.transform(std::string(40, 'a') + "b", work), Failure);
}

// Every occurrence by one entry: the block takes a line only while the line with its first
// replacement lies in the window, and only while all its replacements fit the room.
TEST(Blocks, EveryOccurrenceEndsBeforeALinePastTheWindowOrTheRoom)
{
    const LineSettings settings = every(search("/", {"(("}, 1, 60));
    const LineTransformer transformer(opReplace, settings);
    ASSERT_TRUE(transformer.takesBlocks());
    struct Row {
        const char* name;
        std::string in;
        std::size_t lines; // taken by the block
    };
    // clang-format off
    const Row rows[] = {
        {"a line past the window", repeated("a/", 20) + "\r\n" + repeated("a/", 30) + "\r\n", 1},
        {"the longest line the window holds with its first entry", repeated("a", 57) + "/\r\n" + repeated("a", 58) + "/\r\n", 1},
        {"a line without occurrences past the window", repeated("a", 59) + "\r\n/\r\n", 0},
    };
    // clang-format on
    for (const Row& row : rows)
        expectSame(lineByLine(opReplace, settings, row.in, row.lines), inBlock(transformer, row.in, 99), row.name);
    // Lines of 3 bytes that make 5: the block ends before the line that would pass the room.
    const std::string in = repeated("a//\r\n", 10);
    for (const std::size_t room : {0u, 6u, 7u, 13u, 14u, 69u, 70u, 200u}) {
        const std::size_t lines = std::min<std::size_t>(room / 7, 10);
        expectSame(lineByLine(opReplace, settings, in, lines), inBlock(transformer, in, 99, room),
                   "room " + std::to_string(room));
    }
}

// UTF-8 lines that the window does not hold whole, or that the cut reaches, count their
// characters in the block: every kind of character and invalid byte across the 16- and 64-byte
// edges, the window's start past a short line, both cases of a two-byte first letter.
TEST(Blocks, UTF8ColumnsAndCutsAreCountedInTheBlock)
{
    const std::string pieces[] = {"a", "\xD0\x96", "\xD0\xB6", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\x80", "\xD0", "/"};
    struct Row {
        const char* name;
        OperationType type;
        LineSettings settings;
    };
    const Row rows[] = {
        {"deleting, columns 5 to 14", opDeleteContaining, inUtf8(search("/", {}, 5, 10))},
        {"cutting, columns 5 to 14", opCutToEnd, inUtf8(search("/", {}, 5, 10))},
        {"cutting at a two-byte letter, columns 3 to 20", opCutToEnd, inUtf8(search("\xD0\x96/", {}, 3, 18))},
        {"cutting regardless of case, columns 2 to 40", opCutToEnd, ignoringCase(inUtf8(search("\xD0\xB6/", {}, 2, 39)))},
        {"deleting, the window from column 30", opDeleteContaining, inUtf8(search("/", {}, 30, 5))},
        {"deleting, the window 6 wide", opDeleteContaining, inUtf8(search("/", {}, 1, 6))},
        {"replacing, columns 5 to 14", opReplace, inUtf8(search("/", {"(", ")", "(", ")"}, 5, 10))},
        {"replacing, the window 20 wide", opReplace, inUtf8(search("/", {"(", ")", "["}, 1, 20))},
        {"appending, cut to 20", opAppend, inUtf8(appending("X\xD0\x96Y", true, "20"))},
        {"appending, cut to 3", opAppend, inUtf8(appending("\xD0\x96", true, "3"))},
    };
    for (const Row& row : rows)
        for (const bool lfEnds : {false, true}) {
            const LineSettings settings = lfEnds ? lf(row.settings) : row.settings;
            const LineTransformer transformer(row.type, settings);
            ASSERT_TRUE(transformer.takesBlocks()) << row.name;
            for (const std::string& piece : pieces) {
                // Lines of every length up to 70 bytes of a filler, the piece and a slash.
                std::string in;
                for (std::size_t bytes = 0; bytes <= 70; ++bytes)
                    for (const std::string& filler : {std::string("b"), std::string("\xD1\x91")}) {
                        std::string line;
                        while (line.size() + filler.size() <= bytes)
                            line += filler;
                        in += line + piece + "/" + piece + "\xD0\x96/x/\xD0\xB6/" + (lfEnds && bytes % 2 ? "\n" : "\r\n");
                    }
                const std::string where = std::string(row.name) + (lfEnds ? ", LF" : "") + ", piece "
                    + ::testing::PrintToString(piece);
                expectSame(lineByLine(row.type, settings, in, 1000), inBlock(transformer, in, 1000), where);
            }
        }
}

// The columns of a UTF-8 line that begins after a line end at the last bytes of a 64-byte piece
// (a CR LF across two of them among these), after a piece of simple characters and after one with
// a three-byte character: a slash at column 4 is outside the window from column 5, and the first
// line is cut or not by the length of its text alone.
TEST(Blocks, UTF8ColumnsOfALineAfterTheEdgeOfAPiece)
{
    struct Row {
        const char* name;
        OperationType type;
        LineSettings settings;
    };
    const Row rows[] = {
        {"cutting, columns 5 to 14", opCutToEnd, inUtf8(search("/", {}, 5, 10))},
        {"deleting, column 5 alone", opDeleteContaining, inUtf8(search("/", {}, 5, 1))},
        {"cutting at a two-byte letter, columns 5 to 6", opCutToEnd, inUtf8(search("\xD0\x96", {}, 5, 2))},
        {"appending, cut to 64", opAppend, inUtf8(appending("XY", true, "64"))},
    };
    struct Ending {
        bool lfEnds;
        std::string end;
    };
    const Ending endings[] = {{false, "\r\n"}, {true, "\n"}, {true, "\r\n"}};
    for (const Row& row : rows)
        for (const auto& [lfEnds, end] : endings)
            for (const std::string& first : {std::string("b"), std::string("\xE2\x82\xAC")})
                for (const std::size_t endAt : {61u, 62u, 63u, 64u}) {
                    std::string in = first + repeated("b", endAt - first.size()) + end;
                    in += std::string("\xD0\x96") + "bb/\xD0\x96\xD0\x96\xD0\x96/" + end + "bbb/b\xD0\x96" + end;
                    const LineSettings settings = lfEnds ? lf(row.settings) : row.settings;
                    const LineTransformer transformer(row.type, settings);
                    const std::string where = std::string(row.name) + (lfEnds ? ", LF" : "") + ", the end "
                                              + ::testing::PrintToString(end) + " at " + std::to_string(endAt)
                                              + " after " + ::testing::PrintToString(first);
                    expectSame(lineByLine(row.type, settings, in, 1000), inBlock(transformer, in, 1000), where);
                }
}

// Replacing in a wide UTF-8 window takes whole 64-byte pieces at once: a long line that begins at
// a piece's first byte, spans such a piece and goes on past the window, its columns counted from
// its own start.
TEST(Blocks, UTF8ReplacingAfterAWholePieceWithoutALineEnd)
{
    for (const bool lfEnds : {false, true})
        for (const std::size_t before : {62u, 63u, 64u}) {
            const std::string end = lfEnds ? "\n" : "\r\n";
            const std::string in = repeated("b", before - end.size()) + end + repeated("\xD1\x91", 40) + "/"
                                   + repeated("b", 60) + "/b/" + end + "a/" + end + repeated("a/\xD0\x96", 30) + end;
            const LineSettings settings = inUtf8(search("/", {"(", ")"}, 1, 100));
            const LineTransformer transformer(opReplace, lfEnds ? lf(settings) : settings);
            const std::string where = std::string(lfEnds ? "LF, " : "") + "the long line from " + std::to_string(before);
            expectSame(lineByLine(opReplace, lfEnds ? lf(settings) : settings, in, 1000), inBlock(transformer, in, 1000),
                       where);
        }
}

// Random blocks of short and long lines with the bytes that matter, against the plain operation.
TEST(Blocks, RandomBlocksAgreeWithThePlainOperation)
{
    std::mt19937 random(7);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    const std::string alphabet = "ab/ \nAB\xD0\x96\xD0\xB6";
    const char* const letters[] = {"\xD0\x96", "\xD0\xB6", "\xD1\x91", "\xD0\x81", "\xD0\xB0", "a", "/", " ", "\xE2\x82\xAC", "\xD0"};
    const char* const searches[] = {"/", "/", "a", "\n", " //", "ab", "b\na", "/a/", "\xD0\x96", "aB", ("\xD0\xB6"
                                                                                                        "a"),
                                    "z", "A/b"};
    const float firstSims[] = {1, 1, 1, 2, 5};
    const float lenLines[] = {65535, 65535, 3, 10, 0, 70};
    int blocks = 0;
    for (int setting = 0; setting < 3000; ++setting) {
        const Operation& operation = operations()[pick(kOperationCount)];
        const OperationType type = operation.type;
        LineSettings settings = search(searches[pick(std::size(searches))]);
        if (operation.needs.appendText) {
            settings.appendText = std::string(pick(4), "+\n/"[pick(3)]);
            settings.cutLength = pick(3) == 0 ? "" : std::to_string(pick(50));
            settings.cutEnabled = pick(4) != 0;
        }
        for (std::size_t i = pick(6); i > 0; --i)
            settings.replacements.push_back(std::string(1, "()[]"[pick(4)]));
        if (type == opReplace && pick(3) == 0) { // every occurrence by one entry, longer, shorter or holding S
            const char* const entries[] = {"", ", ", "(((", "//", "a/b", "\xD0\x96\xD0\x96"};
            settings.replacements = {entries[pick(std::size(entries))]};
            settings.everyOccurrence = true;
        }
        settings.FirstSim = firstSims[pick(std::size(firstSims))];
        settings.LenLine = lenLines[pick(std::size(lenLines))];
        if (pick(4) == 0)
            settings = inUtf8(settings);
        settings.ignoreCase = pick(4) == 0;
        if (pick(5) == 0) { // a pattern, some of whose parts look past a line's ends or at them
            const char* const patterns[] = {"a+/", "(?:ab|/)", "^a", "b$", "[^a]b", "\\s", "(?<=a)b", "a(?!b)",
                                            "\\bab", ".*", "\\Aa", "b\\z", "a\\Z", "(a|\xD0\x96)+/", "/\\R?"};
            settings.searchText = patterns[pick(std::size(patterns))];
            settings.regex = true;
        }
        const bool lf = pick(2) == 0;
        if (lf)
            settings.convention.lineEnds = LineEnds::Lf;
        const LineTransformer transformer(type, settings);
        if (!transformer.takesBlocks())
            continue;
        // In UTF-8 now and then lines of whole characters, mostly two-byte letters, whose 64-byte
        // pieces are counted from their masks.
        const bool characters = settings.convention.characters == Characters::Utf8 && pick(2) == 0;
        std::string in;
        for (std::size_t line = pick(40); line > 0; --line) {
            for (std::size_t n = pick(8) == 0 ? pick(300) : pick(40); n > 0; --n)
                in += characters ? letters[pick(std::size(letters))] : std::string(1, alphabet[pick(alphabet.size())]);
            in += pick(30) == 0 ? "\r" : lf && pick(2) == 0 ? "\n" : "\r\n";
        }
        in.resize(in.size() - std::min(in.size(), pick(3))); // now and then a block that ends inside a line end
        const std::size_t maxLines = 1 + pick(50);
        const std::string where = std::string(lf ? "LF, " : "CR LF, ") + (settings.ignoreCase ? "ignoring case, " : "")
                                  + (settings.regex ? "by pattern, " : "")
                                  + "type " + std::to_string(type) + ", S [" + settings.searchText + "], "
                                  + std::to_string(settings.replacements.size()) + (settings.everyOccurrence ? " entries for all, FirstSim " : " entries, FirstSim ")
                                  + std::to_string(settings.FirstSim) + ", LenLine " + std::to_string(settings.LenLine)
                                  + ", append [" + settings.appendText + "] cut " + settings.cutLength
                                  + ", block [" + in + "], at most " + std::to_string(maxLines) + " lines";
        const Taken actual = inBlock(transformer, in, maxLines);
        Taken expected = lineByLine(type, settings, in, maxLines);
        if (settings.everyOccurrence && actual.lines < expected.lines) {
            // Only a line longer than the window holds with its first replacement ends the block.
            const std::size_t next = std::min(in.find(lf ? '\n' : '\r', actual.taken), in.size()) - actual.taken;
            const std::size_t limit = static_cast<std::size_t>(settings.LenLine) - settings.replacements.front().size();
            EXPECT_GT(next, limit) << where;
            expected = lineByLine(type, settings, in, actual.lines);
        }
        expectSame(expected, actual, where);
        ++blocks;
    }
    EXPECT_GT(blocks, 2000);
}

} // namespace
