/*
 * Gives the run its two paths as bytes through nativePath, whose Failure reaches the caller.
 */
#include "files/qtpathsrunwindow.h"
#include "files/nativepath.h"

namespace linotvor {

std::string QtPathsRunWindow::sourcePath() const
{
    return nativePath(sourceFileName());
}

std::string QtPathsRunWindow::resultPath() const
{
    return nativePath(resultFileName());
}

} // namespace linotvor
