#pragma once
// Numbers read from and shown as texts.
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace linotvor {

// Leading number of s: blanks and tabs skipped anywhere, optional sign, digits, "." as the
// only decimal mark, optional exponent; stops at any other character; 0 if none. Never fails.
double TextToNumber(std::string_view s) noexcept;
// The whole text as a number; fails if it is not one.
double StrictNumber(std::string_view s);

// Leading blank for zero and positive values, "-" for negative, "." mark, whole values bare.
// Each overload prints as its type would: 1.1f gives " 1.1"; a double shows up to 15 digits.
std::string NumberToText(float x);
std::string NumberToText(double x);
std::string NumberToText(std::int64_t x);
template <class Whole>
    requires std::is_integral_v<Whole>
std::string NumberToText(Whole x) { return NumberToText(static_cast<std::int64_t>(x)); }
// No leading blank: "0", "1".
std::string IntegerToText(std::int64_t n);

// Nearest whole number, halves to even; fails when the result lies outside Whole. Signed types
// only: the range check takes the largest value as one less than minus the smallest.
template <std::signed_integral Whole = std::int64_t>
Whole RoundToWhole(double x);
// Drops the fraction toward zero.
double TruncateToWhole(double x) noexcept;

} // namespace linotvor

#include "core/numbers_round.h"
