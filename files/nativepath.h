#pragma once
// The one place where a path changes between the window's text and the file system's bytes: the
// locale's character set through Qt's converter, exact both ways, or refused. Below the window a
// path is bytes; the command line never turns its paths into text at all.
#include <QByteArray>
#include <QString>
#include <optional>
#include <string>

namespace linotvor {

// The name of Qt's converter for a character set as the C library names it. The C locale's ASCII
// says nothing of other bytes: there, as for a set Qt has no converter of, UTF-8.
QByteArray converterFor(const QByteArray& codeset);

// Why a path was refused, in the user's words.
inline constexpr char kUnreadableName[] = "имя файла не читается в кодировке системы";

// The bytes of a path the window holds. Fails, with kUnreadableName, for a character the
// system's encoding has no code for: a path is never replaced by a near one.
std::string nativePath(const QString& path);

// The window's text for a path's bytes, or nothing when the bytes do not read in the system's
// encoding or would not come back the same.
std::optional<QString> windowPath(const std::string& bytes);

// A path that Qt read from the disk itself (the file dialog's choice): Qt reads a name invalid in
// its encoding with U+FFFD in place of the bytes, so the text may stand for another file than the
// one shown. Nothing when the text has no exact bytes, when Qt would not read those bytes as this
// text, or when the folder holds another name that Qt reads as this one.
std::optional<QString> trustedChoice(const QString& path);

// The path for display in a message: exact where it can be, else with U+FFFD for what is not.
QString displayedPath(const std::string& bytes);

// Where the character that ends at byte `end` (above 0) begins, as the system's encoding reads
// the bytes; a byte that reads as no character counts as one.
std::size_t characterBefore(const std::string& bytes, std::size_t end);

// A relative path made whole with the working folder, as bytes; a whole one unchanged.
std::string absolutePath(const std::string& bytes);

} // namespace linotvor
