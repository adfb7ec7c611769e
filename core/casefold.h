#pragma once
// Case rules of Windows-1251 as data: every byte's lower-case partner, the byte itself when it
// has none. Latin A-Z, Cyrillic А-Я with Ё, and the other letters of the code page that pair.
// Other code pages bring their own rules as a CaseFold (core/convention.h).
#include "core/convention.h"
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace linotvor {

// The rules of Windows-1251, two-byte UTF-8 characters without partners.
const CaseFold& windows1251CaseFold() noexcept;
const CaseFold& caseFoldOf(const TextConvention& convention) noexcept;

// Index of the first byte of the first t in s regardless of case, found only where a character of
// s begins; npos if none or s is empty; 0 if t is empty and s is not.
std::size_t findIgnoringCase(std::string_view s, std::string_view t, const CaseFold& fold, Characters characters) noexcept;

// Whether t stands at s[at] in UTF-8, character by character regardless of case.
bool matchesUtf8At(std::string_view s, std::size_t at, std::string_view t, const CaseFold& fold) noexcept;

} // namespace linotvor
