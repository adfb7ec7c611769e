#include "core/resultfile.h"
#include "core/failure.h"
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace linotvor {

namespace {

bool lockedElsewhere(int fd)
{
    return ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

void closeIfOpen(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

std::string unfinishedNameFor(const std::string& result)
{
    const std::string name = namePartOf(result);
    return result.substr(0, result.size() - name.size()) + "." + name + ".unfinished";
}

SourceLock::SourceLock(const std::string& source) noexcept
{
    if (source.empty() || source.find('\0') != std::string::npos)
        return;
    // Never blocks: a FIFO opens at once without a writer, and is then let go.
    fd_ = ::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat status {};
    if (fd_ < 0 || ::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) {
        closeIfOpen(fd_);
        return;
    }
    if (lockedElsewhere(fd_)) {
        busy_ = true;
        closeIfOpen(fd_);
    }
}

SourceLock::~SourceLock()
{
    closeIfOpen(fd_);
}

ResultFile::ResultFile(const std::string& source, const std::string& result) : source_(source), result_(result)
{
    checkPath(source);
    checkPath(result);
    resultName_ = namePartOf(result);
    if (resultName_.empty())
        throw Failure("у файла результата нет имени", "result: no file name");
    unfinishedName_ = namePartOf(unfinishedNameFor(result));

    struct stat sourceStatus {};
    if (::stat(source.c_str(), &sourceStatus) != 0)
        throw systemFailure("stat source", errno);
    if (!S_ISREG(sourceStatus.st_mode))
        throw Failure("исходный файл не является обычным файлом", "source: not a regular file");
    sourceIdentity_ = identityOf(sourceStatus);

    folder_ = ::open(folderOf(result).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0)
        throw systemFailure("open result folder", errno);
    try {
        struct stat place {};
        if (::fstatat(folder_, resultName_.c_str(), &place, AT_SYMLINK_NOFOLLOW) == 0) {
            if (!S_ISREG(place.st_mode) && !S_ISLNK(place.st_mode))
                throw Failure("на месте файла результата стоит не обычный файл", "result: not a regular file");
        } else if (errno != ENOENT) {
            throw systemFailure("stat result", errno);
        }

        // An unfinished file that is still locked belongs to a live run; any other is a dead run's.
        const int left = ::openat(folder_, unfinishedName_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (left >= 0) {
            struct stat status {};
            const bool live = ::fstat(left, &status) == 0 && S_ISREG(status.st_mode) && lockedElsewhere(left);
            ::close(left);
            if (live)
                throw Failure("этот же файл результата сейчас пишет другой запуск программы",
                              "result: another run writes it");
        }
        if (::unlinkat(folder_, unfinishedName_.c_str(), 0) != 0 && errno != ENOENT)
            throw systemFailure("unlink unfinished result", errno);

        writer_ = ::openat(folder_, unfinishedName_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                           sourceStatus.st_mode & 0777);
        if (writer_ < 0)
            throw systemFailure("create result", errno);
        unfinished_ = true;
        held_ = ::fcntl(writer_, F_DUPFD_CLOEXEC, 0);
        if (held_ < 0)
            throw systemFailure("dup result", errno);
        ::flock(held_, LOCK_EX | LOCK_NB);
        // Owner and group where the process may (root; or a group of its own), then the bits,
        // which the umask narrowed and a change of owner may clear.
        if (sourceStatus.st_uid != ::geteuid() || sourceStatus.st_gid != ::getegid()) {
            if (::fchown(writer_, sourceStatus.st_uid, sourceStatus.st_gid) != 0)
                ::fchown(writer_, static_cast<uid_t>(-1), sourceStatus.st_gid);
        }
        if (::fchmod(writer_, sourceStatus.st_mode & 0777) != 0)
            throw systemFailure("fchmod result", errno);
    } catch (...) {
        abandon();
        throw;
    }
}

ResultFile::~ResultFile()
{
    abandon();
}

void ResultFile::abandon() noexcept
{
    if (unfinished_) {
        // Only the file this run made: whatever another put under the name since stays.
        struct stat mine {}, there {};
        if (held_ >= 0 && ::fstat(held_, &mine) == 0
            && ::fstatat(folder_, unfinishedName_.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0
            && mine.st_dev == there.st_dev && mine.st_ino == there.st_ino)
            ::unlinkat(folder_, unfinishedName_.c_str(), 0);
        unfinished_ = false;
    }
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
    struct stat mine {}, there {};
    if (::fstat(held_, &mine) != 0)
        throw systemFailure("fstat result", errno);
    if (::fstatat(folder_, unfinishedName_.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0)
        throw systemFailure("stat unfinished result", errno);
    if (mine.st_dev != there.st_dev || mine.st_ino != there.st_ino)
        throw Failure("файл результата подменён во время работы", "unfinished result: replaced by another file");
    if (::renameat(folder_, unfinishedName_.c_str(), folder_, resultName_.c_str()) != 0)
        throw systemFailure("rename result", errno);
    unfinished_ = false;
    // The rename itself moves the change time: the identity is the file's as it now stands.
    if (::fstat(held_, &mine) != 0)
        throw systemFailure("fstat result", errno);
    return {source_, result_, sourceIdentity_, identityOf(mine)};
}

} // namespace linotvor
