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
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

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
    bool matchesAt(std::string_view s, std::size_t at) const
    {
        return characters_ == Characters::Utf8 && !cases_.empty() ? matchesCases(s.data() + at) : matchesByRules(s, at);
    }

private:
    bool matchesByRules(std::string_view s, std::size_t at) const;
    // One character of a UTF-8 text, its bytes read as a number: the cases it stands in, all of
    // its size. Where every character has at most two, a place is confirmed by comparing numbers,
    // not by folding each character through the rules. The block form alone deleting lines with
    // ёлка on 100 MB of the benchmark's UTF-8 file in memory (one core, best of three each, taking
    // turns; with the openings' bytes spread once, not for every sixteen bytes): 1156 MB/s through
    // the rules, 1650 by the numbers; the exact search of Ёлка 2593.
    struct Cases {
        std::uint8_t offset = 0, size = 0;
        std::uint32_t one = 0, other = 0;
    };
    bool casesOf(std::string_view text, const CaseFold& fold);
    bool matchesCases(const char* p) const
    {
        for (const Cases& c : cases_) {
            const std::uint32_t value = bytesOf(p + c.offset, c.size);
            if (value != c.one && value != c.other)
                return false;
        }
        return true;
    }
    // The bytes of a character of up to four bytes as a number.
    static std::uint32_t bytesOf(const char* p, std::size_t size)
    {
        std::uint16_t two = 0;
        std::uint32_t four = 0;
        switch (size) {
        case 1: return static_cast<unsigned char>(p[0]);
        case 2: std::memcpy(&two, p, 2); return two;
        case 3: std::memcpy(&two, p, 2); return two | static_cast<std::uint32_t>(static_cast<unsigned char>(p[2])) << 16;
        default: std::memcpy(&four, p, 4); return four;
        }
    }

    std::string text_;
    std::string folded_; // single bytes: the text folded
    const CaseFold* fold_;
    Characters characters_;
    Openings openings_;
    std::vector<Cases> cases_; // empty: compared through the case rules character by character
};

} // namespace linotvor
