#include "core/resultfile.h"
#include "core/access.h"
#include "core/failure.h"
#include "core/leftovers.h"
#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace linotvor {

namespace {

constexpr std::string_view kUnfinishedEnd = ".unfinished";
constexpr std::size_t kRandomLength = 10;   // 62^10, near 2^60: no other user can make them all in advance
constexpr int kCreateAttempts = 16;

void closeIfOpen(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

bool isUnfinishedNameFor(const std::string& name, const std::string& resultName)
{
    return isHiddenNameBeside(name, resultName, kRandomLength, kUnfinishedEnd);
}

SourceFile::SourceFile(const std::string& path) noexcept : path_(path)
{
    // Never blocks: a FIFO opens at once without a writer, and is then let go.
    OpenedRegularFile file = openRegularFile(path);
    if (*file.failed) {
        openError_ = file.error;
        return;
    }
    if (!file.fd.isOpen()) {
        kind_ = file.status.st_mode;
        return;
    }
    identity_ = identityOf(file.status);
    lockError_ = lockExclusive(file.fd.get());
    if (lockError_ == 0)
        fd_ = file.fd.release();
}

SourceFile::~SourceFile()
{
    closeIfOpen(fd_);
}

void SourceFile::check() const
{
    if (fd_ >= 0)
        return;
    if (openError_ != 0) {
        checkPath(path_);   // a path too long is told as such, not as a name too long
        throw systemFailure("open source", openError_);
    }
    if (busy())
        throw Failure(Cause::HeldByAnotherRun, "source: locked by another run");
    // Unlocked, the run could not keep a second one off this source: it does not start.
    if (lockError_ != 0)
        throw systemFailure("lock source", lockError_);
    throw Failure(causeOfKind(kind_), "source: not a regular file");
}

std::int64_t SourceFile::size() const
{
    check();
    struct stat status {};
    if (::fstat(fd_, &status) != 0)
        throw systemFailure("fstat source", errno);
    return static_cast<std::int64_t>(status.st_size);
}

FileIdentity SourceFile::identity() const
{
    check();
    return identity_;
}

int SourceFile::descriptor() const
{
    check();
    return fd_;
}

int SourceFile::newReader() const
{
    check();
    const int fd = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        throw systemFailure("dup source", errno);
    return fd;
}

ResultFile::ResultFile(const SourceFile& source, const std::string& result, std::string& accessNote)
    : source_(source.path()), result_(result), resultName_(namePartOf(result))
{
    checkPath(result);
    if (resultName_.empty())
        throw Failure("у файла результата нет имени", "result: no file name");
    sourceIdentity_ = source.identity();
    openFolder();
    try {
        refuseUnfitPlace();
        removeDeadRunsFiles();
        createHidden();
        takeSourcesOwnerAndAccess(source, accessNote);
    } catch (...) {
        abandon();
        throw;
    }
}

void ResultFile::openFolder()
{
    folder_ = ::open(folderOf(result_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0)
        throw systemFailure("open result folder", errno);
}

// A regular file or a link at the result's name is replaced in the end; nothing else is.
void ResultFile::refuseUnfitPlace()
{
    struct stat place {};
    if (::fstatat(folder_, resultName_.c_str(), &place, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISREG(place.st_mode) && !S_ISLNK(place.st_mode))
            throw Failure("на месте файла результата стоит не обычный файл", "result: not a regular file");
    } else if (errno != ENOENT) {
        throw systemFailure("stat result", errno);
    }
}

// Owner and group where the process may (root; or a group of its own), then the access, which a
// change of owner would narrow again.
void ResultFile::takeSourcesOwnerAndAccess(const SourceFile& source, std::string& accessNote)
{
    struct stat sourceStatus {};
    if (::fstat(source.descriptor(), &sourceStatus) != 0)
        throw systemFailure("fstat source", errno);
    if (sourceStatus.st_uid != ::geteuid() || sourceStatus.st_gid != ::getegid()) {
        if (::fchown(writer_, sourceStatus.st_uid, sourceStatus.st_gid) != 0)
            ::fchown(writer_, static_cast<uid_t>(-1), sourceStatus.st_gid);
    }
    accessNote = copyAccess(source.descriptor(), writer_);
}

// A file of this user under a hidden name for this result that no live run locks: a dead run's.
// Whatever cannot be looked at or removed is another's business and stays.
void ResultFile::removeDeadRunsFiles() noexcept
{
    removeDeadLeftovers(folder_, [this](const std::string& name) { return isUnfinishedNameFor(name, resultName_); },
                        Leftover::AnyContent);
}

// A new file under a name nobody could have made ready: O_EXCL on a fresh random name, and another
// on a collision. Only the owner may open it until its access is copied.
void ResultFile::createHidden()
{
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        const std::string name = hiddenNameBeside(resultName_, kRandomLength, kUnfinishedEnd);
        Descriptor fd(::openat(folder_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!fd.isOpen()) {
            if (errno == EEXIST)
                continue;
            throw systemFailure("create result", errno);
        }
        Descriptor held(::fcntl(fd.get(), F_DUPFD_CLOEXEC, 0));
        if (!held.isOpen()) {
            const int error = errno;
            ::unlinkat(folder_, name.c_str(), 0);
            throw systemFailure("dup result", error);
        }
        // Another run's clean-up may have taken it for a dead run's before the lock (it holds the
        // lock then, and removes it): then anew, under another name. Unlocked, the file could be
        // taken for a dead run's by the next run's clean-up: the run does not start.
        const int lockError = lockExclusive(held.get());
        if (lockError == EWOULDBLOCK || !isAt(held.get(), folder_, name))
            continue;
        if (lockError != 0) {
            ::unlinkat(folder_, name.c_str(), 0);
            throw systemFailure("lock result", lockError);
        }
        writer_ = fd.release();
        held_ = held.release();
        unfinishedName_ = name;
        unfinished_ = true;
        return;
    }
    throw Failure("не удалось создать файл результата", "create result: every fresh name was taken");
}

ResultFile::~ResultFile()
{
    abandon();
}

void ResultFile::abandon() noexcept
{
    // Only the file this run made: whatever another put under the name since stays.
    if (unfinished_ && held_ >= 0 && isAt(held_, folder_, unfinishedName_))
        ::unlinkat(folder_, unfinishedName_.c_str(), 0);
    unfinished_ = false;
    closeIfOpen(writer_);
    closeIfOpen(held_);
    closeIfOpen(folder_);
}

int ResultFile::takeWriter()
{
    const int fd = writer_;
    writer_ = -1;
    return fd;
}

FinishedRun ResultFile::finish()
{
    if (!unfinished_)
        throw Failure("файл результата уже удалён", "unfinished result: abandoned");
    struct stat mine {};
    if (::fstat(held_, &mine) != 0)
        throw systemFailure("fstat result", errno);
    if (!isAt(held_, folder_, unfinishedName_))
        throw Failure("файл результата подменён во время работы", "unfinished result: replaced by another file");
    if (::fsync(held_) != 0)
        throw systemFailure("fsync result", errno);
    if (::renameat(folder_, unfinishedName_.c_str(), folder_, resultName_.c_str()) != 0)
        throw systemFailure("rename result", errno);
    unfinished_ = false;
    // The rename is made; the folder's sync only hastens it to the disk, so its failure (some file
    // systems refuse a folder's fsync) changes nothing the user could act on.
    ::fsync(folder_);
    // The rename itself moves the change time: the identity is the file's as it now stands.
    if (::fstat(held_, &mine) != 0)
        throw systemFailure("fstat result", errno);
    return {source_, result_, sourceIdentity_, identityOf(mine)};
}

} // namespace linotvor
