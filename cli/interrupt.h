#pragma once
// Ctrl+C, SIGTERM and SIGHUP: the handler only notes the signal; the run sees the note at its next
// yield and ends through its failure path, so that nothing half-written is left under a result's
// name.

namespace linotvor::cli {

// Catches SIGINT, SIGTERM and SIGHUP from now on. Slow system calls are not restarted after
// them, so a read of the standard input that waits for a pipe returns and the note is seen.
void catchInterrupt();
bool interrupted();
// Waits until `fd` can be read (or is at its end); false once one of those signals has come.
bool waitForInput(int fd);
// Ends the program as killed by the signal that came, so that a calling shell stops its script
// as well.
[[noreturn]] void endAsInterrupted();
// Ends the program as killed by SIGPIPE, as cat or grep end when their reader has gone: the shell
// says nothing of it, and a script with pipefail sees 141.
[[noreturn]] void endAsReaderGone();

} // namespace linotvor::cli
