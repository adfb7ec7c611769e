#include "core/characters.h"
#include "core/failure.h"
#include <algorithm>

namespace linotvor {

bool isValidUtf8(std::string_view s) noexcept
{
    for (std::size_t at = 0; at < s.size();) {
        const auto c = static_cast<unsigned char>(s[at]);
        if (c < 0x80) {
            ++at;
            continue;
        }
        const std::size_t size = utf8CharacterSize(s, at);
        if (size == 1)
            return false;
        at += size;
    }
    return true;
}

std::int64_t characterCount(std::string_view s, Characters characters) noexcept
{
    if (characters == Characters::SingleByte)
        return static_cast<std::int64_t>(s.size());
    std::int64_t count = 0;
    advanceCounting(s, 0, static_cast<std::int64_t>(s.size()), Characters::Utf8, count);
    return count;
}

std::string_view midCharacters(std::string_view s, std::int64_t p, std::int64_t n, Characters characters)
{
    if (p < 1)
        throw Failure(Cause::UnfitSettings, "MidText: start before the first column");
    if (n < 0)
        throw Failure(Cause::UnfitSettings, "MidText: negative length");
    const std::size_t start = advanceCharacters(s, 0, p - 1, characters);
    return s.substr(start, advanceCharacters(s, start, n, characters) - start);
}

std::string_view leftCharacters(std::string_view s, std::int64_t n, Characters characters)
{
    if (n < 0)
        throw Failure(Cause::UnfitSettings, "LeftText: negative length");
    return s.substr(0, advanceCharacters(s, 0, n, characters));
}

std::string_view rightCharacters(std::string_view s, std::int64_t n, Characters characters)
{
    return rightCharacters(s, n, characterCount(s, characters), characters);
}

std::string_view rightCharacters(std::string_view s, std::int64_t n, std::int64_t length, Characters characters)
{
    if (n < 0)
        throw Failure(Cause::UnfitSettings, "RightText: negative length");
    return s.substr(advanceCharacters(s, 0, std::max<std::int64_t>(0, length - n), characters));
}

std::int64_t findCharacters(std::string_view s, std::string_view t, Characters characters) noexcept
{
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
