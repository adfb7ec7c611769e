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
void DeleteFile(const std::string& path);                // fails if missing or not deletable
void RenameFile(const std::string& from, const std::string& to); // fails if missing or `to` exists

// True when both paths name the same file: the same path, or one file through a link (hard or
// symbolic, links followed). An empty path names no file.
bool sameFile(const std::string& a, const std::string& b) noexcept;

// What tells one state of one file from another: a file rewritten, replaced or touched differs.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    bool operator==(const FileIdentity&) const = default;
};
// The regular file at `path` (a link followed only when `followLinks`); none when no regular
// file is there or it cannot be looked up.
std::optional<FileIdentity> identityOf(const std::string& path, bool followLinks) noexcept;

// Puts `replacement` in the place of `target` in one atomic step (a rename over it), durably:
// the replacement's data reach the disk before the rename, and the rename before the return.
// The replacement gets target's permission bits and, where the process may, its owner and group,
// set through the open file. A target without its owner's write permission is refused. On any
// failure both files stay as they were and Failure says why in the user's words.
void replaceFile(const std::string& target, const std::string& replacement);

// The file name after the last "/", and the folder before it ("." for a bare name).
std::string namePartOf(const std::string& path);
std::string folderOf(const std::string& path);
// The identity of the file fstat or stat described.
FileIdentity identityOf(const struct ::stat& status) noexcept;

// The user's words for a system error number, for the messages of file operations.
std::string reasonForError(int error);
// A failed system call: Failure(reason in the user's words, "what: system text").
Failure systemFailure(const char* what, int error = errno);
// Fails for a path no system call takes: an empty one, or one holding a NUL.
void checkPath(const std::string& path);

// Writes every byte, going on after an interrupted or partial write. 0 when all are written, else
// the errno of the write that failed (ENOSPC for one that wrote nothing); `written` gets how many
// bytes were written before it.
int writeAll(int fd, const char* data, std::size_t size, std::size_t* written = nullptr) noexcept;

} // namespace linotvor
