#pragma once
// The open files of one window, or of one command-line program: channel 1 reads, channel 2 writes.
// Its owner hands it by reference to whoever reads or writes (the run, the line count, the
// preview's page); nothing else holds an open file. Among those readers:
// - each one leaves every file closed when it ends, on every outcome;
// - the run and the page begin with CloseAllFiles, so that whatever an interrupted reader left
//   open ends there; the line count opens channel 1 as its caller left it;
// - a closed channel fails on its next use, so a reader interrupted by a handler that closed
//   everything fails at its next read or write and takes its own failure path: that is how
//   nested handlers end each other.
// Whatever is still open when the object goes is flushed and closed, quietly.
#include "core/channelstate.h"
#include "core/convention.h"
#include "core/text.h"
#include <array>
#include <cstddef>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace linotvor {

inline constexpr int kReadChannel = 1;
inline constexpr int kWriteChannel = 2;

// 256 KiB per system call: larger reads and writes gain nothing measurable, while the buffer
// still fits the CPU's cache; one call then serves thousands of typical lines.
inline constexpr std::size_t kChannelBufferSize = std::size_t{256} << 10;

// Loops that take many lines at once may read and write this many bytes past the input and the
// room they get.
inline constexpr std::size_t kChannelSlack = channeldetail::kScanPadding;

class OpenFiles {
public:
    OpenFiles() = default;
    OpenFiles(const OpenFiles&) = delete;
    OpenFiles& operator=(const OpenFiles&) = delete;

    // Paths are the file system's own bytes (UTF-8 names on this system). Fails if missing or
    // unreadable, or if it is no regular file.
    void OpenForReading(int channel, const std::string& path);
    // Reads an open file descriptor, which the channel owns from now on (closes on every outcome);
    // fails as OpenForReading does for one that is no regular file.
    void adoptForReading(int channel, int fd);
    // Writes on an open file descriptor, which the channel owns from now on (closes on every outcome).
    void adoptForWriting(int channel, int fd);
    // Next line without its terminator: a line ends at CR or CR LF, a lone LF stays in the line.
    // Fails when nothing is left, so on an empty file.
    Text ReadLine(int channel);
    // As ReadLine, but a view valid until the next call on any channel. A line longer than the
    // buffer is gathered in memory: a line too long for memory fails.
    std::string_view readLineView(int channel);
    // True once nothing is left; a final CR LF yields no extra empty line.
    bool AtEndOfFile(int channel);
    // The text, then CR LF.
    void WriteLine(int channel, std::string_view text);
    // The two texts one after the other, then CR LF: one line.
    void WriteLine(int channel, std::string_view text, std::string_view more);
    // As readLineView where LF or CR LF ends a line and a lone CR stays inside it. `end` gets the
    // line's own end: LF, CR LF, or "" for a last line without one (views valid for the whole run).
    std::string_view readLfLineView(int channel, std::string_view& end);
    // The line as its convention reads it.
    std::string_view readLineViewIn(int channel, LineEnds lineEnds);
    // From here until the channel is opened again, a line longer than the buffer and than
    // `headBytes` may come as its first bytes alone (the head, at least headBytes and a buffer
    // of them; a line longer than both together always does), and lineContinues says so. Its rest is then read with
    // readLineRest, piece by piece, before anything else is read: memory stays flat whatever the
    // line's length. In the LF convention a head never ends with a CR, which may belong to the end.
    void setLongLineHead(int channel, std::size_t headBytes);
    bool lineContinues(int channel);
    // The next piece of the rest of the line, read with the convention of its head: a view valid
    // until the next call on any channel, possibly empty. After the last piece lineContinues is
    // false and `end` holds the line's own end as readLfLineView gives it (CR LF for the CR
    // convention), "" when the file ended first.
    std::string_view readLineRest(int channel, LineEnds lineEnds, std::string_view& end);
    // The rest of that line, without its end, given piece by piece to `piece` and left unread:
    // readLineRest then reads it as if this had not looked.
    void lookThroughLineRest(int channel, LineEnds lineEnds, const std::function<void(std::string_view)>& piece);
    // The two texts one after the other, then `end`: one line.
    void WriteLine(int channel, std::string_view text, std::string_view more, std::string_view end);
    // Part of a line, without an end: a long line is written in pieces, its end with the last.
    void writePart(int channel, std::string_view part);
    // For loops that take many lines at once. The bytes read and not taken yet: a view valid until
    // the next call on any channel, which may be empty; takeInput takes the first `count` of them.
    std::string_view pendingInput(int channel);
    void takeInput(int channel, std::size_t count);
    // The free room at the end of what is to be written, after writing out what is there when less
    // than `atLeast` bytes are free; bytes put there are written once putOutput counts them.
    std::span<char> outputRoom(int channel, std::size_t atLeast);
    void putOutput(int channel, std::size_t count);
    // Closes every channel, flushing what was written; harmless when none is open.
    // Fails if a flush failed, after closing all of them.
    void CloseAllFiles();
    // For the ends of the program and for failure exits: closes everything, reports nothing.
    void closeAllFilesQuietly() noexcept;

private:
    channeldetail::Channel& slot(int channel);
    channeldetail::Channel& freeSlot(int channel);   // fails unless the channel is closed
    // The channel, once checked that it is open for reading or for writing as asked; fails otherwise.
    // Checked on every line, so kept to a few comparisons on the way through.
    channeldetail::Channel& checkedChannel(int channel, bool writing);
    [[noreturn, gnu::cold]] void unusable(int channel, bool writing);

    std::array<channeldetail::Channel, 3> channels_;   // channels 1 and 2; slot 0 unused
};

// The common cases inline, for loops that handle millions of lines.

inline channeldetail::Channel& OpenFiles::checkedChannel(int channel, bool writing)
{
    if (channel == kReadChannel || channel == kWriteChannel) {
        channeldetail::Channel& c = channels_[static_cast<std::size_t>(channel)];
        if (c.fd >= 0 && c.writing == writing)
            return c;
    }
    unusable(channel, writing);
}

inline std::string_view OpenFiles::readLineView(int channel)
{
    channeldetail::Channel& c = checkedChannel(channel, false);
    if (c.pos < c.end) { // a whole line with its end in the buffer
        char* const base = c.buffer.get();
        const char* const begin = base + c.pos;
        const char* const cr = channeldetail::findLineEnd(begin, base + c.end);
        if (cr && cr + 1 < base + c.end) {
            c.pos = static_cast<std::size_t>(cr - base) + 1 + (cr[1] == '\n');
            return {begin, static_cast<std::size_t>(cr - begin)};
        }
    }
    return channeldetail::readLineSlowly(c);
}

inline std::string_view OpenFiles::pendingInput(int channel)
{
    channeldetail::Channel& c = checkedChannel(channel, false);
    return c.pos < c.end ? std::string_view(c.buffer.get() + c.pos, c.end - c.pos) : std::string_view();
}

inline bool OpenFiles::lineContinues(int channel)
{
    return checkedChannel(channel, false).lineContinues;
}

inline void OpenFiles::takeInput(int channel, std::size_t count)
{
    checkedChannel(channel, false).pos += count;
}

inline void OpenFiles::putOutput(int channel, std::size_t count)
{
    checkedChannel(channel, true).end += count;
}

inline bool OpenFiles::AtEndOfFile(int channel)
{
    channeldetail::Channel& c = checkedChannel(channel, false);
    return c.pos < c.end ? false : channeldetail::atEndSlowly(c);
}

inline void OpenFiles::WriteLine(int channel, std::string_view text)
{
    channeldetail::Channel& c = checkedChannel(channel, true);
    if (text.size() + 2 > kChannelBufferSize - c.end)
        return channeldetail::writeLineSlowly(c, text, {}, channeldetail::kCrLf);
    char* const out = c.buffer.get() + c.end;
    channeldetail::copyBytes(out, text);
    out[text.size()] = '\r';
    out[text.size() + 1] = '\n';
    c.end += text.size() + 2;
}

inline void OpenFiles::WriteLine(int channel, std::string_view text, std::string_view more)
{
    channeldetail::Channel& c = checkedChannel(channel, true);
    if (text.size() + more.size() + 2 > kChannelBufferSize - c.end)
        return channeldetail::writeLineSlowly(c, text, more, channeldetail::kCrLf);
    char* out = c.buffer.get() + c.end;
    channeldetail::copyBytes(out, text);
    out += text.size();
    channeldetail::copyBytes(out, more);
    out[more.size()] = '\r';
    out[more.size() + 1] = '\n';
    c.end += text.size() + more.size() + 2;
}

inline std::string_view OpenFiles::readLfLineView(int channel, std::string_view& end)
{
    channeldetail::Channel& c = checkedChannel(channel, false);
    if (c.pos < c.end) { // a whole line with its end in the buffer
        char* const base = c.buffer.get();
        const char* const begin = base + c.pos;
        if (const char* const lf = channeldetail::findLineEnd(begin, base + c.end, '\n')) {
            c.pos = static_cast<std::size_t>(lf - base) + 1;
            return channeldetail::lfLineEnd({begin, static_cast<std::size_t>(lf - begin)}, end);
        }
    }
    return channeldetail::readLfLineSlowly(c, end);
}

inline std::string_view OpenFiles::readLineViewIn(int channel, LineEnds lineEnds)
{
    std::string_view end;
    return lineEnds == LineEnds::Lf ? readLfLineView(channel, end) : readLineView(channel);
}

inline void OpenFiles::WriteLine(int channel, std::string_view text, std::string_view more, std::string_view end)
{
    channeldetail::Channel& c = checkedChannel(channel, true);
    if (text.size() + more.size() + end.size() > kChannelBufferSize - c.end)
        return channeldetail::writeLineSlowly(c, text, more, end);
    char* out = c.buffer.get() + c.end;
    channeldetail::copyBytes(out, text);
    out += text.size();
    channeldetail::copyBytes(out, more);
    out += more.size();
    if (end.size() == 2) { // the ends are short: two stores cost less than a call of memcpy
        out[0] = end[0];
        out[1] = end[1];
    } else {
        channeldetail::copyBytes(out, end);
    }
    c.end += text.size() + more.size() + end.size();
}

} // namespace linotvor
