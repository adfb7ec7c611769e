#pragma once
// Which trash takes a replaced file, as the desktop's file managers would choose it.
#include "core/trash.h"
#include <string>

namespace linotvor {

// The trash entry for the file at `file` (a whole path, links resolved): the home trash
// ($XDG_DATA_HOME/Trash) when the file lies on its file system, else the file system's own
// ($topdir/.Trash/$uid where the administrator made $topdir/.Trash, or $topdir/.Trash-$uid), made
// where missing. Its info names the file and the present time. Fails, with the reason in the
// user's words, where no trash can be had.
TrashEntry trashEntryFor(const std::string& file);

} // namespace linotvor
