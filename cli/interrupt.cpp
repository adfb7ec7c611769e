#include "cli/interrupt.h"
#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace linotvor::cli {
namespace {

volatile std::sig_atomic_t seen = 0;

void noteInterrupt(int)
{
    seen = 1;
}

} // namespace

void catchInterrupt()
{
    struct sigaction action {};
    action.sa_handler = noteInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;   // no SA_RESTART
    sigaction(SIGINT, &action, nullptr);
}

bool interrupted()
{
    return seen != 0;
}

void endAsInterrupted()
{
    std::signal(SIGINT, SIG_DFL);
    std::raise(SIGINT);
    _exit(128 + SIGINT);   // should the signal be blocked
}

} // namespace linotvor::cli
