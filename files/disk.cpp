#include "files/disk.h"
#include "core/channels.h"
#include "core/failure.h"
#include "core/filesystem.h"
#include "core/resultfile.h"
#include "files/nativepath.h"

namespace linotvor {

std::int64_t fileSize(const QString& path)
{
    return FileSize(nativePath(path));
}

bool regularFileThere(const QString& path)
{
    bool there = false;
    resumeStep([&] { there = !FindFile(nativePath(path)).empty(); });
    return there;
}

void endFileWork()
{
    resumeStep([] { CloseAllFiles(); });
}

void abandonFileWork() noexcept
{
    closeAllFilesQuietly();
    removeUnfinishedResult();
}

} // namespace linotvor
