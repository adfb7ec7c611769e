#pragma once
// Loops that yield once per line (the run, the line count) reach the event loop only every few
// milliseconds: a real yield costs microseconds, a line nanoseconds. Handlers run only inside a
// real yield, so whatever they change (the stop request, closed channels) is seen at the same
// line as with a yield per line.
#include "core/events.h"
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace linotvor {

struct RunPacing {
    std::chrono::nanoseconds interval;   // at least this long between real yields
    std::uint32_t linesPerClockCheck;    // lines between two looks at the clock
    static constexpr RunPacing everyLine() { return {std::chrono::nanoseconds{0}, 1}; }
    static constexpr RunPacing interactive() { return {std::chrono::milliseconds{5}, 256}; }
};

class YieldPacer {
public:
    YieldPacer(EventPump& pump, RunPacing pacing) : pump_(pump), pacing_(pacing) {}

    // One line's yield; true when it really ran the event loop.
    bool yield(std::size_t lineBytes)
    {
        bytesSinceCheck_ += lineBytes;
        if (++linesSinceCheck_ < pacing_.linesPerClockCheck && bytesSinceCheck_ < kBytesPerClockCheck)
            return false;
        linesSinceCheck_ = 0;
        bytesSinceCheck_ = 0;
        if (Clock::now() - lastYield_ < pacing_.interval)
            return false;
        pump_.YieldToEvents();
        lastYield_ = Clock::now();
        return true;
    }

    // Lines that can pass from here without a look at the clock, and the bytes they may hold
    // together: a loop may take that many lines in one go and account for them with passQuietly.
    std::size_t quietLines() const
    {
        return pacing_.linesPerClockCheck > linesSinceCheck_ + 1 ? pacing_.linesPerClockCheck - linesSinceCheck_ - 1 : 0;
    }
    std::size_t quietBytes() const { return kBytesPerClockCheck - bytesSinceCheck_ - 1; }
    // As many calls of yield as `lines`, together `bytes`, none of which would look at the clock.
    void passQuietly(std::size_t lines, std::size_t bytes)
    {
        linesSinceCheck_ += static_cast<std::uint32_t>(lines);
        bytesSinceCheck_ += bytes;
    }

private:
    using Clock = std::chrono::steady_clock;
    // Long lines take long to read: look at the clock at least once per this much input.
    static constexpr std::size_t kBytesPerClockCheck = std::size_t{1} << 20;

    EventPump& pump_;
    RunPacing pacing_;
    std::uint32_t linesSinceCheck_ = 0;
    std::size_t bytesSinceCheck_ = 0;
    Clock::time_point lastYield_ = Clock::now();
};

} // namespace linotvor
