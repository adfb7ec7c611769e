#pragma once
// What a run or a Rename of this user's left under a hidden name of its own when it was killed
// where it could not tidy up, found and removed by a later one.
#include <functional>
#include <string>

namespace linotvor {

enum class Leftover {
    AnyContent,         // a file only the dead one wrote: nothing of the user's goes with it
    NamedElsewhereToo,  // one more name of a file the user keeps: removed only while it has another
};

// Removes from the open folder `folder` each file whose name `isOurs` accepts and that no live
// process still uses: a regular file (a link is never followed, nor removed), owned by the
// effective user, that no open file holds locked (a live run or Rename keeps a lock on the file it
// works on). It is locked here before its name goes, so that a run just starting under that name
// finds the name gone and takes another. Whatever cannot be opened, locked or removed stays.
void removeDeadLeftovers(int folder, const std::function<bool(const std::string& name)>& isOurs,
                         Leftover kind) noexcept;

} // namespace linotvor
