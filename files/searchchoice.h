#pragma once
// The user's choice of how the search text is read and how far the replacement list reaches,
// remembered between starts; both off on a first start.
namespace linotvor {

struct SearchChoice {
    bool regex = false;             // the search text is a regular expression
    bool everyOccurrence = false;   // the last entry replaces every further occurrence in the line
    bool operator==(const SearchChoice&) const = default;
};

SearchChoice rememberedSearchChoice();
void rememberSearchChoice(const SearchChoice& choice);

} // namespace linotvor
