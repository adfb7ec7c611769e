#include "files/linecount.h"
#include "core/channels.h"

namespace linotvor {

std::int64_t countLines(const std::string& path, EventPump& pump, RunPacing pacing, LineEnds lineEnds)
{
    YieldPacer pacer(pump, pacing);
    std::int64_t lines = 0;
    OpenForReading(kReadChannel, path);
    std::size_t lastLength = 0;
    do {
        pacer.yield(lastLength);
        lastLength = readLineViewIn(kReadChannel, lineEnds).size();
        ++lines;
    } while (!AtEndOfFile(kReadChannel));
    CloseAllFiles();
    return lines;
}

} // namespace linotvor
