#pragma once
// The program's logs: why something failed, which the user's message gives in fixed or plain
// words. All are off by default; QT_LOGGING_RULES="linotvor.*=true" shows them.
//   linotvor.files  - a file operation: the replace, the line count, the page, a size or lookup;
//   linotvor.run    - a run's failure, whatever the run's fixed message says;
//   linotvor.window - a step of a window's handler skipped on a failure.
#include <QLoggingCategory>

namespace linotvor {

class Failure;

Q_DECLARE_LOGGING_CATEGORY(lcFiles)
Q_DECLARE_LOGGING_CATEGORY(lcRun)
Q_DECLARE_LOGGING_CATEGORY(lcWindow)

// "`what` failed: " and the failure's reason, with the system's own text where it has one.
void logFailed(const QLoggingCategory& category, const QString& what, const Failure& failure);

} // namespace linotvor
