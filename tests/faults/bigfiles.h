#pragma once
// Making big files quickly: one block written over and over, or a sparse file with a few bytes
// set. Sizes shrink under the sanitizers, which run the same tests many times slower.
#include "child.h"
#include <cstdint>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unistd.h>
#include <utility>
#include <vector>

namespace faults {

inline constexpr std::int64_t kMiB = std::int64_t{1} << 20;

// `full` normally, `sanitized` in the sanitizer build.
inline constexpr std::int64_t scaled(std::int64_t full, std::int64_t sanitized)
{
    return kSanitized ? sanitized : full;
}

inline void writeAll(int fd, std::string_view bytes, std::int64_t offset)
{
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
        if (n <= 0)
            throw std::runtime_error("cannot write a big file");
        done += static_cast<std::size_t>(n);
    }
}

// `block` repeated `times` times.
inline void writeRepeated(const std::string& path, std::string_view block, std::int64_t times)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot create " + path);
    for (std::int64_t i = 0; i < times; ++i)
        writeAll(fd, block, i * static_cast<std::int64_t>(block.size()));
    close(fd);
}

// A file of `size` bytes, NUL everywhere except the given pieces, stored sparsely.
inline void writeSparse(const std::string& path, std::int64_t size,
                        const std::vector<std::pair<std::int64_t, std::string>>& pieces)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0)
        throw std::runtime_error("cannot create " + path);
    for (const auto& [offset, bytes] : pieces)
        writeAll(fd, bytes, offset);
    close(fd);
}

// Compares a file with `block` repeated, read in pieces so that no copy of the whole is held;
// returns the offset of the first difference, or -1 when the file is exactly that.
inline std::int64_t firstDifference(const std::string& path, std::string_view head, std::string_view block,
                                    std::int64_t times, std::string_view tail)
{
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return 0;
    std::string expected;
    std::string actual;
    std::int64_t offset = 0;
    const auto compare = [&](std::string_view want) {
        actual.resize(want.size());
        const ssize_t n = pread(fd, actual.data(), actual.size(), static_cast<off_t>(offset));
        if (n != static_cast<ssize_t>(want.size()) || actual != want)
            return false;
        offset += static_cast<std::int64_t>(want.size());
        return true;
    };
    bool same = compare(head);
    for (std::int64_t i = 0; same && i < times; ++i)
        same = compare(block);
    same = same && compare(tail);
    char extra;
    same = same && pread(fd, &extra, 1, static_cast<off_t>(offset)) == 0;
    close(fd);
    return same ? -1 : offset;
}

} // namespace faults
