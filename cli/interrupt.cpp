#include "cli/interrupt.h"
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <unistd.h>

namespace linotvor::cli {
namespace {

volatile std::sig_atomic_t seen = 0;   // the signal that came, 0 for none

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

void noteInterrupt(int signal)
{
    if (seen == 0)
        seen = signal;
}

[[noreturn]] void endBySignal(int signal)
{
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(signal);
    _exit(128 + signal);   // should the signal be ignored all the same
}

} // namespace

void catchInterrupt()
{
    struct sigaction action {};
    action.sa_handler = noteInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;   // no SA_RESTART
    for (const int signal : kEndingSignals) {
        struct sigaction before {};
        sigaction(signal, nullptr, &before);
        if (before.sa_handler != SIG_IGN)   // as nohup leaves SIGHUP: still ignored
            sigaction(signal, &action, nullptr);
    }
}

bool interrupted()
{
    return seen != 0;
}

bool waitForInput(int fd)
{
    // The ending signals are held off from the look at the flag until ppoll lets them in again:
    // one that came in between would otherwise be noted while the read blocks on.
    sigset_t ending, before;
    sigemptyset(&ending);
    for (const int signal : kEndingSignals)
        sigaddset(&ending, signal);
    sigprocmask(SIG_BLOCK, &ending, &before);
    pollfd watched{fd, POLLIN, 0};
    while (!interrupted() && ::ppoll(&watched, 1, nullptr, &before) < 0 && errno == EINTR) {
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return !interrupted();
}

void endAsInterrupted()
{
    endBySignal(seen != 0 ? static_cast<int>(seen) : SIGINT);
}

void endAsReaderGone()
{
    endBySignal(SIGPIPE);
}

} // namespace linotvor::cli
