/*
 * Checks the column arithmetic of the text primitives: columns count bytes from 1, a length or
 * position past the end is clipped, and a negative length or a column below 1 throws Failure.
 * Tables of cases run through one loop, which streams the inputs so that a mismatch names its row.
 */
#include "core/failure.h"
#include "core/text.h"
#include <gtest/gtest.h>

using namespace linotvor;

namespace {

TEST(Text, LengthCountsBytes)
{
    EXPECT_EQ(TextLength(""), 0);
    EXPECT_EQ(TextLength("abc"), 3);
    // The explicit length keeps the bytes from the NUL on; built from the bare literal, the string
    // would end after "a".
    EXPECT_EQ(TextLength(std::string("a\0b", 3)), 3);
    EXPECT_EQ(TextLength("\xC0\xE1\xE2"), 3); // three Cyrillic letters of Windows-1251
}

TEST(Text, MidTakesAtMostNCharactersFromColumnP)
{
    struct Case {
        const char* s;
        std::int64_t p, n;
        const char* expected;
    };
    // With INT64_MAX as p or n a plain sum p + n would overflow, so these rows call for clipping
    // that does without it.
    const Case cases[] = {
        {"abcdef", 1, 3, "abc"},   {"abcdef", 3, 2, "cd"},  {"abcdef", 5, 10, "ef"},
        {"abcdef", 6, 1, "f"},     {"abcdef", 7, 1, ""},    {"abcdef", 100, 5, ""},
        {"abcdef", 2, 0, ""},      {"", 1, 5, ""},          {"abc", 1, INT64_MAX, "abc"},
        {"abc", INT64_MAX, 1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MidText(c.s, c.p, c.n), c.expected) << c.s << " " << c.p << " " << c.n;
}

TEST(Text, MidFailsBeforeTheFirstColumnOrForANegativeLength)
{
    EXPECT_THROW(MidText("abc", 0, 1), Failure);
    EXPECT_THROW(MidText("abc", -1, 1), Failure);
    EXPECT_THROW(MidText("abc", 1, -1), Failure);
    // The arguments are checked even when the text is empty and nothing would be taken.
    EXPECT_THROW(MidText("", 0, 0), Failure);
}

TEST(Text, LeftAndRightTakeAllWhenNIsLarger)
{
    struct Case {
        const char* s;
        std::int64_t n;
        const char* left;
        const char* right;
    };
    const Case cases[] = {
        {"abcdef", 0, "", ""},          {"abcdef", 2, "ab", "ef"}, {"abcdef", 6, "abcdef", "abcdef"},
        {"abcdef", 7, "abcdef", "abcdef"}, {"", 3, "", ""},         {"abc", INT64_MAX, "abc", "abc"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LeftText(c.s, c.n), c.left) << c.s << " " << c.n;
        EXPECT_EQ(RightText(c.s, c.n), c.right) << c.s << " " << c.n;
    }
    EXPECT_THROW(LeftText("abc", -1), Failure);
    EXPECT_THROW(RightText("abc", -1), Failure);
    EXPECT_THROW(LeftText("", -1), Failure);
}

TEST(Text, FindGivesTheColumnOfTheFirstOccurrence)
{
    struct Case {
        const char* s;
        const char* t;
        std::int64_t expected;
    };
    // 0 means not found. An empty t is found at column 1 of "abc", but an empty s gives 0 even for
    // an empty t.
    const Case cases[] = {
        {"a/b/c", "/", 2}, {"abcabc", "ca", 3}, {"abc", "abc", 1}, {"abc", "abcd", 0},
        {"abc", "x", 0},   {"", "x", 0},        {"", "", 0},       {"abc", "", 1},
        {"ABC", "b", 0},   {"a\xE0\xC0", "\xC0", 3}, // case matters, also for Cyrillic
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindText(c.s, c.t), c.expected) << c.s << " / " << c.t;
    EXPECT_EQ(FindText(std::string("a\0b", 3), "b"), 3);
}

} // namespace
