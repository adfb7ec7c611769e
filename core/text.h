#pragma once
// Texts are strings of Windows-1251 bytes: one byte is one character, columns count from 1.
#include <cstdint>
#include <string>
#include <string_view>

namespace linotvor {

using Text = std::string;

std::int64_t TextLength(std::string_view s) noexcept;
// At most n characters from column p; "" when p is past the end. Fails if p < 1 or n < 0.
Text MidText(std::string_view s, std::int64_t p, std::int64_t n);
// First / last n characters, all of them when n is larger. Fail if n < 0.
Text LeftText(std::string_view s, std::int64_t n);
Text RightText(std::string_view s, std::int64_t n);
// Column of the first t in s, exact codes; 0 if absent or s empty; 1 if t is empty and s is not.
std::int64_t FindText(std::string_view s, std::string_view t) noexcept;

} // namespace linotvor
