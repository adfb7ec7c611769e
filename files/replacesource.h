#pragma once
// Replacing the source by the result of a run.
#include "core/resultfile.h"
#include <QString>
#include <optional>

namespace linotvor {

// Whether the files at both paths are still what the run `made` left: the result it finished,
// unchanged, and the source it read, unchanged since. Only then is there a result to offer.
bool resultStillAsMade(const QString& sourcePath, const QString& resultPath, const std::optional<FinishedRun>& made);

// Puts the result file in the source's place in one durable atomic rename, keeping the source's
// permission bits, owner and group. Fails, with both files as they were and the reason in the
// user's words, when either file is not what the run `made` left (the reason names which), when
// another run holds the source, when the source is read-only, when the rename cannot be made, and
// when the result path names the source file itself. The system's own text goes to linotvor.files.
void replaceSourceByResult(const QString& sourcePath, const QString& resultPath, const std::optional<FinishedRun>& made);
// The same on the file system's bytes, for the command line's paths.
void replaceSourceByResult(const std::string& source, const std::string& result, const std::optional<FinishedRun>& made);

} // namespace linotvor
