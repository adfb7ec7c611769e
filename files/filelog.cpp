#include "files/filelog.h"

namespace linotvor {

Q_LOGGING_CATEGORY(lcFiles, "linotvor.files", QtCriticalMsg)   // warnings off until a logging rule turns them on

} // namespace linotvor
