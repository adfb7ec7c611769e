#pragma once
// Every failing service throws Failure. Handlers pick one of three styles:
//   resume mode  - each step may fail; a failed step is skipped silently (resumeStep);
//   failure exit - one clean-up place for the whole handler (withFailureExit);
//   none         - the failure passes to the caller (plain code, no helper).
#include <new>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

namespace linotvor {

class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    // what() is the reason in the user's words; systemText() the system's own account, for a log.
    Failure(const std::string& reason, const std::string& systemText)
        : std::runtime_error(reason), systemText_(systemText)
    {
    }
    const char* systemText() const noexcept { return systemText_.what(); }

private:
    std::runtime_error systemText_{""}; // copies without throwing, as the reason does
};

// The whole reason, for a log: what() and, where there is one, the system's text in brackets.
inline std::string reasonOf(const Failure& failure)
{
    std::string reason = failure.what();
    if (*failure.systemText())
        reason.append(" (").append(failure.systemText()).append(")");
    return reason;
}

// Resume mode: runs one step; a Failure skips it. Returns whether the step completed.
template <class Step>
bool resumeStep(Step&& step)
{
    try {
        std::forward<Step>(step)();
        return true;
    } catch (const Failure&) {
        return false;
    }
}

// Failure exit: runs the body; on a Failure runs the exit once, instead of the rest of the body.
template <class Body, class Exit>
void withFailureExit(Body&& body, Exit&& onFailure)
{
    try {
        std::forward<Body>(body)();
    } catch (const Failure& failure) {
        if constexpr (std::is_invocable_v<Exit, const Failure&>)
            std::forward<Exit>(onFailure)(failure);
        else
            std::forward<Exit>(onFailure)();
    }
}

// Memory running out over a user's data (a huge line) fails that step like any other service.
template <class Step>
decltype(auto) failOnExhaustion(Step&& step)
{
    try {
        return std::forward<Step>(step)();
    } catch (const std::bad_alloc&) {
        throw Failure("out of memory");
    } catch (const std::length_error&) {
        throw Failure("text too long");
    }
}

} // namespace linotvor
