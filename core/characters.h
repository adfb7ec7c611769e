#pragma once
// Characters in a line of bytes. In a single-byte code page every byte is one. In UTF-8 a valid
// sequence is one (the shortest form, no surrogate, at most U+10FFFF) and every byte outside a
// valid sequence is one of its own, so an invalid byte is carried through as it is.
#include "core/convention.h"
#include <cstddef>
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
// when the text ends first.
std::size_t advanceCharacters(std::string_view s, std::size_t from, std::int64_t count, Characters characters) noexcept;

// As advanceCharacters, also giving how many characters it went past.
std::size_t advanceCounting(std::string_view s, std::size_t from, std::int64_t count, Characters characters,
                            std::int64_t& passed) noexcept;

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
