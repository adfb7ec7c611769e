/*
 * Steps through a text one character at a time and gives up at the first byte outside a valid
 * UTF-8 sequence.
 */
#include "core/characters.h"

namespace linotvor {

bool isValidUtf8(std::string_view s) noexcept
{
    for (std::size_t at = 0; at < s.size();) {
        const auto c = static_cast<unsigned char>(s[at]);
        if (c < 0x80) {
            ++at;
            continue;
        }
        // ASCII was passed above, so a size of 1 here means a stray byte or a broken or cut-off
        // sequence.
        const std::size_t size = utf8CharacterSize(s, at);
        if (size == 1)
            return false;
        at += size;
    }
    return true;
}

} // namespace linotvor
