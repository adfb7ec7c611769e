// The program as a script runs it: exit statuses, results under the window's result names or on
// standard output, Rename, Ctrl+C, and the progress bar on a terminal only.
#include "common/texts.h"
#include "common/lines.h"
#include "program.h"
#include "core/transform.h"
#include <QFile>
#include <QStringEncoder>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace clitest;
using namespace linotvor;

namespace {

QByteArray cp1251(const QString& text)
{
    // encode() gives a lazy result that is turned into bytes by the return, while the encoder
    // still lives.
    QStringEncoder encoder("windows-1251");
    return encoder.encode(text);
}

// The plain reading of a run: each line through TransformLine, kept ones ended by CR LF.
QByteArray reference(OperationType type, const LineSettings& settings, const QByteArray& source)
{
    // Each kept line gets CR LF whatever ended it in the source, so this fits only sources written
    // with CR LF.
    QByteArray result;
    std::string work;
    for (const std::string& line : linotvor::testing::linesOf(source.toStdString())) {
        // One work buffer serves all the lines; the text is copied into the result before the next
        // call gets the buffer again.
        const LineResult transformed = TransformLine(type, line, settings, work);
        if (transformed.write)
            result += QByteArray(transformed.text.data(), static_cast<qsizetype>(transformed.text.size())) + "\r\n";
    }
    return result;
}

// Four lines with 4, 0, 1 and 0 slashes: this is where the "4 lines read, 5 operations" expected
// in the reports comes from. A change here changes those counts too.
const QByteArray kSlashes = "a/b/cde/f/\r\n\r\nx/y\r\nno slash\r\n";

// The same operation as kBracketArguments, in the form reference() takes. The two must stay in
// step, or the program and the reference do different work.
LineSettings slashesToBrackets()
{
    LineSettings settings;
    settings.searchText.assign(1, '/');   // plain assignment of a literal trips a GCC 12 false warning
    for (const char* replacement : {"(", ")", "(", ")"})
        settings.replacements.emplace_back(replacement);
    return settings;
}

// Four -r entries, as many as the slashes in the longest line of kSlashes, so the order of the
// list shows in the result.
const QStringList kBracketArguments{"-o", "replace", "-s", "/", "-r", "(", "-r", ")", "-r", "(", "-r", ")"};

} // namespace

// Each test runs the built program in a child process and checks its exit status, its output and
// the files in the folder. Qt Test calls init() before each test and each data row, so no row sees
// files left by another. A slot ending in _data fills the table for the slot named without it.
class CommandLineTest : public QObject, InOwnFolder {
    Q_OBJECT

private slots:
    void init();
    void resultsUnderTheWindowsNames();
    void exitStatusesAndReasons_data();
    void exitStatusesAndReasons();
    void aRunsReasonIsLoggedWhenAsked();
    void standardOutputMode();
    void textsAreConvertedToTheCodePage();
    void renameReplacesEachSource();
    void interruptLeavesNoPartialResult();
    void interruptWhileReadingStandardInput_data();
    void interruptWhileReadingStandardInput();
    void progressOnATerminalOnly();
};

void CommandLineTest::init()
{
    newFolder();
}

// Names are cut by characters, not at the dot: "one.txt" keeps "one." and becomes "one.ltv", while
// "two" loses all it has and becomes "ltv".
void CommandLineTest::resultsUnderTheWindowsNames()
{
    write(path("one.txt"), kSlashes);
    write(path("two"), "q/w\r\n");   // no extension: the last three characters go all the same
    // One source is named relative to the working folder and the other by its whole path; both
    // results must land beside their sources.
    const Ran ran = run(kBracketArguments + QStringList{"one.txt", path("two")}, dir_->path());
    QCOMPARE(ran.exitCode, 0);
    QCOMPARE(read(path("one.ltv")), reference(opReplace, slashesToBrackets(), kSlashes));
    QCOMPARE(read(path("ltv")), reference(opReplace, slashesToBrackets(), "q/w\r\n"));
    QCOMPARE(read(path("one.txt")), kSlashes);
    QCOMPARE(entries(dir_->path()), (QStringList{"ltv", "one.ltv", "one.txt", "two"}));   // nothing else left
    // One line per file: lines read and operations done, as the window counts them.
    const QStringList lines = QString::fromUtf8(ran.err).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].startsWith(QStringLiteral("one.txt: UTF-8, CR LF: строк прочитано 4, операций 5, результат в ")), qPrintable(lines[0]));
    QVERIFY2(lines[1].contains(QStringLiteral("строк прочитано 1, операций 1")), qPrintable(lines[1]));
    QVERIFY(!ran.err.contains('\r'));   // not a terminal: no progress bar
    QVERIFY(ran.out.isEmpty());
}

// The statuses the rows expect: 0 when each file was done, 1 when at least one failed though
// others may be done, 2 when the command itself is refused and no result is written.
void CommandLineTest::exitStatusesAndReasons_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("saying");
    QTest::addColumn<QStringList>("leftInFolder");   // besides the files made below
    const QStringList ok = {"-o", "delete-empty"};
    QTest::newRow("all fine") << ok + QStringList{"good.txt"} << 0 << QString() << QStringList{"good.ltv"};
    QTest::newRow("missing file") << ok + QStringList{"none.txt"} << 1 << QStringLiteral("none.txt: файл не найден") << QStringList{};
    QTest::newRow("one of two fails, the other is done")
        << ok + QStringList{"none.txt", "good.txt"} << 1 << QStringLiteral("файл не найден") << QStringList{"good.ltv"};
    QTest::newRow("empty file") << ok + QStringList{"empty.txt"} << 1 << QStringLiteral("файл пуст") << QStringList{};
    QTest::newRow("a folder") << ok + QStringList{"sub.txt"} << 1 << QStringLiteral("папка") << QStringList{};
    QTest::newRow("result would be the source") << ok + QStringList{"same.ltv"} << 1 << QStringLiteral("исходный файл") << QStringList{};
    QTest::newRow("short names: .ltv after them, as in the window")
        << ok + QStringList{"ab", "cd"} << 0 << QStringLiteral("cd: UTF-8, CR LF: строк прочитано 1, операций 0, результат в cd.ltv")
        << QStringList{"ab.ltv", "cd.ltv"};
    // Both names lose three characters and give good.ltv, so one result would overwrite the other;
    // the run is refused before either is written.
    QTest::newRow("two sources, one result name")
        << ok + QStringList{"good.txt", "good.tx1"} << 2 << QStringLiteral("одно имя результата") << QStringList{};
    QTest::newRow("unknown option") << ok + QStringList{"--fast", "good.txt"} << 2 << QStringLiteral("linotvor --help") << QStringList{};
    // With --codepage the page is known from the arguments alone, so the value is refused for the
    // whole run, with status 2.
    QTest::newRow("a character the code page lacks, before anything is written")
        << QStringList{"--codepage", "windows-1251", "-o", "append", "-a", QStringLiteral("漢"), "good.txt"} << 2
        << QStringLiteral("windows-1251") << QStringList{};
    // Without --codepage each file has its own page. The Cyrillic file cannot take the character
    // and fails alone; good.txt is plain ASCII, is read as UTF-8 and gets its result, so the
    // status is 1.
    QTest::newRow("a character the file's own code page lacks: that file fails")
        << QStringList{"-o", "append", "-a", QStringLiteral("漢"), "cp1251.txt", "good.txt"} << 1
        << QStringLiteral("cp1251.txt: в значении --append есть знак, которого нет в кодировке windows-1251")
        << QStringList{"good.ltv"};
    QTest::newRow("unknown line ends") << ok + QStringList{"--line-ends", "cr", "good.txt"} << 2 << QStringLiteral("cr")
                                       << QStringList{};
}

void CommandLineTest::exitStatusesAndReasons()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, saying);
    QFETCH(QStringList, leftInFolder);
    write(path("good.txt"), "a\r\n\r\nb\r\n");
    write(path("good.tx1"), "c\r\n");
    write(path("empty.txt"), "");
    write(path("same.ltv"), "s\r\n");
    write(path("ab"), "t\r\n");
    write(path("cd"), "t\r\n");
    write(path("cp1251.txt"), cp1251(QStringLiteral("Съешь же ещё этих мягких французских булок\r\n")));
    QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("sub.txt")));
    // Taken before the run, so that anything extra afterwards, a forgotten temporary file
    // included, breaks the comparison below. entries() lists files only, so the folder sub.txt is
    // not among them.
    const QStringList made = entries(dir_->path());

    const Ran ran = run(arguments, dir_->path());
    QCOMPARE(ran.exitCode, exitCode);
    QVERIFY2(QString::fromUtf8(ran.err).contains(saying), ran.err.constData());
    QStringList expected = made + leftInFolder;
    // entries() returns names in order, so the joined list has to be sorted before the two are
    // compared.
    expected.sort();
    QCOMPARE(entries(dir_->path()), expected);
    QCOMPARE(read(path("same.ltv")), QByteArray("s\r\n"));
    // The row with --append also leaves good.ltv, but with other contents; only delete-empty turns
    // "a", an empty line and "b" into these two lines.
    if (leftInFolder.contains(QStringLiteral("good.ltv")) && arguments.contains(QStringLiteral("delete-empty")))
        QCOMPARE(read(path("good.ltv")), QByteArray("a\r\nb\r\n"));
}

void CommandLineTest::aRunsReasonIsLoggedWhenAsked()
{
    write(path("r.txt"), "a\r\n");
    QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("r.ltv")));   // the result's name taken by a folder
    // Both passes expect the same status and the same message to the user; only the second may add
    // the technical reason.
    for (const bool asked : {false, true}) {
        // The variable is set in the test's own environment, which prepare() copies for the child.
        if (asked)
            qputenv("QT_LOGGING_RULES", "linotvor.*=true");
        const Ran ran = run({"-o", "delete-empty", "r.txt"}, dir_->path());
        // Unset before the checks: a failed check returns from the function at once and would
        // leave the variable to the tests after it.
        qunsetenv("QT_LOGGING_RULES");
        const QString err = QString::fromUtf8(ran.err);
        QCOMPARE(ran.exitCode, 1);
        QVERIFY2(err.contains(QStringLiteral("linotvor: r.txt: на месте файла результата стоит не обычный файл\n")), ran.err.constData());
        QVERIFY2(!err.contains(QString::fromUtf8(linotvor::testing::kRunFailed)), ran.err.constData());
        QCOMPARE(err.contains(QStringLiteral("run of r.txt failed: ")), asked);
        QCOMPARE(err.contains(QStringLiteral("not a regular file")), asked);
    }
}

void CommandLineTest::standardOutputMode()
{
    QTemporaryDir tmp;   // the program's own temporary files go there, and must not stay
    write(path("one.txt"), kSlashes);
    // The same text goes once through a file and once through the pipe, and both ways must give
    // the same bytes.
    const Ran toFile = run(kBracketArguments + QStringList{"one.txt"}, dir_->path());
    const Ran piped = run(kBracketArguments + QStringList{"-"}, dir_->path(), kSlashes, tmp.path());
    QCOMPARE(piped.exitCode, 0);
    QCOMPARE(piped.out, read(path("one.ltv")));
    QCOMPARE(piped.out, reference(opReplace, slashesToBrackets(), kSlashes));
    QVERIFY2(QString::fromUtf8(piped.err).startsWith(QStringLiteral("-: UTF-8, CR LF: строк прочитано 4, операций 5")), piped.err.constData());
    QCOMPARE(entries(tmp.path()), QStringList());

    // No bytes are written and the channel is closed, so the program meets the end of input at
    // once; that counts as a failure, like an empty file.
    const Ran empty = run({"-o", "delete-empty", "-"}, dir_->path(), {}, tmp.path());
    QCOMPARE(empty.exitCode, 1);
    QVERIFY(empty.out.isEmpty());
    QVERIFY2(QString::fromUtf8(empty.err).contains(QStringLiteral("стандартный ввод пуст")), empty.err.constData());
    QCOMPARE(entries(tmp.path()), QStringList());
}

void CommandLineTest::textsAreConvertedToTheCodePage()
{
    // UTF-8 arguments meet a Windows-1251 file, and with --codepage utf-8 a UTF-8 one.
    const QString text = QStringLiteral("Ёлка/Ель/ель\r\n");
    write(path("w.txt"), cp1251(text));
    write(path("u.txt"), text.toUtf8());
    const QStringList arguments{"-o", "cut-to-end", "-s", QStringLiteral("Ель")};
    // No --codepage here: the page has to come from the bytes, which are not valid UTF-8.
    // Windows-1251 is also what the guess falls back on when the letters are too few to decide.
    QCOMPARE(run(arguments + QStringList{"w.txt"}, dir_->path()).exitCode, 0);
    QCOMPARE(run(arguments + QStringList{"--codepage", "utf-8", "u.txt"}, dir_->path()).exitCode, 0);
    LineSettings settings;
    // The search works on bytes, so the reference needs the word in the file's own encoding: three
    // bytes here, six in the UTF-8 case below.
    settings.searchText = cp1251(QStringLiteral("Ель")).toStdString();
    QCOMPARE(read(path("w.ltv")), reference(opCutToEnd, settings, cp1251(text)));
    settings.searchText = QStringLiteral("Ель").toUtf8().toStdString();
    QCOMPARE(read(path("u.ltv")), reference(opCutToEnd, settings, text.toUtf8()));
    QVERIFY(read(path("w.ltv")) != cp1251(text));   // the search text was found
}

void CommandLineTest::renameReplacesEachSource()
{
    write(path("a.txt"), kSlashes);
    write(path("b.txt"), "1/2\r\n");
    // Readable by the owner alone, unlike a file made with the usual defaults, so a result that
    // did not take over the source's permissions would show.
    QVERIFY(QFile::setPermissions(path("a.txt"), QFile::ReadOwner | QFile::WriteOwner));
    const Ran ran = run(kBracketArguments + QStringList{"--rename", "a.txt", "b.txt"}, dir_->path());
    QCOMPARE(ran.exitCode, 0);
    QCOMPARE(read(path("a.txt")), reference(opReplace, slashesToBrackets(), kSlashes));
    QCOMPARE(read(path("b.txt")), reference(opReplace, slashesToBrackets(), "1/2\r\n"));
    // Neither a result under its .ltv name nor a temporary file may stay beside the replaced
    // sources.
    QCOMPARE(entries(dir_->path()), (QStringList{"a.txt", "b.txt"}));
    // Besides the Owner flags Qt reports the User flags, which tell what the current user may do;
    // the test owns the file, so both sets are expected.
    QCOMPARE(QFile::permissions(path("a.txt")), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    QVERIFY2(QString::fromUtf8(ran.err).contains(QStringLiteral("исходный файл заменён")), ran.err.constData());
}

void CommandLineTest::interruptLeavesNoPartialResult()
{
    // Long lines, each growing by a list of replacements: a run of seconds, stopped early. Should
    // a run end before its interrupt, the next try gives each line more work, not more bytes.
    const QByteArray before = "a result of an earlier run\r\n";
    // An earlier result stands under the result's name, so the test can tell an untouched file
    // from one replaced or cut short.
    write(path("big.ltv"), before);
    write(path("big.txt"), QByteArray(1000, 'a').append("\r\n").repeated(20000));
    const QStringList made{"big.ltv", "big.txt"};
    // The loop has no end condition: it is left by the return or by a failed check. It tries 1000,
    // 4000 and 16000 entries. A line has 1000 letters to replace, so the first list already covers
    // them all and longer ones cannot lengthen the result.
    for (int replacements = 1000;; replacements *= 4) {
        QStringList arguments{"-o", "replace", "-s", "a"};
        for (int entry = 0; entry < replacements; ++entry)
            arguments << "-r" << "aa";
        QProcess process;
        prepare(process, dir_->path());
        process.setArguments(arguments + QStringList{"big.txt"});
        process.start();
        QVERIFY(process.waitForStarted());
        // The run has begun once something is written: beside the result, or under its name.
        QDeadlineTimer deadline(30000);
        // The wait also ends when the program does or after 30 seconds, so a run that writes
        // nothing cannot hang the test.
        while (entries(dir_->path()) == made && read(path("big.ltv")) == before && !deadline.hasExpired()
               && process.state() == QProcess::Running)
            QTest::qSleep(1);
        // A little longer, so that the signal comes in the midst of the writing and not at its
        // very start.
        QTest::qSleep(20);
        ::kill(static_cast<pid_t>(process.processId()), SIGINT);
        const Ran ran = finished(process);
        // A run that ended by itself proves nothing about interrupts and is tried again with more
        // work. At 16000 entries there is no further try, and the check below fails instead.
        if (ran.exitCode == 0 && replacements < 16000) {   // done before the interrupt
            // The finished run put its own result here. The old one must be back before the next
            // try, as the wait above and the check below both compare with it.
            write(path("big.ltv"), before);
            continue;
        }
        // True only if the process died of SIGINT itself; a normal exit with some error status
        // does not pass.
        QVERIFY2(ran.killedByInterrupt, ran.err.constData());
        QVERIFY2(QString::fromUtf8(ran.err).contains(QStringLiteral("прервано")), ran.err.constData());
        QCOMPARE(read(path("big.ltv")), before);
        QCOMPARE(entries(dir_->path()), made);
        return;
    }
}

// Whether the process holds a file in `folder` open, named or not ("/tmp/x/#123 (deleted)").
bool holdsFileIn(qint64 pid, const QString& folder)
{
    // On Linux this folder holds one link for each descriptor the process has open.
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    // A file without a name shows as a link whose target does not exist, and QDir lists such links
    // only with the System filter. The slash added to the folder keeps "/tmp/ab" from passing for
    // something inside "/tmp/a".
    for (const QFileInfo& fd : fds.entryInfoList(QDir::Files | QDir::System))
        if (fd.symLinkTarget().startsWith(folder + QLatin1Char('/')))
            return true;
    return false;
}

// The first three can be caught, so the program can still say that it was stopped; SIGKILL cannot,
// so only the system can clean up after it.
void CommandLineTest::interruptWhileReadingStandardInput_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
    QTest::newRow("SIGKILL") << SIGKILL;
}

// The copy of standard input has no name: whatever ends the program, nothing is left of it.
void CommandLineTest::interruptWhileReadingStandardInput()
{
    QFETCH(int, signal);
    QTemporaryDir tmp;
    QProcess process;
    prepare(process, dir_->path(), tmp.path());
    process.setArguments({"-o", "delete-empty", "-"});
    process.start();
    QVERIFY(process.waitForStarted());
    // With the channel open the program does not see the end of input, so it is still reading when
    // the signal comes.
    process.write("a line\r\n\r\n");   // and the input stays open
    QVERIFY(process.waitForBytesWritten());
    // Polled, since the program opens its copy some time after it starts. The path is made
    // canonical because /proc shows paths with links resolved.
    QTRY_VERIFY(holdsFileIn(process.processId(), QDir(tmp.path()).canonicalPath()));
    // The copy is open, as just seen, yet the folder lists nothing: it has no name even while it
    // is in use.
    QCOMPARE(entries(tmp.path()), QStringList());
    ::kill(static_cast<pid_t>(process.processId()), signal);
    const Ran ran = finished(process);
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    // For a process ended by a signal, QProcess on Unix gives the signal's number as the exit
    // code.
    QCOMPARE(process.exitCode(), signal);   // as killed by it, so that a calling script stops too
    // A whole line had come in, but no part of a result may go out before the input is complete.
    QVERIFY(ran.out.isEmpty());
    QCOMPARE(entries(tmp.path()), QStringList());
    if (signal != SIGKILL)
        QVERIFY2(QString::fromUtf8(ran.err).contains(QStringLiteral("прервано")), ran.err.constData());
}

// QProcess connects the program to pipes, so this test makes a pseudo-terminal instead. All three
// standard streams of the child are on it, and messages and progress arrive as one stream.
void CommandLineTest::progressOnATerminalOnly()
{
    // One slash to a line, so lines and operations both come to 200000.
    write(path("lines.txt"), QByteArray("a line/\r\n").repeated(200000));
    int terminal = -1;
    const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    QVERIFY(child >= 0);
    // The child is a copy of the test process. It must become the program or leave by _exit, never
    // return into the test framework. The codes 97 and 98 tell a failed chdir from a failed exec.
    if (child == 0) {
        if (::chdir(dir_->path().toLocal8Bit().constData()) != 0)
            _exit(97);
        ::setenv("LC_ALL", "C.UTF-8", 1);
        ::execl(LINOTVOR_PROGRAM, LINOTVOR_PROGRAM, "-o", "cut-to-end", "-s", "/", "lines.txt", static_cast<char*>(nullptr));
        _exit(98);
    }
    QByteArray shown;
    char buffer[4096];
    // Read to the end before waitpid: the terminal's buffer is small, and a child with nobody
    // reading would block on a full one and never exit.
    for (ssize_t n; (n = ::read(terminal, buffer, sizeof buffer)) > 0;)   // EIO once the child has gone
        shown.append(buffer, n);
    ::close(terminal);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Decoded only when all is read, since one read may end in the middle of a UTF-8 character.
    const QString text = QString::fromUtf8(shown);
    QVERIFY2(text.contains(QStringLiteral("] 100%  200000 раз  lines.txt")), shown.constData());
    QVERIFY2(text.contains(QStringLiteral("\r\033[K")), shown.constData());   // drawn in place, then taken off
    QVERIFY2(text.contains(QStringLiteral("lines.txt: UTF-8, CR LF: строк прочитано 200000, операций 200000")), shown.constData());
}

// The guiless main makes a QCoreApplication, so the tests need no display. The moc file is
// included because the class with Q_OBJECT is declared in this .cpp.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "test_commandline.moc"
