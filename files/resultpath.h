#pragma once
#include <QString>

namespace linotvor {

// The result path: the source path without its last three characters, followed by "ltv".
// Characters, not bytes or UTF-16 units, so a name ending in Cyrillic letters stays valid.
// Empty when the path has fewer than three characters.
QString resultPathFor(const QString& sourcePath);

} // namespace linotvor
