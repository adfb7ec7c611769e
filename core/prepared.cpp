// The settings worked out once, and the searches the forms share: on bytes, where memchr finds the
// first character and only there is the rest compared, and on UTF-8 characters.
#include "core/prepared.h"
#include "core/characters.h"
#include "core/failure.h"
#include "core/numbers.h"
#include <algorithm>
#include <cstring>

namespace linotvor {

namespace {

constexpr std::size_t npos = std::string_view::npos;

// Index of the first S (not empty) in data[from, end), or npos.
std::size_t findExact(const char* data, std::size_t from, std::size_t end, std::string_view S)
{
    if (end < from + S.size())
        return npos;
    const char* p = data + from;
    const char* const last = data + end - S.size(); // the last place S can start
    for (;;) {
        p = static_cast<const char*>(std::memchr(p, S[0], static_cast<std::size_t>(last - p) + 1));
        if (!p)
            return npos;
        if (S.size() == 1 || std::memcmp(p + 1, S.data() + 1, S.size() - 1) == 0)
            return static_cast<std::size_t>(p - data);
        if (p++ == last)
            return npos;
    }
}

} // namespace

Prepared::Prepared(const Operation* described, const LineSettings& given)
    : operation(described), settings(given), caseFold(&caseFoldOf(given.convention))
{
    const std::string_view S = settings.searchText;
    search = S.empty()              ? Search::Empty
           : settings.ignoreCase    ? Search::IgnoringCase
           : S.size() == 1          ? Search::OneCharacter
                                    : Search::Exact;
    if (!operation) {
        plainOnly = true;
        return;
    }
    const OperationNeeds needs = operation->needs;
    // Settings that make a primitive fail stay with the plain form, which fails at the same line
    // and step as the plain operation.
    plainOnly = !resumeStep([&] {
        if (needs.searchText) {
            const auto W = RoundToWhole<std::int32_t>(settings.FirstSim);
            const auto N = RoundToWhole<std::int32_t>(settings.LenLine);
            if (W < 1 || N < 0)
                throw Failure("search window outside the line");
            windowStart = static_cast<std::size_t>(W - 1);
            windowWidth = static_cast<std::size_t>(N);
            wholeFirstSim = static_cast<double>(settings.FirstSim) == W;
        }
        if (needs.appendText && settings.cutEnabled && !settings.cutLength.empty()) {
            const std::int64_t length = RoundToWhole(TextToNumber(settings.cutLength));
            if (length < 0)
                throw Failure("negative cut length");
            cutLength = static_cast<std::size_t>(length);
        }
    });
    // One character replaced by other single characters: no replacement makes or takes an
    // occurrence, so the occurrences are those of the line as read.
    singleCharacters = wholeFirstSim && search == Search::OneCharacter;
    for (const Text& R : settings.replacements) {
        singleCharacters = singleCharacters && R.size() == 1 && R[0] != S[0];
        if (R.size() == 1)
            replacementCharacters += R[0];
    }
    if (plainOnly)
        return;

    if (settings.convention.characters == Characters::Utf8 && (needs.searchText || needs.appendText)) {
        bool valid = isValidUtf8(S) && isValidUtf8(settings.appendText);
        for (const Text& R : settings.replacements) {
            valid = valid && isValidUtf8(R);
            characterGrowth += R.size() > S.size() ? R.size() - S.size() : 0;
        }
        if (needs.searchText) // a window from a later column, or from an unrounded one, counts characters on every line
            characterLines = windowStart == 0 && wholeFirstSim ? CharacterLines::PastTheWindow : CharacterLines::All;
        else if (cutLength != std::numeric_limits<std::size_t>::max())
            characterLines = CharacterLines::ReachedByTheCut;
        // Texts that are not UTF-8 could join with a line's bytes into other characters.
        plainOnly = !valid;
        if (plainOnly)
            return;
    }

    // The block forms take lines that end in CR LF, their characters their bytes.
    if (settings.convention.lineEnds == LineEnds::CrLf) {
        if (characterLines == CharacterLines::None) {
            blocks = true;
            blockLineLimit = std::numeric_limits<std::size_t>::max();
        } else if (characterLines == CharacterLines::PastTheWindow && windowWidth >= characterGrowth) {
            blocks = true; // lines the window holds whole
            blockLineLimit = windowWidth - characterGrowth;
        }
    }
    if (blocks && needs.appendText) {
        paddedAppendText = settings.appendText;
        paddedAppendText.append(kBlockSlack, '\0');
    }
}

bool Prepared::searchByBytes() const
{
    // A search text with a CR is never found in a line, but could be found across a line end.
    return wholeFirstSim && (search == Search::OneCharacter || search == Search::Exact)
        && settings.searchText.find('\r') == npos;
}

std::size_t Prepared::find(std::string_view text, std::size_t from) const
{
    const std::size_t end = windowEnd(text.size());
    if (end <= windowStart)
        return npos; // an empty window: not even an empty S is found
    return findBefore(text, from, end);
}

std::size_t Prepared::findBefore(std::string_view text, std::size_t from, std::size_t end) const
{
    switch (search) {
    case Search::OneCharacter: {
        if (from >= end)
            return npos;
        const auto* p = static_cast<const char*>(std::memchr(text.data() + from, settings.searchText[0], end - from));
        return p ? static_cast<std::size_t>(p - text.data()) : npos;
    }
    case Search::Exact:
        return findExact(text.data(), from, end, settings.searchText);
    case Search::Empty:
        return windowStart;
    case Search::IgnoringCase:
        if (from >= end)
            return npos;
        if (const std::size_t at = findIgnoringCase(text.substr(from, end - from), settings.searchText, *caseFold,
                                                     settings.convention.characters); at != npos)
            return from + at;
        return npos;
    }
    return npos;
}

// Exactly q for a whole FirstSim, else as the rounded column from the unrounded FirstSim says.
std::size_t Prepared::beforeLength(std::size_t q, std::size_t length) const
{
    if (wholeFirstSim)
        return q;
    const double k = static_cast<double>(settings.FirstSim) + static_cast<double>(q - windowStart);
    return static_cast<std::size_t>(std::min<std::int64_t>(RoundToWhole(k - 1), static_cast<std::int64_t>(length)));
}

std::size_t Prepared::afterLength(std::size_t q, std::size_t length) const
{
    const std::size_t searchLength = settings.searchText.size();
    if (wholeFirstSim)
        return length - q - searchLength;
    const double k = static_cast<double>(settings.FirstSim) + static_cast<double>(q - windowStart);
    const std::int64_t count = RoundToWhole(static_cast<double>(length) - static_cast<double>(searchLength) - k + 1);
    return static_cast<std::size_t>(std::clamp<std::int64_t>(count, 0, static_cast<std::int64_t>(length)));
}

std::size_t Prepared::findInCharacters(std::string_view text) const
{
    constexpr Characters utf8 = Characters::Utf8;
    const std::size_t from = advanceCharacters(text, 0, static_cast<std::int64_t>(windowStart), utf8);
    if (from >= text.size())
        return npos;
    const std::size_t end = advanceCharacters(text, from, static_cast<std::int64_t>(windowWidth), utf8);
    const std::string_view window = text.substr(from, end - from);
    const std::string_view S = settings.searchText;
    const std::size_t at = S.empty() ? (window.empty() ? npos : 0)
                         : settings.ignoreCase ? findIgnoringCase(window, S, *caseFold, utf8)
                                               : window.find(S);
    return at == npos ? npos : from + at;
}

} // namespace linotvor
