/*
 * Wraps POSIX file calls on byte-string paths so that callers get either a Failure with a cause
 * or, from the noexcept functions, an errno or an empty result. Paths pass unusablePath or
 * checkPath before most of the calls that take one, and errno values are turned into causes by
 * causeOfError. Opening runs from openRegularFile through regularFileOf to regularFileOrFail, with
 * a Descriptor owning the file at each step. The last part makes random hidden names and
 * recognizes them again; both sides share one alphabet and one rule for cutting names, so they
 * must change together.
 */
#include "core/filesystem.h"
#include "core/failure.h"
#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace linotvor {

namespace {

// Both the maker and the checker of random parts read this set: take a character out and
// isLettersAndDigits refuses names already made with it.
constexpr std::string_view kLettersAndDigits = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// Follows links, so callers see the mode and size of the target, and a dangling link fails as a
// missing file.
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
    if (unusablePath(path))
        return {};
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        // ENOTDIR means a part of the path before the last is no folder, so nothing can be there:
        // absent, just like ENOENT. Other errors leave the question open and are thrown.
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
    // Equal paths are settled without a lookup, so they count as the same even when no file is
    // there.
    if (a == b)
        return true;
    if (unusablePath(a) || unusablePath(b))
        return false;
    struct stat first {}, second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && sameInode(first, second);
}

bool sameInode(const struct ::stat& a, const struct ::stat& b) noexcept
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool isAt(int fd, int folder, const std::string& name) noexcept
{
    // A link at `name` is described by its own inode, so it doesn't match the file it leads to.
    // removeDeadLeftovers relies on this check just before unlinking, since the name may have
    // passed to another file after the open.
    struct stat mine {}, there {};
    return ::fstat(fd, &mine) == 0 && ::fstatat(folder, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0
        && sameInode(mine, there);
}

std::string namePartOf(const std::string& path)
{
    // "/a/b.txt" gives "b.txt"; a path ending in "/" gives an empty name.
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    // For "/b.txt" the slash is at 0 and cutting there would leave nothing, so the root is named
    // outright; "a/b/c" gives "a/b".
    return slash == 0 ? "/" : path.substr(0, slash);
}

FileIdentity identityOf(const struct ::stat& status) noexcept
{
    // Seconds are widened to 64 bits before multiplying, so the product isn't formed in a narrower
    // time type. 1 s and 5 ns become 1'000'000'005.
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
            static_cast<std::int64_t>(status.st_size),
            static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec,
            static_cast<std::int64_t>(status.st_ctim.tv_sec) * 1'000'000'000 + status.st_ctim.tv_nsec};
}

std::optional<FileIdentity> identityOf(const std::string& path, bool followLinks) noexcept
{
    if (unusablePath(path))
        return std::nullopt;
    struct stat status {};
    // When links are not followed, lstat describes the link itself, which fails S_ISREG, so a link
    // gives no identity.
    if ((followLinks ? ::stat(path.c_str(), &status) : ::lstat(path.c_str(), &status)) != 0
        || !S_ISREG(status.st_mode))
        return std::nullopt;
    return identityOf(status);
}

std::string resolvedPath(const std::string& path)
{
    checkPath(path);
    // With a null second argument realpath allocates the result with malloc, hence the free once
    // it is copied.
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
    return !unusablePath(path) && ::lstat(path.c_str(), &status) == 0
        && S_ISLNK(status.st_mode);
}

int linkOpenFile(int fd, int folder, const std::string& name) noexcept
{
    // Through /proc for any user; AT_EMPTY_PATH where /proc is not mounted (it may need privilege).
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    // AT_SYMLINK_FOLLOW makes linkat go through the /proc entry to the open file; without it the
    // entry itself would be what gets linked.
    if (::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    // ENOENT leads to the second way only if the /proc folder is missing; with /proc there, it
    // concerns the file or the target folder and is returned.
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
    // A socket, and also a regular file, would end at NotRegularFile, so callers test S_ISREG
    // first.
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

// The default `error` is errno read at the call itself, before the strings built here could change
// it.
Failure systemFailure(const char* what, int error)
{
    return Failure(causeOfError(error), std::string(what) + ": " + std::strerror(error));
}

bool unusablePath(const std::string& path) noexcept
{
    // c_str() ends at the first NUL for the system, so "a\0b" would silently act on "a".
    return path.empty() || path.find('\0') != std::string::npos;
}

void checkPath(const std::string& path)
{
    if (unusablePath(path))
        throw Failure("неверный путь к файлу", "path: empty or holds a NUL");
    // PATH_MAX counts the closing NUL, so the longest path accepted is PATH_MAX - 1 bytes.
    if (path.size() >= PATH_MAX)   // the system takes no longer path, whatever its names
        throw Failure(Cause::PathTooLong, "path: " + std::to_string(path.size()) + " bytes");
}

int writeAll(int fd, const char* data, std::size_t size, std::size_t* written) noexcept
{
    std::size_t done = 0;
    int error = 0;
    while (done < size) {
        // If 4 of 10 bytes are taken, the next call offers the remaining 6 from data + 4.
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n == 0 || errno != EINTR) {
            // A write of 0 bytes sets no errno, so one is supplied; ending here also keeps the
            // loop from spinning. EINTR alone reaches neither branch and tries again.
            error = n == 0 ? ENOSPC : errno;
            break;
        }
    }
    if (written)
        *written = done;
    return error;
}

int readAll(int fd, char* data, std::size_t size, std::size_t& got) noexcept
{
    // Set before the first read, so it is valid on failure too. A result of 0 with `got` below
    // `size` means the file ended early.
    got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, data + got, size - got);
        if (n > 0)
            got += static_cast<std::size_t>(n);
        else if (n == 0)
            return 0;
        else if (errno != EINTR)
            return errno;
    }
    return 0;
}

void Descriptor::reset(int fd) noexcept
{
    // Move assignment empties the source before calling this, so in a self-move nothing is closed
    // and the descriptor is taken back.
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = fd;
}

OpenedRegularFile openRegularFile(const std::string& path, int flags) noexcept
{
    if (unusablePath(path)) {
        OpenedRegularFile none;
        none.failed = "open";
        none.error = ENOENT;
        return none;
    }
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | flags));
    if (!fd.isOpen()) {
        OpenedRegularFile none;
        none.failed = "open";
        none.error = errno;
        return none;
    }
    return regularFileOf(std::move(fd));
}

OpenedRegularFile regularFileOf(Descriptor fd) noexcept
{
    // Three outcomes: `failed` set; `fd` open; or neither, when something other than a regular
    // file stood there. Unless moved into the result, the parameter closes the descriptor on
    // return.
    OpenedRegularFile file;
    const auto failed = [&file](const char* call) {
        file.failed = call;
        file.error = errno;
    };
    if (::fstat(fd.get(), &file.status) != 0)
        failed("fstat");
    else if (S_ISREG(file.status.st_mode) && ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK) != 0)
        failed("fcntl");
    else if (S_ISREG(file.status.st_mode))
        file.fd = std::move(fd);
    return file;
}

Descriptor regularFileOrFail(OpenedRegularFile file)
{
    // Checked first because after a failed open or fstat the status tells nothing about the kind
    // of file.
    if (*file.failed)
        throw systemFailure(file.failed, file.error);
    if (!file.fd.isOpen())
        throw Failure(causeOfKind(file.status.st_mode), "open: not a regular file");
    return std::move(file.fd);
}

Descriptor openRegularFileOrFail(const std::string& path, int flags)
{
    // Gives an empty or overlong path its own failure, where openRegularFile would report an empty
    // one as missing.
    checkPath(path);
    return regularFileOrFail(openRegularFile(path, flags));
}

int lockExclusive(int fd) noexcept
{
    // The lock belongs to the open file, not the process: it lasts until its descriptors are
    // closed, and a second open of the same file conflicts even within one process.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return 0;
    return errno;   // EWOULDBLOCK is EAGAIN here
}

std::string randomLettersAndDigits(std::size_t count)
{
    std::string bytes(count, '\0');
    std::size_t got = 0;
    while (got < count) {
        // getrandom may give fewer bytes than asked, so the rest is requested from where it
        // stopped.
        const ssize_t n = ::getrandom(bytes.data() + got, count - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw systemFailure("getrandom", n < 0 ? errno : EIO);
        got += static_cast<std::size_t>(n);
    }
    for (char& byte : bytes)
        byte = kLettersAndDigits[static_cast<unsigned char>(byte) % kLettersAndDigits.size()];
    return bytes;
}

bool isLettersAndDigits(std::string_view text) noexcept
{
    // An empty text passes, so callers that need a length check it themselves.
    return text.find_first_not_of(kLettersAndDigits) == std::string_view::npos;
}

std::string_view nameCutToFit(std::string_view name, std::size_t room) noexcept
{
    if (name.size() <= room)
        return name;
    std::size_t cut = room;
    // name[cut] is the first byte left out; while it continues a character, the cut moves back to
    // that character's start. "aф" takes 3 bytes: with room for 2, cut goes from 2 to 1 and leaves
    // "a".
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    return name.substr(0, cut);
}

namespace {

// The room a hidden name leaves for the name it stands beside: its two dots, the random part, the end.
std::size_t roomBeside(std::size_t randomLength, std::string_view end) noexcept
{
    return NAME_MAX - 2 - randomLength - end.size();
}

} // namespace

// The two dots, `randomLength` and `end` together must not exceed NAME_MAX, or the unsigned
// subtraction in roomBeside wraps. With NAME_MAX 255, 8 random characters and a 4-byte end, `name`
// keeps up to 241 bytes.
std::string hiddenNameBeside(const std::string& name, std::size_t randomLength, std::string_view end)
{
    std::string hidden(1, '.');
    hidden.append(nameCutToFit(name, roomBeside(randomLength, end))).append(1, '.');
    return hidden.append(randomLettersAndDigits(randomLength)).append(end);
}

bool isHiddenNameBeside(std::string_view candidate, const std::string& name, std::size_t randomLength,
                        std::string_view end) noexcept
{
    const std::string_view part = nameCutToFit(name, roomBeside(randomLength, end));
    const std::size_t size = 1 + part.size() + 1 + randomLength + end.size();
    // The exact size is compared first, which makes the indexing after it valid. For "a.txt", 4
    // random characters and ".tmp" it is 1 + 5 + 1 + 4 + 4 = 15.
    if (candidate.size() != size || candidate[0] != '.' || candidate.substr(1, part.size()) != part
        || candidate[1 + part.size()] != '.' || !candidate.ends_with(end))
        return false;
    return isLettersAndDigits(candidate.substr(2 + part.size(), randomLength));
}

} // namespace linotvor
