#pragma once
#include <QString>
#include <string>

namespace linotvor {

// The result path: the source path without its last three characters, followed by "ltv".
// Characters, not bytes or UTF-16 units, so a name ending in Cyrillic letters stays valid.
// The rule works on the file name alone and never reaches into the folder: a file name of one or
// two characters gets ".ltv" after it ("/docs/ab" gives "/docs/ab.ltv"), so the result always
// lies beside its source. Empty when the path has fewer than three characters or ends in "/".
QString resultPathFor(const QString& sourcePath);
// The same rule on the file system's bytes, as the system's encoding reads them into characters;
// a byte that reads as none is one character, so a name of any bytes gets its result beside it.
std::string resultPathFor(const std::string& sourcePath);

} // namespace linotvor
