/*
 * Measures, cuts and searches byte strings by character. Columns and counts are turned into byte
 * offsets by advanceCharacters, and the bytes between two offsets are copied out. The cuts check
 * their arguments before walking the string. A search goes the other way, from a byte offset to a
 * column.
 */
#include "core/text.h"
#include "core/characters.h"
#include "core/failure.h"
#include <algorithm>

namespace linotvor {

std::int64_t TextLength(std::string_view s, Characters characters) noexcept
{
    if (characters == Characters::SingleByte)
        return static_cast<std::int64_t>(s.size());
    std::int64_t count = 0;
    advanceCounting(s, 0, static_cast<std::int64_t>(s.size()), Characters::Utf8, count);
    return count;
}

Text MidText(std::string_view s, std::int64_t p, std::int64_t n, Characters characters)
{
    if (p < 1)
        throw Failure(Cause::UnfitSettings, "MidText: start before the first column");
    if (n < 0)
        throw Failure(Cause::UnfitSettings, "MidText: negative length");
    const std::size_t start = advanceCharacters(s, 0, p - 1, characters);
    return Text(s.substr(start, advanceCharacters(s, start, n, characters) - start));
}

Text LeftText(std::string_view s, std::int64_t n, Characters characters)
{
    if (n < 0)
        throw Failure(Cause::UnfitSettings, "LeftText: negative length");
    return Text(s.substr(0, advanceCharacters(s, 0, n, characters)));
}

Text RightText(std::string_view s, std::int64_t n, Characters characters)
{
    return RightText(s, n, TextLength(s, characters), characters);
}

Text RightText(std::string_view s, std::int64_t n, std::int64_t length, Characters characters)
{
    if (n < 0)
        throw Failure(Cause::UnfitSettings, "RightText: negative length");
    // An n above the length skips 0 characters: length 3 and n 5 take the whole string.
    return Text(s.substr(advanceCharacters(s, 0, std::max<std::int64_t>(0, length - n), characters)));
}

std::int64_t FindText(std::string_view s, std::string_view t, Characters characters) noexcept
{
    // Without this an empty t would be found at offset 0 of an empty s and give 1.
    if (s.empty())
        return 0;
    if (characters == Characters::SingleByte) {
        const std::size_t at = s.find(t);
        return at == std::string_view::npos ? 0 : static_cast<std::int64_t>(at) + 1;
    }
    // Every place where t's bytes stand, until one begins a character of s.
    std::size_t boundary = 0;
    std::int64_t column = 1;
    for (std::size_t at = s.find(t); at != std::string_view::npos; at = s.find(t, at + 1)) {
        // The boundary only moves forward and keeps its column between candidates, so s is walked
        // at most once. If it steps past `at`, the match begins inside a character and the next
        // one is tried.
        while (boundary < at) {
            boundary += utf8CharacterSize(s, boundary);
            ++column;
        }
        if (boundary == at)
            return column;
    }
    return 0;
}

} // namespace linotvor
