#pragma once
// A search regardless of case prepared once for a run: the places where the text may begin are
// those of each case of its first character (in UTF-8 both bytes of a two-byte letter), found
// sixteen or 64 bytes at a time, and only there is the text compared through the case rules.
// findIgnoringCase (core/casefold.h), which folds every byte it passes, stays the reference.
// bench_text, deleting lines with ёлка regardless of case (one run, load 30): on the UTF-8 file
// with LF 176 MB/s folding every character, 384 at the openings in blocks; on the default file
// 212 and 418. perf had findIgnoringCase at 58% of the run before.
#include "core/bytesearch.h"
#include "core/casefold.h"
#include <cstddef>
#include <string>
#include <string_view>

namespace linotvor {

class CaseSearch {
public:
    CaseSearch(std::string_view text, const CaseFold& fold, Characters characters);

    // As findIgnoringCase(s, text, fold, characters).
    std::size_t find(std::string_view s) const;
    // Whether the openings serve: the first character has at most Openings::kMost cases, each
    // of which begins a character wherever it stands. Otherwise find is the plain search.
    bool fast() const { return openings_.size() != 0; }
    // The places where a case of the first character stands; only with fast().
    const Openings& openings() const { return openings_; }
    // Whether the text stands at s[at] regardless of case, s[at] an opening; at + its size <= s.size().
    bool matchesAt(std::string_view s, std::size_t at) const;

private:
    std::string text_;
    std::string folded_; // single bytes: the text folded
    const CaseFold* fold_;
    Characters characters_;
    Openings openings_;
};

} // namespace linotvor
