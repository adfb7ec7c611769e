#pragma once
// Characters in a line of bytes. In a single-byte code page every byte is one. In UTF-8 a valid
// sequence is one (the shortest form, no surrogate, at most U+10FFFF) and every byte outside a
// valid sequence is one of its own, so an invalid byte is carried through as it is.
#include "core/convention.h"
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace linotvor {

// Bytes of the UTF-8 character that begins at s[at] (at < s.size()): 1 to 4.
std::size_t utf8CharacterSize(std::string_view s, std::size_t at) noexcept;

// Where the character `count` characters after the one beginning at byte `from` begins; s.size()
// when the text ends first.
std::size_t advanceCharacters(std::string_view s, std::size_t from, std::int64_t count, Characters characters) noexcept;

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
