#include "files/replacesource.h"
#include "files/nativepath.h"
#include "core/failure.h"
#include "core/filesystem.h"

namespace linotvor {

void replaceSourceByResult(const QString& sourcePath, const QString& resultPath)
{
    const std::string source = nativePath(sourcePath);
    const std::string result = nativePath(resultPath);
    if (sameFile(source, result))
        throw Failure("файл результата и есть исходный файл");
    replaceFile(source, result);
}

} // namespace linotvor
