#pragma once
// The command line's options: one operation with its settings over one or more files.
#include "core/transform.h"
#include "files/codepage.h"
#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace linotvor::cli {

// A file argument that stands for standard input read and standard output written.
inline const QByteArray kStandardStreams = QByteArrayLiteral("-");

struct RunRequest {
    OperationType operationType = opNone;
    LineSettings settings;            // texts in the chosen code page, and its convention
    CodePage codePage = CodePage::Windows1251;
    LineEnds lineEnds = LineEnds::CrLf;
    bool renameSources = false;
    bool trashReplaced = true;        // with renameSources: the old content goes to the trash
    QList<QByteArray> files;          // the file system's bytes, or kStandardStreams
};

struct ParsedCommandLine {
    enum class Kind { Run, Help, UsageError };
    Kind kind = Kind::UsageError;
    RunRequest request;
    QString error;                    // for a usage error: what is wrong, in the user's words
};

// Turns the locale's bytes of one argument into text; nothing when they are not valid there.
using ArgumentDecoder = std::function<std::optional<QString>(const QByteArray&)>;

// The arguments after the program's name. Texts are decoded with `decode` and converted to the
// chosen code page; a character that it cannot hold is a usage error, found before anything runs.
ParsedCommandLine parseCommandLine(const QList<QByteArray>& arguments, const ArgumentDecoder& decode);

// Whether these arguments ask for the command line rather than the window: one of its options,
// or "-" as a file.
bool asksForCommandLine(const QList<QByteArray>& arguments);

// The text of --help.
QString helpText();

} // namespace linotvor::cli
