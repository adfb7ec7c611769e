#include "core/replacefile.h"
#include "core/access.h"
#include "core/failure.h"
#include "core/leftovers.h"
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace linotvor {

namespace {

constexpr std::size_t kFreshRandomLength = 16;

// A hidden name beside `name` that nobody can guess in advance and that fits a folder's limit.
std::string freshNameFor(const std::string& name)
{
    return hiddenNameBeside(name, kFreshRandomLength, {});
}

bool isFreshNameFor(const std::string& candidate, const std::string& name)
{
    return isHiddenNameBeside(candidate, name, kFreshRandomLength, {});
}

// What a Rename killed after its link left beside `name`: the checked replacement, or after the
// exchange the old content, each of them kept at another name too (the result's, the trash's).
void removeFreshNamesOfDeadRenames(int folder, const std::string& name) noexcept
{
    removeDeadLeftovers(folder, [&name](const std::string& candidate) { return isFreshNameFor(candidate, name); },
                        Leftover::NamedElsewhereToo);
}

// One of the two files through its own descriptor, never through a link planted at its name.
Descriptor openOwn(const std::string& path, const std::string& which, const char* notRegular, struct stat& status)
{
    OpenedRegularFile file = openRegularFile(path, O_NOFOLLOW);
    if (*file.failed)
        throw systemFailure((file.failed + (" " + which)).c_str(), file.error);
    if (!file.fd.isOpen())
        throw Failure(notRegular, which + ": not a regular file");
    status = file.status;
    return std::move(file.fd);
}

// A lock that a later clean-up sees (removeDeadLeftovers): the file is in a live Rename's hands.
// Where another open file holds it already (the caller's own lock on the source), that one serves.
void holdForRename(int fd) noexcept
{
    lockExclusive(fd);
}

// Refuses unless the caller may write the file as the kernel judges it (effective ids, groups, ACL).
void checkWritable(int fd, const struct stat& status)
{
    if ((status.st_mode & S_IWUSR) == 0)
        throw Failure("исходный файл защищён от записи", "source: no write permission for its owner");
    int allowed = ::faccessat(fd, "", W_OK, AT_EACCESS | AT_EMPTY_PATH);
    if (allowed != 0 && (errno == EINVAL || errno == ENOSYS))
        allowed = ::faccessat(AT_FDCWD, ("/proc/self/fd/" + std::to_string(fd)).c_str(), W_OK, AT_EACCESS);
    if (allowed != 0 && (errno == EACCES || errno == EPERM))
        throw Failure("у вас нет права изменять исходный файл", "source: not writable for the caller");
    if (allowed != 0)
        throw systemFailure("faccessat source", errno);
}

// The replacement gets the target's owner and group, or the replace is refused: a file of another
// user's must not become the caller's.
void keepOwner(int fd, const struct stat& target, const struct stat& replacement)
{
    if (target.st_uid == replacement.st_uid && target.st_gid == replacement.st_gid)
        return;
    if (::fchown(fd, target.st_uid, target.st_gid) == 0)
        return;
    if (errno != EPERM)
        throw systemFailure("fchown result", errno);
    throw Failure("владельца и группу исходного файла сохранить нельзя: он принадлежит другому пользователю",
                  "source: its owner and group cannot be given to the result");
}

// Then the target's access, its ACL and extended attributes among it, which Rename must not lose;
// and the set-id and sticky bits, which copyAccess leaves out (with the same group bits, an ACL's
// mask stays as copied).
void keepAccess(int from, int to, const struct stat& target)
{
    if (const std::string why = copyAccess(from, to); !why.empty())
        throw Failure("права доступа или атрибуты исходного файла перенести на результат нельзя", why);
    if ((target.st_mode & 07000) != 0 && ::fchmod(to, target.st_mode & 07777) != 0)
        throw systemFailure("fchmod result", errno);
}

} // namespace

void removeDeadRenamesLeftovers(const std::string& source) noexcept
{
    if (unusablePath(source))
        return;
    try {
        const std::string target = resolvedPath(source);   // a Rename through a link replaces its target
        const Descriptor folder(::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (folder.isOpen())
            removeFreshNamesOfDeadRenames(folder.get(), namePartOf(target));
    } catch (...) {   // nothing there, or no memory for the names: nothing removed
    }
}

void replaceFile(const std::string& target, const std::string& replacement, const ReplaceChecks& checks)
{
    checkPath(target);
    checkPath(replacement);
    const auto reached = [&](ReplaceStep step) {
        if (checks.reached)
            checks.reached(step);
    };
    struct stat resultStatus {}, sourceStatus {};
    const Descriptor result = openOwn(replacement, "result", "файл результата не является обычным файлом", resultStatus);
    if (checks.replacementWas && identityOf(resultStatus) != *checks.replacementWas)
        throw Failure("файл результата изменён или подменён после запуска", "result: not the file the run made");
    const Descriptor source = openOwn(target, "source", "исходный файл не является обычным файлом", sourceStatus);
    if (sameInode(sourceStatus, resultStatus))
        throw Failure("файл результата и есть исходный файл", "source and result: the same file");
    if (checks.targetWas && identityOf(sourceStatus) != *checks.targetWas)
        throw Failure("исходный файл изменён после запуска", "source: not the file the run read");
    if (sourceStatus.st_dev != resultStatus.st_dev)
        throw systemFailure("source and result", EXDEV);
    checkWritable(source.get(), sourceStatus);
    const std::string targetName = namePartOf(target);
    const Descriptor folder(::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0)
        throw systemFailure("open source folder", errno);

    holdForRename(result.get());
    holdForRename(source.get());
    removeFreshNamesOfDeadRenames(folder.get(), targetName);

    const mode_t resultMode = resultStatus.st_mode & 07777;
    keepOwner(result.get(), sourceStatus, resultStatus);
    std::optional<TrashedCopy> trashed;
    std::string fresh;
    const auto undo = [&] {
        if (!fresh.empty())
            ::unlinkat(folder.get(), fresh.c_str(), 0);
        if (trashed)
            trashed->forget();
        ::fchmod(result.get(), resultMode);   // the replacement as it was
    };
    try {
        keepAccess(source.get(), result.get(), sourceStatus);
        if (::fsync(result.get()) != 0)
            throw systemFailure("fsync result", errno);
        reached(ReplaceStep::Checked);
        if (checks.trashFor) {
            trashed.emplace(source.get(), targetName, checks.trashFor(target), [&] { reached(ReplaceStep::TrashHalfMade); });
            reached(ReplaceStep::InTrash);
        }
        // The checked replacement itself under a fresh name: what moved at its own name meanwhile
        // is never what replaces the target.
        for (int error = EEXIST; error == EEXIST;) {
            fresh = freshNameFor(targetName);
            error = linkOpenFile(result.get(), folder.get(), fresh);
            if (error != 0 && error != EEXIST) {
                fresh.clear();
                if (error == ENOENT)   // its last name went to another file after the check
                    throw Failure("файл результата изменён или подменён после запуска", "result: its name was taken");
                throw systemFailure("link result", error);
            }
        }
        reached(ReplaceStep::Linked);
        // An exchange leaves what stood at the target's name under the fresh one, to be checked:
        // only the file that was checked may go; anything else is put back.
        if (::renameat2(folder.get(), fresh.c_str(), folder.get(), targetName.c_str(), RENAME_EXCHANGE) == 0) {
            struct stat displaced {};
            if (::fstatat(folder.get(), fresh.c_str(), &displaced, AT_SYMLINK_NOFOLLOW) != 0
                || !sameInode(displaced, sourceStatus)) {
                ::renameat2(folder.get(), fresh.c_str(), folder.get(), targetName.c_str(), RENAME_EXCHANGE);
                throw Failure("исходный файл изменён после запуска", "source: another file took its name");
            }
        } else if (errno != EINVAL && errno != ENOSYS) {
            throw systemFailure("rename", errno);
        } else if (::renameat(folder.get(), fresh.c_str(), folder.get(), targetName.c_str()) != 0) {
            throw systemFailure("rename", errno);
        } else {
            fresh.clear();   // a plain rename took the fresh name along
        }
    } catch (...) {
        undo();
        throw;
    }
    // The replace is made: what follows only tidies and hastens it to the disk, so a failure there
    // (some file systems refuse a folder's fsync) changes nothing the user could act on.
    if (!fresh.empty())
        ::unlinkat(folder.get(), fresh.c_str(), 0);   // the old content, kept in the trash
    ::fsync(folder.get());
    reached(ReplaceStep::Renamed);
    struct stat left {};
    if (::lstat(replacement.c_str(), &left) == 0 && sameInode(left, resultStatus))
        ::unlink(replacement.c_str());
    const Descriptor resultFolder(::open(folderOf(replacement).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (resultFolder.get() >= 0)
        ::fsync(resultFolder.get());
    reached(ReplaceStep::Cleaned);
}

} // namespace linotvor
