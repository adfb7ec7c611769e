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
#include "core/bytescan.h"
#include "core/characters.h"
#include "core/isa.h"
#include <cstddef>
#include <cstdint>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace linotvor {
inline namespace LINOTVOR_INSTRUCTIONS {

namespace utf8scan {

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

// The same for the first `count` (1 to 64) of the 64 bytes at p, `leadBefore` telling whether the
// byte before them is a lead of C2 to DF: true, with bit i of `starts` set where p[i] begins a
// character, when they hold only ASCII and such leads and each continuation byte follows a lead
// (a lead whose second byte is missing counts as a character of its own, and its first byte is
// the one set). False, `starts` 0, for anything else. Reads all 64.
[[gnu::always_inline]] inline bool simpleStarts64(const char* p, std::size_t count, bool leadBefore, std::uint64_t& starts)
{
#if defined(__SSE2__)
    // Signed bytes: 80..BF are -128..-65, C2..DF are -62..-33.
    std::uint64_t high = 0, continuation = 0, lead = 0;
#if defined(__AVX2__)
    for (unsigned i = 0; i < 64; i += 32) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
        auto bitsOf = [i](__m256i m) { return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(m))) << i; };
        high |= bitsOf(bytes);
        continuation |= bitsOf(_mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(0xC0)), bytes));
        lead |= bitsOf(_mm256_and_si256(_mm256_cmpgt_epi8(bytes, _mm256_set1_epi8(static_cast<char>(0xC1))),
                                        _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(0xE0)), bytes)));
    }
#else
    for (unsigned i = 0; i < 64; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        auto bitsOf = [i](__m128i m) { return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(m))) << i; };
        high |= bitsOf(bytes);
        continuation |= bitsOf(_mm_cmplt_epi8(bytes, _mm_set1_epi8(static_cast<char>(0xC0))));
        lead |= bitsOf(_mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(static_cast<char>(0xC1))),
                                     _mm_cmplt_epi8(bytes, _mm_set1_epi8(static_cast<char>(0xE0)))));
    }
#endif
    const std::uint64_t within = lowBits64(count);
    const bool simple = ((high & ~(continuation | lead)) & within) == 0
                        && ((continuation & ~(lead << 1 | static_cast<std::uint64_t>(leadBefore))) & within) == 0;
    starts = simple ? ~continuation & within : 0;
    return simple;
#else
    (void)p, (void)count, (void)leadBefore;
    starts = 0;
    return false;
#endif
}

// Whether c is a lead of a two-byte character, C2 to DF.
[[gnu::always_inline]] inline bool isTwoByteLead(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return b >= 0xC2 && b <= 0xDF;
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
                const auto inside = static_cast<std::int64_t>(bitCount64(starts));
                if (count - passed >= inside) {
                    passed += inside;
                    at += size;
                    continue;
                }
                // The character after the ones still to pass begins at the start bit of that rank.
                const auto still = static_cast<std::size_t>(count - passed);
                passed = count;
                return at + nthBit64(starts, still);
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

} // namespace LINOTVOR_INSTRUCTIONS
} // namespace linotvor
