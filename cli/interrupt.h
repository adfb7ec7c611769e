#pragma once
// Ctrl+C: the handler only notes it; the run sees the note at its next yield and ends through its
// failure path, so that nothing half-written is left under a result's name.

namespace linotvor::cli {

// Catches SIGINT from now on. Slow system calls are not restarted after it, so a read of the
// standard input that waits for a pipe returns and the note is seen.
void catchInterrupt();
bool interrupted();
// Ends the program as killed by SIGINT, so that a calling shell stops its script as well.
[[noreturn]] void endAsInterrupted();

} // namespace linotvor::cli
