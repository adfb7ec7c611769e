// TransformLine is the plain reading of the line operations, primitive by primitive; it is the
// reference that LineTransformer, the form the run uses, is tested against.
#include "core/transform.h"
#include "core/casefold.h"
#include "core/numbers.h"

namespace linotvor {

namespace {

// Column of S in the search window of L, or 0.
std::int64_t findInWindow(std::string_view L, const LineSettings& settings)
{
    const auto W = RoundToWhole<std::int32_t>(settings.FirstSim);
    const auto N = RoundToWhole<std::int32_t>(settings.LenLine);
    const Text window = MidText(L, W, N);
    return settings.ignoreCase ? findTextIgnoringCase(window, settings.searchText)
                               : FindText(window, settings.searchText);
}

// Column in L of the occurrence found at window position p, from the unrounded FirstSim.
double columnOf(std::int64_t p, const LineSettings& settings)
{
    return static_cast<double>(settings.FirstSim) + static_cast<double>(p) - 1;
}

Text before(std::string_view L, double k)
{
    return LeftText(L, RoundToWhole(k - 1));
}

Text after(std::string_view L, std::string_view S, double k)
{
    return RightText(L, RoundToWhole(static_cast<double>(TextLength(L)) - static_cast<double>(TextLength(S)) - k + 1));
}

} // namespace

LineResult TransformLine(OperationType operationType, std::string_view line, const LineSettings& settings)
{
    const std::string_view S = settings.searchText;
    switch (operationType) {
    case opReplace: {
        Text current(line);
        LineResult result{true, {}, 0};
        for (const Text& R : settings.replacements) {
            const std::int64_t p = findInWindow(current, settings);
            if (p == 0) {
                result.text = current;
                break;
            }
            ++result.increment;
            const double k = columnOf(p, settings);
            current = before(current, k) + R + after(current, S, k);
            result.text = current;
        }
        return result;
    }
    case opDeleteContaining:
        if (findInWindow(line, settings) != 0)
            return {false, {}, 1};
        return {true, Text(line), 0};
    case opDeleteEmpty:
        if (TextLength(line) == 0)
            return {false, {}, 1};
        return {true, Text(line), 0};
    case opAppend: {
        Text text = Text(line) + settings.appendText;
        if (!settings.cutLength.empty() && settings.cutEnabled)
            text = LeftText(text, RoundToWhole(TextToNumber(settings.cutLength)));
        return {true, text, 1};
    }
    case opCutToEnd: {
        const std::int64_t p = findInWindow(line, settings);
        if (p != 0)
            return {true, before(line, columnOf(p, settings)), 1};
        return {true, Text(line), 0};
    }
    default:
        return {false, {}, 0};
    }
}

} // namespace linotvor
