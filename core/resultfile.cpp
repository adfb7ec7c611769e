#include "core/resultfile.h"
#include "core/access.h"
#include "core/failure.h"
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace linotvor {

namespace {

constexpr std::string_view kUnfinishedEnd = ".unfinished";
constexpr std::string_view kRandomLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::size_t kRandomLength = 10;   // 62^10, near 2^60: no other user can make them all in advance
// What the hidden name adds to the result's name: the dots around it, the random part, the end.
constexpr std::size_t kNameRoom = NAME_MAX - 2 - kRandomLength - kUnfinishedEnd.size();
constexpr int kCreateAttempts = 16;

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

// The result's name cut to fit, never inside a UTF-8 character.
std::string_view namePart(std::string_view resultName)
{
    if (resultName.size() <= kNameRoom)
        return resultName;
    std::size_t cut = kNameRoom;
    while (cut > 0 && (static_cast<unsigned char>(resultName[cut]) & 0xC0) == 0x80)
        --cut;
    return resultName.substr(0, cut);
}

std::string randomPart()
{
    unsigned char bytes[kRandomLength];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw systemFailure("getrandom", n < 0 ? errno : EIO);
        got += static_cast<std::size_t>(n);
    }
    std::string part;
    for (const unsigned char byte : bytes)
        part += kRandomLetters[byte % kRandomLetters.size()];
    return part;
}

bool sameFileAs(int fd, int folder, const std::string& name)
{
    struct stat mine {}, there {};
    return ::fstat(fd, &mine) == 0 && ::fstatat(folder, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0
        && mine.st_dev == there.st_dev && mine.st_ino == there.st_ino;
}

} // namespace

bool isUnfinishedNameFor(const std::string& name, const std::string& resultName)
{
    const std::string_view part = namePart(resultName);
    const std::size_t size = 1 + part.size() + 1 + kRandomLength + kUnfinishedEnd.size();
    if (name.size() != size || name[0] != '.' || name.compare(1, part.size(), part) != 0
        || name[1 + part.size()] != '.' || !name.ends_with(kUnfinishedEnd))
        return false;
    const std::string_view random = std::string_view(name).substr(2 + part.size(), kRandomLength);
    return random.find_first_not_of(kRandomLetters) == std::string_view::npos;
}

SourceFile::SourceFile(const std::string& path) noexcept : path_(path)
{
    if (path.empty() || path.find('\0') != std::string::npos) {
        openError_ = ENOENT;
        return;
    }
    // Never blocks: a FIFO opens at once without a writer, and is then let go.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) {
        openError_ = errno;
        return;
    }
    struct stat status {};
    if (::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)
        || ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK) != 0) {
        closeIfOpen(fd_);
        return;
    }
    identity_ = identityOf(status);
    if (lockedElsewhere(fd_)) {
        busy_ = true;
        closeIfOpen(fd_);
    }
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
    if (busy_)
        throw Failure(Cause::HeldByAnotherRun, "source: locked by another run");
    struct stat status {};
    throw Failure(::stat(path_.c_str(), &status) == 0 ? causeOfKind(status.st_mode) : Cause::NotRegularFile,
                  "source: not a regular file");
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
    : source_(source.path()), result_(result)
{
    checkPath(result);
    resultName_ = namePartOf(result);
    if (resultName_.empty())
        throw Failure("у файла результата нет имени", "result: no file name");
    sourceIdentity_ = source.identity();
    struct stat sourceStatus {};
    if (::fstat(source.descriptor(), &sourceStatus) != 0)
        throw systemFailure("fstat source", errno);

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
        removeDeadRunsFiles();
        createHidden();
        // Owner and group where the process may (root; or a group of its own), then the access,
        // which a change of owner would narrow again.
        if (sourceStatus.st_uid != ::geteuid() || sourceStatus.st_gid != ::getegid()) {
            if (::fchown(writer_, sourceStatus.st_uid, sourceStatus.st_gid) != 0)
                ::fchown(writer_, static_cast<uid_t>(-1), sourceStatus.st_gid);
        }
        accessNote = copyAccess(source.descriptor(), writer_);
    } catch (...) {
        abandon();
        throw;
    }
}

// A file of this user under a hidden name for this result that no live run locks: a dead run's.
// Whatever cannot be looked at or removed is another's business and stays.
void ResultFile::removeDeadRunsFiles() noexcept
{
    const int listing = ::openat(folder_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return;
    DIR* const dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (!isUnfinishedNameFor(name, resultName_))
            continue;
        const int left = ::openat(folder_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (left < 0)
            continue;
        struct stat status {};
        // Locked here first, so that a run just starting under this name cannot take it, and tries another.
        if (::fstat(left, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid()
            && !lockedElsewhere(left) && sameFileAs(left, folder_, name))
            ::unlinkat(folder_, name.c_str(), 0);
        ::close(left);
    }
    ::closedir(dir);
}

// A new file under a name nobody could have made ready: O_EXCL on a fresh random name, and another
// on a collision. Only the owner may open it until its access is copied.
void ResultFile::createHidden()
{
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        std::string name(1, '.');
        name.append(namePart(resultName_)).append(1, '.').append(randomPart()).append(kUnfinishedEnd);
        const int fd = ::openat(folder_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            throw systemFailure("create result", errno);
        }
        const int held = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (held < 0) {
            const int error = errno;
            ::close(fd);
            ::unlinkat(folder_, name.c_str(), 0);
            throw systemFailure("dup result", error);
        }
        // Another run's clean-up may have taken it for a dead run's before the lock (it holds the
        // lock then, and removes it): then anew, under another name.
        if (lockedElsewhere(held) || !sameFileAs(held, folder_, name)) {
            ::close(fd);
            ::close(held);
            continue;
        }
        writer_ = fd;
        held_ = held;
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
    if (unfinished_ && held_ >= 0 && sameFileAs(held_, folder_, unfinishedName_))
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
    if (!sameFileAs(held_, folder_, unfinishedName_))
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
