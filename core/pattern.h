#pragma once
// A regular expression of the search text, compiled once by PCRE2 for a whole run. In UTF-8 it
// reads characters and Unicode properties, and a byte outside a valid sequence matches nothing
// but stays where it is; in a single-byte code page it reads bytes, and ignoring case folds the
// letters the code page pairs (its CaseFold).
// PCRE2's JIT matches where the machine has one, and on invalid UTF-8 its reading is the
// program's: ^ and an empty match hold at a window that begins with a stray continuation byte,
// and $, \z and \Z at the true end past stray bytes. PCRE2 10.42's interpreter reads these
// otherwise (it skips such a first byte, and ends the text before trailing stray bytes); only a
// machine without the JIT gets its reading. On valid text the two agree.
#include "core/convention.h"
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace linotvor {

// Where a match lies in the subject, and its groups: byte offsets into the subject.
struct PatternMatch {
    std::size_t start = 0;
    std::size_t end = 0;
    const std::size_t* groups = nullptr;   // start and end of group n at [2n], [2n + 1]; group 0 is the match
    std::uint32_t groupCount = 0;          // groups the match reports, group 0 included
    // Group n's bytes in the subject, empty when the group took no part in the match.
    std::string_view group(std::string_view subject, std::uint32_t n) const;
};

class Pattern {
public:
    // Fails, with PCRE2's account of what is wrong and where in the user's words, for a pattern
    // PCRE2 does not take.
    Pattern(std::string_view text, const TextConvention& convention, bool ignoreCase);
    ~Pattern();
    Pattern(const Pattern&) = delete;
    Pattern& operator=(const Pattern&) = delete;

    // Capturing groups of the pattern, group 0 not counted.
    std::uint32_t groups() const { return groups_; }
    // The number of the group with this name, if the pattern has one.
    std::optional<std::uint32_t> groupNamed(std::string_view name) const;

    // The first match in subject at or after byte `from` (a character's first byte); with
    // notEmpty, the first that is not empty. Fails where the match runs into PCRE2's limits. The
    // match lives until the next find.
    std::optional<PatternMatch> find(std::string_view subject, std::size_t from, bool notEmpty) const;

private:
    struct Code;
    std::unique_ptr<Code> code_;
    std::uint32_t groups_ = 0;
};

// A search text without any character that a pattern reads otherwise than itself: the plain
// search finds exactly what the pattern would.
bool isLiteralPattern(std::string_view text) noexcept;

} // namespace linotvor
