#pragma once
// What the window asks of the disk, by its own paths: files/ alone turns a QString into the file
// system's bytes. Counting lines: linecount.h; the preview's page: previewpage.h; the result and
// the replace: replacesource.h.
#include "core/convention.h"
#include <QString>
#include <cstdint>

namespace linotvor {

class OpenFiles;           // core/channels.h
class TransformationRun;   // core/run.h

// The size in bytes of the file at `path`; fails when nothing is there, or a folder.
std::int64_t fileSize(const QString& path);
// The size in characters of the text's code page: bytes in a single-byte one, characters in UTF-8.
std::int64_t fileSizeInCharacters(const QString& path, Characters characters);

// Whether a regular file is at `path` (a link to one counts). A lookup that fails (a drive gone
// away) counts as missing rather than failing.
bool regularFileThere(const QString& path);

// Ends what another handler left reading or writing: every file is closed. A failed flush is
// logged and passed over, so that it never keeps the user from what comes next.
void endFileWork(OpenFiles& files);

// For a program that ends at once: every file closed, and the run's unfinished result removed so
// that the result's name stays as it was.
void abandonFileWork(OpenFiles& files, TransformationRun& run) noexcept;

} // namespace linotvor
