#pragma once
// A replacement entry read against a pattern: its texts and the groups it puts between them.
// $1 to $9 stand for a group by number (one digit: $10 is group 1 and a 0), $0 for the whole
// match, ${name} or ${12} for a group by name or number, $$ for one dollar; a dollar followed by
// anything else is itself.
#include "core/pattern.h"
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace linotvor {

class ReplacementTemplate {
public:
    // Fails, saying which, where the entry names a group the pattern does not have.
    ReplacementTemplate(std::string_view entry, const Pattern& pattern);

    // The entry with the match's groups put in, appended to `out`.
    void expand(std::string_view subject, const PatternMatch& match, std::string& out) const;
    // Whether the entry takes nothing from the match: then literal() is all of it.
    bool isLiteral() const { return pieces_.empty(); }
    const std::string& literal() const { return text_; }

private:
    struct Piece {
        std::size_t textEnd;   // the entry's text up to here comes before the group
        std::uint32_t group;
    };
    std::string text_;         // the entry without its group references, dollars unescaped
    std::vector<Piece> pieces_;
};

// The same reading, for a check as the entry is typed: what is wrong with it, or "" if nothing.
std::string replacementProblem(std::string_view entry, const Pattern& pattern);

} // namespace linotvor
