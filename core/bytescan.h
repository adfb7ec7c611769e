#pragma once
// Finding every place of one byte in a short range, sixteen bytes at a time: for lines of a few
// dozen bytes this costs less than one memchr call per place. Reads only inside the range.
#include <cstddef>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace linotvor {

// Calls found(i) for each i in [from, end) where data[i] == c, in order, while it returns true.
// Returns false when found stopped it.
template <class Found>
inline bool forEachByte(const char* data, std::size_t from, std::size_t end, char c, Found&& found)
{
#if defined(__SSE2__)
    if (end - from >= 16) {
        const __m128i needle = _mm_set1_epi8(c);
        auto matches = [&](std::size_t at) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
            return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, needle)));
        };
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
