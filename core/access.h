#pragma once
// Who may do what with a file, carried from one open file to another.
#include <string>

namespace linotvor {

// Gives the open file `to` the access of the open file `from`: its permission bits (without the
// set-user, set-group and sticky bits) and, where `from` has them, its access ACL and its extended
// attributes, all through the descriptors, so that no link or rename between can redirect them.
// Call it before the first byte is written. Where the ACL or an attribute cannot be copied (the
// file system or the process may not), `to` keeps its owner's bits alone, so that nobody gains
// access the source did not give; the return value then says why, for a log. "" when all of it
// was copied. Fails only when even the owner's bits cannot be set.
std::string copyAccess(int from, int to);

} // namespace linotvor
