#pragma once
// Replacing the source by the result of a run.
#include "core/resultfile.h"
#include <QString>
#include <optional>

namespace linotvor {

// Whether the files at both paths are still what the run `made` left: the result it finished,
// unchanged, and the source it read, unchanged since. Only then is there a result to offer.
bool resultStillAsMade(const QString& sourcePath, const QString& resultPath, const std::optional<FinishedRun>& made);

// What becomes of the source's old content.
enum class OldContent {
    ToTrash,   // into the desktop's trash, where the file manager restores it
    Discard,   // nowhere: only where the user asked for it
};

// Puts the result file in the source's place in one durable atomic rename, keeping the source's
// permission bits, owner and group, the old content first put in the trash. A source that is a
// symbolic link keeps the link: the file it points to is replaced. Fails, with both files as they
// were and the reason in the user's words, when either file is not what the run `made` left (the
// reason names which), when another run holds the source, when the caller may not write the
// source or keep its owner, when no trash can be had, when the rename cannot be made, and when the
// result path names the source file itself. The system's own text goes to linotvor.files.
void replaceSourceByResult(const QString& sourcePath, const QString& resultPath, const std::optional<FinishedRun>& made,
                           OldContent old = OldContent::ToTrash);
// The same on the file system's bytes, for the command line's paths.
void replaceSourceByResult(const std::string& source, const std::string& result, const std::optional<FinishedRun>& made,
                           OldContent old = OldContent::ToTrash);

} // namespace linotvor
