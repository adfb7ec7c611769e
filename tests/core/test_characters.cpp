// Characters of UTF-8 lines: valid sequences are one character, every other byte one of its own;
// the run's LineTransformer gives exactly what the plain TransformLine gives on such lines.
#include "core/casefold.h"
#include "core/characters.h"
#include "common/wholeline.h"
#include "core/failure.h"
#include "core/linetransformer.h"
#include "core/text.h"
#include "core/transform.h"
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <random>

using namespace linotvor;
using linotvor::testing::wholeLine;

namespace {

constexpr Characters utf8 = Characters::Utf8;

TEST(Characters, AValidSequenceIsOneCharacterAndAnyOtherByteOneOfItsOwn)
{
    // Broken sequences count byte by byte: E2 82 followed by "a" gives 3. Literals such as "a\x80"
    // "b" are split because a hex escape would otherwise take the b as one more digit.
    const struct {
        const char* name;
        std::string bytes;
        std::int64_t count;
        bool valid;
    } rows[] = {
        {"ASCII", "abc", 3, true},
        {"Cyrillic", "\xD0\x96\xD1\x91", 2, true},                 // Жё
        {"three and four bytes", "\xE2\x82\xAC\xF0\x9F\x98\x80", 2, true},
        {"a continuation byte alone", "a\x80" "b", 3, false},
        {"a lead byte cut short", "\xD0", 1, false},
        {"three bytes cut short", "\xE2\x82" "a", 3, false},
        {"overlong", "\xC0\xAF", 2, false},
        {"overlong three bytes", "\xE0\x80\xAF", 3, false},
        {"a surrogate", "\xED\xA0\x80", 3, false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", 4, false},
        {"the last code point", "\xF4\x8F\xBF\xBF", 1, true},
        {"bytes no sequence begins with", "\xFF\xFE\xF5", 3, false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(TextLength(row.bytes, utf8), row.count) << row.name;
        EXPECT_EQ(isValidUtf8(row.bytes), row.valid) << row.name;
        // In single-byte mode the count is the byte count, valid or not: the row with three and
        // four bytes gives 7 here and 2 in UTF-8.
        EXPECT_EQ(TextLength(row.bytes, Characters::SingleByte), static_cast<std::int64_t>(row.bytes.size())) << row.name;
    }
    // Columns and lengths in characters; no piece ever splits a sequence.
    const std::string line = "\xD0\x96\xD1\x83\xD0\xBA/\xE2\x82\xAC\xFF"; // Жук/€ and a stray byte
    // Columns start at 1. Characters 2 and 3 are the two letters after the first, which are bytes
    // 3 to 6 of the line.
    EXPECT_EQ(MidText(line, 2, 2, utf8), "\xD1\x83\xD0\xBA");
    EXPECT_EQ(LeftText(line, 4, utf8), "\xD0\x96\xD1\x83\xD0\xBA/");
    EXPECT_EQ(RightText(line, 2, utf8), "\xE2\x82\xAC\xFF");
    // The slash is the fourth character but the seventh byte, as three two-byte letters stand
    // before it.
    EXPECT_EQ(FindText(line, "/", utf8), 4);
    EXPECT_EQ(FindText(line, "\xFF", utf8), 6);
    // The bytes of a search text inside another character are not a place of it.
    EXPECT_EQ(FindText("\xE2\x82\xAC\x82\xAC", "\x82\xAC", utf8), 2);
    // Column 0 lies before the first column and a negative length has no meaning, so both throw
    // instead of being clamped.
    EXPECT_THROW(MidText(line, 0, 1, utf8), Failure);
    EXPECT_THROW(LeftText(line, -1, utf8), Failure);
}

// The case rules a code page would bring for Ж and ж, Latin, and Ё (U+0401) for ё (U+0451).
std::shared_ptr<const CaseFold> someCaseRules()
{
    auto fold = std::make_shared<CaseFold>();
    // Fills all 256 entries: A to Z move up by 32, so 65 becomes 97, and every other byte maps to
    // itself.
    for (int c = 0; c < 256; ++c)
        fold->bytes[static_cast<std::size_t>(c)] = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    // Starts with each code folding to itself, so letters without a rule still match themselves.
    // The capitals set below must come after this loop or it would overwrite them.
    for (std::size_t c = 0; c < fold->twoBytes.size(); ++c)
        fold->twoBytes[c] = static_cast<char16_t>(c);
    fold->twoBytes[0x416] = 0x436;
    fold->twoBytes[0x401] = 0x451;
    return fold;
}

TEST(Characters, IgnoringCaseFoldsTwoByteLettersAndStartsOnlyWhereACharacterBegins)
{
    const auto rules = someCaseRules();
    // The result is an offset from 0, unlike FindText, which counts columns from 1. Letters of
    // both widths are folded in one match.
    EXPECT_EQ(findIgnoringCase("x\xD0\x96" "Ab", "\xD0\xB6" "aB", *rules, utf8), 1u);     // ЖAb as жaB
    EXPECT_EQ(findIgnoringCase("\xD0\x81", "\xD1\x91", *rules, utf8), 0u);             // Ё as ё
    // 96 is the second byte of the letter searched in, so it begins no character there and is not
    // found.
    EXPECT_EQ(findIgnoringCase("\xD0\x96", "\x96", *rules, utf8), std::string_view::npos);
    EXPECT_EQ(findIgnoringCase("ab", "", *rules, utf8), 0u);
    EXPECT_EQ(findIgnoringCase("", "", *rules, utf8), std::string_view::npos);
}

TEST(Characters, TheTransformerAgreesWithThePlainOperationOnUtf8Lines)
{
    std::mt19937 random(2026);
    // Gives 0 to n - 1. n must be above zero, because it is the divisor.
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // Characters of one to four bytes, letters in both cases, and bytes outside any sequence.
    const std::vector<std::string> valid{"a", "B", "/", "\xD0\x96", "\xD0\xB6", "\xD0\x81", "\xD1\x91", "\xE2\x82\xAC",
                                         "\xF0\x9F\x98\x80"};
    const std::vector<std::string> invalid{"\x80", "\xD0", "\xFF", "\xE2\x82"};
    // The limit counts pieces, not characters: E2 82 is one piece but two characters. Neighbouring
    // pieces can also join, as D0 followed by 80 makes a valid sequence.
    auto text = [&](int maxCharacters, bool withInvalid) {
        std::string s;
        for (int i = pick(maxCharacters + 1); i > 0; --i)
            s += withInvalid && pick(6) == 0 ? invalid[static_cast<std::size_t>(pick(static_cast<int>(invalid.size())))]
                                             : valid[static_cast<std::size_t>(pick(static_cast<int>(valid.size())))];
        return s;
    };
    // Repeated values weigh the draw: 1 comes up three times in eight, and 65535 twice in eight
    // below. The fractions make both implementations agree on how they treat halves.
    const float firstSims[] = {1, 1, 1, 2, 3, 5, 1.5f, 2.5f};
    const float lenLines[] = {65535, 65535, 1, 2, 3, 7, 2.5f, 0};
    const auto rules = someCaseRules();
    int compared = 0;
    for (int setting = 0; setting < 4000; ++setting) {
        LineSettings settings;
        settings.convention.characters = utf8;
        // Drawn apart from ignoreCase, so ignoring case is also tried with no case rules, where
        // both sides must still agree.
        settings.convention.caseFold = pick(2) ? rules : nullptr;
        const auto type = static_cast<OperationType>(pick(static_cast<int>(kOperationCount)));
        const bool invalidTexts = pick(10) == 0; // settings come encoded, but the core takes any bytes
        settings.searchText = pick(8) == 0 ? "" : text(2, invalidTexts);
        for (int i = pick(5); i > 0; --i)
            settings.replacements.push_back(text(3, invalidTexts));
        settings.appendText = text(4, invalidTexts);
        settings.cutEnabled = pick(2);
        settings.cutLength = std::array{"", "0", "3", "7", "2.5", "30"}[static_cast<std::size_t>(pick(6))];
        settings.FirstSim = firstSims[pick(std::size(firstSims))];
        settings.LenLine = lenLines[pick(std::size(lenLines))];
        settings.ignoreCase = pick(3) == 0;
        // Built once and used for 30 lines with the same output string, so anything left over from
        // an earlier line would show as a difference.
        const LineTransformer transformer(type, settings);
        std::string out;
        for (int n = 0; n < 30; ++n) {
            const std::string line = text(12, true);
            // Stays empty when TransformLine throws, which records the failure for the comparison
            // below.
            std::optional<LineResult> plain;
            std::string plainWork;
            try {
                plain = TransformLine(type, line, settings, plainWork);
            } catch (const Failure&) {
            }
            const std::string where = "type " + std::to_string(type) + ", line [" + line + "], S [" + settings.searchText
                + "], FirstSim " + std::to_string(settings.FirstSim) + ", LenLine " + std::to_string(settings.LenLine)
                + ", cut [" + settings.cutLength + "]" + (settings.ignoreCase ? ", ignoring case" : "");
            try {
                const LineResult fast = wholeLine(transformer, line, out);
                // Stops the test before plain is dereferenced below, which would be undefined if
                // it were empty.
                ASSERT_TRUE(plain) << "only the transformer succeeded: " << where;
                ASSERT_EQ(fast.write, plain->write) << where;
                ASSERT_EQ(fast.increment, plain->increment) << where;
                // The text is compared just for lines that are to be written.
                if (fast.write) {
                    ASSERT_EQ(fast.text, plain->text) << where;
                }
            } catch (const Failure&) {
                // Failing is a valid result as long as both sides fail. The messages and causes
                // are not compared.
                ASSERT_FALSE(plain) << "only the transformer failed: " << where;
            }
            ++compared;
        }
    }
    // Lines on which both sides failed count too, so the total is 120000 whatever was drawn.
    EXPECT_EQ(compared, 4000 * 30);
}

} // namespace
