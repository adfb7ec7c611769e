/*
 * Holds the two forms of a line operation, TransformLine and LineTransformer, to the same results.
 * A hand-written table fixes the expected text, write flag and increment through expectBoth, and
 * separate tests cover ignoring case and failures. A random test then needs no expected values: it
 * takes TransformLine as the reference and compares the transformer with it, failures included.
 * Output and scratch strings are reused or start out filled, so text left from an earlier line
 * would show up.
 */
#include "common/settings.h"
#include "common/wholeline.h"
#include "core/failure.h"
#include "core/linetransformer.h"
#include "core/transform.h"
#include <gtest/gtest.h>
#include <optional>
#include <random>

using namespace linotvor;
using linotvor::testing::appending;
using linotvor::testing::search;
using linotvor::testing::wholeLine;

namespace {

// Both forms of an operation on one line: the plain TransformLine and the run's LineTransformer.
void expectBoth(OperationType type, const std::string& line, const LineSettings& settings, const std::optional<std::string>& written,
                std::int64_t increment, const std::string& name)
{
    // Starts filled so that a result added to old content, instead of replacing it, fails the
    // comparison.
    std::string work = "left over from an earlier line";
    const LineResult plain = TransformLine(type, line, settings, work);
    // An empty `written` means that the line is dropped, so the text is compared only when there
    // is a line to write.
    EXPECT_EQ(plain.write, written.has_value()) << name;
    if (written) {
        EXPECT_EQ(plain.text, *written) << name;
    }
    EXPECT_EQ(plain.increment, increment) << name;

    std::string out = "left over from an earlier line";
    // The transformer delivers its text through `out`, where the plain form returns it in the
    // result.
    const LineResult fast = wholeLine(LineTransformer(type, settings), line, out);
    EXPECT_EQ(fast.write, written.has_value()) << name << " (transformer)";
    if (written) {
        EXPECT_EQ(out, *written) << name << " (transformer)";
    }
    EXPECT_EQ(fast.increment, increment) << name << " (transformer)";
}

// Each operation on one line, in both forms; the row's name says what it shows.
TEST(TransformLine, EachOperationOnItsEdgeCases)
{
    // Not the same as "": a row with `nothing` expects no line in the output, a row with ""
    // expects an empty line to be written.
    const std::optional<std::string> nothing;
    struct Row {
        const char* name;
        OperationType type;
        std::string line;
        // A fractional FirstSim rounds half to even: 1.5 and 2.5 both start the window at column
        // 2. The pieces kept are measured from the unrounded value: with 1.5, "abxabx" keeps 1.5,
        // so 2, characters on the left and 3.5, so 4, on the right. The x that was found therefore
        // stays, giving "ab#xabx".
        LineSettings settings;
        std::optional<std::string> written;
        // In these rows opReplace counts its replacements; the other operations give 1 when they
        // acted on the line and 0 when not, so "cut to zero" still gives 1.
        std::int64_t increment;
    };
    // After a replacement the search starts again at the window's start, in the changed line. With
    // the entries "//" and "-", "x/y" becomes "x//y" and then "x-/y", two replacements. The window
    // keeps its length meanwhile: "/a/" with a window of 3 becomes "xyza/", where the window holds
    // only "xyz" and the second S is out of reach.
    const Row rows[] = {
        {"entries taken in turn, one per S", opReplace, "a/b/cde/f/", search("/", {"(", ")", "(", ")"}), "a(b)cde(f)", 4},
        {"fewer entries than S: the rest stay", opReplace, "a/b/cde/f/", search("/", {"(", ")"}), "a(b)cde/f/", 2},
        {"entries beyond the last S are not used", opReplace, "a/b", search("/", {"(", ")", "("}), "a(b", 1},
        {"S inside an entry is replaced by the next entry", opReplace, "x/y", search("/", {"//", "-"}), "x-/y", 2},
        {"FirstSim moves the window's start", opReplace, "a/b/c", search("/", {"[", "]"}, 3), "a/b[c", 1},
        {"LenLine ends the window", opReplace, "a/b/c/d", search("/", {"[", "]"}, 3, 3), "a/b[c/d", 1},
        {"no S: the line as it was", opReplace, "abc", search("/", {"("}), "abc", 0},
        {"an empty line", opReplace, "", search("/", {"("}), "", 0},
        {"no entries: nothing is left of the line", opReplace, "a/b", search("/"), "", 0},
        {"a half FirstSim: window from 2, pieces from 2.5", opReplace, "abxabx", search("x", {"#"}, 1.5f), "ab#xabx", 1},
        {"deleting a line that holds S", opDeleteContaining, "abc", search("b"), nothing, 1},
        {"S before the window keeps the line", opDeleteContaining, "abc", search("b", {}, 3), "abc", 0},
        {"an empty line never holds S", opDeleteContaining, "", search("b"), "", 0},
        {"an empty line is deleted", opDeleteEmpty, "", {}, nothing, 1},
        {"a blank is no empty line", opDeleteEmpty, " ", {}, " ", 0},
        {"appending cut to a length", opAppend, "abc", appending("XY", true, "4"), "abcX", 1},
        {"no cut: the whole text", opAppend, "abc", appending("XY", false, "4"), "abcXY", 1},
        {"an empty cut length: no cut", opAppend, "abc", appending("XY", true, ""), "abcXY", 1},
        {"appending to an empty line", opAppend, "", appending("XY", true, "10"), "XY", 1},
        {"cut from the first S", opCutToEnd, "key=value=x", search("="), "key", 1},
        {"cut from the first S in the window", opCutToEnd, "key=value=x", search("=", {}, 5), "key=value", 1},
        {"no S: nothing cut", opCutToEnd, "abc", search("="), "abc", 0},
        {"cutting an empty line", opCutToEnd, "", search("="), "", 0},
        {"a replacement holding S is found again", opReplace, "a/b", search("/", {"x/", "y"}), "axyb", 2},
        {"removing S joins its neighbours into a new one", opReplace, "aabb", search("ab", {"", "x"}), "x", 2},
        {"entries as long as S", opReplace, "a/b/c/d", search("/", {"(", ")", "("}), "a(b)c(d", 3},
        {"entries longer than S", opReplace, "a/b/", search("/", {"<<", ">>", "?"}), "a<<b>>", 2},
        {"a longer entry pushes S out of the window", opReplace, "/a/", search("/", {"xyz", "-"}, 1, 3), "xyza/", 1},
        {"a window past the line's end finds nothing", opReplace, "a/b", search("/", {"("}, 10), "a/b", 0},
        {"a window too narrow for S", opDeleteContaining, "ab/", search("/", {}, 1, 2), "ab/", 0},
        {"S must lie wholly inside the window", opCutToEnd, "a//b", search("//", {}, 1, 2), "a//b", 0},
        {"an empty S is found at the window's start", opReplace, "abc", search("", {"1", "2"}, 2), "a21bc", 2},
        {"an empty S in an empty line", opReplace, "", search("", {"1"}), "", 0},
        {"a fraction below a half", opReplace, "abxabx", search("x", {"#"}, 1.25f), "ab#abx", 1},
        {"FirstSim 2.5: window from 2, pieces from 3.5", opReplace, "xbxd", search("x", {"#"}, 2.5f), "xb#", 1},
        {"cut to the end with a fraction", opCutToEnd, "abxabx", search("x", {}, 1.5f), "ab", 1},
        {"the window ends the search", opDeleteContaining, "abcdef/", search("/", {}, 2, 5), "abcdef/", 0},
        {"no entries leave the line empty", opReplace, "", search("/"), "", 0},
        {"an unknown type writes nothing", static_cast<OperationType>(7), "abc", search("b"), nothing, 0},
        {"cut to zero", opAppend, "abc", appending("XY", true, "0"), "", 1},
        {"a lenient cut length", opAppend, "abc", appending("XY", true, " 2 x"), "ab", 1},
        {"a cut length that rounds to even", opAppend, "abcdef", appending("", true, "2.5"), "ab", 1},
        {"case matters unless asked", opDeleteContaining, "ABC", search("b"), "ABC", 0},
    };
    for (const Row& row : rows)
        expectBoth(row.type, row.line, row.settings, row.written, row.increment, row.name);
}

TEST(TransformLine, IgnoringCaseFindsEitherCase)
{
    // The line holds S twice, first in the opposite case. A single entry replaces only the first
    // match, so the expected text shows that the differing one was found; an exact search would
    // have replaced the second.
    LineSettings cyrillic = search("\xC0\xE1", {"*"}); // "Аб"
    cyrillic.ignoreCase = true;
    expectBoth(opReplace, "x\xE0\xC1y\xC0\xE1", cyrillic, "x*y\xC0\xE1", 1, "Cyrillic");
    LineSettings latin = search("aB");
    latin.ignoreCase = true;
    expectBoth(opDeleteContaining, "xxAbxx", latin, std::nullopt, 1, "Latin");
    expectBoth(opCutToEnd, "key=VALUE", [] {
        LineSettings s = search("=value");
        s.ignoreCase = true;
        return s;
    }(), "key", 1, "cut to the end");
    // In Windows-1251 this pair lies 16 apart (A8 and B8), while the letters from А to Я lie 32
    // from their small forms, so folding by one fixed offset would miss it.
    LineSettings yo = search("\xB8"); // ё
    yo.ignoreCase = true;
    expectBoth(opDeleteContaining, "\xA8", yo, std::nullopt, 1, "Ё");
    yo.ignoreCase = false;
    expectBoth(opDeleteContaining, "\xA8", yo, "\xA8", 0, "Ё exact");
}

TEST(TransformLine, AFailingPrimitivePassesItsFailureOn)
{
    std::string out;
    std::string work;
    // A cut to -1 characters fails just as LeftText does for a negative length.
    const LineSettings negativeCut = appending("XY", true, "-1");
    EXPECT_THROW(TransformLine(opAppend, "abc", negativeCut, work), Failure);
    EXPECT_THROW(wholeLine(LineTransformer(opAppend, negativeCut), "abc", out), Failure);
    const LineSettings beforeTheFirstColumn = search("/", {"("}, 0);
    EXPECT_THROW(TransformLine(opReplace, "a/b", beforeTheFirstColumn, work), Failure);
    EXPECT_THROW(wholeLine(LineTransformer(opReplace, beforeTheFirstColumn), "a/b", out), Failure);
    // 3e9 is above the largest 32-bit signed integer, 2147483647, and fails, although such a
    // window would merely reach past the end of "a/b".
    const LineSettings hugeWindow = search("/", {}, 1, 3e9f);
    EXPECT_THROW(TransformLine(opDeleteContaining, "a/b", hugeWindow, work), Failure);
    EXPECT_THROW(wholeLine(LineTransformer(opDeleteContaining, hugeWindow), "a/b", out), Failure);
    // No search is made, so the same settings fail nothing.
    EXPECT_NO_THROW(wholeLine(LineTransformer(opReplace, search("/", {}, 0)), "a/b", out));
    EXPECT_NO_THROW(wholeLine(LineTransformer(opDeleteEmpty, beforeTheFirstColumn), "a/b", out));
}

// The transformer against the plain operation over many generated lines and settings, one
// transformer and one output string reused for every line of a setting.
TEST(TransformLine, TheTransformerAgreesWithThePlainOperation)
{
    // The fixed seed and the plain remainder below repeat the same cases on each run and platform:
    // the standard fixes the output of mt19937, but not that of the distributions. The helpers
    // share this one generator, so adding or removing a draw changes the cases after it.
    std::mt19937 random(2024);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // So few characters make a chance match of S likely. The last two are the small and the
    // capital form of one Cyrillic letter, so that ignoring case makes a difference.
    const std::string alphabet = "ab/\xE0\xC0";
    // Gives 0 to maxLength characters, so an empty text is among the results.
    auto text = [&](int maxLength) {
        std::string s;
        for (int i = pick(maxLength + 1); i > 0; --i)
            s += alphabet[static_cast<std::size_t>(pick(static_cast<int>(alphabet.size())))];
        return s;
    };
    // 40 lies past the end of a 24-character line but inside the long ones. Even 0.75 rounds to
    // column 1, so none of these starts fails for lying before the first column.
    const float firstSims[] = {1, 1, 1, 2, 3, 5, 1.5f, 2.5f, 1.25f, 2.75f, 3.5f, 0.75f, 1.1f, 40};
    // 65535 exceeds the longest generated line, 1099 + 24 = 1123 characters, so that window runs
    // to the line's end; 0 leaves no room for even one character.
    const float lenLines[] = {65535, 65535, 1, 2, 3, 4, 7, 2.5f, 3.5f, 0};
    // Mostly the operations that search, replacing twice as often: it has the most forms.
    std::vector<OperationType> searching;
    for (const Operation& operation : operations()) {
        if (operation.needs.searchText)
            searching.push_back(operation.type);
        if (operation.needs.replacements)
            searching.push_back(operation.type);
    }
    int compared = 0;
    for (int setting = 0; setting < 10000; ++setting) {
        LineSettings settings;
        // One setting in six draws from all operations, which brings in those that do not search.
        // The cast relies on the types being numbered from 0 without gaps.
        const auto type = pick(6) == 0 ? static_cast<OperationType>(pick(static_cast<int>(kOperationCount)))
                                       : searching[static_cast<std::size_t>(pick(static_cast<int>(searching.size())))];
        // text(3) is itself empty one time in four, so S is empty in 1/8 + 7/8 * 1/4, about a
        // third of the settings.
        settings.searchText = pick(8) == 0 ? "" : text(3);
        // Often entries without a character of S, as long as S or not: the one-pass forms.
        const int entryKind = pick(3);
        for (int i = pick(6); i > 0; --i) {
            std::string entry = text(3);
            // Kind 0 keeps the random entry, which may hold S. Kind 1 makes it as long as S and
            // kind 2 gives it 0 to 3 characters, both without the characters of S.
            if (entryKind > 0) {
                entry.clear();
                const std::size_t length = entryKind == 1 ? settings.searchText.size() : static_cast<std::size_t>(pick(4));
                // Characters are compared with S exactly: for S "\xC0" an entry may still hold
                // "\xE0", which can match S again when case is ignored.
                while (entry.size() < length) // S has at most 3 of the 5 characters
                    if (const char c = alphabet[static_cast<std::size_t>(pick(static_cast<int>(alphabet.size())))]; settings.searchText.find(c) == std::string::npos)
                        entry += c;
            }
            settings.replacements.push_back(entry);
        }
        settings.appendText = text(4);
        settings.cutEnabled = pick(2);
        // "-1" makes appending fail when the cut is enabled, so failures are compared too. The
        // argument of pick must match the number of strings listed.
        settings.cutLength = std::array{"", "0", "3", "7", "2.5", "-1", "x"}[static_cast<std::size_t>(pick(7))];
        settings.FirstSim = firstSims[pick(std::size(firstSims))];
        settings.LenLine = lenLines[pick(std::size(lenLines))];
        settings.ignoreCase = pick(3) == 0;
        // Built outside the try blocks below, so a setting that cannot work has to throw when a
        // line is transformed; a Failure thrown here would end the test.
        const LineTransformer transformer(type, settings);
        std::string out;
        std::string work;
        for (int n = 0; n < 40; ++n) {
            // Now and then a line long enough for the replacement that keeps the rest as read.
            std::string line = text(24);
            if (n % 10 == 9)
                while (line.size() < 1100)
                    line += text(24);
            // Stays empty when TransformLine throws. It is read only after
            // ASSERT_FALSE(plainFailed), which leaves the test in that case.
            std::optional<LineResult> plain;
            bool plainFailed = false;
            try {
                plain = TransformLine(type, line, settings, work);
            } catch (const Failure&) {
                plainFailed = true;
            }
            std::string entries;
            for (const Text& R : settings.replacements)
                entries += "[" + R + "]";
            const std::string where = "type " + std::to_string(type) + ", line [" + line + "], S [" + settings.searchText
                + "], entries " + entries + ", FirstSim " + std::to_string(settings.FirstSim) + ", LenLine "
                + std::to_string(settings.LenLine) + (settings.ignoreCase ? ", ignoring case" : "");
            try {
                // If this throws a Failure, the checks after it are skipped and the catch demands
                // that the plain form failed too. Other exceptions are not caught and end the
                // test.
                const LineResult fast = wholeLine(transformer, line, out);
                ASSERT_FALSE(plainFailed) << "only the transformer succeeded: " << where;
                ASSERT_EQ(fast.write, plain->write) << where;
                ASSERT_EQ(fast.increment, plain->increment) << where;
                // What `out` holds for a line that is not written takes no part in the comparison.
                if (fast.write) {
                    ASSERT_EQ(out, plain->text) << where;
                }
            } catch (const Failure&) {
                ASSERT_TRUE(plainFailed) << "only the transformer failed: " << where;
            }
            // Reached after a matching failure as well as after a matching result.
            ++compared;
        }
    }
    // A failed ASSERT has already returned by now, so this total guards against loops that compare
    // fewer lines than intended.
    EXPECT_EQ(compared, 10000 * 40);
}

} // namespace
