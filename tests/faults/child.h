#pragma once
// Runs a piece of a test in a child process, so that a crash, an out-of-memory end or a change of
// user stays there, and reports how it ended and the most memory it held.
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace faults {

struct ChildEnd {
    bool exited = false;
    int exitCode = -1;
    int signal = 0;
    std::int64_t peakBytes = 0;   // peak resident set size of the child
    std::string report;           // what the child wrote to its report
    bool cleanExit() const { return exited && exitCode == 0; }
};

// The body writes its report through `say` and returns the exit code. `addressLimit`, when not 0,
// caps the child's address space, so that running out of memory is a failed allocation there.
inline ChildEnd runInChild(const std::function<int(const std::function<void(const std::string&)>& say)>& body,
                           std::uint64_t addressLimit = 0)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        if (addressLimit != 0) {
            const rlimit limit{addressLimit, addressLimit};
            setrlimit(RLIMIT_AS, &limit);
        }
        const auto say = [fd = fds[1]](const std::string& text) {
            for (std::size_t done = 0; done < text.size();) {
                const ssize_t n = write(fd, text.data() + done, text.size() - done);
                if (n <= 0)
                    return;
                done += static_cast<std::size_t>(n);
            }
        };
        int code = 99;
        try {
            code = body(say);
        } catch (...) {
            say("exception escaped the child\n");
        }
        _exit(code);
    }
    close(fds[1]);
    ChildEnd end;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        end.report.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    rusage usage {};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    end.exited = WIFEXITED(status);
    end.exitCode = end.exited ? WEXITSTATUS(status) : -1;
    end.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    end.peakBytes = std::int64_t{usage.ru_maxrss} * 1024;
    return end;
}

// Sanitizers reserve vast address space and keep freed memory a while: no memory bounds there.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

} // namespace faults
