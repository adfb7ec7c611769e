#pragma once
// Case rules of Windows-1251 as data: every byte's lower-case partner, the byte itself when it
// has none. Latin A-Z, Cyrillic А-Я with Ё, and the other letters of the code page that pair.
#include <array>
#include <cstdint>
#include <string_view>

namespace linotvor {

const std::array<unsigned char, 256>& caseFoldTable() noexcept;

inline unsigned char foldCase(unsigned char c) noexcept { return caseFoldTable()[c]; }
inline char foldCase(char c) noexcept { return static_cast<char>(foldCase(static_cast<unsigned char>(c))); }

// Column of the first t in s regardless of case, as FindText counts columns.
std::int64_t findTextIgnoringCase(std::string_view s, std::string_view t) noexcept;

} // namespace linotvor
