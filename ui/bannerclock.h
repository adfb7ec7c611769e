#pragma once
// The clock that paces the About window's banner. The program waits in the event loop, so the
// CPU stays idle between frames; tests pass a clock of their own and need not sleep.
#include <chrono>
#include <functional>

namespace linotvor {

class BannerClock {
public:
    virtual ~BannerClock() = default;
    // Lets the window's events run for `span`, or less once `keepWaiting` turns false.
    virtual void wait(std::chrono::milliseconds span, const std::function<bool()>& keepWaiting) = 0;
};

// Waits on the real clock inside Qt's event loop.
class EventLoopClock final : public BannerClock {
public:
    void wait(std::chrono::milliseconds span, const std::function<bool()>& keepWaiting) override;
};

} // namespace linotvor
