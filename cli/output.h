#pragma once
// Writing whole byte strings to a file descriptor.
#include <QByteArray>

namespace linotvor::cli {

// Writes every byte, going on after an interrupted call; false when the descriptor fails, with
// errno saying why (EPIPE: the reader has gone).
bool writeAll(int fd, const QByteArray& bytes);

} // namespace linotvor::cli
