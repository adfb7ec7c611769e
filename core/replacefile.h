#pragma once
// Replacing a file by another in one atomic, durable rename, the old content kept in the trash.
#include "core/filesystem.h"
#include "core/trash.h"
#include <functional>
#include <optional>
#include <string>

namespace linotvor {

// The moments of a replace, in their order; after each, a crash leaves every content at a name.
enum class ReplaceStep {
    Checked,         // both files open, checked, the replacement given the target's owner, group and mode
    TrashHalfMade,   // the old content linked under the trash's files/, its info not yet named
    InTrash,         // the old content linked into the trash, its info written, both synced
    Linked,          // the checked replacement under a fresh hidden name beside the target
    Renamed,         // that name renamed over the target, the folder synced
    Cleaned,         // the replacement's own name removed
};

struct ReplaceChecks {
    std::optional<FileIdentity> targetWas;        // refused unless the target still is this file
    std::optional<FileIdentity> replacementWas;   // the same for the replacement
    // Where the old content goes, asked once the files are checked; none: nowhere.
    std::function<TrashEntry(const std::string& target)> trashFor;
    std::function<void(ReplaceStep)> reached;     // told after each step (a seam for crash tests)
};

// Puts `replacement` in the place of `target`, a regular file that is no link (a caller replacing
// through a link passes the file it points to). The file put at the target's name is the very file
// that was opened and checked, whatever moves at the replacement's name meanwhile; its data reach
// the disk before the rename, and the rename before the return. It gets the target's permission
// bits, owner and group. Refused, with both files as they were and the reason in the user's
// words: a target the caller may not write or whose owner would write-protect it, an owner or group
// the caller cannot keep, a file that is not what `checks` expects, files on different file
// systems, a trash entry that cannot be made.
void replaceFile(const std::string& target, const std::string& replacement, const ReplaceChecks& checks = {});

// A Rename killed between its link and its rename (or just after) leaves the checked replacement or
// the old content under a fresh hidden name beside the file it replaces (a link's target). Such a
// name of this user's that no live Rename holds is removed where the file keeps another name (the
// result's or the trash's), so that no content goes with it; replaceFile does this too before its
// own link.
void removeDeadRenamesLeftovers(const std::string& source) noexcept;

} // namespace linotvor
