// The settings worked out once, and the searches the forms share: on bytes, at the openings of the
// search text (core/bytesearch.h, core/casesearch.h), and on UTF-8 characters counted sixteen
// bytes at a time (core/utf8scan.h).
#include "core/prepared.h"
#include "core/characters.h"
#include "core/failure.h"
#include "core/numbers.h"
#include "core/utf8scan.h"
#include <algorithm>
#include <cstring>

namespace linotvor {

namespace {

constexpr std::size_t npos = std::string_view::npos;

// Whether no byte folds as CR or LF does but CR and LF themselves: a text regardless of case is
// then never found across a line end.
bool foldsLineEndsApart(const CaseFold& fold)
{
    for (unsigned b = 0; b < 256; ++b)
        for (const unsigned end : {unsigned{'\r'}, unsigned{'\n'}})
            if ((fold.bytes[b] == fold.bytes[end]) != (b == end))
                return false;
    return true;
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
    openings = Openings::of(S);
    if (search == Search::IgnoringCase)
        caseSearch.emplace(S, *caseFold, settings.convention.characters);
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
                throw Failure(Cause::UnfitSettings, "search window outside the line");
            windowStart = static_cast<std::size_t>(W - 1);
            windowWidth = static_cast<std::size_t>(N);
            wholeFirstSim = static_cast<double>(settings.FirstSim) == W;
        }
        if (needs.appendText && settings.cutEnabled && !settings.cutLength.empty()) {
            const std::int64_t length = RoundToWhole(TextToNumber(settings.cutLength));
            if (length < 0)
                throw Failure(Cause::UnfitSettings, "negative cut length");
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

    // The block forms take lines whose characters are their bytes, in either convention of line
    // ends.
    if (characterLines == CharacterLines::None) {
        blocks = true;
        blockLineLimit = std::numeric_limits<std::size_t>::max();
    } else if (wholeFirstSim && (characterGrowth == 0 || !needs.replacements)) {
        // UTF-8: the window's and the cut's characters counted line by line in the block. A
        // replacement that makes the line longer is left to the line forms.
        blocks = blockCounts = true;
        blockLineLimit = std::numeric_limits<std::size_t>::max();
    }
    if (needs.replacements && settings.everyOccurrence && settings.replacements.size() == 1) {
        paddedEntry = settings.replacements.front();
        paddedEntry.append(kBlockSlack, '\0');
    }
    if (blocks && needs.appendText) {
        paddedAppendText = settings.appendText;
        paddedAppendText.append(kBlockSlack, '\0');
    }
}

bool Prepared::searchByBytes() const
{
    // A search text with a line end's byte is never found in a line, but could be found across a
    // line end.
    const std::string_view S = settings.searchText;
    if (S.find('\r') != npos || (settings.convention.lineEnds == LineEnds::Lf && S.find('\n') != npos))
        return false;
    // Regardless of case: each case of the first character an opening, and line ends folding apart.
    const bool caseServes = search == Search::IgnoringCase && caseSearch->fast() && foldsLineEndsApart(*caseFold);
    return wholeFirstSim && (search == Search::OneCharacter || search == Search::Exact || caseServes);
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
        return findBytes(text.data(), from, end, settings.searchText, openings);
    case Search::Empty:
        return windowStart;
    case Search::IgnoringCase:
        if (from >= end)
            return npos;
        if (const std::size_t at = caseSearch->find(text.substr(from, end - from)); at != npos)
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
    std::int64_t passed = 0;
    const std::size_t from = advanceUtf8(text, 0, static_cast<std::int64_t>(windowStart), passed);
    if (from >= text.size())
        return npos;
    const std::size_t end = advanceUtf8(text, from, static_cast<std::int64_t>(windowWidth), passed);
    const std::string_view window = text.substr(from, end - from);
    const std::string_view S = settings.searchText;
    const std::size_t at = S.empty() ? (window.empty() ? npos : 0)
                         : caseSearch ? caseSearch->find(window)
                                      : findBytes(window.data(), 0, window.size(), S, openings);
    return at == npos ? npos : from + at;
}

} // namespace linotvor
