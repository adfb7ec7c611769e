#pragma once
// The two file channels shared by the whole program: 1 reads, 2 writes.
// Every reader begins with CloseAllFiles, so a reader interrupted by another handler fails at
// its next read or write on the closed channel: that is how nested handlers end each other.
#include "core/text.h"
#include <cstddef>
#include <string>
#include <string_view>

namespace linotvor {

inline constexpr int kReadChannel = 1;
inline constexpr int kWriteChannel = 2;

// 256 KiB per system call: larger reads and writes gain nothing measurable, while the buffer
// still fits the CPU's cache; one call then serves thousands of typical lines.
inline constexpr std::size_t kChannelBufferSize = std::size_t{256} << 10;

// Paths are the file system's own bytes (UTF-8 names on this system).
void OpenForReading(int channel, const std::string& path);   // fails if missing or unreadable
void OpenForWriting(int channel, const std::string& path);   // creates or empties; fails if it cannot
// Next line without its terminator: a line ends at CR or CR LF, a lone LF stays in the line.
// Fails when nothing is left, so on an empty file.
Text ReadLine(int channel);
// As ReadLine, but a view valid until the next call on any channel. A line longer than the
// buffer is gathered in memory: a line too long for memory fails.
std::string_view readLineView(int channel);
// True once nothing is left; a final CR LF yields no extra empty line.
bool AtEndOfFile(int channel);
// The text, then CR LF.
void WriteLine(int channel, std::string_view text);
// Closes every channel, flushing what was written; harmless when none is open.
// Fails if a flush failed, after closing all of them.
void CloseAllFiles();
// For the ends of the program and for failure exits: closes everything, reports nothing.
void closeAllFilesQuietly() noexcept;

} // namespace linotvor
