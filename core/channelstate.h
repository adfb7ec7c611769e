#pragma once
// The state of one channel, here only so that the per-line paths of channels.h can be inlined
// into the loops that call them; nothing but channels.h and channels.cpp touches it.
#include "core/bytescan.h"
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace linotvor::channeldetail {

// Bytes allocated past a buffer's end, so that a line end can be looked for sixteen bytes at a
// time, and many lines at once 64 bytes at a time, without a bounds check per load (what lies
// beyond `end` is never taken for data).
inline constexpr std::size_t kScanPadding = 64;

struct Channel {
    Channel() = default;
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;
    ~Channel(); // a channel still open when its owner goes is flushed and closed, quietly

    int fd = -1;
    bool writing = false;
    std::unique_ptr<char[]> buffer;   // kept between opens
    std::size_t pos = 0;              // reading: next byte; writing: unused
    std::size_t end = 0;              // bytes held in the buffer
    bool endOfInput = false;
    bool skipLineFeed = false;        // a CR ended the buffer: an LF starting the next one is its pair
    std::string longLine;             // a line longer than the buffer is gathered here
    // A line longer than the buffer and than this comes as its first bytes, and its rest in pieces.
    std::size_t headBytes = static_cast<std::size_t>(-1);
    bool lineContinues = false;       // the head of a line came alone: its rest is still to be read
    // Writing: a full buffer goes to a thread of its own, which writes it while the next one
    // fills. The spare buffer is kept between opens, as the buffer is; the thread ends when the
    // file is closed.
    std::unique_ptr<char[]> spare;    // the buffer being written out, or the next one to fill
    struct Writer* writer = nullptr;
};

std::string_view readLineSlowly(Channel& c);    // refills, long lines, a line end on the buffer's edge
bool atEndSlowly(Channel& c);                    // the buffer is used up: is there more?

// Line ends as written; views of these stay valid whatever happens to a channel.
inline constexpr std::string_view kCrLf = "\r\n";
inline constexpr std::string_view kLf = "\n";
// As readLineSlowly where LF or CR LF ends a line; `end` gets the line's own end, "" for none.
std::string_view readLfLineSlowly(Channel& c, std::string_view& end);
// The next piece of the rest of a line whose head came alone; `lfEnds` as for readLfLineSlowly.
std::string_view readLineRest(Channel& c, bool lfEnds, std::string_view& end);
// The buffer is too full for the line.
void writeLineSlowly(Channel& c, std::string_view text, std::string_view more, std::string_view end);

// A line read up to its LF: a CR before the LF belongs to the end.
inline std::string_view lfLineEnd(std::string_view line, std::string_view& end)
{
    if (!line.empty() && line.back() == '\r') {
        end = kCrLf;
        return line.substr(0, line.size() - 1);
    }
    end = kLf;
    return line;
}

// The first CR (or `terminator`) in [p, limit), or null. May read up to 15 bytes past limit, inside
// the padding. A loop of its own beside forEachByte (core/bytescan.h), which must read only inside
// its range and reports every place: the padding spares this one its tail, and the first place
// ends it. Reading every line of 100 MB of ~30-byte lines, best of 7, five pairs: 2100 MB/s with
// this, 2020 MB/s with forEachByte in its place.
inline const char* findLineEnd(const char* p, const char* limit, char terminator = '\r')
{
#if defined(__SSE2__)
    for (; p < limit; p += 16) {
        if (const unsigned mask = matchMask16(p, terminator)) {
            const char* found = p + __builtin_ctz(mask);
            return found < limit ? found : nullptr;
        }
    }
    return nullptr;
#else
    return static_cast<const char*>(std::memchr(p, terminator, static_cast<std::size_t>(limit - p)));
#endif
}

// memcpy, but also for an empty view, whose data may be null (which memcpy does not allow).
inline void copyBytes(char* to, std::string_view from)
{
    if (!from.empty())
        std::memcpy(to, from.data(), from.size());
}

} // namespace linotvor::channeldetail
