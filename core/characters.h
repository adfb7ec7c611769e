#pragma once
// Characters in a line of bytes. In a single-byte code page every byte is one. In UTF-8 a valid
// sequence is one (the shortest form, no surrogate, at most U+10FFFF) and every byte outside a
// valid sequence is one of its own, so an invalid byte is carried through as it is.
#include "core/convention.h"
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <string_view>

namespace linotvor {

// Bytes of the UTF-8 character that begins at s[at] (at < s.size()): 1 to 4. Inline: the column
// window and the cut call it once per character of a line.
inline std::size_t utf8CharacterSize(std::string_view s, std::size_t at) noexcept
{
    auto continues = [&](std::size_t i, unsigned char low = 0x80, unsigned char high = 0xBF) {
        if (i >= s.size())
            return false;
        const auto c = static_cast<unsigned char>(s[i]);
        return c >= low && c <= high;
    };
    const auto c = static_cast<unsigned char>(s[at]);
    if (c < 0xC2 || c > 0xF4)
        return 1; // ASCII, a continuation byte alone, or a byte no sequence begins with
    if (c <= 0xDF)
        return continues(at + 1) ? 2 : 1;
    // The second byte's range rules out overlong forms, surrogates and code points past U+10FFFF.
    const unsigned char low = c == 0xE0 ? 0xA0 : c == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = c == 0xED ? 0x9F : c == 0xF4 ? 0x8F : 0xBF;
    if (!continues(at + 1, low, high) || !continues(at + 2))
        return 1;
    if (c <= 0xEF)
        return 3;
    return continues(at + 3) ? 4 : 1;
}


// Where the character `count` characters after the one beginning at byte `from` begins; s.size()
// when the text ends first. `passed` gets how many characters it went past. Inline, as the
// character's size: a search window is found this way on every line.
inline std::size_t advanceCounting(std::string_view s, std::size_t from, std::int64_t count, Characters characters,
                                   std::int64_t& passed) noexcept
{
    passed = 0;
    if (count <= 0 || from >= s.size())
        return std::min(from, s.size());
    if (characters == Characters::SingleByte) {
        const std::size_t left = s.size() - from;
        const std::size_t step = static_cast<std::uint64_t>(count) < left ? static_cast<std::size_t>(count) : left;
        passed = static_cast<std::int64_t>(step);
        return from + step;
    }
    std::size_t at = from;
    for (; at < s.size() && passed < count; ++passed) {
        const auto c = static_cast<unsigned char>(s[at]);
        if (c >= 0xE0) {
            at += utf8CharacterSize(s, at);
            continue;
        }
        // ASCII and two-byte letters mix within a word's reach: without a branch between them.
        const auto next = static_cast<unsigned char>(at + 1 < s.size() ? s[at + 1] : 0);
        at += 1 + static_cast<std::size_t>((static_cast<unsigned>(c - 0xC2) <= 0xDF - 0xC2) & ((next & 0xC0) == 0x80));
    }
    return at;
}

inline std::size_t advanceCharacters(std::string_view s, std::size_t from, std::int64_t count, Characters characters) noexcept
{
    std::int64_t passed = 0;
    return advanceCounting(s, from, count, characters, passed);
}

std::int64_t characterCount(std::string_view s, Characters characters) noexcept;

// Every byte is part of a valid UTF-8 sequence.
bool isValidUtf8(std::string_view s) noexcept;

// A text of ASCII alone has as many characters as bytes in every code page.
inline bool isAscii(std::string_view s) noexcept
{
    for (const char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// The text primitives of core/text.h counting characters of the convention.
std::string_view midCharacters(std::string_view s, std::int64_t p, std::int64_t n, Characters characters);
std::string_view leftCharacters(std::string_view s, std::int64_t n, Characters characters);
std::string_view rightCharacters(std::string_view s, std::int64_t n, Characters characters);
// Column of the first t in s, counted in characters; 0 if absent or s empty; 1 if t is empty.
std::int64_t findCharacters(std::string_view s, std::string_view t, Characters characters) noexcept;

} // namespace linotvor
