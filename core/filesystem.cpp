#include "core/filesystem.h"
#include "core/failure.h"
#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace linotvor {

namespace {

struct stat statOf(const std::string& path)
{
    checkPath(path);
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        throw systemFailure("stat");
    return status;
}

} // namespace

std::int64_t FileSize(const std::string& path)
{
    const struct stat status = statOf(path);
    if (S_ISDIR(status.st_mode))
        throw Failure(Cause::Folder, "FileSize: a folder");
    return static_cast<std::int64_t>(status.st_size);
}

std::string FindFile(const std::string& path)
{
    if (path.empty() || path.find('\0') != std::string::npos)
        return {};
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return {};
        throw systemFailure("FindFile");
    }
    const std::string name = namePartOf(path);
    if (!S_ISREG(status.st_mode))
        return {};
    return name;
}

void checkRegularFile(const std::string& path)
{
    const struct stat status = statOf(path);
    if (!S_ISREG(status.st_mode))
        throw Failure(causeOfKind(status.st_mode), "not a regular file");
}

bool sameFile(const std::string& a, const std::string& b) noexcept
{
    if (a.empty() || b.empty())
        return false;
    if (a == b)
        return true;
    if (a.find('\0') != std::string::npos || b.find('\0') != std::string::npos)
        return false;
    struct stat first {}, second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0
        && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

std::string namePartOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

FileIdentity identityOf(const struct ::stat& status) noexcept
{
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
            static_cast<std::int64_t>(status.st_size),
            static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec,
            static_cast<std::int64_t>(status.st_ctim.tv_sec) * 1'000'000'000 + status.st_ctim.tv_nsec};
}

std::optional<FileIdentity> identityOf(const std::string& path, bool followLinks) noexcept
{
    if (path.empty() || path.find('\0') != std::string::npos)
        return std::nullopt;
    struct stat status {};
    if ((followLinks ? ::stat(path.c_str(), &status) : ::lstat(path.c_str(), &status)) != 0
        || !S_ISREG(status.st_mode))
        return std::nullopt;
    return identityOf(status);
}

std::string resolvedPath(const std::string& path)
{
    checkPath(path);
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved)
        throw systemFailure("realpath", errno);
    std::string whole(resolved);
    std::free(resolved);
    return whole;
}

bool isSymbolicLink(const std::string& path) noexcept
{
    struct stat status {};
    return !path.empty() && path.find('\0') == std::string::npos && ::lstat(path.c_str(), &status) == 0
        && S_ISLNK(status.st_mode);
}

int linkOpenFile(int fd, int folder, const std::string& name) noexcept
{
    // Through /proc for any user; AT_EMPTY_PATH where /proc is not mounted (it may need privilege).
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    if (errno != ENOENT || ::access("/proc/self/fd", F_OK) == 0)
        return errno;
    return ::linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0 ? 0 : errno;
}

Cause causeOfError(int error) noexcept
{
    switch (error) {
    case EACCES:
    case EPERM: return Cause::NoPermission;
    case EROFS: return Cause::ReadOnly;
    case EXDEV: return Cause::OtherFileSystem;
    case ENOENT:
    case ENOTDIR: return Cause::NotFound;
    case ENOSPC:
    case EDQUOT: return Cause::NoSpace;
    case EFBIG: return Cause::TooBig;
    case EBUSY:
    case ETXTBSY: return Cause::Busy;
    case EIO: return Cause::DiskError;
    case ELOOP: return Cause::Link;
    case EISDIR: return Cause::Folder;
    case ENAMETOOLONG: return Cause::NameTooLong;   // a whole path too long is refused before the call
    case ENOMEM: return Cause::OutOfMemory;
    case ENXIO: return Cause::Device;   // a FIFO opened for writing without a reader, a device gone
    case EINTR: return Cause::Interrupted;
    default: return Cause::FileSystemRefused;
    }
}

std::string reasonForError(int error)
{
    return wordsFor(causeOfError(error));
}

Cause causeOfKind(mode_t mode) noexcept
{
    if (S_ISDIR(mode))
        return Cause::Folder;
    if (S_ISFIFO(mode))
        return Cause::Fifo;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return Cause::Device;
    if (S_ISLNK(mode))
        return Cause::Link;
    return Cause::NotRegularFile;
}

Failure systemFailure(const char* what, int error)
{
    return Failure(causeOfError(error), std::string(what) + ": " + std::strerror(error));
}

void checkPath(const std::string& path)
{
    if (path.empty() || path.find('\0') != std::string::npos)
        throw Failure("неверный путь к файлу", "path: empty or holds a NUL");
    if (path.size() >= PATH_MAX)   // the system takes no longer path, whatever its names
        throw Failure(Cause::PathTooLong, "path: " + std::to_string(path.size()) + " bytes");
}

int writeAll(int fd, const char* data, std::size_t size, std::size_t* written) noexcept
{
    std::size_t done = 0;
    int error = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n == 0 || errno != EINTR) {
            error = n == 0 ? ENOSPC : errno;
            break;
        }
    }
    if (written)
        *written = done;
    return error;
}

} // namespace linotvor
