#include "core/charactersize.h"
#include "core/characters.h"
#include "core/failure.h"
#include "core/filesystem.h"
#include <cstring>
#include <memory>

namespace linotvor {

namespace {

constexpr std::size_t kReadSize = std::size_t{256} << 10;   // as the channels read: the disk's pace, not the loop's
constexpr std::size_t kLongestCharacter = 4;
constexpr std::size_t kMostKept = 2 * kLongestCharacter - 2;   // see lastCharacterStart

// The characters of a text counted at once.
std::int64_t charactersIn(std::string_view s, Characters characters)
{
    std::int64_t count = 0;
    advanceCounting(s, 0, static_cast<std::int64_t>(s.size()), characters, count);
    return count;
}

bool continues(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// A place at or up to three bytes before `end` where a character begins, so that the bytes before
// it count alike whatever follows: a byte that continues no sequence always begins a character,
// and so does one after three that continue one.
std::size_t lastCharacterStart(const char* bytes, std::size_t end)
{
    std::size_t at = end;
    for (std::size_t back = 0; back < kLongestCharacter - 1 && at > 0 && continues(bytes[at]); ++back)
        --at;
    return continues(bytes[at]) ? end : at;
}

} // namespace

std::int64_t FileSizeInCharacters(const std::string& path, Characters characters)
{
    if (characters == Characters::SingleByte)
        return FileSize(path);
    const Descriptor file = openRegularFileOrFail(path);
    const auto buffer = failOnExhaustion([] { return std::make_unique<char[]>(kReadSize + kMostKept); });
    char* const bytes = buffer.get();
    std::int64_t count = 0;
    std::size_t kept = 0;   // the start of a character the last read may have cut, moved to the front
    for (;;) {
        std::size_t got = 0;
        if (const int error = readAll(file.get(), bytes + kept, kReadSize, got))
            throw systemFailure("read", error);
        const std::size_t end = kept + got;
        if (got == 0) {
            count += charactersIn(std::string_view(bytes, end), characters);
            return count;
        }
        const std::size_t cut = end < kLongestCharacter ? 0 : lastCharacterStart(bytes, end - (kLongestCharacter - 1));
        count += charactersIn(std::string_view(bytes, cut), characters);
        kept = end - cut;
        std::memmove(bytes, bytes + cut, kept);
    }
}

} // namespace linotvor
