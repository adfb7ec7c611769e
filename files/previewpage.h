#pragma once
// The preview's page: the line at a given number and the four after it, read on channel 1.
#include "core/events.h"
#include "core/pacing.h"
#include <functional>
#include <QString>
#include <string>

namespace linotvor {

// Closes all files, then reads the page of `path` that starts at line `firstLine` (1 or more);
// a file shorter than that gives its last line alone, and a line longer than 16 KiB its first
// 16 KiB. `show` gets the page text, lines joined by CR LF, whenever it changes, so a read that
// fails leaves on show what was read before it.
// Yields once per line read. Closes all files when done, and on a failure, which comes where a
// channel service fails (so once another handler has closed everything meanwhile).
void readPage(const QString& path, double firstLine, EventPump& pump, RunPacing pacing,
              const std::function<void(const std::string&)>& show);

} // namespace linotvor
