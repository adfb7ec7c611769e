// The command line's edges: the version, what is no command, no screen for the window, lists
// that would overwrite a listed file, names with terminal escapes, a reader that goes away, and
// an interrupt that comes after the result is in place.
#include "program.h"
#include <QFile>
#include <QStandardPaths>

using namespace clitest;

// QtTest runs each private slot as a test, except init() and the slots ending in _data, which fill
// the rows for the test of the same name. The tests start the built program as a separate process
// and judge it from outside: exit code, both output streams, and the files left in the folder.
class EdgesTest : public QObject, InOwnFolder {
    Q_OBJECT

private slots:
    void init();
    void versionAndWhatIsNoCommand_data();
    void versionAndWhatIsNoCommand();
    void listsThatWouldOverwriteAListedFile_data();
    void listsThatWouldOverwriteAListedFile();
    void controlCharactersInNamesAreQuoted();
    void aReaderThatGoesEndsTheRunQuietly();
    void anInterruptAfterTheResultIsInPlaceIsASuccess_data();
    void anInterruptAfterTheResultIsInPlaceIsASuccess();
};

void EdgesTest::init()
{
    // QtTest calls init() before every row as well as every test, so no row sees files left by an
    // earlier one. The check for an empty folder after a refused command depends on this.
    newFolder();
}

void EdgesTest::versionAndWhatIsNoCommand_data()
{
    // The exit code and standard output must match exactly, while err is only a fragment to be
    // found in standard error.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QString>("err");
    // Any text contains the empty string, so an empty err accepts whatever standard error holds,
    // apart from the Qt messages ruled out for every row.
    QTest::newRow("--version") << QStringList{"--version"} << 0 << QByteArray("linotvor 1.1\n") << QString();
    // The fragment runs across a line break, so the usage text must start on the line right after
    // the error.
    QTest::newRow("-v") << QStringList{"-v"} << 2 << QByteArray() << QStringLiteral("неизвестный параметр -v\nИспользование:");
    QTest::newRow("--frob") << QStringList{"--frob"} << 2 << QByteArray() << QStringLiteral("неизвестный параметр --frob");
    // Two names without any option go to the command line rather than the window, so the complaint
    // is about the missing operation and not the screen.
    QTest::newRow("two files") << QStringList{"a.txt", "b.txt"} << 2 << QByteArray() << QStringLiteral("не указана операция");
    // No display, no platform: the window says so itself, never Qt's abort.
    QTest::newRow("the window without a screen") << QStringList{} << 2 << QByteArray() << QStringLiteral("окну не на чем открыться");
    QTest::newRow("a file for the window without a screen") << QStringList{"a.txt"} << 2 << QByteArray()
                                                           << QStringLiteral("нет экрана");
}

void EdgesTest::versionAndWhatIsNoCommand()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, out);
    QFETCH(QString, err);
    const Ran ran = run(arguments, dir_->path());
    QCOMPARE(ran.exitCode, exitCode);
    QCOMPARE(ran.out, out);
    QVERIFY2(QString::fromUtf8(ran.err).contains(err), ran.err.constData());
    // Both words come from Qt's own report when no platform plugin can start: "qt.qpa" is its
    // logging category, and "Reinstalling" is part of the advice printed before it aborts.
    QVERIFY2(!ran.err.contains("Reinstalling") && !ran.err.contains("qt.qpa"), ran.err.constData());
    QCOMPARE(entries(dir_->path()), QStringList());
}

void EdgesTest::listsThatWouldOverwriteAListedFile_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("saying");
    // The result for r.txt would be named r.ltv, which is the second file of the list, so writing
    // the first result would destroy a source still to be read.
    QTest::newRow("a result that is the next source, renamed")
        << QStringList{"--rename", "r.txt", "r.ltv"} << QStringLiteral("результат r.ltv файла r.txt - это файл r.ltv из списка");
    QTest::newRow("a result that is the next source") << QStringList{"r.txt", "r.ltv"} << QStringLiteral("из списка");
    // The source already ends in .ltv, so its result would get the very same name.
    QTest::newRow("a result that is its own source, renamed") << QStringList{"--rename", "r.ltv"} << QStringLiteral("и есть исходный файл");
    // The link leads back to the same folder, so a.ltv and link/a.ltv are one file although the
    // two paths differ as text. Comparing the names alone would miss it.
    QTest::newRow("one result through a linked folder") << QStringList{"a.txt", "link/a.bak"} << QStringLiteral("одно имя результата");
    QTest::newRow("one file twice through a linked folder, renamed")
        << QStringList{"--rename", "a.txt", "link/a.txt"} << QStringLiteral("один и тот же файл");
}

void EdgesTest::listsThatWouldOverwriteAListedFile()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, saying);
    // Each file holds its own name and then an empty line, as in "a.txt\n\n". delete-empty would
    // remove that line, so a file that was processed or swapped with another shows in its bytes.
    for (const char* name : {"r.txt", "r.ltv", "a.txt", "a.bak"})
        write(path(QString::fromLatin1(name)), QByteArray(name) + "\n\n");
    // The target "." is relative to the link itself, so link/a.txt is the same file as a.txt.
    QVERIFY(QFile::link(QStringLiteral("."), path("link")));
    const QStringList before = entries(dir_->path());
    const Ran ran = run(QStringList{"-o", "delete-empty"} + arguments, dir_->path());
    QCOMPARE(ran.exitCode, 2);
    QVERIFY2(QString::fromUtf8(ran.err).contains(saying), ran.err.constData());
    QCOMPARE(entries(dir_->path()), before);
    // The list of names stays the same when a file is overwritten in place, so the contents are
    // compared too.
    for (const char* name : {"r.txt", "r.ltv", "a.txt", "a.bak"})
        QCOMPARE(read(path(QString::fromLatin1(name))), QByteArray(name) + "\n\n");
}

void EdgesTest::controlCharactersInNamesAreQuoted()
{
    // ESC ]0; up to BEL is the sequence that sets a terminal's title. An octal escape takes at
    // most three digits, so the b after \007 is a letter of its own.
    const QString name = QStringLiteral("a\033]0;pwned\007b.txt");
    write(path(name), "x\n");
    // The second name holds a line break and no such file exists. The first file is still
    // processed, and the missing one turns the exit code into 1.
    const Ran ran = run({"-o", "delete-empty", name, QStringLiteral("нет\nтакого")}, dir_->path());
    QCOMPARE(ran.exitCode, 1);
    const QString err = QString::fromUtf8(ran.err);
    // The name is written in pieces a shell would join again: plain parts in '...', control
    // characters in $'...'. Pasted into bash, the quoted text gives back the original name.
    QVERIFY2(err.contains(QStringLiteral("'a'$'\\033'']0;pwned'$'\\a''b.txt': UTF-8, LF: ")), ran.err.constData());
    QVERIFY2(err.contains(QStringLiteral("результат в 'a'$'\\033'']0;pwned'$'\\a''b.ltv'")), ran.err.constData());
    QVERIFY2(err.contains(QStringLiteral("linotvor: 'нет'$'\\n''такого': файл не найден")), ran.err.constData());
    QVERIFY(!ran.err.contains('\033') && !ran.err.contains('\007'));
}

// As cat and grep: killed by SIGPIPE (141 to a shell), nothing said, nothing left behind.
void EdgesTest::aReaderThatGoesEndsTheRunQuietly()
{
    // A separate folder is handed to prepare(), so that temporary files left there can be told
    // from the input in the test's own folder.
    QTemporaryDir tmp;
    // 15 bytes times 400000 is 6000000 bytes. No line is empty, so delete-empty passes them all on
    // and the output is as large as the input.
    write(path("many.txt"), QByteArray("a line of text\n").repeated(400000));   // more than any pipe holds
    QProcess shell;
    prepare(shell, dir_->path(), tmp.path());
    shell.setProgram(QStringLiteral("bash"));
    // head leaves after 10 bytes and closes its end of the pipe, so the next write raises SIGPIPE.
    // PIPESTATUS[0] is the first command's status, 128 + 13 = 141, where $? would give head's.
    // PIPESTATUS is an array of bash, not of plain sh.
    shell.setArguments({"-c", QStringLiteral("'%1' -o delete-empty - < many.txt | head -c 10 >/dev/null; echo ${PIPESTATUS[0]}")
                                  .arg(QStringLiteral(LINOTVOR_PROGRAM))});
    shell.start();
    const Ran ran = finished(shell);
    QCOMPARE(ran.out, QByteArray("141\n"));
    QCOMPARE(ran.err, QByteArray());
    QCOMPARE(entries(tmp.path()), QStringList());
}

void EdgesTest::anInterruptAfterTheResultIsInPlaceIsASuccess_data()
{
    QTest::addColumn<bool>("rename");
    QTest::addColumn<int>("atRename");   // which rename the interrupt comes with
    QTest::newRow("the result put in place") << false << 1;
    QTest::newRow("the result put in place, Rename to follow") << true << 1;
    // With --rename the first rename puts the result in place and the second puts it over the
    // source, so the interrupt is aimed at the second.
    QTest::newRow("the source replaced") << true << 2;
}

// strace sends SIGINT as the program enters the rename: the rename itself still happens.
void EdgesTest::anInterruptAfterTheResultIsInPlaceIsASuccess()
{
    QFETCH(bool, rename);
    QFETCH(int, atRename);
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty())
        QSKIP("strace is not installed");
    write(path("a.txt"), "one\n\ntwo\n");
    QProcess process;
    prepare(process, dir_->path());
    process.setProgram(strace);
    // strace's own log goes to /dev/null, because the test reads standard error for the program's
    // messages. The three names cover whichever rename call the library makes, and when= picks the
    // one that gets the signal.
    QStringList arguments{"-f", "-o", "/dev/null", "-e", "trace=rename,renameat,renameat2", "-e",
                          QStringLiteral("inject=rename,renameat,renameat2:signal=SIGINT:when=%1").arg(atRename),
                          QStringLiteral(LINOTVOR_PROGRAM), "-o", "delete-empty", "a.txt"};
    if (rename)
        arguments << "--rename";
    process.setArguments(arguments);
    process.start();
    const Ran ran = finished(process);
    // Containers and hardened kernels may forbid ptrace. strace then reports that itself, and the
    // test is skipped instead of blaming the program.
    if (ran.err.contains("PTRACE") || ran.err.contains("ptrace"))
        QSKIP("this system does not let strace trace");
    // strace ends with the exit status of the program it traced, so 0 here is the program's own
    // verdict.
    QVERIFY2(ran.exitCode == 0, ran.err.constData());
    QVERIFY2(!ran.err.contains("прервано"), ran.err.constData());
    QVERIFY2(ran.err.contains(rename ? "исходный файл заменён результатом" : "результат в a.ltv"), ran.err.constData());
    QCOMPARE(read(path(rename ? "a.txt" : "a.ltv")), QByteArray("one\ntwo\n"));
    // With --rename the result has taken the source's name, so one file is left. Without it the
    // source stays beside the result.
    QCOMPARE(entries(dir_->path()), rename ? QStringList{"a.txt"} : (QStringList{"a.ltv", "a.txt"}));
}

// The guiless main creates only a QCoreApplication, so the tests themselves run without a display.
QTEST_GUILESS_MAIN(EdgesTest)
#include "test_edges.moc"
