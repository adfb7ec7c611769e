#pragma once
// File names as the command line prints them: a name holding control characters is quoted as
// ls quotes it ('a'$'\033''b'), so that a terminal never acts on bytes of a name.
#include <QString>

namespace linotvor::cli {

QString quotedName(const QString& name);

} // namespace linotvor::cli
