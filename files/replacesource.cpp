#include "files/replacesource.h"
#include "core/failure.h"
#include "core/filesystem.h"
#include <QFile>

namespace linotvor {

void replaceSourceByResult(const QString& sourcePath, const QString& resultPath)
{
    const std::string source = QFile::encodeName(sourcePath).toStdString();
    const std::string result = QFile::encodeName(resultPath).toStdString();
    if (sameFile(source, result))
        throw Failure("файл результата и есть исходный файл");
    replaceFile(source, result);
}

} // namespace linotvor
