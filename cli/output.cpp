#include "cli/output.h"
#include "core/filesystem.h"

namespace linotvor::cli {

bool writeAll(int fd, const QByteArray& bytes)
{
    return linotvor::writeAll(fd, bytes.constData(), static_cast<std::size_t>(bytes.size())) == 0;
}

} // namespace linotvor::cli
