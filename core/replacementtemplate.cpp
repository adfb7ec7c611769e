/*
 * Parsing flattens an entry into one run of literal text plus marks saying where in it each group
 * goes, so expansion only interleaves the two. Group numbers are checked while parsing, and
 * expansion relies on that.
 */
#include "core/replacementtemplate.h"
#include "core/failure.h"

namespace linotvor {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

ReplacementTemplate::ReplacementTemplate(std::string_view entry, const Pattern& pattern)
{
    // The mark is the text length so far: "a$1$2b" gives text "ab" with groups 1 and 2 both at 1.
    auto take = [&](std::uint32_t group, std::string_view named) {
        if (group > pattern.groups())
            throw Failure("в регулярном выражении нет группы " + std::string(named), "no such group");
        pieces_.push_back({text_.size(), group});
    };
    for (std::size_t at = 0; at < entry.size(); ++at) {
        const char c = entry[at];
        if (c != '$' || at + 1 == entry.size()) {
            text_ += c;
            continue;
        }
        const char next = entry[at + 1];
        if (next == '$') {
            text_ += '$';
            ++at;
        } else if (isDigit(next)) {
            take(static_cast<std::uint32_t>(next - '0'), entry.substr(at, 2));
            // An unclosed "${" falls through to the last branch and stays as text.
            ++at;
        } else if (const std::size_t close = entry.find('}', at + 2); next == '{' && close != std::string_view::npos) {
            const std::string_view name = entry.substr(at + 2, close - at - 2);
            const std::string_view written = entry.substr(at, close - at + 1);
            // Five digits at most keep the value within 32 bits; a longer name is looked up as a
            // name, its wrapped value unread.
            bool number = !name.empty() && name.size() <= 5;
            std::uint32_t value = 0;
            for (const char d : name) {
                number = number && isDigit(d);
                value = value * 10 + static_cast<std::uint32_t>(d - '0');
            }
            if (number)
                take(value, written);
            else if (const std::optional<std::uint32_t> group = pattern.groupNamed(name))
                take(*group, written);
            else
                take(pattern.groups() + 1, written);
            at = close;
        } else {
            text_ += c;
        }
    }
}

void ReplacementTemplate::expand(std::string_view subject, const PatternMatch& match, std::string& out) const
{
    std::size_t from = 0;
    for (const Piece& piece : pieces_) {
        out.append(text_, from, piece.textEnd - from);
        out += match.group(subject, piece.group);
        from = piece.textEnd;
    }
    // The text after the last group, or all of it when there are none.
    out.append(text_, from);
}

std::string replacementProblem(std::string_view entry, const Pattern& pattern)
{
    try {
        // Built only to see whether it throws.
        ReplacementTemplate checked(entry, pattern);
        return {};
    } catch (const Failure& failure) {
        return failure.what();
    }
}

} // namespace linotvor
