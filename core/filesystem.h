#pragma once
// File-system services on native paths (the file system's own bytes).
#include "core/failure.h"
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace linotvor {

std::int64_t FileSize(const std::string& path);          // bytes; fails if missing
// Name part of the path if a regular file is there (dot-files included: a name starting with "."
// hides nothing from this program), else "" (also for an empty path). Fails only when the lookup
// itself fails (not for a file that is absent).
std::string FindFile(const std::string& path);
// Fails, with its cause, unless a regular file is at `path` (a link to one counts).
void checkRegularFile(const std::string& path);

// True when both paths name the same file: the same path, or one file through a link (hard or
// symbolic, links followed). An empty path names no file.
bool sameFile(const std::string& a, const std::string& b) noexcept;

// What tells one state of one file from another: a file rewritten, replaced or touched differs.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;   // an edit that puts the modification time back still moves this
    bool operator==(const FileIdentity&) const = default;
};
// The regular file at `path` (a link followed only when `followLinks`); none when no regular
// file is there or it cannot be looked up.
std::optional<FileIdentity> identityOf(const std::string& path, bool followLinks) noexcept;

// Whether both describe one file: the same device and inode.
bool sameInode(const struct ::stat& a, const struct ::stat& b) noexcept;
// Whether the open file `fd` is the one at `name` in the open folder `folder` (a link there is not
// followed): what was opened by a name still has it.
bool isAt(int fd, int folder, const std::string& name) noexcept;

// The file name after the last "/", and the folder before it ("." for a bare name).
std::string namePartOf(const std::string& path);
std::string folderOf(const std::string& path);
// The identity of the file fstat or stat described.
FileIdentity identityOf(const struct ::stat& status) noexcept;

// The whole path of the file at `path` with every link resolved, as realpath gives it.
std::string resolvedPath(const std::string& path);
// Whether `path` itself is a symbolic link.
bool isSymbolicLink(const std::string& path) noexcept;

// Gives the open file `fd` one more name, `name` in the open folder `folder`, whatever has become of
// the name it was opened by. 0 when done, else the errno (EEXIST when the name is taken).
int linkOpenFile(int fd, int folder, const std::string& name) noexcept;

// The cause a system error number tells the user, and its words.
Cause causeOfError(int error) noexcept;
std::string reasonForError(int error);
// The cause for a file that is there but is no regular file: a folder, a FIFO, a device...
Cause causeOfKind(mode_t mode) noexcept;
// A failed system call: Failure(its cause, "what: system text").
Failure systemFailure(const char* what, int error = errno);
// Whether no system call could take `path` at all: it is empty or holds a NUL.
bool unusablePath(const std::string& path) noexcept;
// Fails for a path no system call takes: an empty one, one holding a NUL, one too long.
void checkPath(const std::string& path);

// An open descriptor, closed when this ends; it moves, never copies.
class Descriptor {
public:
    Descriptor() noexcept = default;
    explicit Descriptor(int fd) noexcept : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        reset(other.release());
        return *this;
    }
    ~Descriptor() { reset(); }
    int get() const noexcept { return fd_; }
    bool isOpen() const noexcept { return fd_ >= 0; }
    int release() noexcept
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd = -1) noexcept;   // closes the one held, then holds `fd`

private:
    int fd_ = -1;
};

// A file opened for reading only when it is a regular one: without blocking, so that a FIFO with
// no writer or a device cannot hold the open up, then back to blocking reads.
struct OpenedRegularFile {
    Descriptor fd;                // open only for a regular file
    const char* failed = "";      // the call that failed ("open", "fstat", "fcntl"), "" when none did
    int error = 0;                // its errno
    struct ::stat status {};      // what fstat told; its mode says what else stood there
};
// `flags` adds to the open's own (O_NOFOLLOW). An unusable path fails as a missing file.
OpenedRegularFile openRegularFile(const std::string& path, int flags = 0) noexcept;
// The same for a file already open (its descriptor owned from now on).
OpenedRegularFile regularFileOf(Descriptor fd) noexcept;
// The descriptor of a regular file, or the failure: the failed call's cause, or the cause of what
// stood there instead of a regular file.
Descriptor regularFileOrFail(OpenedRegularFile file);
// checkPath, then openRegularFile, failing as regularFileOrFail does.
Descriptor openRegularFileOrFail(const std::string& path, int flags = 0);

// Writes every byte, going on after an interrupted or partial write. 0 when all are written, else
// the errno of the write that failed (ENOSPC for one that wrote nothing); `written` gets how many
// bytes were written before it.
int writeAll(int fd, const char* data, std::size_t size, std::size_t* written = nullptr) noexcept;
// Reads until `size` bytes are in or the file ends, going on after an interrupted or partial read.
// 0, else the errno of the read that failed; `got` gets how many bytes were read.
int readAll(int fd, char* data, std::size_t size, std::size_t& got) noexcept;

// Takes the exclusive lock on the open file without waiting. 0 when taken, EWOULDBLOCK when
// another open file holds it, else the errno of a file system that would not lock.
int lockExclusive(int fd) noexcept;

// `count` random letters and digits, from the system's random source: nobody can make a name that
// holds them ready in advance.
std::string randomLettersAndDigits(std::size_t count);
// Whether every byte of `text` is one randomLettersAndDigits could give.
bool isLettersAndDigits(std::string_view text) noexcept;
// `name` cut to at most `room` bytes, never inside a UTF-8 character.
std::string_view nameCutToFit(std::string_view name, std::size_t room) noexcept;

// A hidden name beside the file `name` (a name alone, no folder) that nobody can make ready in
// advance: "." + `name` cut to fit + "." + `randomLength` random letters and digits + `end`, at most
// NAME_MAX bytes whatever `name` is.
std::string hiddenNameBeside(const std::string& name, std::size_t randomLength, std::string_view end);
// Whether `candidate` is one of the names hiddenNameBeside gives for these arguments.
bool isHiddenNameBeside(std::string_view candidate, const std::string& name, std::size_t randomLength,
                        std::string_view end) noexcept;

} // namespace linotvor
