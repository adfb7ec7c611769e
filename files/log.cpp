#include "files/log.h"
#include "core/failure.h"

namespace linotvor {

// Warnings are off until a logging rule turns them on.
Q_LOGGING_CATEGORY(lcFiles, "linotvor.files", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcRun, "linotvor.run", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcWindow, "linotvor.window", QtCriticalMsg)

void logFailed(const QLoggingCategory& category, const QString& what, const Failure& failure)
{
    if (!category.isWarningEnabled())
        return;
    qCWarning(category).noquote() << what << "failed:" << QString::fromStdString(reasonOf(failure));
}

} // namespace linotvor
