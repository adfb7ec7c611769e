#pragma once
// Looking for a search text many bytes at a time: the places where it may begin are those where
// one of a few openings stands (a byte, or a byte and the one after it), found sixteen or 64 at a
// time; only there is the whole text compared. An exact text of several characters has one
// opening, its first two bytes, so that in Cyrillic UTF-8, where every other byte is D0 or D1,
// the comparisons are as few as for a rare byte; a text ignoring case has one per case of its
// first character.
// bench_text, UTF-8 file with LF, deleting the lines with Ёлка (one run, load 30): 170 MB/s by
// memchr of its first byte, 355 at its first two bytes.
#include "core/bytescan.h"
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace linotvor {

class Openings {
public:
    static constexpr std::size_t kMost = 4;

    // No opening: nothing is a candidate.
    Openings() = default;
    // The first byte of `text`, and the second when it has one.
    static Openings of(std::string_view text)
    {
        Openings o;
        if (!text.empty())
            o.add(text[0], text.size() > 1 ? text[1] : '\0', text.size() > 1);
        return o;
    }
    // False when kMost are already there.
    bool add(char first, char second, bool both)
    {
        if (count_ == kMost)
            return false;
#if defined(__SSE2__)
        pairs_[count_++] = {first, second, both, _mm_set1_epi8(first), _mm_set1_epi8(second)};
#else
        pairs_[count_++] = {first, second, both};
#endif
        anyPair_ = anyPair_ || both;
        return true;
    }
    std::size_t size() const { return count_; }
    // How many bytes past a place a mask reads: 1 when an opening has two bytes.
    std::size_t reach() const { return anyPair_ ? 1 : 0; }

    // Bit i set where an opening stands at p[i], i in [0, 16); reads p[0, 16 + reach()).
    [[gnu::always_inline]] unsigned mask16(const char* p) const
    {
        unsigned mask = 0;
        for (std::size_t k = 0; k < count_; ++k) {
            const Pair& pair = pairs_[k];
#if defined(__SSE2__)
            unsigned here = matchMask16(p, pair.firstBytes);
            if (pair.both)
                here &= matchMask16(p + 1, pair.secondBytes);
#else
            unsigned here = matchMask16(p, pair.first);
            if (pair.both)
                here &= matchMask16(p + 1, pair.second);
#endif
            mask |= here;
        }
        return mask;
    }
    // The same for i in [0, 64); reads p[0, 64 + reach()).
    [[gnu::always_inline]] std::uint64_t mask64(const char* p) const
    {
        std::uint64_t mask = 0;
        for (unsigned i = 0; i < 64; i += 16)
            mask |= static_cast<std::uint64_t>(mask16(p + i)) << i;
        return mask;
    }
    // Whether an opening stands at data[at], reading nothing at or past data[end].
    bool at(const char* data, std::size_t at, std::size_t end) const
    {
        for (std::size_t k = 0; k < count_; ++k) {
            const Pair& pair = pairs_[k];
            if (data[at] == pair.first && (!pair.both || (at + 1 < end && data[at + 1] == pair.second)))
                return true;
        }
        return false;
    }

private:
    struct Pair {
        char first = 0, second = 0;
        bool both = false;
#if defined(__SSE2__)
        __m128i firstBytes{}, secondBytes{}; // each byte spread over sixteen
#endif
    };
    std::array<Pair, kMost> pairs_{};
    std::size_t count_ = 0;
    bool anyPair_ = false;
};

// The first place p in [from, last] where an opening stands and matches(p) holds; npos if none.
// Reads only inside data[from, end), end > last.
template <class Matches>
std::size_t findAtOpenings(const char* data, std::size_t from, std::size_t last, std::size_t end, const Openings& openings,
                           Matches&& matches)
{
    constexpr std::size_t npos = std::string_view::npos;
    if (from > last)
        return npos;
    std::size_t i = from;
    const std::size_t reach = openings.reach();
    // Sixteen places at a time while their masks read inside the range.
    for (; i + 16 + reach <= end && i <= last; i += 16) {
        unsigned mask = openings.mask16(data + i);
        if (last - i < 15)
            mask &= (2u << (last - i)) - 1;
        for (; mask != 0; mask &= mask - 1) {
            const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(mask));
            if (matches(at))
                return at;
        }
    }
    for (; i <= last; ++i)
        if (openings.at(data, i, end) && matches(i))
            return i;
    return npos;
}

// Index of the first `text` (not empty) in data[from, end), or npos; `openings` are Openings::of(text).
inline std::size_t findBytes(const char* data, std::size_t from, std::size_t end, std::string_view text,
                             const Openings& openings)
{
    if (end < from + text.size())
        return std::string_view::npos;
    if (text.size() == 1) {
        const auto* p = static_cast<const char*>(std::memchr(data + from, text[0], end - from));
        return p ? static_cast<std::size_t>(p - data) : std::string_view::npos;
    }
    return findAtOpenings(data, from, end - text.size(), end, openings, [&](std::size_t at) {
        return std::memcmp(data + at + 2, text.data() + 2, text.size() - 2) == 0;
    });
}

} // namespace linotvor
