#include "core/channels.h"
#include "core/failure.h"
#include "core/filesystem.h"
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

namespace linotvor {

namespace {

using channeldetail::Channel;
constexpr std::size_t kBufferSize = kChannelBufferSize;

void attach(Channel& c, int fd, bool writing)
{
    if (!c.buffer) {
        try {
            c.buffer = std::make_unique<char[]>(kBufferSize + channeldetail::kScanPadding);
        } catch (const std::bad_alloc&) {
            ::close(fd);
            throw Failure(Cause::OutOfMemory, "out of memory");
        }
    }
    c.fd = fd;
    c.writing = writing;
    c.pos = c.end = 0;
    c.endOfInput = c.skipLineFeed = false;
    c.headBytes = static_cast<std::size_t>(-1);
    c.lineContinues = false;
}

void readFrom(Channel& c, Descriptor fd)
{
    ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    attach(c, fd.release(), false);
}

// ---- reading

// Reads after the first `keep` bytes of the buffer; false at the end of the input.
bool readMore(Channel& c, std::size_t keep)
{
    if (c.endOfInput)
        return false;
    ssize_t n;
    do
        n = ::read(c.fd, c.buffer.get() + keep, kBufferSize - keep);
    while (n < 0 && errno == EINTR);
    if (n < 0)
        throw systemFailure("read");
    if (n == 0) {
        c.endOfInput = true;
        return false;
    }
    c.end = keep + static_cast<std::size_t>(n);
    return true;
}

} // namespace

bool channeldetail::atEndSlowly(Channel& c)
{
    while (c.pos == c.end) {
        c.pos = c.end = 0;
        if (!readMore(c, 0))
            return true;
        if (c.skipLineFeed) {
            c.skipLineFeed = false;
            if (c.buffer[0] == '\n')
                c.pos = 1;
        }
    }
    return false;
}

namespace {

// After a CR at pos - 1: an LF right after it belongs to the line end.
void consumeLineFeed(Channel& c)
{
    if (c.pos < c.end) {
        if (c.buffer[c.pos] == '\n')
            ++c.pos;
    } else {
        c.skipLineFeed = true;
    }
}

// The head of a line that goes on, taken up to the end of the buffer: in the LF convention a CR
// at its end stays for the rest, since an LF after it would make both the line's end.
std::string_view headAlone(Channel& c, std::string_view head, char endByte)
{
    c.lineContinues = true;
    c.pos = c.end;
    if (endByte == '\n' && head.back() == '\r') {
        --c.pos;
        head.remove_suffix(1);
    }
    return head;
}

// The whole buffer holds part of one line: gather it into longLine, all of it or up to the head's
// size. A line ends at `endByte`; `ended` says whether it did, or the input ended first.
std::string_view readLongLine(Channel& c, char endByte, bool& ended)
{
    char* base = c.buffer.get();
    return failOnExhaustion([&]() -> std::string_view {
        c.longLine.assign(base, c.end);
        for (;;) {
            if (c.longLine.size() >= c.headBytes) { // the head is the buffer's last piece of longLine
                if (headAlone(c, {base, c.end}, endByte).size() < c.end)
                    c.longLine.pop_back(); // the CR held back
                return c.longLine;
            }
            c.pos = c.end = 0;
            if (!readMore(c, 0))
                return c.longLine;
            if (const auto* found = static_cast<const char*>(std::memchr(base, endByte, c.end))) {
                c.longLine.append(base, static_cast<std::size_t>(found - base));
                c.pos = static_cast<std::size_t>(found - base) + 1;
                if (endByte == '\r')
                    consumeLineFeed(c);
                ended = true;
                return c.longLine;
            }
            c.longLine.append(base, c.end);
        }
    });
}

// The next line up to `endByte` (a CR also takes the LF after it), without it.
std::string_view readLine(Channel& c, char endByte, bool& ended)
{
    ended = false;
    c.lineContinues = false;
    if (channeldetail::atEndSlowly(c))
        throw Failure(Cause::Empty, "read past the end of the file");   // only the first read of an empty file goes past its end
    std::size_t scanned = c.pos;
    for (;;) {
        char* base = c.buffer.get();
        if (const auto* found = static_cast<const char*>(std::memchr(base + scanned, endByte, c.end - scanned))) {
            const std::string_view line(base + c.pos, static_cast<std::size_t>(found - (base + c.pos)));
            c.pos = static_cast<std::size_t>(found - base) + 1;
            if (endByte == '\r')
                consumeLineFeed(c);
            ended = true;
            return line;
        }
        // No line end in the buffer: move the partial line to the front and read after it.
        if (c.pos > 0) {
            std::memmove(base, base + c.pos, c.end - c.pos);
            c.end -= c.pos;
            c.pos = 0;
        }
        scanned = c.end;
        if (c.end == kBufferSize && c.headBytes <= kBufferSize)
            return headAlone(c, {base, c.end}, endByte);
        if (c.end == kBufferSize)
            return readLongLine(c, endByte, ended);
        if (!readMore(c, c.end)) {
            c.pos = c.end;
            return {base, c.end};
        }
    }
}

// ---- writing

} // namespace

// A full buffer is written by this thread while the run fills the other one: the system's copy
// into the page cache, about a third of a run's time, then overlaps the run's own work. On the
// benchmark's 500 MB: appending 0.80 s before, 0.53 s with it; deleting empty lines 0.50 s,
// 0.39 s; deleting lines containing, which writes a sixth of what it reads, 0.31 s either way.
// Reading ahead the same way lost: five times the system time, twice the run's.
struct channeldetail::Writer {
    std::mutex mutex;
    std::condition_variable changed;
    const char* data = nullptr;   // the buffer being written; null when idle
    std::size_t size = 0;
    int fd = -1;
    int error = 0;                // errno of a failed write, kept until it is reported
    bool quit = false;
    off_t written = 0;            // by this thread, from where the channel began
    off_t sent = 0;               // of those, handed to the disk's write-back
    std::thread thread{[this] { work(); }};

    // The result is synced before it takes its name: written back to the disk while the run goes
    // on, the sync at the end has little left to wait for. A file the kernel cannot write back
    // this way (a pipe, a terminal) is simply written.
    void startWriteBack(int target, std::size_t count)
    {
        constexpr off_t kWriteBackStep = off_t{8} << 20;
        written += static_cast<off_t>(count);
        if (written - sent < kWriteBackStep)
            return;
        ::sync_file_range(target, sent, written - sent, SYNC_FILE_RANGE_WRITE);
        sent = written;
    }

    void work()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return data || quit; });
            if (!data)
                return;
            const char* const bytes = data;
            const std::size_t count = size;
            const int target = fd;
            lock.unlock();
            const int failed = writeAll(target, bytes, count);
            if (failed == 0)
                startWriteBack(target, count);
            lock.lock();
            error = error ? error : failed;
            data = nullptr;
            changed.notify_all();
        }
    }

    // Waits until the last buffer is written; the errno of a failed write, once.
    int finish()
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return !data; });
        return std::exchange(error, 0);
    }

    void start(int target, const char* bytes, std::size_t count)
    {
        std::lock_guard lock(mutex);
        fd = target;
        data = bytes;
        size = count;
        changed.notify_all();
    }

    ~Writer()
    {
        {
            std::lock_guard lock(mutex);
            quit = true;
            changed.notify_all();
        }
        thread.join();
    }
};

namespace {

using channeldetail::Writer;

// The channel's writer, made at its first full buffer, and the second buffer, kept between opens;
// null when there is no memory or no thread for them, and the channel then writes by itself.
Writer* writerOf(Channel& c)
{
    try {
        if (!c.spare)
            c.spare = std::make_unique<char[]>(kBufferSize + channeldetail::kScanPadding);
        if (!c.writer)
            c.writer = new Writer;
    } catch (const std::exception&) {
        return nullptr;
    }
    return c.writer;
}

// Waits for the buffer being written out; throws if its write failed.
void finishWriting(Channel& c)
{
    if (!c.writer)
        return;
    if (const int error = c.writer->finish())
        throw systemFailure("write", error);
}

// Writes everything or throws; what could not be written stays in the buffer.
void flush(Channel& c)
{
    finishWriting(c);
    std::size_t written = 0;
    if (const int error = writeAll(c.fd, c.buffer.get(), c.end, &written)) {
        std::memmove(c.buffer.get(), c.buffer.get() + written, c.end - written);
        c.end -= written;
        throw systemFailure("write", error);
    }
    c.end = 0;
}

// The full buffer goes to the writer; the run fills the other one meanwhile.
void handOff(Channel& c)
{
    finishWriting(c);
    Writer* const writer = writerOf(c);
    if (!writer)
        return flush(c); // written here, as it comes
    c.buffer.swap(c.spare);
    writer->start(c.fd, c.spare.get(), c.end);
    c.end = 0;
}

void writeDirect(Channel& c, const char* data, std::size_t size)
{
    finishWriting(c);
    if (const int error = writeAll(c.fd, data, size))
        throw systemFailure("write", error);
}

void writeBytes(Channel& c, const char* data, std::size_t size)
{
    if (size > kBufferSize - c.end) {
        handOff(c);
        if (size >= kBufferSize) {
            writeDirect(c, data, size);
            return;
        }
    }
    channeldetail::copyBytes(c.buffer.get() + c.end, {data, size});
    c.end += size;
}

// Closes one channel whatever fails; the first failure (a flush, or a close that reports lost
// data) is kept for the caller. Copying a Failure cannot throw, so every channel gets closed.
void closeChannel(Channel& c, std::optional<Failure>& firstFailure, int& closeErrno) noexcept
{
    if (c.fd < 0)
        return;
    if (c.writing) {
        try {
            flush(c);
        } catch (const Failure& failure) {
            if (!firstFailure)
                firstFailure.emplace(failure);
        } catch (...) { // no memory left for the failure's text
            if (closeErrno == 0)
                closeErrno = ENOMEM;
        }
    }
    // The writer's thread ends with the file: no thread is left between runs.
    delete c.writer;
    c.writer = nullptr;
    if (::close(c.fd) != 0 && c.writing && closeErrno == 0)
        closeErrno = errno;
    c.fd = -1;
    c.pos = c.end = 0;
    c.endOfInput = c.skipLineFeed = false;
    c.headBytes = static_cast<std::size_t>(-1);
    c.lineContinues = false;
    std::string().swap(c.longLine);
}

} // namespace

namespace channeldetail {

Channel::~Channel()
{
    std::optional<Failure> ignored;
    int ignoredErrno = 0;
    closeChannel(*this, ignored, ignoredErrno); // ends the writer with the file
}

std::string_view readLineSlowly(Channel& c)
{
    bool ended = false;
    return readLine(c, '\r', ended);
}

std::string_view readLfLineSlowly(Channel& c, std::string_view& end)
{
    bool ended = false;
    const std::string_view line = readLine(c, '\n', ended);
    return ended ? lfLineEnd(line, end) : (end = {}, line);
}

std::string_view readLineRest(Channel& c, bool lfEnds, std::string_view& end)
{
    const char endByte = lfEnds ? '\n' : '\r';
    char* const base = c.buffer.get();
    if (c.pos == c.end || (lfEnds && c.end - c.pos == 1 && base[c.pos] == '\r')) {
        // A CR held back from the last piece is kept in front of what comes next.
        const std::size_t kept = c.end - c.pos;
        if (kept == 1)
            base[0] = '\r';
        c.pos = 0;
        c.end = kept;
        if (!readMore(c, kept)) { // the file ends inside the line: a CR kept is part of it
            c.lineContinues = false;
            end = {};
            c.pos = c.end;
            return {base, kept};
        }
    }
    const char* const begin = base + c.pos;
    const std::size_t size = c.end - c.pos;
    if (const auto* found = static_cast<const char*>(std::memchr(begin, endByte, size))) {
        std::string_view piece(begin, static_cast<std::size_t>(found - begin));
        c.pos = static_cast<std::size_t>(found - base) + 1;
        c.lineContinues = false;
        if (lfEnds)
            return lfLineEnd(piece, end);
        consumeLineFeed(c);
        end = kCrLf;
        return piece;
    }
    c.pos = c.end;
    if (lfEnds && begin[size - 1] == '\r') { // it may be the first byte of the line's end
        --c.pos;
        return {begin, size - 1};
    }
    return {begin, size};
}

void writeLineSlowly(Channel& c, std::string_view text, std::string_view more, std::string_view end)
{
    writeBytes(c, text.data(), text.size());
    writeBytes(c, more.data(), more.size());
    writeBytes(c, end.data(), end.size());
}

} // namespace channeldetail

Channel& OpenFiles::slot(int channel)
{
    if (channel != kReadChannel && channel != kWriteChannel)
        throw Failure("no such channel");
    return channels_[static_cast<std::size_t>(channel)];
}

void OpenFiles::unusable(int channel, bool writing)
{
    const Channel& c = slot(channel);
    if (c.fd < 0)
        throw Failure("channel not open");
    throw Failure(writing ? "channel open for reading" : "channel open for writing");
}

void OpenFiles::OpenForReading(int channel, const std::string& path)
{
    Channel& c = freeSlot(channel);
    // Only a regular file is read, never a FIFO that waits for a writer or a device that never ends.
    readFrom(c, openRegularFileOrFail(path));
}

void OpenFiles::adoptForReading(int channel, int fd)
{
    Descriptor owned(fd);
    Channel& c = freeSlot(channel);
    readFrom(c, regularFileOrFail(regularFileOf(std::move(owned))));
}

void OpenFiles::adoptForWriting(int channel, int fd)
{
    Descriptor owned(fd);
    Channel& c = freeSlot(channel);
    attach(c, owned.release(), true);
}

Channel& OpenFiles::freeSlot(int channel)
{
    Channel& c = slot(channel);
    if (c.fd >= 0)
        throw Failure("channel already open");
    return c;
}

std::span<char> OpenFiles::outputRoom(int channel, std::size_t atLeast)
{
    Channel& c = checkedChannel(channel, true);
    if (kBufferSize - c.end < atLeast)
        handOff(c);
    return {c.buffer.get() + c.end, kBufferSize - c.end};
}

void OpenFiles::setLongLineHead(int channel, std::size_t headBytes)
{
    checkedChannel(channel, false).headBytes = headBytes;
}

std::string_view OpenFiles::readLineRest(int channel, LineEnds lineEnds, std::string_view& end)
{
    Channel& c = checkedChannel(channel, false);
    if (!c.lineContinues)
        throw Failure("no line goes on");
    return channeldetail::readLineRest(c, lineEnds == LineEnds::Lf, end);
}

void OpenFiles::lookThroughLineRest(int channel, LineEnds lineEnds, const std::function<void(std::string_view)>& piece)
{
    Channel& c = checkedChannel(channel, false);
    if (!c.lineContinues)
        throw Failure("no line goes on");
    const bool lfEnds = lineEnds == LineEnds::Lf;
    const char endByte = lfEnds ? '\n' : '\r';
    off_t offset = ::lseek(c.fd, 0, SEEK_CUR); // where the buffer's bytes end
    if (offset < 0)
        throw systemFailure("lseek");
    std::unique_ptr<char[]> chunk;
    std::string_view bytes(c.buffer.get() + c.pos, c.end - c.pos);
    bool heldCr = false; // LF convention: a CR that ended the last bytes, inside the line unless an LF follows
    for (;;) {
        const auto* found = static_cast<const char*>(std::memchr(bytes.data(), endByte, bytes.size()));
        std::string_view part = found ? bytes.substr(0, static_cast<std::size_t>(found - bytes.data())) : bytes;
        if (heldCr && !(found && part.empty()))
            piece("\r");
        heldCr = false;
        if (lfEnds && !part.empty() && part.back() == '\r') {
            part.remove_suffix(1);
            heldCr = !found;
        }
        piece(part);
        if (found)
            return;
        if (!chunk)
            chunk = failOnExhaustion([] { return std::make_unique<char[]>(kBufferSize); });
        ssize_t n;
        do
            n = ::pread(c.fd, chunk.get(), kBufferSize, offset);
        while (n < 0 && errno == EINTR);
        if (n < 0)
            throw systemFailure("read");
        if (n == 0) { // the file ends inside the line
            if (heldCr)
                piece("\r");
            return;
        }
        offset += n;
        bytes = {chunk.get(), static_cast<std::size_t>(n)};
    }
}

void OpenFiles::writePart(int channel, std::string_view part)
{
    writeBytes(checkedChannel(channel, true), part.data(), part.size());
}

Text OpenFiles::ReadLine(int channel)
{
    const std::string_view line = readLineView(channel);
    return failOnExhaustion([&] { return Text(line); });
}

void OpenFiles::CloseAllFiles()
{
    std::optional<Failure> firstFailure;
    int closeErrno = 0;
    for (Channel& c : channels_)
        closeChannel(c, firstFailure, closeErrno);
    if (firstFailure)
        throw *firstFailure;
    if (closeErrno != 0)
        throw systemFailure("close", closeErrno);
}

void OpenFiles::closeAllFilesQuietly() noexcept
{
    std::optional<Failure> ignored;
    int ignoredErrno = 0;
    for (Channel& c : channels_)
        closeChannel(c, ignored, ignoredErrno);
}

} // namespace linotvor
