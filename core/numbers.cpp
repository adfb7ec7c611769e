#include "core/numbers.h"
#include "core/failure.h"
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <stdexcept>
#include <system_error>

namespace linotvor {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// A number in the plain form from_chars reads: no "+", no blanks.
struct NumberText {
    std::string text;
    std::int64_t magnitude = 0;       // digits before the mark, or minus the zeros after it
    std::int64_t exponent = 0;
};

// Reads `s` as: sign, digits, "." and digits, exponent. `skip` tells the characters to step over
// anywhere; `pos` ends just after the last character used. False when no digit was found.
template <class Skip>
bool scanNumber(std::string_view s, std::size_t& pos, NumberText& out, Skip skip)
{
    auto at = [&](std::size_t i) { return i < s.size() ? s[i] : '\0'; };
    auto next = [&](std::size_t i) {
        while (i < s.size() && skip(s[i]))
            ++i;
        return i;
    };
    std::size_t i = next(pos);
    if (at(i) == '+' || at(i) == '-') {
        if (at(i) == '-')
            out.text += '-';
        i = next(i + 1);
    }
    bool anyDigit = false;
    bool significant = false;
    for (; isDigit(at(i)); i = next(i + 1)) {
        anyDigit = true;
        significant = significant || at(i) != '0';
        out.magnitude += significant;
        out.text += at(i);
    }
    if (at(i) == '.') {
        std::size_t j = next(i + 1);
        if (anyDigit || isDigit(at(j))) {
            out.text += '.';
            for (; isDigit(at(j)); j = next(j + 1)) {
                anyDigit = true;
                significant = significant || at(j) != '0';
                out.magnitude -= !significant;
                out.text += at(j);
            }
            i = j;
        }
    }
    if (!anyDigit)
        return false;
    pos = i;
    if (at(i) == 'e' || at(i) == 'E') {
        std::size_t j = next(i + 1);
        bool negative = false;
        if (at(j) == '+' || at(j) == '-') {
            negative = at(j) == '-';
            j = next(j + 1);
        }
        if (isDigit(at(j))) {
            out.text += negative ? "e-" : "e";
            std::int64_t exponent = 0;
            for (; isDigit(at(j)); j = next(j + 1)) {
                out.text += at(j);
                if (exponent < 100000000)
                    exponent = exponent * 10 + (at(j) - '0');
            }
            out.exponent = negative ? -exponent : exponent;
            pos = j;
        }
    }
    return true;
}

// Out of the double range: infinity when too large, zero when too small.
double toDouble(const NumberText& n, bool& outOfRange)
{
    double value = 0;
    const char* first = n.text.data();
    const char* last = first + n.text.size();
    const auto [end, error] = std::from_chars(first, last, value);
    outOfRange = error == std::errc::result_out_of_range;
    if (outOfRange) {
        const bool negative = n.text[0] == '-';
        const bool tooLarge = n.magnitude + n.exponent > 0;
        value = tooLarge ? std::numeric_limits<double>::infinity() : 0.0;
        if (negative)
            value = -value;
    }
    return value;
}

// The significant digits and decimal exponent of a number written as d.ddde±x.
struct Digits {
    std::string digits;   // no trailing zeros
    int exponent = 0;
};

Digits splitScientific(std::string_view sci)
{
    Digits d;
    const std::size_t e = sci.find('e');
    for (char c : sci.substr(0, e))
        if (isDigit(c))
            d.digits += c;
    while (d.digits.size() > 1 && d.digits.back() == '0')
        d.digits.pop_back();
    std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+'), sci.data() + sci.size(), d.exponent);
    return d;
}

// Fixed notation while the exponent lies in [-4, maxFixedExponent], as Str prints; the
// exponent shows its sign and at least two digits ("1E+15", "1.5E-07").
std::string layout(bool negative, const Digits& d, int maxFixedExponent)
{
    std::string out(1, negative ? '-' : ' ');
    if (d.exponent < -4 || d.exponent > maxFixedExponent) {
        out += d.digits[0];
        if (d.digits.size() > 1) {
            out += '.';
            out.append(d.digits, 1);
        }
        const int magnitude = std::abs(d.exponent);
        out += d.exponent < 0 ? "E-" : "E+";
        if (magnitude < 10)
            out += '0';
        out += std::to_string(magnitude);
    } else if (d.exponent < 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-d.exponent - 1), '0');
        out += d.digits;
    } else {
        const auto whole = static_cast<std::size_t>(d.exponent) + 1;
        if (d.digits.size() <= whole) {
            out += d.digits;
            out.append(whole - d.digits.size(), '0');
        } else {
            out.append(d.digits, 0, whole);
            out += '.';
            out.append(d.digits, whole);
        }
    }
    return out;
}

std::string nonFinite(double x)
{
    if (std::isnan(x))
        return " NaN";
    return x < 0 ? "-Infinity" : " Infinity";
}

} // namespace

double TextToNumber(std::string_view s) noexcept
{
    try {
        NumberText n;
        std::size_t pos = 0;
        if (!scanNumber(s, pos, n, isBlank))
            return 0;
        bool outOfRange = false;
        return toDouble(n, outOfRange);
    } catch (const std::bad_alloc&) { // the digits are copied: a number text too long for memory
        return 0;
    } catch (const std::length_error&) {
        return 0;
    }
}

double StrictNumber(std::string_view s)
{
    std::size_t pos = 0;
    while (pos < s.size() && isBlank(s[pos]))
        ++pos;
    NumberText n;
    if (!scanNumber(s, pos, n, [](char) { return false; }))
        throw Failure(Cause::UnfitSettings, "not a number");
    while (pos < s.size() && isBlank(s[pos]))
        ++pos;
    if (pos != s.size())
        throw Failure(Cause::UnfitSettings, "not a number");
    bool outOfRange = false;
    const double value = toDouble(n, outOfRange);
    if (outOfRange && std::isinf(value))
        throw Failure(Cause::UnfitSettings, "number out of range");
    return value;
}

std::string NumberToText(float x)
{
    if (!std::isfinite(x))
        return nonFinite(x);
    if (x == 0)
        return " 0";
    char buffer[32];
    // The shortest digits that read back as the same single; a single's seven digits decide
    // where the exponent form begins.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(x), std::chars_format::scientific);
    return layout(x < 0, splitScientific({buffer, result.ptr}), 6);
}

std::string NumberToText(double x)
{
    if (!std::isfinite(x))
        return nonFinite(x);
    if (x == 0)
        return " 0";
    constexpr double kTwoTo63 = 9223372036854775808.0;
    if (x == std::trunc(x) && std::fabs(x) < kTwoTo63)
        return NumberToText(static_cast<std::int64_t>(x));
    char buffer[40];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(x), std::chars_format::scientific, 14);
    return layout(x < 0, splitScientific({buffer, result.ptr}), 14);
}

std::string NumberToText(std::int64_t x)
{
    char buffer[24] = {' '};
    const auto result = std::to_chars(buffer + 1, buffer + sizeof buffer, x);
    return std::string(x < 0 ? buffer + 1 : buffer, result.ptr);
}

std::string IntegerToText(std::int64_t n)
{
    return std::to_string(n);
}

double TruncateToWhole(double x) noexcept
{
    return std::trunc(x);
}

} // namespace linotvor
