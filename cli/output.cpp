/*
 * Adapts the core writer, which returns an error number, to a bool with that number in errno.
 */
#include "cli/output.h"
#include "core/filesystem.h"
#include <cerrno>

namespace linotvor::cli {

bool writeAll(int fd, const QByteArray& bytes)
{
    const int error = linotvor::writeAll(fd, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    if (error != 0)
        errno = error;
    return error == 0;
}

} // namespace linotvor::cli
