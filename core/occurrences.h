#pragma once
// The search of operations 0, 1 and 4 by regular expression, and replacing every occurrence.
// The search window is the subject of every search: a match lies inside it, and ^ is its first
// column. The replacement list keeps its rule: the n-th occurrence takes the n-th entry, found
// again in the window of the line as the entries before it left it; by pattern, an empty match
// takes no entry. With every occurrence, once the list is used up the last entry replaces each
// further occurrence of that line's window after the last replacement, left to right, never
// inside what it has written (as sed's s///g does with one entry).
#include "core/pattern.h"
#include "core/replacementtemplate.h"
#include "core/transform.h"
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace linotvor {

class LineYield;   // core/prepared.h

// Whether the operation is one this search serves: a pattern that is more than a plain text,
// or replacing every occurrence.
bool searchesOccurrences(OperationType operationType, const LineSettings& settings);

// The settings with a pattern that is a plain text in disguise read as that plain text, its
// entries' dollars read, so that the plain search's fast forms serve it; the settings as they
// are otherwise. Fails as the pattern or an entry would.
LineSettings withPlainPattern(OperationType operationType, const LineSettings& settings);

// Every occurrence of one character replaced by single characters, none of them it: no
// replacement makes or takes a place, so a list that repeats its last entry this often replaces
// every place of a shorter line, and the fast forms of a plain list serve it.
inline constexpr std::size_t kEveryPlaceUpTo = std::size_t{1} << 16;
bool takesLongList(OperationType operationType, const LineSettings& settings);
// The settings with such a list instead of every occurrence; none for other settings.
std::optional<LineSettings> asLongList(OperationType operationType, const LineSettings& settings);

// What is wrong with the pattern or one of the entries, in the user's words; "" if nothing, and
// always "" while the settings do not read a pattern.
std::string patternProblem(OperationType operationType, const LineSettings& settings);

class OccurrenceSearch {
public:
    // Compiles the pattern and reads the entries once; fails as patternProblem says.
    OccurrenceSearch(OperationType operationType, const LineSettings& settings);
    ~OccurrenceSearch();

    // TransformLine's result for the line. Fails where a match runs into PCRE2's limits.
    LineResult transform(std::string_view line, std::string& work, LineYield* yield) const;
    // Whether transformBlock serves the settings: deleting or cutting by a pattern.
    bool takesBlocks() const { return pattern_ && operationType_ != opReplace; }
    // LineTransformer::transformBlock for them: the lines one at a time as transform makes them,
    // without the run's work around each line. Ends before a line that fails, for the run to
    // take it alone and say which it was.
    BlockResult transformBlock(std::string_view in, std::size_t maxLines, char* out, std::size_t room) const;

private:
    struct Found {
        std::size_t start, end;   // in the window
    };
    struct Window {
        std::size_t start, end;   // bytes of the line
    };
    Window windowOf(std::string_view text) const;
    // The first occurrence in window at or after `from`.
    std::optional<Found> find(std::string_view window, std::size_t from, bool notEmpty) const;
    std::size_t findPlain(std::string_view window, std::size_t from) const;
    // The entry for the occurrence just found, as it is written.
    void entryText(std::size_t entry, std::string_view window, std::string& out) const;
    std::size_t beforeLength(std::string_view text, const Window& window, const Found& found) const;
    LineResult replace(std::string_view line, std::string& work, LineYield* yield) const;
    bool takesPlacesInOnePass();
    LineResult replacePlaces(std::string_view line, std::string& work) const;

    OperationType operationType_;
    LineSettings settings_;
    std::unique_ptr<Pattern> pattern_;          // none: the search text is plain
    std::vector<ReplacementTemplate> entries_;  // by pattern: the entries read against it
    std::int64_t windowStart_ = 0;              // W - 1, in characters
    std::int64_t windowWidth_ = 0;              // N, in characters
    bool wholeFirstSim_ = true;
    bool plainValid_ = true;                    // the plain search text is valid in the convention
    bool onePass_ = false;                      // replacePlaces serves lines up to onePassLineLimit_ bytes
    std::size_t onePassLineLimit_ = 0;
    std::size_t longestEntry_ = 0;
    std::string entryBytes_;                    // the entries, as long as each is one byte
    mutable std::string spare_;
    mutable PatternMatch lastMatch_;            // the match found last, for the entry that replaces it
};

} // namespace linotvor
