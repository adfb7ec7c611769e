/*
 * Carries out the window's file requests by turning its paths into bytes and passing them to the
 * core. The size functions log a Failure and rethrow it, while the lookup and the closing hand
 * withFailureExit a handler that only logs.
 */
#include "files/disk.h"
#include "core/channels.h"
#include "core/charactersize.h"
#include "core/failure.h"
#include "core/filesystem.h"
#include "core/run.h"
#include "files/log.h"
#include "files/nativepath.h"

namespace linotvor {

std::int64_t fileSize(const QString& path)
{
    try {
        // nativePath runs inside the try, so a path it refuses is logged as well.
        return FileSize(nativePath(path));
    } catch (const Failure& failure) {
        logFailed(lcFiles(), QStringLiteral("the size of ") + path, failure);
        throw;
    }
}

std::int64_t fileSizeInCharacters(const QString& path, Characters characters)
{
    try {
        return FileSizeInCharacters(nativePath(path), characters);
    } catch (const Failure& failure) {
        logFailed(lcFiles(), QStringLiteral("the size in characters of ") + path, failure);
        throw;
    }
}

bool regularFileThere(const QString& path)
{
    // Starts as false, so a lookup that throws before the assignment answers "not there".
    bool there = false;
    withFailureExit([&] { there = !FindFile(nativePath(path)).empty(); },
                    [&](const Failure& failure) { logFailed(lcFiles(), QStringLiteral("looking up ") + path, failure); });
    return there;
}

void endFileWork(OpenFiles& files)
{
    withFailureExit([&] { files.CloseAllFiles(); },
                    [](const Failure& failure) { logFailed(lcFiles(), QStringLiteral("closing the open files"), failure); });
}

void abandonFileWork(OpenFiles& files, TransformationRun& run) noexcept
{
    // The channels are closed before the run gives up its unfinished result.
    files.closeAllFilesQuietly();
    run.abandonUnfinishedResult();
}

} // namespace linotvor
