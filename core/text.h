#pragma once
// Texts are strings of bytes in the file's code page. The primitives count characters of that
// code page (core/characters.h: in a single-byte one a byte is a character) and columns count
// from 1.
#include "core/convention.h"
#include <cstdint>
#include <string>
#include <string_view>

namespace linotvor {

using Text = std::string;

std::int64_t TextLength(std::string_view s, Characters characters = Characters::SingleByte) noexcept;
// At most n characters from column p; "" when p is past the end. Fails if p < 1 or n < 0.
Text MidText(std::string_view s, std::int64_t p, std::int64_t n, Characters characters = Characters::SingleByte);
// First / last n characters, all of them when n is larger. Fail if n < 0.
Text LeftText(std::string_view s, std::int64_t n, Characters characters = Characters::SingleByte);
Text RightText(std::string_view s, std::int64_t n, Characters characters = Characters::SingleByte);
// The same for an s of `length` characters, already counted.
Text RightText(std::string_view s, std::int64_t n, std::int64_t length, Characters characters);
// Column of the first t in s, exact codes, found only where a character of s begins; 0 if absent
// or s empty; 1 if t is empty and s is not.
std::int64_t FindText(std::string_view s, std::string_view t, Characters characters = Characters::SingleByte) noexcept;

} // namespace linotvor
