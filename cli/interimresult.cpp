/*
 * Makes an empty hidden file in the result's own folder, offers its path for writing, and ends
 * either by renaming it to the result's name or by removing it in the destructor. Sharing the
 * folder matters because rename() cannot move a file to another file system.
 */
#include "cli/interimresult.h"
#include "files/nativepath.h"
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace linotvor::cli {

std::unique_ptr<InterimResult> InterimResult::beside(const QString& resultPath, QString& reason)
{
    const QFileInfo result(resultPath);
    QTemporaryFile file(result.absolutePath() + QStringLiteral("/.") + result.fileName() + QStringLiteral(".XXXXXX"));
    // The QTemporaryFile object ends with this function but its file must stay; from here on
    // InterimResult is what removes it.
    file.setAutoRemove(false);
    if (!file.open()) {
        reason = QStringLiteral("не удалось создать файл результата в папке %1").arg(result.absolutePath());
        return nullptr;
    }
    // As an ordinary new file: readable by whom the user's umask allows, not the temporary's 0600.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(file.handle(), 0666 & ~mask);
    file.close();
    return std::unique_ptr<InterimResult>(new InterimResult(file.fileName(), resultPath));
}

InterimResult::InterimResult(QString path, QString resultPath) : path_(std::move(path)), resultPath_(std::move(resultPath)) {}

InterimResult::~InterimResult()
{
    if (!committed_)
        QFile::remove(path_);
}

std::string InterimResult::nativePath() const
{
    return linotvor::nativePath(path_);
}

bool InterimResult::commit(QString& reason)
{
    if (std::rename(nativePath().c_str(), linotvor::nativePath(resultPath_).c_str()) != 0) {
        reason = QStringLiteral("не удалось дать результату имя %1").arg(resultPath_);
        return false;
    }
    // Set only after a successful rename, so a failed commit still leaves the removal to the
    // destructor.
    committed_ = true;
    return true;
}

} // namespace linotvor::cli
