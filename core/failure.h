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

// Why a service failed, as the user is told it: a closed set, made from the system's error
// numbers and from the program's own checks.
enum class Cause : unsigned char {
    NotFound,
    NoPermission,
    ReadOnly,
    NoSpace,
    TooBig,
    HeldByAnotherRun,
    SameFile,
    NameTooLong,
    PathTooLong,
    Folder,
    Fifo,
    Device,
    NotRegularFile,
    Link,
    Empty,
    OutOfMemory,
    DiskError,
    OtherFileSystem,
    Busy,
    Interrupted,
    UnfitSettings,
    NoCodeForCharacter,
    FileSystemRefused,
    ProgramCheck,
    Refused,   // a check that says more than a cause can: its own words
};

// The cause in the user's words (UTF-8, lower case, no full stop: it follows a file name and a colon).
const char* wordsFor(Cause cause) noexcept;

class Failure : public std::runtime_error {
public:
    // what() is the reason in the user's words; systemText() the system's own account, for a log.
    explicit Failure(Cause cause, const std::string& systemText = {})
        : std::runtime_error(wordsFor(cause)), systemText_(systemText), cause_(cause)
    {
    }
    // A check of the program's own that the user cannot meet (a channel used out of turn): the
    // user reads that the program failed, the log reads `check`. A check already in the user's
    // words (Russian, so not ASCII) is their reason as it stands.
    explicit Failure(const std::string& check)
        : Failure(inUsersWords(check) ? Failure(check, std::string()) : Failure(Cause::ProgramCheck, check))
    {
    }
    // A refusal the program words itself, more exactly than a cause could.
    Failure(const std::string& reason, const std::string& systemText)
        : std::runtime_error(reason), systemText_(systemText), cause_(Cause::Refused)
    {
    }
    const char* systemText() const noexcept { return systemText_.what(); }
    Cause cause() const noexcept { return cause_; }

private:
    static bool inUsersWords(const std::string& text) noexcept
    {
        for (const char c : text)
            if (static_cast<unsigned char>(c) >= 0x80)
                return true;
        return false;
    }

    std::runtime_error systemText_{""}; // copies without throwing, as the reason does
    Cause cause_;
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
        throw Failure(Cause::OutOfMemory, "out of memory");
    } catch (const std::length_error&) {
        throw Failure(Cause::OutOfMemory, "text too long");
    }
}

} // namespace linotvor
