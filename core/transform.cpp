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

LineResult TransformLine(OperationType operationType, std::string_view line, const LineSettings& settings,
                         std::string& work)
{
    const std::string_view S = settings.searchText;
    switch (operationType) {
    case opReplace: {
        Text current(line);
        Text text;
        std::int64_t increment = 0;
        for (const Text& R : settings.replacements) {
            const std::int64_t p = findInWindow(current, settings);
            if (p == 0) {
                text = current;
                break;
            }
            ++increment;
            const double k = columnOf(p, settings);
            current = before(current, k) + R + after(current, S, k);
            text = current;
        }
        work = std::move(text);
        return {true, increment, work};
    }
    case opDeleteContaining:
        if (findInWindow(line, settings) != 0)
            return {false, 1, {}};
        work = line;
        return {true, 0, work};
    case opDeleteEmpty:
        if (TextLength(line) == 0)
            return {false, 1, {}};
        work = line;
        return {true, 0, work};
    case opAppend: {
        Text text = Text(line) + settings.appendText;
        if (!settings.cutLength.empty() && settings.cutEnabled)
            text = LeftText(text, RoundToWhole(TextToNumber(settings.cutLength)));
        work = std::move(text);
        return {true, 1, work};
    }
    case opCutToEnd: {
        const std::int64_t p = findInWindow(line, settings);
        work = p != 0 ? before(line, columnOf(p, settings)) : Text(line);
        return {true, p != 0 ? 1 : 0, work};
    }
    default:
        return {false, 0, {}};
    }
}

} // namespace linotvor
