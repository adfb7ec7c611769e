#pragma once
// The log of file operations: the system's own account of a failure, which the user's message
// gives in plain words. Off by default; QT_LOGGING_RULES="linotvor.files.warning=true" shows it.
#include <QLoggingCategory>

namespace linotvor {

Q_DECLARE_LOGGING_CATEGORY(lcFiles)

} // namespace linotvor
