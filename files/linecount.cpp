/*
 * Counts a file's lines by reading it through to the end on one channel, yielding to the event
 * pump before each line.
 */
#include "files/linecount.h"
#include "core/channels.h"
#include "core/failure.h"
#include "files/log.h"
#include "files/nativepath.h"

namespace linotvor {

std::int64_t countLines(OpenFiles& files, const QString& path, EventPump& pump, RunPacing pacing, LineEnds lineEnds)
{
    YieldPacer pacer(pump, pacing);
    std::int64_t lines = 0;
    try {
        files.OpenForReading(kReadChannel, nativePath(path));
        files.setLongLineHead(kReadChannel, 0); // a line is only counted: none is gathered
        std::size_t lastLength = 0;
        do {
            // Passes the length of the line before, 0 for the first.
            pacer.yield(lastLength);
            lastLength = files.readLineViewIn(kReadChannel, lineEnds).size();
            // A line may arrive in pieces: all are read before it counts as one, and their lengths
            // add up for the next yield.
            for (std::string_view end; files.lineContinues(kReadChannel);)
                lastLength += files.readLineRest(kReadChannel, lineEnds, end).size();
            ++lines;
        } while (!files.AtEndOfFile(kReadChannel));
        files.CloseAllFiles();
    } catch (const Failure& failure) {
        // Closed quietly, so that the original failure is the one logged and rethrown.
        files.closeAllFilesQuietly();
        logFailed(lcFiles(), QStringLiteral("counting the lines of ") + path, failure);
        throw;
    }
    return lines;
}

} // namespace linotvor
