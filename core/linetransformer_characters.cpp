// The line operations on UTF-8 lines whose search window or cut falls inside the line: columns
// count characters, so the window's and the cut's bytes are found by walking the characters,
// and found again in a line that a replacement has changed.
// Lines that the window holds whole, or that the cut does not reach, take the byte paths: a valid
// search text is found by its bytes only where a character begins.
#include "core/casefold.h"
#include "core/characters.h"
#include "core/linetransformer.h"

namespace linotvor {

namespace {

constexpr std::size_t npos = std::string_view::npos;

} // namespace

void LineTransformer::prepareCharacters()
{
    if (settings_.convention.characters != Characters::Utf8)
        return;
    bool valid = isValidUtf8(settings_.searchText) && isValidUtf8(settings_.appendText);
    for (const Text& R : settings_.replacements) {
        valid = valid && isValidUtf8(R);
        characterGrowth_ += R.size() > settings_.searchText.size() ? R.size() - settings_.searchText.size() : 0;
    }
    switch (operationType_) {
    case opReplace:
    case opDeleteContaining:
    case opCutToEnd:
        // A window from a later column, or from an unrounded one, counts characters on every line.
        characterCheck_ = windowStart_ == 0 && wholeFirstSim_ ? CharacterCheck::Window : CharacterCheck::Always;
        break;
    case opAppend:
        if (cutLength_ != std::numeric_limits<std::size_t>::max())
            characterCheck_ = CharacterCheck::Cut;
        break;
    default:
        return;
    }
    // Texts that are not UTF-8 could join with a line's bytes into other characters.
    if (!valid)
        characterCheck_ = CharacterCheck::Plain;
}

LineResult LineTransformer::inCharacters(std::string_view line, std::string& work) const
{
    constexpr Characters utf8 = Characters::Utf8;
    if (characterCheck_ == CharacterCheck::Plain)
        return unprepared(line, work);
    const std::string_view S = settings_.searchText;
    switch (operationType_) {
    case opAppend: { // as many characters of the line and then of the append text as the cut leaves
        std::int64_t counted = 0;
        const std::size_t inLine = advanceCounting(line, 0, static_cast<std::int64_t>(cutLength_), utf8, counted);
        if (inLine < line.size())
            return {true, 1, line.substr(0, inLine), {}};
        const std::int64_t rest = static_cast<std::int64_t>(cutLength_) - counted;
        const std::string_view append = settings_.appendText;
        return {true, 1, line, append.substr(0, advanceCharacters(append, 0, rest, utf8))};
    }
    case opReplace: {
        if (!wholeFirstSim_)
            break;
        if (settings_.replacements.empty()) // no entry takes an occurrence: the line is written empty
            return {true, 0, line.substr(0, 0), {}};
        std::size_t q = findInCharacters(line);
        if (q == npos)
            return {true, 0, line, {}};
        // The window is found again in the line as changed so far, as its characters now stand.
        work.assign(line);
        std::int64_t increment = 0;
        for (const Text& R : settings_.replacements) {
            if (increment > 0 && (q = findInCharacters(work)) == npos)
                break;
            work.replace(q, S.size(), R);
            ++increment;
        }
        return {true, increment, work, {}};
    }
    case opDeleteContaining:
    case opCutToEnd: {
        if (!wholeFirstSim_)
            break;
        const std::size_t q = findInCharacters(line);
        if (operationType_ == opDeleteContaining)
            return q == npos ? LineResult{true, 0, line, {}} : LineResult{false, 1, {}, {}};
        return q == npos ? LineResult{true, 0, line, {}} : LineResult{true, 1, line.substr(0, q), {}};
    }
    default:
        break;
    }
    return unprepared(line, work); // a window from an unrounded column
}

// Index of the first S in the search window of `text`, its columns counted in characters.
std::size_t LineTransformer::findInCharacters(std::string_view text) const
{
    constexpr Characters utf8 = Characters::Utf8;
    const std::size_t from = advanceCharacters(text, 0, static_cast<std::int64_t>(windowStart_), utf8);
    if (from >= text.size())
        return npos;
    const std::size_t end = advanceCharacters(text, from, static_cast<std::int64_t>(windowWidth_), utf8);
    const std::string_view window = text.substr(from, end - from);
    const std::string_view S = settings_.searchText;
    const std::size_t at = S.empty() ? (window.empty() ? npos : 0)
                         : settings_.ignoreCase ? findIgnoringCase(window, S, *caseFold_, utf8)
                                                : window.find(S);
    return at == npos ? npos : from + at;
}

} // namespace linotvor
