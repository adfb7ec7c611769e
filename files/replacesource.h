#pragma once
// Replacing the source by the result of a run.
#include <QString>

namespace linotvor {

// Puts the result file in the source's place in one atomic rename, keeping the source's
// permission bits. Fails, with both files as they were, when the rename cannot be made and
// when the result path names the source file itself (nothing would be left to replace it).
void replaceSourceByResult(const QString& sourcePath, const QString& resultPath);

} // namespace linotvor
