#pragma once
// The preview's page: the line at a given number and the four after it, read on channel 1 of the
// window's open files.
#include "core/convention.h"
#include "core/events.h"
#include "core/pacing.h"
#include <QString>
#include <functional>
#include <string>
#include <vector>

namespace linotvor {

class OpenFiles;   // core/channels.h

// One line of a page as the preview shows it.
struct PageLine {
    std::string bytes;   // the line, or its first 16 KiB
    bool cut = false;    // the line goes on beyond those
};
using Page = std::vector<PageLine>;

// Closes all files, then reads the page of `path` that starts at line `firstLine` (1 or more);
// a file shorter than that gives its last line alone. `show` gets the page's lines whenever they
// change, so a read that fails leaves on show what was read before it.
// Yields once per line read. Closes all files when done, and on a failure, which comes where a
// channel service fails (so once another handler has closed everything meanwhile).
// Lines are read as the convention says, and a long line is shown up to a whole character.
void readPage(OpenFiles& files, const QString& path, double firstLine, EventPump& pump, RunPacing pacing,
              const std::function<void(const Page&)>& show, const TextConvention& convention = {});

} // namespace linotvor
