#include "cli/commandline.h"
#include "cli/consolewindow.h"
#include "cli/interrupt.h"
#include "cli/locale.h"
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
#include "files/resultpath.h"
#include <QCoreApplication>
#include <QFile>
#include <set>
#include <sys/stat.h>
#include <tuple>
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
};

class CommandLine {
public:
    CommandLine(const RunRequest& request, QByteArray codeset)
        : request_(request), codeset_(std::move(codeset)), progress_(STDERR_FILENO, ::isatty(STDERR_FILENO) == 1, codeset_)
    {
    }

    int run()
    {
        bool allSucceeded = true;
        for (const QByteArray& file : request_.files) {
            if (interrupted())
                break;
            const QString name = displayedPath(file.toStdString());   // for the messages alone
            const FileOutcome outcome = file == kStandardStreams ? standardStreams() : namedFile(file.toStdString());
            progress_.finish();
            allSucceeded = allSucceeded && outcome.succeeded;
            if (outcome.succeeded)
                say(name + QStringLiteral(": ") + outcome.line);
            else if (!interrupted())
                say(QStringLiteral("linotvor: ") + name + QStringLiteral(": ") + outcome.line);
        }
        if (interrupted()) {
            say(QStringLiteral("linotvor: прервано; незаконченный результат не записан"));
            endAsInterrupted();
        }
        return allSucceeded ? 0 : 1;
    }

private:
    // The path's bytes as they came, end to end: never read into text and back.
    FileOutcome namedFile(const std::string& source)
    {
        const std::string result = resultPathFor(source);
        const QString resultName = displayedPath(result);
        if (result.empty())
            return {false, QStringLiteral("имя короче трёх знаков, результату нет имени")};
        if (const std::optional<QString> unusable = unusableSource(source))
            return {false, *unusable};
        if (sameFile(source, result))
            return {false, QStringLiteral("файл результата %1 и есть исходный файл").arg(resultName)};

        std::optional<FinishedRun> made;
        FileOutcome outcome = transform(displayedPath(source), source, result, made);
        if (interrupted())
            return {};   // the run may have ended before it saw Ctrl+C: still no result
        if (!outcome.succeeded)
            return outcome;
        if (!request_.renameSources)
            return {true, outcome.line + QStringLiteral(", результат в ") + resultName};
        // As the window's Rename: one rename over the source; on a failure both files stay.
        const OldContent old = request_.trashReplaced ? OldContent::ToTrash : OldContent::Discard;
        withFailureExit([&] { replaceSourceByResult(source, result, made, old); },
                        [&](const Failure& failure) {
                            outcome = {false, QStringLiteral("результат в %1, но заменить им исходный файл не удалось: %2")
                                                  .arg(resultName, QString::fromUtf8(failure.what()))};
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
            return {false, interrupted() ? QString() : QStringLiteral("не удалось прочитать стандартный ввод")};
        if (input->empty())
            return {false, QStringLiteral("стандартный ввод пуст")};
        const std::string output = nativePath(input->resultPath());
        std::optional<FinishedRun> made;
        FileOutcome outcome = transform(QStringLiteral("-"), input->nativePath(), output, made);
        if (interrupted())
            return {};
        if (outcome.succeeded && !copyToStandardOutput(output))
            return {false, QStringLiteral("не удалось записать стандартный вывод")};
        return outcome;
    }

    // The run writes aside and puts its result under `result` only once it has finished, so a
    // failed or interrupted run leaves that name as it was. `made` is what Rename checks against.
    FileOutcome transform(const QString& name, const std::string& source, const std::string& result,
                          std::optional<FinishedRun>& made)
    {
        ConsoleWindow window(request_, source, result, progress_);
        TransformationRun run(window, files_);
        progress_.start(name);
        run.cmdStart_Click();
        if (window.failure())
            return {false, *window.failure()};
        made = run.lastFinished();
        return {true, QStringLiteral("строк прочитано %1, операций %2")
                          .arg(static_cast<qint64>(window.linesRead()))
                          .arg(window.operationsDone())};
    }

    // The reasons the run would fail on at once, said plainly before anything is written.
    static std::optional<QString> unusableSource(const std::string& path)
    {
        struct stat status {};
        if (::stat(path.c_str(), &status) != 0)
            return QStringLiteral("файл не найден");
        if (S_ISDIR(status.st_mode))
            return QStringLiteral("это папка, а не файл");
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

// Two sources with one result name would overwrite each other's result.
std::optional<QString> sharedResultName(const RunRequest& request)
{
    if (request.renameSources)
        return std::nullopt;   // each result takes its source's name before the next run
    // One result name: the same name in the same folder, however the folder was written.
    std::set<std::tuple<dev_t, ino_t, std::string>> seen;
    for (const QByteArray& file : request.files) {
        const std::string result = resultPathFor(file.toStdString());
        if (file == kStandardStreams || result.empty())   // neither writes a result file
            continue;
        struct stat folder {};
        const bool found = ::stat(folderOf(result).c_str(), &folder) == 0;
        const auto place = found ? std::tuple(folder.st_dev, folder.st_ino, namePartOf(result))
                                 : std::tuple(dev_t{}, ino_t{}, absolutePath(result));
        if (!seen.insert(place).second)
            return QStringLiteral("у двух файлов одно имя результата: %1").arg(displayedPath(absolutePath(result)));
    }
    return std::nullopt;
}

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
    switch (parsed.kind) {
    case ParsedCommandLine::Kind::Help:
        return writeAll(STDOUT_FILENO, toLocale(helpText(), codeset)) ? 0 : 1;
    case ParsedCommandLine::Kind::UsageError: {
        writeAll(STDERR_FILENO, toLocale(QStringLiteral("linotvor: ") + parsed.error
                                             + QStringLiteral("\nСправка: linotvor --help\n"), codeset));
        return 2;
    }
    case ParsedCommandLine::Kind::Run:
        break;
    }
    if (const std::optional<QString> shared = sharedResultName(parsed.request)) {
        writeAll(STDERR_FILENO, toLocale(QStringLiteral("linotvor: ") + *shared + QLatin1Char('\n'), codeset));
        return 2;
    }
    return CommandLine(parsed.request, codeset).run();
}

} // namespace linotvor::cli
