// The line operations on UTF-8 lines whose search window or cut falls inside the line: columns
// count characters, so the window's and the cut's bytes are found by counting characters sixteen
// bytes at a time (core/utf8scan.h), and found again in a line that a replacement has changed. A window from an unrounded column
// is left to the plain form.
// Lines that the window holds whole, or that the cut does not reach, take the byte forms: a valid
// search text is found by its bytes only where a character begins.
#include "core/characters.h"
#include "core/forms.h"
#include "core/utf8scan.h"

namespace linotvor::inCharacters {

namespace {

constexpr std::size_t npos = std::string_view::npos;

} // namespace

LineResult replace(const Prepared& p, std::string_view line, std::string& work)
{
    if (!p.wholeFirstSim)
        return onBytes::plainForm(p, line, work);
    if (p.settings.replacements.empty()) // no entry takes an occurrence: the line is written empty
        return {true, 0, line.substr(0, 0), {}};
    std::size_t q = p.findInCharacters(line);
    if (q == npos)
        return {true, 0, line, {}};
    // The window is found again in the line as changed so far, as its characters now stand.
    work.assign(line);
    std::int64_t increment = 0;
    for (const Text& R : p.settings.replacements) {
        if (increment > 0 && (q = p.findInCharacters(work)) == npos)
            break;
        work.replace(q, p.settings.searchText.size(), R);
        ++increment;
    }
    return {true, increment, work, {}};
}

LineResult deleteContaining(const Prepared& p, std::string_view line, std::string& work)
{
    if (!p.wholeFirstSim)
        return onBytes::plainForm(p, line, work);
    return p.findInCharacters(line) == npos ? LineResult{true, 0, line, {}} : LineResult{false, 1, {}, {}};
}

LineResult cutToEnd(const Prepared& p, std::string_view line, std::string& work)
{
    if (!p.wholeFirstSim)
        return onBytes::plainForm(p, line, work);
    const std::size_t q = p.findInCharacters(line);
    return q == npos ? LineResult{true, 0, line, {}} : LineResult{true, 1, line.substr(0, q), {}};
}

// As many characters of the line and then of the append text as the cut leaves.
LineResult append(const Prepared& p, std::string_view line, std::string&)
{
    std::int64_t counted = 0;
    const std::size_t inLine = advanceUtf8(line, 0, static_cast<std::int64_t>(p.cutLength), counted);
    if (inLine < line.size())
        return {true, 1, line.substr(0, inLine), {}};
    const std::int64_t rest = static_cast<std::int64_t>(p.cutLength) - counted;
    const std::string_view appended = p.settings.appendText;
    return {true, 1, line, appended.substr(0, advanceUtf8(appended, 0, rest, counted))};
}

} // namespace linotvor::inCharacters
