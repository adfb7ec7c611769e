#pragma once
// The command line's options: one operation with its settings over one or more files.
#include "core/transform.h"
#include "files/textchoice.h"
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace linotvor::cli {

// A file argument that stands for standard input read and standard output written.
inline const QByteArray kStandardStreams = QByteArrayLiteral("-");

// The texts as the user wrote them: each file gets them in its own code page.
struct GivenTexts {
    std::optional<QString> search;
    QStringList replacements;
    std::optional<QString> append;
};

struct RunRequest {
    OperationType operationType = opNone;
    LineSettings settings;            // the numbers and flags; texts and convention come per file
    GivenTexts texts;
    std::optional<CodePage> codePage;   // nothing: each file in the code page it looks like
    std::optional<LineEnds> lineEnds;   // nothing: each file with the line ends it looks like
    bool renameSources = false;
    bool trashReplaced = true;        // with renameSources: the old content goes to the trash
    bool force = false;               // replace a source even when it looks otherwise than chosen
    QList<QByteArray> files;          // the file system's bytes, or kStandardStreams
};

struct ParsedCommandLine {
    enum class Kind { Run, Help, Version, UsageError };
    Kind kind = Kind::UsageError;
    RunRequest request;
    QString error;                    // for a usage error: what is wrong, in the user's words
};

// Turns the locale's bytes of one argument into text; nothing when they are not valid there.
using ArgumentDecoder = std::function<std::optional<QString>(const QByteArray&)>;

// The arguments after the program's name. Texts are decoded with `decode`; when a code page is
// given, a character that it cannot hold is a usage error, found before anything runs.
ParsedCommandLine parseCommandLine(const QList<QByteArray>& arguments, const ArgumentDecoder& decode);

// The request's settings for a file read in `choice`: its texts in that code page and its
// convention; nothing, with the reason in `error`, when a text has a character the page lacks.
std::optional<LineSettings> settingsIn(const RunRequest& request, const TextChoice& choice, QString& error);

// Whether these arguments ask for the command line rather than the window: anything but none at
// all or one that is no option (a file for the window to open), after Qt's own options are out.
bool asksForCommandLine(const QList<QByteArray>& arguments);

// One option as --help and the manual page describe it.
struct OptionHelp {
    QString longName;         // "--search"
    QString shortName;        // "-s", or empty
    QString valueName;        // "ТЕКСТ", or empty for a flag
    QString description;
    QStringList values;       // the words it takes, where it takes only these
};
QList<OptionHelp> optionHelp();

struct OperationHelp {
    QString name;             // as --operation takes it
    QString description;
};
QList<OperationHelp> operationHelp();

} // namespace linotvor::cli
