// The plain forms of the line operations, primitive by primitive: the reference that
// LineTransformer, the form the run uses, is tested against.
#include "core/transform.h"
#include "core/casefold.h"
#include "core/forms.h"
#include "core/characters.h"
#include "core/numbers.h"
#include "core/occurrences.h"

namespace linotvor {

namespace {

Characters charactersOf(const LineSettings& settings)
{
    return settings.convention.characters;
}

std::int64_t length(std::string_view L, const LineSettings& settings)
{
    return TextLength(L, charactersOf(settings));
}

Text left(std::string_view L, std::int64_t n, const LineSettings& settings)
{
    return LeftText(L, n, charactersOf(settings));
}

// Column of S in the search window of L, or 0.
std::int64_t findInWindow(std::string_view L, const LineSettings& settings)
{
    const auto W = RoundToWhole<std::int32_t>(settings.FirstSim);
    const auto N = RoundToWhole<std::int32_t>(settings.LenLine);
    // Only the window is searched, so an occurrence running past its last column is not found.
    // MidText fails here for a rounded first column below 1 or a negative width, even on an empty
    // line.
    const Text window = MidText(L, W, N, charactersOf(settings));
    if (!settings.ignoreCase)
        return FindText(window, settings.searchText, charactersOf(settings));
    const std::size_t at = findIgnoringCase(window, settings.searchText, caseFoldOf(settings.convention), charactersOf(settings));
    // The byte offset becomes a column by counting the characters before it: in UTF-8, offset 4
    // after two two-byte characters gives 3.
    return at == std::string_view::npos ? 0 : length(std::string_view(window).substr(0, at), settings) + 1;
}

// Column in L of the occurrence found at window position p, from the unrounded FirstSim.
double columnOf(std::int64_t p, const LineSettings& settings)
{
    return static_cast<double>(settings.FirstSim) + static_cast<double>(p) - 1;
}

Text before(std::string_view L, double k, const LineSettings& settings)
{
    return left(L, RoundToWhole(k - 1), settings);
}

// Counts what follows S from the right end: in a line of 10 characters with a 2-character S at
// column 4, 10 - 2 - 4 + 1 = 5 characters remain, columns 6 to 10.
Text after(std::string_view L, std::string_view S, double k, const LineSettings& settings)
{
    const std::int64_t lengthL = length(L, settings);
    const double count = static_cast<double>(lengthL) - static_cast<double>(length(S, settings)) - k + 1;
    return RightText(L, RoundToWhole(count), lengthL, charactersOf(settings));
}

} // namespace

namespace plain {

// Each entry replaces one occurrence, and the next search starts over in the changed line, so
// inserted text can be found again: with S "a" and entries "ba" and "c", the line "a" becomes
// "ba", then "bc", counting 2. The first miss ends the loop.
LineResult replace(std::string_view line, const LineSettings& settings, std::string& work)
{
    const std::string_view S = settings.searchText;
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
        current = before(current, k, settings) + R + after(current, S, k, settings);
        text = current;
    }
    work = std::move(text);
    // The result views `work`, so the caller must leave the buffer unchanged while it uses the
    // text.
    return {true, increment, work};
}

LineResult deleteContaining(std::string_view line, const LineSettings& settings, std::string& work)
{
    if (findInWindow(line, settings) != 0)
        return {false, 1, {}};
    work = line;
    return {true, 0, work};
}

LineResult deleteEmpty(std::string_view line, const LineSettings&, std::string& work)
{
    if (line.empty())
        return {false, 1, {}};
    work = line;
    return {true, 0, work};
}

LineResult append(std::string_view line, const LineSettings& settings, std::string& work)
{
    Text text = Text(line) + settings.appendText;
    // The cut follows the joining and so counts the appended text too: "abcd" with "XY" cut to 5
    // gives "abcdX".
    if (!settings.cutLength.empty() && settings.cutEnabled)
        text = left(text, RoundToWhole(TextToNumber(settings.cutLength)), settings);
    work = std::move(text);
    return {true, 1, work};
}

// The occurrence goes together with all that follows it: "ab;cd" searched for ";" from column 1
// gives p 3 and keeps 2 characters, "ab".
LineResult cutToEnd(std::string_view line, const LineSettings& settings, std::string& work)
{
    const std::int64_t p = findInWindow(line, settings);
    work = p != 0 ? before(line, columnOf(p, settings), settings) : Text(line);
    return {true, p != 0 ? 1 : 0, work};
}

} // namespace plain

LineResult TransformLine(OperationType operationType, std::string_view line, const LineSettings& settings,
                         std::string& work)
{
    // Asked first, because the plain forms read neither `regex` nor `everyOccurrence` and would
    // ignore them.
    if (searchesOccurrences(operationType, settings))
        return OccurrenceSearch(operationType, settings).transform(line, work, nullptr);
    if (const Operation* operation = operationOf(operationType))
        return operation->plain(line, settings, work);
    return {false, 0, {}};
}

} // namespace linotvor
