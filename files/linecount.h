#pragma once
// The number of lines of a file, read on channel 1 of the window's open files.
#include "core/convention.h"
#include "core/events.h"
#include "core/pacing.h"
#include <cstdint>
#include <QString>

namespace linotvor {

class OpenFiles;   // core/channels.h

// Lines as the convention reads them: by default a final CR LF adds none, a lone LF ends none.
// Yields once per line, so a handler that closes all files meanwhile ends the count at its next
// read. Fails on a missing, unreadable or empty file, and when interrupted. Closes all files when
// done, and on a failure.
std::int64_t countLines(OpenFiles& files, const QString& path, EventPump& pump, RunPacing pacing,
                        LineEnds lineEnds = LineEnds::CrLf);

} // namespace linotvor
