// --rename as a script runs it: each replaced source goes to the desktop's trash, where trash-cli
// finds and restores it; --no-trash replaces without a way back; where no trash can be had, or the
// caller is another user, the source stays and standard error says why; a link stays a link.
#include "program.h"
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <sys/stat.h>
#include <unistd.h>

using namespace clitest;

namespace {

// One slash per line, so a replacement without -g changes each line fully: a/b becomes a(b. The
// two constants must be kept in step with kReplace.
const QByteArray kText = "a/b\r\nc/d\r\n";
const QByteArray kResult = "a(b\r\nc(d\r\n";
// The shared start of the command lines; each test adds its own options and files. The code page
// and line ends are stated and agree with kText.
const QStringList kReplace{"-o", "replace", "-s", "/", "-r", "(", "--codepage", "windows-1251", "--line-ends", "crlf"};

// A program's standard output and error, run in `folder` with `input`.
QByteArray outputOf(const QString& program, const QStringList& arguments, const QString& folder, const QByteArray& input = {})
{
    QProcess process;
    process.setWorkingDirectory(folder);
    // Merged, so that a tool's complaint appears in the text a failed check prints.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    process.write(input);
    // Ends the tool's input, so a prompt beyond what `input` answers meets end of file instead of
    // waiting.
    process.closeWriteChannel();
    // Waits a minute at most. Neither a timeout nor the exit code is reported, so callers judge by
    // the text or by the files.
    process.waitForFinished(60000);
    return process.readAll();
}

// Looks the program up in PATH without running it.
bool have(const char* program)
{
    return !QStandardPaths::findExecutable(QLatin1String(program)).isEmpty();
}

} // namespace

class RenameTrashTest : public QObject, InOwnFolder {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void eachReplacedSourceIsInTheTrashAndRestores();
    void noTrashReplacesWithoutAnEntry();
    void withoutATrashTheSourceStays();
    void throughALinkTheLinkStays();
    void anotherUsersRenameIsRefused_data();
    void anotherUsersRenameIsRefused();

private:
    // The desktop's trash lies in Trash under XDG_DATA_HOME, so this path must follow the value
    // init() sets.
    QString trash() const { return path(QStringLiteral("data/Trash")); }
};

// The folder comes first, since path() builds on it. Set in the test's own environment, the
// variable is inherited by the processes started later, which keeps the user's real trash out of
// the tests.
void RenameTrashTest::init()
{
    newFolder();
    qputenv("XDG_DATA_HOME", QFile::encodeName(path(QStringLiteral("data"))));   // the program and trash-cli read it
}

// Qt Test calls this after a failed or skipped test too.
void RenameTrashTest::cleanup()
{
    qunsetenv("XDG_DATA_HOME");
}

void RenameTrashTest::eachReplacedSourceIsInTheTrashAndRestores()
{
    if (!have("trash-list") || !have("trash-restore"))
        QSKIP("trash-cli is not installed");
    // The sources get a folder of their own, apart from the trash under data, so that the listing
    // below shows just them.
    QVERIFY(QDir().mkpath(path(QStringLiteral("work"))));
    const QString work = path(QStringLiteral("work"));
    write(work + "/a.txt", kText);
    // Different text from a.txt, so that two sources restored under each other's names would be
    // noticed.
    write(work + "/b.txt", "1/2\r\n");
    const Ran ran = run(kReplace + QStringList{"--rename", "a.txt", "b.txt"}, work);
    QCOMPARE(ran.exitCode, 0);
    QCOMPARE(read(work + "/a.txt"), kResult);
    QCOMPARE(entries(work), (QStringList{"a.txt", "b.txt"}));

    const QString listed = QString::fromUtf8(outputOf(QStringLiteral("trash-list"), {}, work));
    // The leading space and the line end pin the whole path, so a longer path that merely contains
    // it does not pass.
    QVERIFY2(listed.contains(QLatin1Char(' ') + work + QStringLiteral("/a.txt\n")), qPrintable(listed));
    QVERIFY2(listed.contains(QLatin1Char(' ') + work + QStringLiteral("/b.txt\n")), qPrintable(listed));
    QCOMPARE(listed.count(QLatin1Char('\n')), 2);   // one entry per file

    QVERIFY(QFile::remove(work + "/a.txt"));   // trash-restore never writes over a file
    QVERIFY(QFile::remove(work + "/b.txt"));
    // Answers the prompt with the first entry. Once restored it leaves the list, so 0 picks the
    // remaining one the second time.
    for (int i = 0; i < 2; ++i)
        outputOf(QStringLiteral("trash-restore"), {}, work, "0\n");
    QCOMPARE(read(work + "/a.txt"), kText);
    QCOMPARE(read(work + "/b.txt"), QByteArray("1/2\r\n"));
}

void RenameTrashTest::noTrashReplacesWithoutAnEntry()
{
    write(path("a.txt"), kText);
    const Ran ran = run(kReplace + QStringList{"--rename", "--no-trash", "a.txt"}, dir_->path());
    QCOMPARE(ran.exitCode, 0);
    QCOMPARE(read(path("a.txt")), kResult);
    // Not even an empty trash folder may have been made.
    QVERIFY(!QFile::exists(trash()));
    const Ran alone = run(kReplace + QStringList{"--no-trash", "a.txt"}, dir_->path());
    QCOMPARE(alone.exitCode, 2);   // only Rename replaces anything
    QVERIFY2(QString::fromUtf8(alone.err).contains(QStringLiteral("--no-trash имеет смысл только с --rename")),
             alone.err.constData());
}

void RenameTrashTest::withoutATrashTheSourceStays()
{
    QVERIFY(QDir().mkpath(path(QStringLiteral("data"))));
    // A plain file where the trash folder belongs, so that no trash can be made there; its parent
    // folder has to exist first.
    write(trash(), "not a folder");
    write(path("a.txt"), kText);
    const Ran ran = run(kReplace + QStringList{"--rename", "a.txt"}, dir_->path());
    QCOMPARE(ran.exitCode, 1);
    QVERIFY2(QString::fromUtf8(ran.err).contains(
                 QStringLiteral("заменить им исходный файл не удалось: исходный файл некуда убрать в корзину: на месте корзины стоит не папка")),
             ran.err.constData());
    QCOMPARE(read(path("a.txt")), kText);
    QCOMPARE(read(path("a.ltv")), kResult);   // the result is kept under its own name
}

void RenameTrashTest::throughALinkTheLinkStays()
{
    QVERIFY(QDir().mkpath(path(QStringLiteral("real"))));
    write(path("real/dot.txt"), kText);
    // The target is relative and resolved from the link's own folder; symLinkTarget() below gives
    // it back as an absolute path.
    QVERIFY(QFile::link(QStringLiteral("real/dot.txt"), path("link.txt")));
    const Ran ran = run(kReplace + QStringList{"--rename", "link.txt"}, dir_->path());
    QCOMPARE(ran.exitCode, 0);
    QCOMPARE(QFileInfo(path("link.txt")).symLinkTarget(), path("real/dot.txt"));
    QCOMPARE(read(path("real/dot.txt")), kResult);
    QCOMPARE(entries(dir_->path()), QStringList{"link.txt"});
    // The trashed source bears the target's name, dot.txt, not the link's.
    QCOMPARE(read(trash() + "/files/dot.txt"), kText);
}

// The modes differ only in the group's write bit: with 0644 the peer may not change the file at
// all, with 0664 it may, but the file would not stay its owner's.
void RenameTrashTest::anotherUsersRenameIsRefused_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("reason");
    QTest::newRow("another's file readable by the group") << 0644 << QStringLiteral("у вас нет права изменять исходный файл");
    QTest::newRow("another's file writable by the group")
        << 0664 << QStringLiteral("владельца и группу исходного файла сохранить нельзя: он принадлежит другому пользователю");
}

void RenameTrashTest::anotherUsersRenameIsRefused()
{
    QFETCH(int, mode);
    QFETCH(QString, reason);
    QString whyNot;
    const QString peer = secondUser(whyNot);
    if (peer.isEmpty())
        QSKIP(qPrintable(whyNot));

    // A folder the group shares: the peer may write in it, and the file is the owner's (root's).
    QVERIFY(::chmod(QFile::encodeName(dir_->path()).constData(), 02777) == 0);
    write(path("a.txt"), kText);
    // Needs root. The mode is set after this, so that it does not depend on the umask the file was
    // created under.
    QVERIFY(::chown(QFile::encodeName(path("a.txt")).constData(), 0, 100) == 0);   // group "users"
    QVERIFY(::chmod(QFile::encodeName(path("a.txt")).constData(), static_cast<mode_t>(mode)) == 0);
    // The peer gets a data folder inside the shared one, where it may write, so its trash is not
    // what stands in the way.
    const Ran ran = runAsSecondUser(peer, kReplace + QStringList{"--rename", "a.txt"}, dir_->path(),
                                    {"XDG_DATA_HOME=" + path("peerdata")});
    QVERIFY2(QString::fromUtf8(ran.err).contains(reason), ran.err.constData());
    QCOMPARE(read(path("a.txt")), kText);
    struct stat after {};
    QVERIFY(::stat(QFile::encodeName(path("a.txt")).constData(), &after) == 0);
    QCOMPARE(after.st_uid, 0u);
    // The mask drops the file type bits: 0100644 & 07777 is 0644.
    QCOMPARE(after.st_mode & 07777, static_cast<mode_t>(mode));
}

QTEST_GUILESS_MAIN(RenameTrashTest)
#include "test_renametrash.moc"
