#include "cli/standardstreams.h"
#include "cli/interrupt.h"
#include "cli/output.h"
#include "files/nativepath.h"
#include "files/resultpath.h"
#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace linotvor::cli {
namespace {

constexpr std::size_t kCopyBufferSize = std::size_t{256} << 10;   // as the run's channels read

// Reads the descriptor to its end into `out`; false on a failed read or an interrupt.
bool copyAll(int in, int out)
{
    std::vector<char> buffer(kCopyBufferSize);
    for (;;) {
        if (interrupted())
            return false;
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (!writeAll(out, QByteArray::fromRawData(buffer.data(), n)))
            return false;
    }
}

} // namespace

std::unique_ptr<SpooledInput> SpooledInput::fromStandardInput()
{
    auto file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/linotvor-stdin-XXXXXX.txt"));
    // Named at once: the run opens its source by name, and a named file is seen while it fills.
    if (!file->open() || file->fileName().isEmpty() || !copyAll(STDIN_FILENO, file->handle()) || !file->flush())
        return nullptr;
    const qint64 size = file->size();
    file->close();
    return std::unique_ptr<SpooledInput>(new SpooledInput(std::move(file), size));
}

SpooledInput::SpooledInput(std::unique_ptr<QTemporaryFile> file, qint64 size) : file_(std::move(file)), size_(size) {}

SpooledInput::~SpooledInput()
{
    QFile::remove(resultPath());   // the run's result beside it, once copied out
}

std::string SpooledInput::nativePath() const
{
    return linotvor::nativePath(file_->fileName());
}

QString SpooledInput::resultPath() const
{
    return resultPathFor(file_->fileName());
}

bool copyToStandardOutput(const std::string& path)
{
    const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    const bool copied = copyAll(in, STDOUT_FILENO);
    ::close(in);
    return copied;
}

} // namespace linotvor::cli
