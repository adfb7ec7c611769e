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
    const std::string name = namePartOf(path);
    if (!S_ISREG(status.st_mode))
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
            static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec};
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

std::string reasonForError(int error)
{
    switch (error) {
    case EACCES:
    case EPERM: return "нет прав на изменение файла или его папки";
    case EROFS: return "диск или папка доступны только для чтения";
    case EXDEV: return "файлы лежат на разных дисках (файловых системах)";
    case ENOENT:
    case ENOTDIR: return "файл не найден";
    case ENOSPC:
    case EDQUOT: return "на диске не хватает места";
    case EBUSY:
    case ETXTBSY: return "файл занят";
    case EIO: return "ошибка чтения или записи диска";
    case ELOOP: return "на месте файла стоит ссылка";
    case EISDIR: return "на месте файла стоит папка";
    case ENAMETOOLONG: return "слишком длинное имя файла";
    case ENOMEM: return "не хватает памяти";
    default: return "файловая система отказала";
    }
}

Failure systemFailure(const char* what, int error)
{
    return Failure(reasonForError(error), std::string(what) + ": " + std::strerror(error));
}

void checkPath(const std::string& path)
{
    if (path.empty() || path.find('\0') != std::string::npos)
        throw Failure("неверный путь к файлу", "path: empty or holds a NUL");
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

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

} // namespace

void replaceFile(const std::string& target, const std::string& replacement)
{
    checkPath(target);
    checkPath(replacement);
    // The replacement through its own descriptor, never through a link planted at its name.
    const Descriptor file(::open(replacement.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0)
        throw systemFailure("open result", errno);
    struct stat replacementStatus {}, targetStatus {};
    if (::fstat(file.get(), &replacementStatus) != 0)
        throw systemFailure("fstat result", errno);
    if (!S_ISREG(replacementStatus.st_mode))
        throw Failure("файл результата не является обычным файлом", "result: not a regular file");
    if (::stat(target.c_str(), &targetStatus) != 0)
        throw systemFailure("stat source", errno);
    if (!S_ISREG(targetStatus.st_mode))
        throw Failure("исходный файл не является обычным файлом", "source: not a regular file");
    if (targetStatus.st_dev == replacementStatus.st_dev && targetStatus.st_ino == replacementStatus.st_ino)
        throw Failure("файл результата и есть исходный файл", "source and result: the same file");
    if ((targetStatus.st_mode & S_IWUSR) == 0)
        throw Failure("исходный файл защищён от записи", "source: no write permission for its owner");

    // Owner and group first: a change of owner clears the set-user and set-group bits.
    if ((targetStatus.st_uid != replacementStatus.st_uid || targetStatus.st_gid != replacementStatus.st_gid)
        && ::fchown(file.get(), targetStatus.st_uid, targetStatus.st_gid) != 0 && errno != EPERM)
        throw systemFailure("fchown result", errno);
    const mode_t permissions = targetStatus.st_mode & 07777;
    if (::fchmod(file.get(), permissions) != 0)
        throw systemFailure("fchmod result", errno);
    const auto restore = [&] {
        ::fchmod(file.get(), replacementStatus.st_mode & 07777); // leave the replacement as it was
    };
    if (::fsync(file.get()) != 0) {
        const int error = errno;
        restore();
        throw systemFailure("fsync result", error);
    }
    if (::rename(replacement.c_str(), target.c_str()) != 0) {
        const int error = errno;
        restore();
        throw systemFailure("rename", error);
    }
    // The rename is made; the folder's fsync only hastens it to the disk, so its failure (some file
    // systems refuse a folder's fsync) changes nothing the user could act on.
    const Descriptor folder(::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0)
        ::fsync(folder.get());
}

} // namespace linotvor
