#pragma once
// File-system services on native paths (the file system's own bytes).
#include <cstdint>
#include <string>

namespace linotvor {

std::int64_t FileSize(const std::string& path);          // bytes; fails if missing
// Name part of the path if an ordinary file is there (a regular file whose name does not start
// with "."), else "" (also for an empty path). Fails only when the lookup itself fails (not for
// a file that is absent).
std::string FindFile(const std::string& path);
void DeleteFile(const std::string& path);                // fails if missing or not deletable
void RenameFile(const std::string& from, const std::string& to); // fails if missing or `to` exists

// True when both paths name the same file: the same path, or one file through a link (hard or
// symbolic, links followed). An empty path names no file.
bool sameFile(const std::string& a, const std::string& b) noexcept;
// Puts `replacement` in the place of `target` in one atomic step (a rename over it), keeping
// target's permission bits. On any failure both files stay as they were and Failure says why.
void replaceFile(const std::string& target, const std::string& replacement);

} // namespace linotvor
