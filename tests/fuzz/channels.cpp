// ReadLine, readLineView, AtEndOfFile and WriteLine on arbitrary bytes, against a plain splitter;
// and the same where LF or CR LF ends a line and each line is written back with its own end.
#include "common/lines.h"
#include "common/openforwriting.h"
#include "core/channels.h"
#include "core/failure.h"
#include "fuzzinput.h"
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace linotvor;
using linotvor::testing::openForWriting;

// One for the whole process, as a window keeps its own: the buffers stay between inputs.
OpenFiles files;

// A line ends at LF or CR LF and keeps its end; a lone CR stays in the line; the last may have none.
std::vector<std::pair<std::string, std::string>> splitLfLines(std::string_view s)
{
    std::vector<std::pair<std::string, std::string>> lines;
    std::size_t i = 0;
    while (i < s.size()) {
        const std::size_t lf = s.find('\n', i);
        if (lf == std::string_view::npos) {
            lines.emplace_back(s.substr(i), "");
            break;
        }
        const bool crlf = lf > i && s[lf - 1] == '\r';
        lines.emplace_back(s.substr(i, lf - i - crlf), crlf ? "\r\n" : "\n");
        i = lf + 1;
    }
    return lines;
}

// An anonymous in-memory file, opened by the channels through its /proc path.
class MemoryFile {
public:
    MemoryFile() : fd_(memfd_create("linotvor-fuzz", 0)) { FUZZ_CHECK(fd_ >= 0); }
    ~MemoryFile() { close(fd_); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    std::string path() const { return "/proc/self/fd/" + std::to_string(fd_); }
    void fill(std::string_view bytes)
    {
        FUZZ_CHECK(ftruncate(fd_, 0) == 0);
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
            FUZZ_CHECK(n > 0);
            done += static_cast<std::size_t>(n);
        }
    }
    std::string contents() const
    {
        std::string out(static_cast<std::size_t>(lseek(fd_, 0, SEEK_END)), '\0');
        FUZZ_CHECK(pread(fd_, out.data(), out.size(), 0) == static_cast<ssize_t>(out.size()));
        return out;
    }

private:
    int fd_;
};

// Moves the interesting bytes next to a power-of-two offset, where a buffered reader refills.
std::string placeAtBufferEdge(fuzz::Input& in, std::string_view bytes)
{
    const std::uint8_t mode = in.byte();
    if (mode < 192)
        return std::string(bytes);
    const std::size_t edge = std::size_t{1} << (12 + mode % 9);            // 4 KiB to 1 MiB
    const std::size_t offset = edge - 8 + in.byte() % 17;                  // edge - 8 .. edge + 8
    const std::size_t head = in.byte() % (bytes.size() + 1);
    const char filler = "x\r\n\0"[in.byte() % 4];
    std::string out(bytes.substr(0, head));
    out.append(offset > head ? offset - head : 0, filler);
    out.append(bytes.substr(head));
    return out;
}

void readAll(const std::string& path, const std::vector<std::string>& expected, bool views,
             const std::string& copyPath)
{
    files.CloseAllFiles();
    files.OpenForReading(kReadChannel, path);
    openForWriting(files, copyPath);
    for (std::size_t k = 0;; ++k) {
        const bool atEnd = files.AtEndOfFile(kReadChannel);
        FUZZ_CHECK(atEnd == (k == expected.size()));
        if (atEnd)
            break;
        if (views) {
            const std::string_view line = files.readLineView(kReadChannel);
            FUZZ_CHECK(line == expected[k]);
            // Written in two pieces; an empty piece is a view without data, as the run gives it.
            const std::size_t split = k % 4 == 3 ? 0 : line.size() / (k % 4 + 1);
            const std::string_view head = split == 0 ? std::string_view() : line.substr(0, split);
            const std::string_view tail = split == line.size() ? std::string_view() : line.substr(split);
            files.WriteLine(kWriteChannel, head, tail);
        } else {
            const Text line = files.ReadLine(kReadChannel);
            FUZZ_CHECK(line == expected[k]);
            files.WriteLine(kWriteChannel, line);
        }
    }
    bool failed = false;
    try {
        files.ReadLine(kReadChannel);
    } catch (const Failure&) {
        failed = true;
    }
    FUZZ_CHECK(failed);   // nothing left: a read fails
    files.CloseAllFiles();
}

// Every line with its own end, written back with it: the copy is the source.
void readAllKeepingEnds(const std::string& path, const std::vector<std::pair<std::string, std::string>>& expected,
                        const std::string& copyPath)
{
    files.CloseAllFiles();
    files.OpenForReading(kReadChannel, path);
    openForWriting(files, copyPath);
    for (std::size_t k = 0;; ++k) {
        const bool atEnd = files.AtEndOfFile(kReadChannel);
        FUZZ_CHECK(atEnd == (k == expected.size()));
        if (atEnd)
            break;
        std::string_view end;
        const std::string_view line = files.readLfLineView(kReadChannel, end);
        FUZZ_CHECK(line == expected[k].first && end == expected[k].second);
        files.WriteLine(kWriteChannel, line, {}, end);
    }
    files.CloseAllFiles();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input in(data, size);
    const bool viewsFirst = in.byte() & 1;
    const std::string bytes = placeAtBufferEdge(in, in.rest());
    const std::vector<std::string> expected = linotvor::testing::linesOf(bytes);

    std::string written;
    for (const std::string& line : expected)
        written += line + "\r\n";

    MemoryFile source;
    MemoryFile copy;
    source.fill(bytes);
    readAll(source.path(), expected, viewsFirst, copy.path());
    FUZZ_CHECK(copy.contents() == written);
    readAll(source.path(), expected, !viewsFirst, copy.path());
    FUZZ_CHECK(copy.contents() == written);    // emptied by the second open, not appended to
    FUZZ_CHECK(source.contents() == bytes);    // reading never touches the source
    readAllKeepingEnds(source.path(), splitLfLines(bytes), copy.path());
    FUZZ_CHECK(copy.contents() == bytes);
    return 0;
}
