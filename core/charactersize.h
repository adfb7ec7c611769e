#pragma once
// A file's size counted in the characters of its text, as the info line gives it.
#include "core/convention.h"
#include <cstdint>
#include <string>

namespace linotvor {

// The size of the regular file at `path` in characters: its bytes in a single-byte code page; in
// UTF-8 each valid sequence counts one, and so does every byte outside one. UTF-8 is read once
// through a buffer of fixed size, whatever the file's size or its lines' lengths. Fails as
// FileSize does, for what is no regular file, and when a read fails.
std::int64_t FileSizeInCharacters(const std::string& path, Characters characters);

} // namespace linotvor
