#include "core/trash.h"
#include "core/failure.h"
#include "core/filesystem.h"
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace linotvor {

namespace {

constexpr const char* kInfoSuffix = ".trashinfo";

// Makes `folder` and, with `parents`, the missing folders on the way to it, each with mode 0700.
int makeFolder(const std::string& folder, bool parents)
{
    if (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST)
        return 0;
    if (errno != ENOENT || !parents || folder == folderOf(folder))
        return errno;
    if (const int error = makeFolder(folderOf(folder), true))
        return error;
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST ? 0 : errno;
}

std::optional<std::string> whyFolderUnusable(const std::string& folder, TrashFolderKind kind, bool parents)
{
    if (kind == TrashFolderKind::Own)
        if (const int error = makeFolder(folder, parents))
            return "корзину создать нельзя: " + reasonForError(error);
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0)
        return "корзина недоступна: " + reasonForError(errno);
    if (S_ISLNK(status.st_mode))
        return "на месте корзины стоит ссылка";
    if (!S_ISDIR(status.st_mode))
        return "на месте корзины стоит не папка";
    if (kind == TrashFolderKind::SharedParent) {
        if ((status.st_mode & S_ISVTX) == 0)
            return "общая корзина диска не защищена";
        return std::nullopt;
    }
    if (status.st_uid != ::geteuid())
        return "корзина принадлежит другому пользователю";
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return "в корзину нельзя писать: " + reasonForError(errno);
    return std::nullopt;
}

// The name in the trash: the file's own, cut at a character's start to leave room for a number and
// the info file's suffix within the longest name a folder takes.
std::string trashBaseName(const std::string& name)
{
    constexpr std::size_t room = NAME_MAX - 10 - 8;   // ".trashinfo", a "." and a number
    return std::string(nameCutToFit(name, room));
}

int openFolder(int at, const char* name)
{
    return ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

} // namespace

std::optional<std::string> whyTrashFolderUnusable(const std::string& folder, TrashFolderKind kind, bool parents)
{
    if (const auto why = whyFolderUnusable(folder, kind, parents))
        return why;
    if (kind == TrashFolderKind::SharedParent)
        return std::nullopt;
    for (const char* part : {"/files", "/info"})
        if (const auto why = whyFolderUnusable(folder + part, kind, false))
            return why;
    return std::nullopt;
}

std::optional<std::uint64_t> deviceOf(const std::string& path) noexcept
{
    std::string at = path;
    for (;;) {
        struct stat status {};
        if (::stat(at.c_str(), &status) == 0)
            return static_cast<std::uint64_t>(status.st_dev);
        if (errno != ENOENT || at == "/" || at == ".")
            return std::nullopt;
        at = folderOf(at);
    }
}

TrashedCopy::TrashedCopy(int fd, const std::string& name, const TrashEntry& entry)
{
    checkPath(entry.folder);
    const int trash = ::open(entry.folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (trash < 0)
        throw systemFailure("open trash", errno);
    files_ = openFolder(trash, "files");
    info_ = openFolder(trash, "info");
    const int error = errno;
    ::close(trash);
    if (files_ < 0 || info_ < 0) {
        forget();
        throw systemFailure("open trash folders", error);
    }
    const std::string base = trashBaseName(name);
    for (int number = 1; name_.empty(); ++number) {
        if (number > 9999) {
            forget();
            throw Failure("в корзине слишком много файлов с этим именем", "trash: no free name");
        }
        const std::string candidate = number == 1 ? base : base + "." + std::to_string(number);
        const std::string infoName = candidate + kInfoSuffix;
        // The info file first, created exclusively: it claims the name, as the trash's readers expect.
        const int info = ::openat(info_, infoName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (info < 0 && errno == EEXIST)
            continue;
        if (info < 0) {
            const int failed = errno;
            forget();
            throw systemFailure("create trash info", failed);
        }
        int failed = writeAll(info, entry.info.data(), entry.info.size());
        if (failed == 0 && ::fsync(info) != 0)
            failed = errno;
        ::close(info);
        if (failed == 0 && linkOpenFile(fd, files_, candidate) != 0)
            failed = errno;
        if (failed != 0) {
            ::unlinkat(info_, infoName.c_str(), 0);
            if (failed == EEXIST)   // a file without its info: left for its owner, the next name tried
                continue;
            forget();
            throw systemFailure("trash the replaced file", failed);
        }
        name_ = candidate;
    }
    if (::fsync(info_) != 0 || ::fsync(files_) != 0) {
        const int failed = errno;
        forget();
        throw systemFailure("sync trash", failed);
    }
}

TrashedCopy::~TrashedCopy()
{
    if (files_ >= 0)
        ::close(files_);
    if (info_ >= 0)
        ::close(info_);
}

void TrashedCopy::forget() noexcept
{
    if (!name_.empty()) {
        ::unlinkat(files_, name_.c_str(), 0);
        ::unlinkat(info_, (name_ + kInfoSuffix).c_str(), 0);
        ::fsync(files_);
        ::fsync(info_);
        name_.clear();
    }
    if (files_ >= 0)
        ::close(files_);
    if (info_ >= 0)
        ::close(info_);
    files_ = info_ = -1;
}

} // namespace linotvor
