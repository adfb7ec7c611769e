/*
 * Searches text without regard to case, by folding both sides through tables and comparing the
 * results. findIgnoringCase settles empty and oversized input, then scans byte by byte for
 * single-byte text or character by character for UTF-8. The UTF-8 scan filters on the folded first
 * character and leaves the full comparison to matchesUtf8At. The built-in Windows-1251 fold serves
 * conventions that bring no table of their own.
 */
#include "core/casefold.h"
#include "core/characters.h"
#include <cstdint>
#include <cstring>

namespace linotvor {

namespace {

constexpr std::array<unsigned char, 256> makeTable()
{
    // Every byte first maps to itself, so digits, signs and lower-case letters stay as they are;
    // the steps below overwrite upper-case entries only.
    std::array<unsigned char, 256> table{};
    for (std::size_t c = 0; c < 256; ++c)
        table[c] = static_cast<unsigned char>(c);
    for (std::size_t c = 'A'; c <= 'Z'; ++c)
        table[c] = static_cast<unsigned char>(c + 32);
    for (std::size_t c = 0xC0; c <= 0xDF; ++c) // А..Я
        table[c] = static_cast<unsigned char>(c + 32);
    // Upper case, lower case: Ёё Ђђ Ѓѓ Љљ Њњ Ќќ Ћћ Џџ Ўў Јј Ґґ Єє Її Іі Ѕѕ
    constexpr unsigned char pairs[][2] = {
        {0xA8, 0xB8}, {0x80, 0x90}, {0x81, 0x83}, {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8D, 0x9D},
        {0x8E, 0x9E}, {0x8F, 0x9F}, {0xA1, 0xA2}, {0xA3, 0xBC}, {0xA5, 0xB4}, {0xAA, 0xBA},
        {0xAF, 0xBF}, {0xB2, 0xB3}, {0xBD, 0xBE},
    };
    for (const auto& pair : pairs)
        table[pair[0]] = pair[1];
    return table;
}

constexpr std::array<unsigned char, 256> kFold = makeTable();

CaseFold makeWindows1251Fold()
{
    CaseFold fold;
    fold.bytes = kFold;
    // Two-byte characters fold to themselves here, so with this fold they match only in the same
    // case.
    for (std::size_t c = 0; c < fold.twoBytes.size(); ++c)
        fold.twoBytes[c] = static_cast<char16_t>(c);
    return fold;
}

constexpr std::size_t npos = std::string_view::npos;

// The folded code point of the two-byte UTF-8 character at p.
inline char16_t foldTwoBytes(const CaseFold& fold, const char* p) noexcept
{
    // Five bits of the lead byte and six of the next give an index from 0 to 0x7FF: D0 90 becomes
    // 0x10 << 6 | 0x10 = 0x410.
    const unsigned code = (static_cast<unsigned char>(p[0]) & 0x1Fu) << 6 | (static_cast<unsigned char>(p[1]) & 0x3Fu);
    return fold.twoBytes[code];
}

std::size_t findSingleBytes(std::string_view s, std::string_view t, const std::array<unsigned char, 256>& fold) noexcept
{
    const unsigned char first = fold[static_cast<unsigned char>(t[0])];
    // Needs t no longer than s, or the unsigned subtraction wraps; findIgnoringCase checks that
    // first, and that t is not empty.
    const std::size_t last = s.size() - t.size();
    for (std::size_t i = 0; i <= last; ++i) {
        if (fold[static_cast<unsigned char>(s[i])] != first)
            continue;
        std::size_t j = 1;
        while (j < t.size() && fold[static_cast<unsigned char>(s[i + j])] == fold[static_cast<unsigned char>(t[j])])
            ++j;
        if (j == t.size())
            return i;
    }
    return npos;
}

// The character of `size` bytes at p as one number, folded.
inline std::uint32_t foldedCharacter(const char* p, std::size_t size, const CaseFold& fold) noexcept
{
    if (size == 1)
        return fold.bytes[static_cast<unsigned char>(*p)];
    if (size == 2)
        return foldTwoBytes(fold, p);
    // Longer characters are packed unfolded, so they match only byte for byte.
    std::uint32_t bytes = 0;
    for (std::size_t i = 0; i < size; ++i)
        bytes = bytes << 8 | static_cast<unsigned char>(p[i]);
    return bytes;
}

// Only where a character like t's first stands is the rest compared.
std::size_t findUtf8(std::string_view s, std::string_view t, const CaseFold& fold) noexcept
{
    const std::size_t firstSize = utf8CharacterSize(t, 0);
    const std::uint32_t first = foldedCharacter(t.data(), firstSize, fold);
    for (std::size_t at = 0; at + t.size() <= s.size();) {
        const std::size_t size = utf8CharacterSize(s, at);
        if (size == firstSize && foldedCharacter(s.data() + at, size, fold) == first && matchesUtf8At(s, at, t, fold))
            return at;
        // Stepping by whole characters keeps a match from beginning inside one.
        at += size;
    }
    return npos;
}

} // namespace

bool matchesUtf8At(std::string_view s, std::size_t at, std::string_view t, const CaseFold& fold) noexcept
{
    std::size_t j = 0;
    while (j < t.size()) {
        if (at >= s.size())
            return false;
        const std::size_t size = utf8CharacterSize(t, j);
        // Sizes must agree before bytes are compared, so a match covers exactly t.size() bytes of
        // s, which the loop bound in findUtf8 relies on.
        if (utf8CharacterSize(s, at) != size)
            return false;
        if (size == 1) {
            if (fold.bytes[static_cast<unsigned char>(s[at])] != fold.bytes[static_cast<unsigned char>(t[j])])
                return false;
        } else if (size == 2) {
            if (foldTwoBytes(fold, s.data() + at) != foldTwoBytes(fold, t.data() + j))
                return false;
        } else if (std::memcmp(s.data() + at, t.data() + j, size) != 0) {
            return false;
        }
        at += size;
        j += size;
    }
    return true;
}

const CaseFold& windows1251CaseFold() noexcept
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const CaseFold fold = makeWindows1251Fold();
    return fold;
}

const CaseFold& caseFoldOf(const TextConvention& convention) noexcept
{
    return convention.caseFold ? *convention.caseFold : windows1251CaseFold();
}

std::size_t findIgnoringCase(std::string_view s, std::string_view t, const CaseFold& fold, Characters characters) noexcept
{
    // Tested before the empty t below, so an empty s gives npos even for an empty t.
    if (s.empty() || t.size() > s.size())
        return npos;
    if (t.empty())
        return 0;
    return characters == Characters::SingleByte ? findSingleBytes(s, t, fold.bytes) : findUtf8(s, t, fold);
}

} // namespace linotvor
