/*
 * Pins down how numbers are read from text, written as text and made whole. Reading comes in a
 * lenient form, which takes what it can and otherwise gives 0, and a strict form, which throws
 * Failure. Writing depends on the argument's type: double, float and whole numbers each follow
 * their own rule. Rounding checks the range of the type asked for.
 */
#include "core/failure.h"
#include "core/numbers.h"
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using namespace linotvor;

namespace {

struct TextCase {
    std::string text;
    double value;
};

TEST(Numbers, TextToNumberReadsTheLeadingNumberLeniently)
{
    // Blanks and tabs are skipped even inside a number, so " 1 2" is 12 and "1 e 2" is 100, but a
    // line feed ends the reading. An exponent without digits is ignored. Values too small become
    // 0, and values too large become infinity.
    const TextCase cases[] = {
        {"", 0},           {"12", 12},         {" 1 2", 12},       {"\t-3.5", -3.5},
        {"12abc", 12},     {"abc12", 0},       {"1e3", 1000},      {"1E-2", 0.01},
        {"1e", 1},         {"1e+", 1},         {"2e x", 2},        {"+5", 5},
        {"-", 0},          {".", 0},           {".5", 0.5},        {"5.", 5},
        {"1.2.3", 1.2},    {"- 1", -1},        {"1 e 2", 100},     {"1\t.\t5", 1.5},
        {"--1", 0},        {"+-1", 0},         {"1,5", 1},         {"0x10", 0},
        {"\n5", 0},        {"007", 7},         {"65534", 65534},   {"2.5", 2.5},
        {"1e-400", 0},     {"-1e-400", 0},     {"0." + std::string(400, '0') + "1e50", 0},
        {std::string(400, '9'), std::numeric_limits<double>::infinity()},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(TextToNumber(c.text), c.value) << '"' << c.text << '"';
    EXPECT_EQ(TextToNumber("1e400"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(TextToNumber("-1e400"), -std::numeric_limits<double>::infinity());
    // The exponent 310 alone is beyond a double, but the whole value is not, so overflow may be
    // judged only after the digits are counted in.
    EXPECT_EQ(TextToNumber("0.001e310"), 1e307);
    EXPECT_EQ(TextToNumber("0.1"), 0.1); // correctly rounded
}

TEST(Numbers, StrictNumberTakesTheWholeTextOrFails)
{
    const TextCase good[] = {
        {"1", 1}, {" 1 ", 1}, {"\t0\t", 0}, {"-2.5", -2.5}, {"+3", 3}, {"1e3", 1000}, {".5", 0.5}, {"5.", 5},
    };
    for (const TextCase& c : good)
        EXPECT_EQ(StrictNumber(c.text), c.value) << '"' << c.text << '"';
    // Blanks are accepted around the number but not inside it, and 1e400 fails here where the
    // lenient form gives infinity.
    for (const char* bad : {"", " ", "1 2", "abc", "1a", "1e", "--1", ".", "-", "1e400", "0x1", "1,5"})
        EXPECT_THROW(StrictNumber(bad), Failure) << '"' << bad << '"';
}

TEST(Numbers, DoubleToTextShowsUpToFifteenDigits)
{
    struct Case {
        double value;
        const char* text;
    };
    // A number that is not negative has a blank in the sign's place, and -0.0 counts as such.
    // Whole values within 64 bits print in full: 9007199254740993 is 2^53 + 1, which a double
    // stores as ...992. Others are rounded to 15 digits, so 999999999999999.9 becomes 1E+15, and
    // 2^63, just outside that range, takes an exponent.
    const Case cases[] = {
        {5, " 5"},
        {2.5, " 2.5"},
        {-2.5, "-2.5"},
        {0, " 0"},
        {-0.0, " 0"},
        {0.5, " 0.5"},
        {42.6, " 42.6"},
        {1.0 / 3, " 0.333333333333333"},
        {2.0 / 3, " 0.666666666666667"},
        {-2.0 / 3, "-0.666666666666667"},
        {0.0001, " 0.0001"},
        {0.00001, " 1E-05"},
        {1.5e-7, " 1.5E-07"},
        {123456789.125, " 123456789.125"},
        {1234567890123456, " 1234567890123456"}, // a whole count prints all its digits
        {9007199254740993.0, " 9007199254740992"},
        {-4611686018427387904.0, "-4611686018427387904"},
        {1e15 + 0.5, " 1E+15"},
        {9223372036854775808.0, " 9.22337203685478E+18"},
        {1e20, " 1E+20"},
        {1e100, " 1E+100"},
        {999999999999999.9, " 1E+15"},
        {0.1 + 0.2, " 0.3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NumberToText(c.value), c.text) << c.value;
}

TEST(Numbers, SingleToTextShowsTheShortestTextThatReadsBack)
{
    struct Case {
        float value;
        const char* text;
    };
    // The float type has to reach NumberToText: widened to double, 65534.9f would print as
    // 65534.8984375.
    const Case cases[] = {
        {1.1f, " 1.1"},       {65532.5f, " 65532.5"}, {1, " 1"},           {65535, " 65535"},
        {2.5f, " 2.5"},       {0.1f, " 0.1"},         {-1.1f, "-1.1"},     {1234567, " 1234567"},
        {1e7f, " 1E+07"},     {1e-5f, " 1E-05"},      {0.0001f, " 0.0001"}, {65534.9f, " 65534.9"},
        {0, " 0"},            {3.4028235e38f, " 3.4028235E+38"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NumberToText(c.value), c.text) << c.value;
}

TEST(Numbers, WholeNumbersToText)
{
    EXPECT_EQ(NumberToText(std::int64_t{0}), " 0");
    EXPECT_EQ(NumberToText(std::int64_t{5}), " 5");
    EXPECT_EQ(NumberToText(std::int64_t{-5}), "-5");
    EXPECT_EQ(NumberToText(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
    EXPECT_EQ(NumberToText(std::numeric_limits<std::int64_t>::max()), " 9223372036854775807");
    EXPECT_EQ(NumberToText(7), " 7"); // an int picks the whole-number form
    // Unlike NumberToText, this form puts no blank in the sign's place.
    EXPECT_EQ(IntegerToText(0), "0");
    EXPECT_EQ(IntegerToText(1), "1");
    EXPECT_EQ(IntegerToText(-1), "-1");
}

TEST(Numbers, RoundToWholeRoundsHalvesToEvenAndFailsOutsideItsType)
{
    struct Case {
        double value;
        std::int64_t whole;
    };
    const Case cases[] = {
        {2.5, 2}, {3.5, 4}, {-2.5, -2}, {0.5, 0}, {1.5, 2}, {-0.5, 0}, {2.4, 2}, {2.6, 3}, {65535, 65535},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundToWhole(c.value), c.whole) << c.value;

    // The range is judged after rounding. -32768.5 goes to the even -32768 and fits, while 32767.5
    // goes to 32768 and does not.
    EXPECT_EQ(RoundToWhole<std::int16_t>(32767.4), 32767);
    EXPECT_EQ(RoundToWhole<std::int16_t>(-32768.5), -32768);
    EXPECT_THROW(RoundToWhole<std::int16_t>(32767.5), Failure);
    EXPECT_THROW(RoundToWhole<std::int16_t>(-32769), Failure);
    EXPECT_EQ(RoundToWhole<std::int32_t>(2147483647.4), 2147483647);
    EXPECT_THROW(RoundToWhole<std::int32_t>(2147483647.5), Failure);
    EXPECT_THROW(RoundToWhole<std::int32_t>(-2147483649.0), Failure);
    // This is 2^63, one above the largest 64-bit value. That largest value has no exact double and
    // rounds up to 2^63, so a check by "greater than" against it would let this through.
    EXPECT_THROW(RoundToWhole(9223372036854775808.0), Failure);
    // NaN compares false with every bound, so a check that looks only for values outside the range
    // would miss it.
    EXPECT_THROW(RoundToWhole(std::nan("")), Failure);
    EXPECT_THROW(RoundToWhole(std::numeric_limits<double>::infinity()), Failure);
}

// An unsigned type would fail the range check for every value: it must not compile at all.
template <class Whole>
concept Roundable = requires(double x) { RoundToWhole<Whole>(x); };
// The concept sees a refusal only where it belongs to RoundToWhole's declaration; a static_assert
// inside the body would not make Roundable false.
static_assert(Roundable<std::int16_t> && Roundable<std::int32_t> && Roundable<std::int64_t>);
static_assert(!Roundable<std::uint32_t> && !Roundable<std::uint64_t> && !Roundable<double>);

TEST(Numbers, TruncateToWholeDropsTheFractionTowardZero)
{
    EXPECT_EQ(TruncateToWhole(42.6), 42);
    // Toward zero, not down: rounding down would give -43.
    EXPECT_EQ(TruncateToWhole(-42.6), -42);
    EXPECT_EQ(TruncateToWhole(99.999), 99);
    EXPECT_EQ(TruncateToWhole(7), 7);
    // 100 - 22.22... is 77.77..., which is cut to 77 where rounding would give 78.
    EXPECT_EQ(NumberToText(TruncateToWhole(100 - 100 * (2.0 / 9))), " 77");
}

} // namespace
