#include "core/casefold.h"
#include <cstdint>

namespace linotvor {

namespace {

constexpr std::array<unsigned char, 256> makeTable()
{
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[c] = static_cast<unsigned char>(c);
    for (int c = 'A'; c <= 'Z'; ++c)
        table[c] = static_cast<unsigned char>(c + 32);
    for (int c = 0xC0; c <= 0xDF; ++c) // А..Я
        table[c] = static_cast<unsigned char>(c + 32);
    // Upper case, lower case: Ёё Ђђ Ѓѓ Љљ Њњ Ќќ Ћћ Џџ Ўў Јј Ґґ Єє Її Іі Ѕѕ
    constexpr unsigned char pairs[][2] = {
        {0xA8, 0xB8}, {0x80, 0x90}, {0x81, 0x83}, {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8D, 0x9D},
        {0x8E, 0x9E}, {0x8F, 0x9F}, {0xA1, 0xA2}, {0xA3, 0xBC}, {0xA5, 0xB4}, {0xAA, 0xBA},
        {0xAF, 0xBF}, {0xB2, 0xB3}, {0xBD, 0xBE},
    };
    for (const auto& pair : pairs)
        table[pair[0]] = pair[1];
    return table;
}

constexpr std::array<unsigned char, 256> kFold = makeTable();

} // namespace

const std::array<unsigned char, 256>& caseFoldTable() noexcept
{
    return kFold;
}

std::int64_t findTextIgnoringCase(std::string_view s, std::string_view t) noexcept
{
    if (s.empty())
        return 0;
    if (t.empty())
        return 1;
    if (t.size() > s.size())
        return 0;
    const unsigned char first = foldCase(static_cast<unsigned char>(t[0]));
    const std::size_t last = s.size() - t.size();
    for (std::size_t i = 0; i <= last; ++i) {
        if (foldCase(static_cast<unsigned char>(s[i])) != first)
            continue;
        std::size_t j = 1;
        while (j < t.size() && foldCase(s[i + j]) == foldCase(t[j]))
            ++j;
        if (j == t.size())
            return static_cast<std::int64_t>(i) + 1;
    }
    return 0;
}

} // namespace linotvor
