#include "cli/commandline.h"
#include "cli/consolewindow.h"
#include "cli/help.h"
#include "cli/interrupt.h"
#include "cli/listcheck.h"
#include "cli/locale.h"
#include "cli/names.h"
#include "cli/options.h"
#include "cli/output.h"
#include "cli/progressbar.h"
#include "cli/standardstreams.h"
#include "core/channels.h"
#include "core/failure.h"
#include "core/filesystem.h"
#include "core/run.h"
#include "files/nativepath.h"
#include "files/replacesource.h"
#include "files/textguess.h"
#include <QCoreApplication>
#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

namespace linotvor::cli {
namespace {

QList<QByteArray> argumentsOf(int argc, char* argv[])
{
    QList<QByteArray> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QByteArray(argv[i]));
    return arguments;
}

// How one file went: the line for the user, and whether it succeeded.
struct FileOutcome {
    bool succeeded = false;
    QString line;
    bool stopped = false;   // ended by an interrupt before its result was in place
};

FileOutcome failed(const QString& line)
{
    return {false, line};
}

class CommandLine {
public:
    CommandLine(const RunRequest& request, QByteArray codeset)
        : request_(request), codeset_(std::move(codeset)), progress_(STDERR_FILENO, ::isatty(STDERR_FILENO) == 1, codeset_)
    {
    }

    int run()
    {
        bool allSucceeded = true;
        bool stopped = false;
        for (const QByteArray& file : request_.files) {
            if (interrupted()) {   // before this file began: it stays as it was
                stopped = true;
                break;
            }
            const QString name = displayedPath(file.toStdString());   // for the messages alone
            const FileOutcome outcome = file == kStandardStreams ? standardStreams() : namedFile(file.toStdString());
            progress_.finish();
            if (outcome.stopped) {
                stopped = true;
                break;
            }
            allSucceeded = allSucceeded && outcome.succeeded;
            say((outcome.succeeded ? QString() : QStringLiteral("linotvor: ")) + quotedName(name) + QStringLiteral(": ")
                + outcome.line);
        }
        if (stopped) {
            say(QStringLiteral("linotvor: прервано; незаконченный результат не записан"));
            endAsInterrupted();
        }
        return allSucceeded ? 0 : 1;
    }

private:
    // The code page and line ends to read the file in: the ones asked for, the rest as the file
    // looks. What differs from an explicit choice is said, and a Rename of such a file refused
    // unless forced.
    std::optional<TextChoice> textChoiceFor(const QString& name, const std::string& path, QString& refusal)
    {
        const TextLook look = lookOfFile(path);
        TextChoice choice = choiceFor(look);
        if (request_.codePage)
            choice.codePage = *request_.codePage;
        if (request_.lineEnds)
            choice.lineEnds = *request_.lineEnds;
        TextOffer offer = offerFor(look, choice);   // only what was asked for can differ
        QStringList looks;
        if (offer.codePage)
            looks << codePageTitle(*offer.codePage);
        if (offer.lineEnds)
            looks << lineEndsTitle(*offer.lineEnds);
        if (looks.isEmpty())
            return choice;
        const QString warning = QStringLiteral("файл похож на текст %1, а указано %2, %3")
                                    .arg(looks.join(QStringLiteral(", ")), codePageTitle(choice.codePage),
                                         lineEndsTitle(choice.lineEnds));
        if (request_.renameSources && !request_.force) {
            refusal = warning + QStringLiteral("; не заменён (--force, чтобы заменить всё равно)");
            return std::nullopt;
        }
        say(QStringLiteral("linotvor: ") + quotedName(name) + QStringLiteral(": ") + warning);
        return choice;
    }

    // The path's bytes as they came, end to end: never read into text and back.
    FileOutcome namedFile(const std::string& source)
    {
        const std::string result = resultNameOf(source);
        const QString resultName = quotedName(displayedPath(result));
        if (result.empty())
            return failed(QStringLiteral("у файла нет имени, из которого составить имя результата"));
        if (const std::optional<QString> unusable = unusableSource(source))
            return failed(*unusable);
        if (sameFile(source, result))
            return failed(QStringLiteral("файл результата %1 и есть исходный файл").arg(resultName));
        QString refusal;
        const std::optional<TextChoice> choice = textChoiceFor(displayedPath(source), source, refusal);
        if (!choice)
            return failed(refusal);

        std::optional<FinishedRun> made;
        FileOutcome outcome = transform(displayedPath(source), source, result, *choice, made);
        if (!outcome.succeeded)
            return outcome;
        // From here the result is in place: an interrupt now stops the next file, not this one.
        if (!request_.renameSources)
            return {true, outcome.line + QStringLiteral(", результат в ") + resultName};
        // As the window's Rename: one rename over the source; on a failure both files stay.
        const OldContent old = request_.trashReplaced ? OldContent::ToTrash : OldContent::Discard;
        withFailureExit([&] { replaceSourceByResult(source, result, made, old); },
                        [&](const Failure& failure) {
                            outcome = failed(QStringLiteral("результат в %1, но заменить им исходный файл не удалось: %2")
                                                 .arg(resultName, QString::fromUtf8(failure.what())));
                        });
        if (!outcome.succeeded)
            return outcome;
        return {true, outcome.line + QStringLiteral(", исходный файл заменён результатом")};
    }

    // Standard input is gathered into a file first: the run measures its source and reads it by name.
    FileOutcome standardStreams()
    {
        const std::unique_ptr<SpooledInput> input = SpooledInput::fromStandardInput();
        if (!input)
            return interrupted() ? FileOutcome{false, {}, true} : failed(QStringLiteral("не удалось прочитать стандартный ввод"));
        if (input->empty())
            return failed(QStringLiteral("стандартный ввод пуст"));
        QString refusal;
        const std::optional<TextChoice> choice = textChoiceFor(QStringLiteral("-"), input->sourcePath(), refusal);
        std::optional<FinishedRun> made;
        FileOutcome outcome = transform(QStringLiteral("-"), input->sourcePath(), input->resultPath(), *choice, made);
        if (!outcome.succeeded)
            return outcome;
        switch (input->copyResultToStandardOutput()) {
        case SpooledInput::Copied::All: return outcome;
        case SpooledInput::Copied::ReaderGone: endAsReaderGone();
        case SpooledInput::Copied::Failed: break;
        }
        return interrupted() ? FileOutcome{false, {}, true} : failed(QStringLiteral("не удалось записать стандартный вывод"));
    }

    // The run writes aside and puts its result under `result` only once it has finished, so a
    // failed or interrupted run leaves that name as it was. `made` is what Rename checks against.
    FileOutcome transform(const QString& name, const std::string& source, const std::string& result,
                          const TextChoice& choice, std::optional<FinishedRun>& made)
    {
        QString error;
        const std::optional<LineSettings> settings = settingsIn(request_, choice, error);
        if (!settings)
            return failed(error);
        ConsoleWindow window(request_.operationType, *settings, source, result, progress_);
        TransformationRun run(window, files_);
        progress_.start(quotedName(name));
        run.cmdStart_Click();
        if (window.failure())   // an interrupt ends the run through its failure: nothing written
            return interrupted() ? FileOutcome{false, {}, true} : failed(*window.failure());
        made = run.lastFinished();
        return {true, QStringLiteral("%1, %2: строк прочитано %3, операций %4")
                          .arg(codePageTitle(choice.codePage), lineEndsTitle(choice.lineEnds))
                          .arg(static_cast<qint64>(window.linesRead()))
                          .arg(static_cast<qint64>(run.lastOperations()))};
    }

    // The reasons the run would fail on at once, said plainly before anything is written.
    static std::optional<QString> unusableSource(const std::string& path)
    {
        std::optional<QString> notAFile;
        withFailureExit([&] { checkRegularFile(path); },
                        [&](const Failure& failure) { notAFile = QString::fromUtf8(failure.what()); });
        if (notAFile)
            return notAFile;
        struct stat status {};
        if (::stat(path.c_str(), &status) != 0)
            return QStringLiteral("файл не найден");
        if (::access(path.c_str(), R_OK) != 0)
            return QStringLiteral("нет права читать файл");
        if (status.st_size == 0)
            return QStringLiteral("файл пуст");
        return std::nullopt;
    }

    void say(const QString& line) const
    {
        writeAll(STDERR_FILENO, toLocale(line + QLatin1Char('\n'), codeset_));
    }

    const RunRequest& request_;
    const QByteArray codeset_;
    ProgressBar progress_;
    OpenFiles files_;   // every file's run reads and writes on them
};

} // namespace

bool isCommandLineRun(int argc, char* argv[])
{
    return asksForCommandLine(argumentsOf(argc, argv));
}

int runCommandLine(int argc, char* argv[])
{
    catchInterrupt();
    const QCoreApplication application(argc, argv);
    const QByteArray codeset = localeCodeset();
    const ParsedCommandLine parsed = parseCommandLine(
        argumentsOf(argc, argv), [&codeset](const QByteArray& bytes) { return fromLocale(bytes, codeset); });
    auto toStandardOutput = [&codeset](const QString& text) {
        if (writeAll(STDOUT_FILENO, toLocale(text, codeset)))
            return 0;
        if (errno == EPIPE)
            endAsReaderGone();
        return 1;
    };
    auto usageError = [&codeset](const QString& error) {
        writeAll(STDERR_FILENO, toLocale(QStringLiteral("linotvor: ") + error + QStringLiteral("\n") + usageText()
                                             + QStringLiteral("Справка: linotvor --help\n"), codeset));
        return 2;
    };
    switch (parsed.kind) {
    case ParsedCommandLine::Kind::Help: return toStandardOutput(helpText());
    case ParsedCommandLine::Kind::Version: return toStandardOutput(versionText());
    case ParsedCommandLine::Kind::UsageError: return usageError(parsed.error);
    case ParsedCommandLine::Kind::Run: break;
    }
    if (const std::optional<QString> clash = clashInList(parsed.request))
        return usageError(*clash);
    return CommandLine(parsed.request, codeset).run();
}

} // namespace linotvor::cli
