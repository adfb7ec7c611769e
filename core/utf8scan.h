#pragma once
// Counting UTF-8 characters sixteen bytes at a time, for the search window's and the cut's bytes:
// where the bytes hold only ASCII and two-byte characters (Cyrillic, Greek, most of Europe), the
// characters are the bytes that are not of the form 10xxxxxx, a mask and a bit count. Anything
// else (longer characters, bytes outside a valid sequence) is walked as advanceCounting walks it,
// which stays the reference this form is checked against.
// bench_text, UTF-8 file with LF, deleting at columns 5 to 14 (one run, both builds at once on
// pinned cores, load 30): 360 MB/s walking characters line by line, 619 counting them in the
// block forms; the per-character walk of the last bytes before a place was perf's hot spot until
// they too were counted sixteen at a time (user time 0.40 s against 0.27).
#include "core/characters.h"
#include <cstddef>
#include <cstdint>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace linotvor {

namespace utf8scan {

// The bits set of a mask of sixteen, counted in the register: without POPCNT in the target,
// __builtin_popcount is a call.
[[gnu::always_inline]] inline unsigned bitCount16(unsigned x)
{
    x -= x >> 1 & 0x5555u;
    x = (x & 0x3333u) + (x >> 2 & 0x3333u);
    x = (x + (x >> 4)) & 0x0F0Fu;
    return (x + (x >> 8)) & 0x1Fu;
}

// For the first `limit` (1 to 16) of the sixteen bytes at p, p[0] beginning a character: bit i
// set where p[i] begins one, and `size` the bytes those characters end in, `limit`, or one less
// when the last byte begins a character that may go on past them. 0 when the bytes hold anything
// but ASCII and two-byte characters whose first byte is C2 to DF (a lead of that range without
// its second byte is a character of its own and counts as one), which are always valid and
// always take two bytes. Reads all sixteen.
[[gnu::always_inline]] inline unsigned simpleStarts(const char* p, unsigned limit, unsigned& size)
{
#if defined(__SSE2__)
    const unsigned within = limit >= 16 ? 0xFFFFu : (1u << limit) - 1;
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const unsigned ascii = ~static_cast<unsigned>(_mm_movemask_epi8(bytes)) & within;
    unsigned starts = ascii;
    if (ascii != within) {
        // Signed bytes: 80..BF are -128..-65, C2..DF are -62..-33.
        const unsigned continuation = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmplt_epi8(bytes, _mm_set1_epi8(static_cast<char>(0xC0))))) & within;
        const unsigned lead = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(
            _mm_cmpgt_epi8(bytes, _mm_set1_epi8(static_cast<char>(0xC1))), _mm_cmplt_epi8(bytes, _mm_set1_epi8(static_cast<char>(0xE0)))))) & within;
        // Every byte of the three kinds, and every continuation right after a lead.
        if ((ascii | lead | continuation) != within || (continuation & ~(lead << 1)) != 0)
            return 0;
        starts = ascii | lead;
        if (lead >> (limit - 1) & 1) {
            size = limit - 1;
            return starts & (within >> 1);
        }
    }
    size = limit;
    return starts;
#else
    (void)p, (void)limit;
    size = 0;
    return 0;
#endif
}

// As advanceCounting for UTF-8 in data[0, end), from `from` on: where the character `count`
// characters after the one beginning at `from` begins, `end` when the text ends first; `passed`
// gets how many it went past. With `padded`, the bytes up to 15 past `end` may be read and `end`
// is where a character begins in what follows, so that the last bytes are counted sixteen at a
// time too.
template <bool padded>
inline std::size_t advance(const char* data, std::size_t from, std::size_t end, std::int64_t count, std::int64_t& passed) noexcept
{
    passed = 0;
    if (count <= 0 || from >= end)
        return std::min(from, end);
    const std::string_view s(data, end);
    std::size_t at = from;
    while (passed < count && at < end) {
        const std::size_t left = end - at;
        if (padded || left >= 16) {
            unsigned size = 0;
            if (const unsigned starts = simpleStarts(data + at, left >= 16 ? 16 : static_cast<unsigned>(left), size); starts != 0) {
                const auto inside = static_cast<std::int64_t>(bitCount16(starts));
                if (count - passed >= inside) {
                    passed += inside;
                    at += size;
                    continue;
                }
                // The character after the ones still to pass begins at the next start bit.
                unsigned rest = starts;
                for (std::int64_t still = count - passed; still > 0; --still)
                    rest &= rest - 1;
                passed = count;
                return at + static_cast<std::size_t>(__builtin_ctz(rest));
            }
            // Anything else: walked character by character past these bytes.
            const std::size_t past = at + (left >= 16 ? 16 : left);
            while (at < past && passed < count) {
                at += utf8CharacterSize(s, at);
                ++passed;
            }
            continue;
        }
        at += utf8CharacterSize(s, at);
        ++passed;
    }
    return at;
}

} // namespace utf8scan

// advanceCounting for UTF-8: where the character `count` characters after the one beginning at
// byte `from` begins, s.size() when the text ends first; `passed` gets how many it went past.
inline std::size_t advanceUtf8(std::string_view s, std::size_t from, std::int64_t count, std::int64_t& passed) noexcept
{
    return utf8scan::advance<false>(s.data(), from, s.size(), count, passed);
}

// The same in data[0, end) where the 15 bytes past `end` may be read and `end` is where a
// character begins in what follows: the block forms' input, counted up to a place in it.
inline std::size_t advanceUtf8Before(const char* data, std::size_t from, std::size_t end, std::int64_t count,
                                     std::int64_t& passed) noexcept
{
    return utf8scan::advance<true>(data, from, end, count, passed);
}

} // namespace linotvor
