#pragma once
// Counting UTF-8 characters sixteen bytes at a time, for the search window's and the cut's bytes:
// where the bytes hold only ASCII and two-byte characters (Cyrillic, Greek, most of Europe), the
// characters are the bytes that are not of the form 10xxxxxx, a mask and a bit count. Anything
// else (longer characters, bytes outside a valid sequence) is walked as advanceCounting walks it,
// which stays the reference this form is checked against.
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

// For the sixteen bytes at p, p[0] beginning a character: bit i set where p[i] begins one, and
// `size` the bytes those characters end in, 16, or 15 when the last byte begins a character that
// may go on past them. 0 when the bytes hold anything but ASCII and two-byte characters whose
// first byte is C2 to DF (a lead of that range without its second byte is a character of its own
// and counts as one), which are always valid and always take two bytes.
[[gnu::always_inline]] inline unsigned simpleStarts(const char* p, unsigned& size)
{
#if defined(__SSE2__)
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(bytes));
    const unsigned ascii = ~high & 0xFFFFu;
    if (ascii == 0xFFFFu) {
        size = 16;
        return 0xFFFFu;
    }
    // Signed bytes: 80..BF are -128..-65, C2..DF are -62..-33.
    const unsigned continuation = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmplt_epi8(bytes, _mm_set1_epi8(static_cast<char>(0xC0)))));
    const unsigned lead = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(
        _mm_cmpgt_epi8(bytes, _mm_set1_epi8(static_cast<char>(0xC1))), _mm_cmplt_epi8(bytes, _mm_set1_epi8(static_cast<char>(0xE0))))));
    // Every byte of the three kinds, and every continuation right after a lead.
    if ((ascii | lead | continuation) != 0xFFFFu || (continuation & ~(lead << 1)) != 0)
        return 0;
    const unsigned starts = ascii | lead;
    if (lead >> 15) {
        size = 15;
        return starts & 0x7FFFu;
    }
    size = 16;
    return starts;
#else
    (void)p;
    size = 0;
    return 0;
#endif
}

} // namespace utf8scan

// advanceCounting for UTF-8: where the character `count` characters after the one beginning at
// byte `from` begins, s.size() when the text ends first; `passed` gets how many it went past.
inline std::size_t advanceUtf8(std::string_view s, std::size_t from, std::int64_t count, std::int64_t& passed) noexcept
{
    passed = 0;
    if (count <= 0 || from >= s.size())
        return std::min(from, s.size());
    const char* const data = s.data();
    std::size_t at = from;
    while (passed < count && at < s.size()) {
        if (s.size() - at >= 16) {
            unsigned size = 0;
            if (const unsigned starts = utf8scan::simpleStarts(data + at, size); starts != 0) {
                const auto inside = static_cast<std::int64_t>(utf8scan::bitCount16(starts));
                if (count - passed >= inside) {
                    passed += inside;
                    at += size;
                    continue;
                }
                // The character after the ones still to pass begins at the next start bit.
                unsigned rest = starts;
                for (std::int64_t left = count - passed; left > 0; --left)
                    rest &= rest - 1;
                passed = count;
                return at + static_cast<std::size_t>(__builtin_ctz(rest));
            }
            // Anything else: walked character by character past these sixteen bytes.
            const std::size_t past = at + 16;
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

} // namespace linotvor
