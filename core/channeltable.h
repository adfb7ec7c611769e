#pragma once
// The state of the two channels, here only so that the per-line paths of channels.h can be
// inlined into the loops that call them; nothing but channels.h and channels.cpp touches it.
#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace linotvor::channeldetail {

struct Channel {
    int fd = -1;
    bool writing = false;
    std::unique_ptr<char[]> buffer;   // kept between opens
    std::size_t pos = 0;              // reading: next byte; writing: unused
    std::size_t end = 0;              // bytes held in the buffer
    bool endOfInput = false;
    bool skipLineFeed = false;        // a CR ended the buffer: an LF starting the next one is its pair
    std::string longLine;             // a line longer than the buffer is gathered here
};

inline std::array<Channel, 3> table;  // channels 1 and 2; slot 0 unused

[[noreturn, gnu::cold]] void unusable(int channel, bool writing);
std::string_view readLineSlowly(Channel& c);    // refills, long lines, a line end on the buffer's edge
bool atEndSlowly(Channel& c);                    // the buffer is used up: is there more?
// The buffer is too full for the line.
void writeLineSlowly(Channel& c, std::string_view text, std::string_view more = {});

// Checked on every line, so kept to a few comparisons on the way through.
inline Channel& open(int channel, bool writing)
{
    if (channel == 1 || channel == 2) {
        Channel& c = table[static_cast<std::size_t>(channel)];
        if (c.fd >= 0 && c.writing == writing)
            return c;
    }
    unusable(channel, writing);
}

} // namespace linotvor::channeldetail
