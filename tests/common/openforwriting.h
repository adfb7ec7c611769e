#pragma once
// A channel opened for writing by a file's name, as the tests and the fuzz target open one; the
// program itself writes only on the descriptor its result file hands over.
#include "core/channels.h"
#include "core/failure.h"
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>

namespace linotvor::testing {

// Creates or empties the file, then writes on it; fails where the file cannot be opened so.
inline void openForWriting(OpenFiles& files, const std::string& path, int channel = kWriteChannel)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        throw Failure("open: " + std::string(std::strerror(errno)));
    files.adoptForWriting(channel, fd);
}

} // namespace linotvor::testing
