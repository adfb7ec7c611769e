#pragma once

namespace linotvor {

// Hands control to the window's event loop: other handlers run inside the call.
class EventPump {
public:
    virtual ~EventPump() = default;
    virtual void YieldToEvents() = 0;
};

} // namespace linotvor
