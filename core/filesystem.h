#pragma once
// File-system services on native paths (the file system's own bytes).
#include "core/failure.h"
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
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
// Fails for a path no system call takes: an empty one, one holding a NUL, one too long.
void checkPath(const std::string& path);

// Writes every byte, going on after an interrupted or partial write. 0 when all are written, else
// the errno of the write that failed (ENOSPC for one that wrote nothing); `written` gets how many
// bytes were written before it.
int writeAll(int fd, const char* data, std::size_t size, std::size_t* written = nullptr) noexcept;

} // namespace linotvor
