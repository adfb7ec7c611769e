// The line operations on UTF-8 lines whose search window or cut falls inside the line: columns
// count characters, so the window's and the cut's bytes are found by walking the characters.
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

LineTransformer::Piece LineTransformer::inCharacters(std::string_view line, std::string& work) const
{
    constexpr Characters utf8 = Characters::Utf8;
    if (characterCheck_ == CharacterCheck::Plain)
        return unprepared(line, work);
    const std::string_view S = settings_.searchText;
    switch (operationType_) {
    case opAppend: { // as many characters of the line and then of the append text as the cut leaves
        const std::size_t inLine = advanceCharacters(line, 0, static_cast<std::int64_t>(cutLength_), utf8);
        if (inLine < line.size())
            return {true, 1, line.substr(0, inLine), {}};
        const std::int64_t rest = static_cast<std::int64_t>(cutLength_) - characterCount(line, utf8);
        const std::string_view append = settings_.appendText;
        return {true, 1, line, append.substr(0, advanceCharacters(append, 0, rest, utf8))};
    }
    case opDeleteContaining:
    case opCutToEnd: {
        if (!wholeFirstSim_)
            break;
        const std::size_t from = advanceCharacters(line, 0, static_cast<std::int64_t>(windowStart_), utf8);
        std::size_t q = npos;
        if (from < line.size()) {
            const std::size_t end = advanceCharacters(line, from, static_cast<std::int64_t>(windowWidth_), utf8);
            const std::string_view window = line.substr(from, end - from);
            const std::size_t at = S.empty() ? (window.empty() ? npos : 0)
                                 : settings_.ignoreCase ? findIgnoringCase(window, S, *caseFold_, utf8)
                                                        : window.find(S);
            q = at == npos ? npos : from + at;
        }
        if (operationType_ == opDeleteContaining)
            return q == npos ? Piece{true, 0, line, {}} : Piece{false, 1, {}, {}};
        return q == npos ? Piece{true, 0, line, {}} : Piece{true, 1, line.substr(0, q), {}};
    }
    default:
        break;
    }
    return unprepared(line, work); // replacements, whose window moves with every change
}

} // namespace linotvor
