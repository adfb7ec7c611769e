#include "core/filesystem.h"
#include "core/failure.h"
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace linotvor {

namespace {

Failure systemFailure(const char* what, int error = errno)
{
    return Failure(std::string(what) + ": " + std::strerror(error));
}

void checkPath(const std::string& path)
{
    if (path.find('\0') != std::string::npos)
        throw Failure("path holds a NUL");
}

struct stat statOf(const std::string& path)
{
    checkPath(path);
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        throw systemFailure("stat");
    return status;
}

std::string namePart(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

std::int64_t FileSize(const std::string& path)
{
    const struct stat status = statOf(path);
    if (S_ISDIR(status.st_mode))
        throw Failure("FileSize: a folder");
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
    const std::string name = namePart(path);
    if (!S_ISREG(status.st_mode) || name.empty() || name[0] == '.')
        return {};
    return name;
}

void DeleteFile(const std::string& path)
{
    checkPath(path);
    if (::unlink(path.c_str()) != 0)
        throw systemFailure("DeleteFile");
}

void RenameFile(const std::string& from, const std::string& to)
{
    checkPath(from);
    checkPath(to);
    // RENAME_NOREPLACE makes "fails if `to` exists" one atomic step where the file system allows it.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return;
    if (errno != EINVAL && errno != ENOSYS)
        throw systemFailure("RenameFile");
    struct stat status {};
    if (::lstat(to.c_str(), &status) == 0)
        throw Failure("RenameFile: the new name exists");
    if (::rename(from.c_str(), to.c_str()) != 0)
        throw systemFailure("RenameFile");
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

void replaceFile(const std::string& target, const std::string& replacement)
{
    const struct stat targetStatus = statOf(target);
    const struct stat replacementStatus = statOf(replacement);
    if (!S_ISREG(targetStatus.st_mode) || !S_ISREG(replacementStatus.st_mode))
        throw Failure("replaceFile: not a file");
    if (targetStatus.st_dev == replacementStatus.st_dev && targetStatus.st_ino == replacementStatus.st_ino)
        throw Failure("replaceFile: the same file");
    const mode_t permissions = targetStatus.st_mode & 07777;
    const mode_t previous = replacementStatus.st_mode & 07777;
    if (permissions != previous && ::chmod(replacement.c_str(), permissions) != 0)
        throw systemFailure("replaceFile: chmod");
    if (::rename(replacement.c_str(), target.c_str()) != 0) {
        const int error = errno;
        if (permissions != previous)
            ::chmod(replacement.c_str(), previous); // leave the replacement as it was
        throw systemFailure("replaceFile", error);
    }
}

} // namespace linotvor
