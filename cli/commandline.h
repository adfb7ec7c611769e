#pragma once
// The program without a window: one operation over files named on the command line.

namespace linotvor::cli {

// Whether main's arguments ask for the command line; decided before any display is touched.
bool isCommandLineRun(int argc, char* argv[]);
// Runs it. Exit status: 0 when every file was transformed, 1 when any failed, 2 for bad usage.
// Ctrl+C ends the program as killed by SIGINT, with no half-written result under a result's name.
int runCommandLine(int argc, char* argv[]);

} // namespace linotvor::cli
