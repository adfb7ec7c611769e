// Numbers from texts and texts from numbers on arbitrary bytes and arbitrary values.
#include "core/failure.h"
#include "core/numbers.h"
#include "fuzzinput.h"
#include <cmath>
#include <limits>
#include <string>

namespace {

using namespace linotvor;

bool sameNumber(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

void checkTexts(std::string_view s)
{
    const double value = TextToNumber(s);
    FUZZ_CHECK(!std::isnan(value));
    // Blanks and tabs are skipped anywhere, and the number stops at a letter it cannot use.
    FUZZ_CHECK(sameNumber(TextToNumber(" \t" + std::string(s)), value));
    FUZZ_CHECK(sameNumber(TextToNumber(std::string(s) + "z"), value));
    try {
        FUZZ_CHECK(!std::isnan(StrictNumber(s)));
    } catch (const Failure&) {
    }
}

template <class Whole>
void checkRounding(double x)
{
    try {
        const Whole r = RoundToWhole<Whole>(x);
        const double gap = std::fabs(static_cast<double>(r) - x);
        FUZZ_CHECK(gap <= 0.5);
        if (gap == 0.5)
            FUZZ_CHECK(r % 2 == 0);   // halves go to the even neighbour
    } catch (const Failure&) {
        FUZZ_CHECK(!(std::fabs(x) < 32767.0));   // every target holds these
    }
}

template <class Real>
void checkShown(Real x, double tolerance)
{
    const std::string text = NumberToText(x);
    if (!std::isfinite(x))
        return;   // no number of a run or an editor is infinite; only no crash is asked
    FUZZ_CHECK(!text.empty());
    FUZZ_CHECK(text[0] == (x < 0 ? '-' : ' '));
    FUZZ_CHECK(text.find(',') == std::string::npos);
    if (std::fabs(static_cast<double>(x)) > 1e308)
        return;   // shown to 15 digits, the largest doubles round up past the largest double
    const double back = TextToNumber(text);
    const double gap = std::fabs(back - static_cast<double>(x));
    FUZZ_CHECK(gap <= tolerance * std::fabs(static_cast<double>(x))
               || gap <= static_cast<double>(std::numeric_limits<Real>::denorm_min()) * 16);
}

void checkWhole(std::int64_t n)
{
    FUZZ_CHECK(IntegerToText(n) == std::to_string(n));
    const std::string text = NumberToText(n);
    FUZZ_CHECK(!text.empty() && text[0] == (n < 0 ? '-' : ' '));
    if (n > -1'000'000'000'000'000 && n < 1'000'000'000'000'000)
        FUZZ_CHECK(TextToNumber(text) == static_cast<double>(n));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input in(data, size);
    switch (in.byte() % 4) {
    case 0:
        checkTexts(in.rest());
        break;
    case 1: {
        const std::uint64_t bits = in.u64();
        double x;
        std::memcpy(&x, &bits, sizeof x);
        checkRounding<std::int16_t>(x);
        checkRounding<std::int32_t>(x);
        checkRounding<std::int64_t>(x);
        if (std::isfinite(x))
            FUZZ_CHECK(TruncateToWhole(x) == std::trunc(x));
        checkShown(x, 1e-14);
        break;
    }
    case 2: {
        const std::uint32_t bits = in.u32();
        float x;
        std::memcpy(&x, &bits, sizeof x);
        checkShown(x, 1e-6);
        checkRounding<std::int32_t>(x);
        break;
    }
    default:
        checkWhole(static_cast<std::int64_t>(in.u64()));
        break;
    }
    return 0;
}
