#pragma once
// Looking for one byte many bytes at a time: the masks every scanner of the program builds on,
// and finding every place of one byte in a short range.
#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace linotvor {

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

// Bit i set where p[i] == c, for i in [0, 64); reads 64 bytes.
[[gnu::always_inline]] inline std::uint64_t matchMask64(const char* p, char c)
{
    std::uint64_t mask = 0;
    for (unsigned i = 0; i < 64; i += 16)
        mask |= static_cast<std::uint64_t>(matchMask16(p + i, c)) << i;
    return mask;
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

} // namespace linotvor
