#pragma once
// The list of files checked as a whole before any of them is read: names that would make one
// file's run overwrite another's source or result.
#include "cli/options.h"
#include <optional>
#include <string>

namespace linotvor::cli {

// The result name the command line gives a listed file, as the window would give it for the file
// opened in the dialog: a bare short name "ab" gets "ab.ltv". Empty when it has none.
std::string resultNameOf(const std::string& source);

// What is wrong with the list, or nothing: a result name that is a listed file (or its own
// source), two sources with one result, or with --rename one file listed twice. Files and folders
// are compared by device and inode, so no spelling of a path, no link, hides a clash.
std::optional<QString> clashInList(const RunRequest& request);

} // namespace linotvor::cli
