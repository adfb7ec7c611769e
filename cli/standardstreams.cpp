#include "cli/standardstreams.h"
#include "cli/interrupt.h"
#include "cli/output.h"
#include "core/leftovers.h"
#include "core/resultfile.h"
#include "files/nativepath.h"
#include <QDir>
#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace linotvor::cli {
namespace {

constexpr std::size_t kCopyBufferSize = std::size_t{256} << 10;   // as the run's channels read

enum class Copy { Done, ReadFailed, WriteFailed, Interrupted };

// Reads the descriptor to its end into `out`.
Copy copyAll(int in, int out)
{
    std::vector<char> buffer(kCopyBufferSize);
    for (;;) {
        if (!waitForInput(in))
            return Copy::Interrupted;
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Copy::ReadFailed;
        if (n == 0)
            return Copy::Done;
        if (!writeAll(out, QByteArray::fromRawData(buffer.data(), n)))
            return Copy::WriteFailed;
    }
}

// A file of this user's in the temporary folder that no name leads to.
int unnamedFile(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return fd;
    std::string name = folder + "/linotvor-stdin-XXXXXX";   // a file system without O_TMPFILE
    const int named = ::mkostemp(name.data(), O_CLOEXEC);
    if (named >= 0)
        ::unlink(name.c_str());
    return named;
}

constexpr std::string_view kResultStart = "linotvor-stdin-";
constexpr std::string_view kResultEnd = ".ltv";
constexpr std::size_t kResultRandom = 6;   // mkstemps' letters and digits

// Whether `name` is a hidden name under which a run from standard input writes its result.
bool isStandardInputsUnfinished(const std::string& name)
{
    const std::size_t size = kResultStart.size() + kResultRandom + kResultEnd.size();
    if (name.size() <= size + 1)
        return false;
    const std::string result = name.substr(1, size);
    return result.starts_with(kResultStart) && result.ends_with(kResultEnd)
        && isLettersAndDigits(std::string_view(result).substr(kResultStart.size(), kResultRandom))
        && isUnfinishedNameFor(name, result);
}

// Each result a run from standard input was writing when it was killed: no later run writes under
// its random name again, so whichever comes next removes it (the live ones hold theirs locked).
void removeDeadRunsResults(const std::string& folder)
{
    const Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.isOpen())
        removeDeadLeftovers(fd.get(), isStandardInputsUnfinished, Leftover::AnyContent);
}

// A name in the folder that nothing has: made by mkstemps and given up at once.
std::string freeResultName(const std::string& folder)
{
    std::string name = folder + "/" + std::string(kResultStart) + "XXXXXX" + std::string(kResultEnd);
    const int fd = ::mkostemps(name.data(), static_cast<int>(kResultEnd.size()), O_CLOEXEC);
    if (fd < 0)
        return {};
    ::close(fd);
    ::unlink(name.c_str());
    return name;
}

} // namespace

std::unique_ptr<SpooledInput> SpooledInput::fromStandardInput()
{
    const std::string folder = nativePath(QDir::tempPath());
    removeDeadRunsResults(folder);
    // The result's name first: finding it makes a file for a moment, and once the copy of the
    // input is open nothing in the folder has a name of this run's.
    std::string result = freeResultName(folder);
    if (result.empty())
        return nullptr;
    const int fd = unnamedFile(folder);
    if (fd < 0)
        return nullptr;
    struct stat status {};
    if (copyAll(STDIN_FILENO, fd) != Copy::Done || ::fstat(fd, &status) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<SpooledInput>(new SpooledInput(fd, static_cast<long long>(status.st_size), std::move(result)));
}

SpooledInput::SpooledInput(int fd, long long size, std::string result) : fd_(fd), size_(size), result_(std::move(result)) {}

SpooledInput::~SpooledInput()
{
    ::close(fd_);
    ::unlink(result_.c_str());   // a result not yet copied out
}

std::string SpooledInput::sourcePath() const
{
    return "/proc/self/fd/" + std::to_string(fd_);
}

SpooledInput::Copied SpooledInput::copyResultToStandardOutput()
{
    const int in = ::open(result_.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return Copied::Failed;
    ::unlink(result_.c_str());
    const Copy copied = copyAll(in, STDOUT_FILENO);
    const int error = errno;
    ::close(in);
    if (copied == Copy::Done)
        return Copied::All;
    return copied == Copy::WriteFailed && error == EPIPE ? Copied::ReaderGone : Copied::Failed;
}

} // namespace linotvor::cli
