/*
 * Rounds first and checks the range before casting, since converting an out-of-range double is
 * undefined behaviour.
 */
#pragma once
#include "core/failure.h"
#include <cmath>
#include <concepts>
#include <limits>

namespace linotvor {

template <std::signed_integral Whole>
Whole RoundToWhole(double x)
{
    const double rounded = std::nearbyint(x); // the default rounding mode rounds halves to even
    // Negated so that NaN, which fails both comparisons, throws too; for 32 bits 2147483647.5
    // rounds to 2147483648 and throws.
    if (!(rounded >= static_cast<double>(std::numeric_limits<Whole>::min())
          && rounded < -static_cast<double>(std::numeric_limits<Whole>::min())))
        throw Failure(Cause::UnfitSettings, "number out of range");
    return static_cast<Whole>(rounded);
}

} // namespace linotvor
