#pragma once
// The built program run as a script runs it, with arguments of any bytes (QProcess would read
// them into text first): no display, no standard input, in the given locale.
#include <cerrno>
#include <cstdlib>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace faults {

struct ProgramEnd {
    int exitCode = -1;   // -1 when it did not exit by itself
    std::string err;
};

// `locale` is LC_ALL; `localePath` becomes LOCPATH when not empty; `environment` adds NAME=value
// entries.
inline ProgramEnd runProgram(const std::vector<std::string>& arguments, const std::string& folder,
                             const std::string& locale = "C.UTF-8", const std::string& localePath = {},
                             std::vector<std::string> environment = {})
{
    int err[2];
    if (::pipe(err) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(err[0]);
        const int none = ::open("/dev/null", O_RDWR);
        ::dup2(none, STDIN_FILENO);
        ::dup2(none, STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        if (::chdir(folder.c_str()) != 0)
            ::_exit(126);
        environment.insert(environment.end(), {"PATH=/usr/bin:/bin", "LC_ALL=" + locale});
        if (!localePath.empty())
            environment.push_back("LOCPATH=" + localePath);
        for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})   // a sanitized build's own
            if (const char* value = ::getenv(name))
                environment.push_back(std::string(name) + "=" + value);
        // The sanitizer pass's options (its suppressions among them) reach the program too.
        for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
            if (const char* value = ::getenv(name))
                environment.push_back(std::string(name) + "=" + value);
        std::vector<char*> env, argv{const_cast<char*>(LINOTVOR_PROGRAM)};
        for (std::string& e : environment)
            env.push_back(e.data());
        env.push_back(nullptr);
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execve(LINOTVOR_PROGRAM, argv.data(), env.data());
        ::_exit(127);
    }
    ::close(err[1]);
    ProgramEnd end;
    char buffer[4096];
    for (ssize_t n; (n = ::read(err[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        end.err.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(err[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    end.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return end;
}

} // namespace faults
