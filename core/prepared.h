#pragma once
// An operation's settings worked out once for a whole run: the search window's bytes, how the
// search text is found, the cut, which lines the byte forms serve and what the block forms may
// take. The forms of core/forms.h read it; the searches they share are here.
#include "core/bytescan.h"
#include "core/bytesearch.h"
#include "core/casefold.h"
#include "core/casesearch.h"
#include "core/transform.h"
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace linotvor {

// The block forms may read and write this many bytes past the ends of their input and output.
inline constexpr std::size_t kBlockSlack = 64;

// Lets the run give way to the window inside a line whose transformation takes long.
class LineYield {
public:
    // Called now and then with the bytes worked on since the last call; true when the run is to
    // stop, and the line is then dropped.
    virtual bool yieldInside(std::size_t bytesWorked) = 0;

protected:
    ~LineYield() = default;
};

struct Prepared {
    // How the search text is found in a window.
    enum class Search { Empty, OneCharacter, Exact, IgnoringCase };
    // The UTF-8 lines that take the character form: where columns or the cut do not fall on the
    // same bytes as characters.
    enum class CharacterLines { None, PastTheWindow, ReachedByTheCut, All };

    // For no operation, and for settings a primitive refuses, plainOnly is set and the rest is
    // not to be read.
    Prepared(const Operation* operation, const LineSettings& settings);

    const Operation* const operation;
    const LineSettings settings;
    bool plainOnly = false;                 // settings that make a primitive fail, or texts that are not UTF-8
    Search search = Search::Empty;
    CharacterLines characterLines = CharacterLines::None;
    std::size_t windowStart = 0;            // W - 1
    std::size_t windowWidth = 0;            // N
    bool wholeFirstSim = true;
    bool singleCharacters = false;          // one character replaced by other single characters
    std::string replacementCharacters;      // the entries, when each is one character
    std::size_t cutLength = std::numeric_limits<std::size_t>::max();
    std::size_t characterGrowth = 0;        // how much longer, in bytes, the replacements can make a line
    bool blocks = false;                    // whether a block form may serve at all
    std::size_t blockLineLimit = 0;         // the longest line a block form takes
    bool blockCounts = false;               // the block forms count UTF-8 characters for the window and the cut
    std::string paddedAppendText;           // the append text and slack, for copies in whole pieces
    std::string paddedEntry;                // the one entry of every occurrence replaced, and slack
    const CaseFold* caseFold = nullptr;
    Openings openings;                      // of an exact S: its first two bytes
    std::optional<CaseSearch> caseSearch;   // of S regardless of case
    LineYield* yield = nullptr;
    mutable std::string spare;              // second buffer for replacements that cannot be in place

    // Whether the search text is found by its bytes alone and never across a line end: a whole
    // FirstSim, an exact search or one regardless of case whose openings serve, no byte of a line
    // end.
    bool searchByBytes() const;
    // A UTF-8 line the byte forms do not serve.
    bool takesCharacters(std::string_view line) const;
    // End of the search window in a text of `size` characters; windowStart or less when empty.
    std::size_t windowEnd(std::size_t size) const;
    // Index of the first S in text's search window; npos if none.
    std::size_t findFirst(std::string_view text) const;
    // Index of the first S in text's search window at or after index `from`; npos if none.
    std::size_t find(std::string_view text, std::size_t from) const;
    // The same in text[from, end), the window already applied; S not empty unless the window is.
    std::size_t findBefore(std::string_view text, std::size_t from, std::size_t end) const;
    // Characters before and after the occurrence at index q of a text of `length` characters.
    std::size_t beforeLength(std::size_t q, std::size_t length) const;
    std::size_t afterLength(std::size_t q, std::size_t length) const;
    // Index of the first S in the search window of `text`, its columns counted in UTF-8 characters.
    std::size_t findInCharacters(std::string_view text) const;
};

// The searches that cost little per line are inline: a call would cost as much as they do.

inline std::size_t Prepared::windowEnd(std::size_t size) const
{
    if (size <= windowStart)
        return windowStart;
    return size - windowStart > windowWidth ? windowStart + windowWidth : size;
}

inline std::size_t Prepared::findFirst(std::string_view text) const
{
    if (search != Search::OneCharacter)
        return find(text, windowStart);
    const std::size_t end = windowEnd(text.size());
    if (end <= windowStart)
        return std::string_view::npos;
    std::size_t first = std::string_view::npos;
    forEachByte(text.data(), windowStart, end, settings.searchText[0], [&](std::size_t at) {
        first = at;
        return false;
    });
    return first;
}

// A line whose characters are its bytes as far as the operation looks: the whole line lies in the
// search window, or the cut falls after the end of what is written.
inline bool Prepared::takesCharacters(std::string_view line) const
{
    switch (characterLines) {
    case CharacterLines::None: return false;
    case CharacterLines::PastTheWindow: return line.size() + characterGrowth > windowWidth;
    case CharacterLines::ReachedByTheCut: return line.size() + settings.appendText.size() > cutLength;
    case CharacterLines::All: return true;
    }
    return true;
}

} // namespace linotvor
