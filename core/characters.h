#pragma once
// Characters in a line of bytes. In a single-byte code page every byte is one. In UTF-8 a valid
// sequence is one (the shortest form, no surrogate, at most U+10FFFF) and every byte outside a
// valid sequence is one of its own, so an invalid byte is carried through as it is.
#include "core/convention.h"
#include <cstddef>
#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace linotvor {

namespace utf8detail {

// What a first byte says of its sequence: how long it is (1 for a byte no sequence begins with)
// and which second bytes it takes, which rules out overlong forms, surrogates and code points
// past U+10FFFF.
struct Lead {
    unsigned char size = 1, low = 0x80, high = 0xBF;
};

constexpr std::array<Lead, 256> makeLeads()
{
    std::array<Lead, 256> leads{};
    for (int c = 0xC2; c <= 0xF4; ++c)
        leads[static_cast<std::size_t>(c)].size = c <= 0xDF ? 2 : c <= 0xEF ? 3 : 4;
    leads[0xE0].low = 0xA0;
    leads[0xED].high = 0x9F;
    leads[0xF0].low = 0x90;
    leads[0xF4].high = 0x8F;
    return leads;
}

inline constexpr std::array<Lead, 256> kLeads = makeLeads();

} // namespace utf8detail

// Bytes of the UTF-8 character that begins at s[at] (at < s.size()): 1 to 4. Inline: the column
// window and the cut call it once per character of a line.
inline std::size_t utf8CharacterSize(std::string_view s, std::size_t at) noexcept
{
    const utf8detail::Lead lead = utf8detail::kLeads[static_cast<unsigned char>(s[at])];
    if (lead.size == 1 || s.size() - at < lead.size)
        return 1;
    const auto second = static_cast<unsigned char>(s[at + 1]);
    if (second < lead.low || second > lead.high)
        return 1;
    for (std::size_t i = 2; i < lead.size; ++i)
        if ((static_cast<unsigned char>(s[at + i]) & 0xC0) != 0x80)
            return 1;
    return lead.size;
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

} // namespace linotvor
