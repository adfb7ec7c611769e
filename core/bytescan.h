#pragma once
// Looking for one byte many bytes at a time: the masks every scanner of the program builds on,
// and finding every place of one byte in a short range.
#include "core/isa.h"
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#include <immintrin.h>
#endif

namespace linotvor {
inline namespace LINOTVOR_INSTRUCTIONS {

// Bit i set where p[i] == c, for i in [0, 16); reads sixteen bytes.
[[gnu::always_inline]] inline unsigned matchMask16(const char* p, char c)
{
#if defined(__SSE2__)
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(c))));
#else
    unsigned mask = 0;
    for (unsigned i = 0; i < 16; ++i)
        mask |= static_cast<unsigned>(p[i] == c) << i;
    return mask;
#endif
}

#if defined(__SSE2__)
// The same against c already in every byte of `bytes`: a mask made again and again for the same
// byte loads it instead of spreading it anew.
[[gnu::always_inline]] inline unsigned matchMask16(const char* p, __m128i bytes)
{
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), bytes)));
}
#endif

#if defined(__AVX2__)
// Bit i set where p[i] == c, for i in [0, 32); reads 32 bytes.
[[gnu::always_inline]] inline std::uint64_t matchMask32(const char* p, __m256i bytes)
{
    const __m256i loaded = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(loaded, bytes)));
}
#endif

// Bit i set where p[i] == c, for i in [0, 64); reads 64 bytes.
[[gnu::always_inline]] inline std::uint64_t matchMask64(const char* p, char c)
{
#if defined(__AVX2__)
    const __m256i bytes = _mm256_set1_epi8(c);
    return matchMask32(p, bytes) | matchMask32(p + 32, bytes) << 32;
#else
    std::uint64_t mask = 0;
    for (unsigned i = 0; i < 64; i += 16)
        mask |= static_cast<std::uint64_t>(matchMask16(p + i, c)) << i;
    return mask;
#endif
}

// The bits set, counted in the register: without POPCNT in the target, __builtin_popcountll is
// a call.
[[gnu::always_inline]] inline std::size_t bitCount64(std::uint64_t x)
{
#if defined(__POPCNT__)
    return static_cast<std::size_t>(__builtin_popcountll(x));
#else
    x -= x >> 1 & 0x5555555555555555;
    x = (x & 0x3333333333333333) + (x >> 2 & 0x3333333333333333);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0F;
    return static_cast<std::size_t>(x * 0x0101010101010101 >> 56);
#endif
}

// The first `count` bits (0 to 64).
[[gnu::always_inline]] inline std::uint64_t lowBits64(std::size_t count)
{
    return count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
}

// Where the bit of rank r (from 0) of each byte stands, for the bytes with more than r bits set.
inline constexpr auto kBitOfRank = [] {
    std::array<std::array<std::uint8_t, 8>, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        unsigned rank = 0;
        for (unsigned bit = 0; bit < 8; ++bit)
            if (byte >> bit & 1)
                table[byte][rank++] = static_cast<std::uint8_t>(bit);
    }
    return table;
}();

// Where the bit of rank k (from 0) of x stands, k below bitCount64(x): BMI2 deposits bit k on it;
// without BMI2, the byte that holds it from the running counts of bytes, then the bit in a table.
[[gnu::always_inline]] inline std::size_t nthBit64(std::uint64_t x, std::size_t k)
{
#if defined(__BMI2__)
    return static_cast<std::size_t>(__builtin_ctzll(_pdep_u64(std::uint64_t{1} << k, x)));
#else
    constexpr std::uint64_t ones = 0x0101010101010101, highs = 0x8080808080808080;
    std::uint64_t s = x - (x >> 1 & 0x5555555555555555);
    s = (s & 0x3333333333333333) + (s >> 2 & 0x3333333333333333);
    s = (s + (s >> 4)) & 0x0F0F0F0F0F0F0F0F;
    const std::uint64_t through = s * ones; // byte i: the bits set in bytes 0 to i
    // The bytes whose running count is at most k lie before the one that holds the bit.
    const std::uint64_t before = ((k * ones | highs) - through) & highs;
    const std::size_t byte = static_cast<std::size_t>((before >> 7) * ones >> 56);
    const std::size_t below = static_cast<std::size_t>((through << 8) >> (8 * byte) & 0xFF); // in bytes before it
    return 8 * byte + kBitOfRank[x >> (8 * byte) & 0xFF][k - below];
#endif
}

// Calls found(i) for each i in [from, end) where data[i] == c, in order, while it returns true;
// for lines of a few dozen bytes this costs less than one memchr call per place. Reads only
// inside the range. Returns false when found stopped it.

template <class Found>
inline bool forEachByte(const char* data, std::size_t from, std::size_t end, char c, Found&& found)
{
#if defined(__SSE2__)
    if (end - from >= 16) {
        auto matches = [&](std::size_t at) { return matchMask16(data + at, c); };
        auto report = [&](unsigned mask, std::size_t base) {
            for (; mask != 0; mask &= mask - 1)
                if (!found(base + static_cast<std::size_t>(__builtin_ctz(mask))))
                    return false;
            return true;
        };
        std::size_t i = from;
        for (; i + 16 <= end; i += 16)
            if (!report(matches(i), i))
                return false;
        // The last bytes: the sixteen ending at `end`, without those already looked at.
        return i == end || report(matches(end - 16) >> (16 - (end - i)), i);
    }
#endif
    for (const char* p = data + from; p < data + end; ++p) {
        p = static_cast<const char*>(std::memchr(p, c, static_cast<std::size_t>(data + end - p)));
        if (!p)
            return true;
        if (!found(static_cast<std::size_t>(p - data)))
            return false;
    }
    return true;
}

} // namespace LINOTVOR_INSTRUCTIONS
} // namespace linotvor
