#include "files/textguess.h"
#include "core/characters.h"
#include "files/nativepath.h"
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace linotvor {

namespace {

// Enough for hundreds of lines, read in one call before the line count reads the whole file.
constexpr std::size_t kSampleBytes = std::size_t{64} << 10;

// The sample's end may cut the last character: its first bytes are all there is of it.
std::string_view withoutCutCharacter(std::string_view sample)
{
    std::size_t start = sample.size();
    for (int back = 0; back < 3 && start > 0; ++back) {
        const auto c = static_cast<unsigned char>(sample[start - 1]);
        --start;
        if (c < 0x80 || c >= 0xC0)
            break;
    }
    if (start == sample.size())
        return sample;
    const auto lead = static_cast<unsigned char>(sample[start]);
    const std::size_t needed = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return sample.size() - start < needed ? sample.substr(0, start) : sample;
}

} // namespace

TextGuess guessText(std::string_view sample)
{
    TextGuess guess;
    const std::string_view whole = withoutCutCharacter(sample);
    guess.utf8 = !isAscii(whole) && isValidUtf8(whole);
    guess.lfOnly = sample.find('\n') != std::string_view::npos && sample.find('\r') == std::string_view::npos;
    return guess;
}

TextGuess guessFileText(const QString& path)
{
    // Without blocking, and only a regular file: a FIFO would wait for a writer, a device never end.
    const int fd = ::open(nativePath(path).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat status {};
    std::string sample;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        sample.resize(kSampleBytes);
        std::size_t got = 0;
        while (got < sample.size()) {
            const ssize_t n = ::read(fd, sample.data() + got, sample.size() - got);
            if (n > 0)
                got += static_cast<std::size_t>(n);
            else if (n == 0 || errno != EINTR)
                break;
        }
        sample.resize(got);
    }
    ::close(fd);
    return guessText(sample);
}

} // namespace linotvor
