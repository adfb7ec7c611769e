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

// The name for the `number`th entry of files called `base`; refused past a number no trash reaches.
std::string nameNumbered(const std::string& base, int number)
{
    if (number > 9999)
        throw Failure("в корзине слишком много файлов с этим именем", "trash: no free name");
    return number == 1 ? base : base + "." + std::to_string(number);
}

// 0, or the errno of the write or the sync that failed.
int writeSynced(int fd, const std::string& text)
{
    if (const int failed = writeAll(fd, text.data(), text.size()))
        return failed;
    return ::fsync(fd) == 0 ? 0 : errno;
}

bool nameTaken(int folder, const std::string& name)
{
    struct stat status {};
    return ::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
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

TrashedCopy::TrashedCopy(int fd, const std::string& name, const TrashEntry& entry, const std::function<void()>& halfMade)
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
    try {
        const std::string base = trashBaseName(name);
        const Descriptor info(::openat(info_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
        if (info.isOpen()) {
            if (const int failed = writeSynced(info.get(), entry.info))
                throw systemFailure("write trash info", failed);
            claimWithInfoReady(fd, base, info.get(), halfMade);
        } else if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) {
            claimInfoFirst(fd, base, entry.info, halfMade);
        } else {
            throw systemFailure("create trash info", errno);
        }
        if (::fsync(info_) != 0 || ::fsync(files_) != 0)
            throw systemFailure("sync trash", errno);
    } catch (...) {
        forget();
        throw;
    }
}

// The entry's two names, each made by a link that never replaces: first the file's under files/,
// which claims the name, then the info's, written and synced while it had none. Unlike the order
// file managers keep (the info first), a crash between the two never leaves an info whose file is
// missing, which the trash's readers list and then fail to restore; it leaves a file without info,
// which they pass over, and which the next entry for the same file takes for its own.
void TrashedCopy::claimWithInfoReady(int fd, const std::string& base, int info, const std::function<void()>& halfMade)
{
    for (int number = 1; name_.empty(); ++number) {
        const std::string candidate = nameNumbered(base, number);
        const std::string infoName = candidate + kInfoSuffix;
        int failed = linkOpenFile(fd, files_, candidate);
        if (failed == EEXIST && isAt(fd, files_, candidate) && !nameTaken(info_, infoName))
            failed = 0;   // this very file, left without its info by a crash
        if (failed == EEXIST)
            continue;
        if (failed != 0)
            throw systemFailure("trash the replaced file", failed);
        if (halfMade)
            halfMade();
        failed = linkOpenFile(info, info_, infoName);
        if (failed != 0) {
            if (isAt(fd, files_, candidate))
                ::unlinkat(files_, candidate.c_str(), 0);
            if (failed == EEXIST)   // an info without its file, another's or a crash's: left to its owner
                continue;
            throw systemFailure("write trash info", failed);
        }
        name_ = candidate;
    }
}

// Where a file system makes no file without a name: the info first, created exclusively to claim
// the name, as the trash's readers expect, then the file's link.
void TrashedCopy::claimInfoFirst(int fd, const std::string& base, const std::string& text, const std::function<void()>& halfMade)
{
    for (int number = 1; name_.empty(); ++number) {
        const std::string candidate = nameNumbered(base, number);
        const std::string infoName = candidate + kInfoSuffix;
        const int info = ::openat(info_, infoName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (info < 0 && errno == EEXIST)
            continue;
        if (info < 0)
            throw systemFailure("create trash info", errno);
        int failed = writeSynced(info, text);
        ::close(info);
        if (failed == 0 && halfMade)
            halfMade();
        if (failed == 0)
            failed = linkOpenFile(fd, files_, candidate);
        if (failed != 0) {
            ::unlinkat(info_, infoName.c_str(), 0);
            if (failed == EEXIST)   // a file without its info: left for its owner, the next name tried
                continue;
            throw systemFailure("trash the replaced file", failed);
        }
        name_ = candidate;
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
