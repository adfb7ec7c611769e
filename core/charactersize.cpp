#include "core/charactersize.h"
#include "core/characters.h"
#include "core/failure.h"
#include "core/filesystem.h"
#include <cerrno>
#include <fcntl.h>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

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

class OpenFile {
public:
    explicit OpenFile(const std::string& path)
    {
        checkPath(path);
        fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);   // a FIFO never blocks
        if (fd_ < 0)
            throw systemFailure("open");
        struct stat status {};
        if (::fstat(fd_, &status) != 0)
            throw systemFailure("fstat");
        if (!S_ISREG(status.st_mode))
            throw Failure(causeOfKind(status.st_mode), "not a regular file");
    }
    ~OpenFile() { ::close(fd_); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    // Up to `size` bytes; 0 at the end.
    std::size_t read(char* into, std::size_t size)
    {
        ssize_t n;
        do
            n = ::read(fd_, into, size);
        while (n < 0 && errno == EINTR);
        if (n < 0)
            throw systemFailure("read");
        return static_cast<std::size_t>(n);
    }

private:
    int fd_ = -1;
};

} // namespace

std::int64_t FileSizeInCharacters(const std::string& path, Characters characters)
{
    if (characters == Characters::SingleByte)
        return FileSize(path);
    OpenFile file(path);
    const auto buffer = failOnExhaustion([] { return std::make_unique<char[]>(kReadSize + kMostKept); });
    char* const bytes = buffer.get();
    std::int64_t count = 0;
    std::size_t kept = 0;   // the start of a character the last read may have cut, moved to the front
    for (;;) {
        const std::size_t got = file.read(bytes + kept, kReadSize);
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
