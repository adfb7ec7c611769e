#pragma once
// Writing whole byte strings to a file descriptor.
#include <QByteArray>

namespace linotvor::cli {

// Writes every byte, going on after an interrupted call; false when the descriptor fails.
bool writeAll(int fd, const QByteArray& bytes);

} // namespace linotvor::cli
