// Why a file failed, as the command line says it on standard error: one line per file, the file's
// name and the cause in the user's words, never the window's fixed message. The causes come from
// the real thing: a full and a read-only file system (root, in a mount namespace of the run's own),
// a folder a second user may not write (useradd and runuser), a source another run holds, a FIFO,
// a device, names and paths too long.
#include "common/texts.h"
#include "program.h"
#include "core/resultfile.h"
#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

using namespace clitest;

namespace {

// Where a case runs the program.
enum class Where { Here, SmallDisk, ReadOnlyDisk, SecondUser, HeldSource };

constexpr int kNotHere = 77;   // the case's setting cannot be made on this machine

QByteArray manyLines(int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += "строка " + QByteArray::number(i) + "\r\n";
    return bytes;
}

// The program run by another program: `wrapper` ends with the program and its arguments.
Ran runThrough(const QStringList& wrapper, const QStringList& arguments, const QString& folder)
{
    QProcess process;
    prepare(process, folder);
    process.setProgram(wrapper.first());
    process.setArguments(wrapper.mid(1) + QStringList{QStringLiteral(LINOTVOR_PROGRAM)} + arguments);
    process.start();
    process.closeWriteChannel();
    return finished(process);
}

// In a mount namespace of its own: `setup` mounts and fills the file system, then the program runs.
Ran runMounted(const QString& setup, const QStringList& arguments, const QString& folder)
{
    return runThrough({QStringLiteral("unshare"), QStringLiteral("--mount"), QStringLiteral("--propagation"),
                       QStringLiteral("private"), QStringLiteral("sh"), QStringLiteral("-c"),
                       QStringLiteral("{ %1; } 2>/dev/null || exit %2; exec \"$0\" \"$@\"").arg(setup).arg(kNotHere)},
                      arguments, folder);
}

} // namespace

class ReasonsTest : public QObject, InOwnFolder {
    Q_OBJECT

private slots:
    void init();
    void eachFailureSaysWhy_data();
    void eachFailureSaysWhy();
    void aHiddenNamePastTheLimitIsNeverAGenericFailure();

private:
    bool secondUserReady(QString& whyNot);
    QString secondUser_;
};

void ReasonsTest::init()
{
    newFolder();
}

bool ReasonsTest::secondUserReady(QString& whyNot)
{
    secondUser_ = secondUser(whyNot);
    if (secondUser_.isEmpty())
        return false;
    ::chmod(QFile::encodeName(dir_->path()).constData(), 0755);   // the second user reaches the folder
    return true;
}

void ReasonsTest::eachFailureSaysWhy_data()
{
    QTest::addColumn<Where>("where");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reason");
    const QString tooLongPath = QStringLiteral("./").repeated(2100) + QStringLiteral("a.txt");
    QTest::newRow("full disk") << Where::SmallDisk << QStringLiteral("small/отчёт.txt") << QStringLiteral("на диске не хватает места");
    QTest::newRow("read-only file system") << Where::ReadOnlyDisk << QStringLiteral("ro/a.txt")
                                           << QStringLiteral("диск или папка доступны только для чтения");
    QTest::newRow("a folder the user may not write") << Where::SecondUser << QStringLiteral("shut/a.txt")
                                                     << QStringLiteral("нет прав на доступ к файлу или его папке");
    QTest::newRow("a source another run holds") << Where::HeldSource << QStringLiteral("r.txt")
                                                << QStringLiteral("файл сейчас обрабатывает другой запуск программы");
    QTest::newRow("a FIFO") << Where::Here << QStringLiteral("fifo.txt")
                            << QStringLiteral("это именованный канал (FIFO), а не обычный файл");
    QTest::newRow("a device") << Where::Here << QStringLiteral("/dev/null") << QStringLiteral("это устройство, а не обычный файл");
    QTest::newRow("a folder") << Where::Here << QStringLiteral("sub.txt") << QStringLiteral("это папка, а не файл");
    QTest::newRow("a path too long") << Where::Here << tooLongPath << QStringLiteral("слишком длинный путь к файлу");
    QTest::newRow("a name too long") << Where::Here << QStringLiteral("n").repeated(252) + QStringLiteral(".txt")
                                     << QStringLiteral("слишком длинное имя файла");
    QTest::newRow("not there") << Where::Here << QStringLiteral("none.txt") << QStringLiteral("файл не найден");
    QTest::newRow("empty") << Where::Here << QStringLiteral("empty.txt") << QStringLiteral("файл пуст");
}

void ReasonsTest::eachFailureSaysWhy()
{
    QFETCH(Where, where);
    QFETCH(QString, file);
    QFETCH(QString, reason);
    const QByteArray text = manyLines(12000);   // about 180 KB: more than the small disk holds twice
    write(path(QStringLiteral("a.txt")), text);
    write(path(QStringLiteral("empty.txt")), {});
    QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("sub.txt")));
    QCOMPARE(::mkfifo(QFile::encodeName(path(QStringLiteral("fifo.txt"))).constData(), 0600), 0);
    const QStringList arguments{QStringLiteral("-o"), QStringLiteral("delete-empty"), file};

    Ran ran;
    std::optional<linotvor::SourceFile> other;
    switch (where) {
    case Where::Here:
        ran = run(arguments, dir_->path());
        break;
    case Where::SmallDisk:
        ran = runMounted(QStringLiteral("mkdir small && mount -t tmpfs -o size=256k tmpfs small && cp a.txt 'small/отчёт.txt'"),
                         arguments, dir_->path());
        break;
    case Where::ReadOnlyDisk:
        ran = runMounted(QStringLiteral("mkdir ro && mount -t tmpfs tmpfs ro && cp a.txt ro/a.txt && mount -o remount,ro ro"),
                         arguments, dir_->path());
        break;
    case Where::SecondUser: {
        QString whyNot;
        if (!secondUserReady(whyNot))
            QSKIP(qPrintable(whyNot));
        QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("shut")));   // root's, 0755: readable, not writable
        ::chmod(QFile::encodeName(path(QStringLiteral("shut"))).constData(), 0755);
        QVERIFY(QFile::copy(path(QStringLiteral("a.txt")), path(QStringLiteral("shut/a.txt"))));
        ran = runAsSecondUser(secondUser_, arguments, dir_->path());
        break;
    }
    case Where::HeldSource:
        // Another run is reading the source: it holds the source's lock.
        write(path(QStringLiteral("r.txt")), "a\r\n");
        other.emplace(QFile::encodeName(path(QStringLiteral("r.txt"))).toStdString());
        QVERIFY(!other->busy());
        ran = run(arguments, dir_->path());
        break;
    }
    if (ran.exitCode == kNotHere)
        QSKIP("no mount namespace or tmpfs here (root in a container that allows mounts is needed)");

    QCOMPARE(ran.exitCode, 1);
    const QString err = QString::fromUtf8(ran.err);
    QCOMPARE(err, QStringLiteral("linotvor: ") + file + QStringLiteral(": ") + reason + QLatin1Char('\n'));
    QVERIFY(!QFile::exists(path(QStringLiteral("r.ltv"))));
    QVERIFY(!QFile::exists(path(QStringLiteral("shut/a.ltv"))));
}

// A result whose name fills the limit: its hidden companion either fits the limit, and the run is
// done, or the user reads that the name is too long.
void ReasonsTest::aHiddenNamePastTheLimitIsNeverAGenericFailure()
{
    const QString name = QStringLiteral("h").repeated(251) + QStringLiteral(".txt");   // 255 bytes
    write(path(name), "a\r\n\r\nb\r\n");
    const Ran ran = run({QStringLiteral("-o"), QStringLiteral("delete-empty"), name}, dir_->path());
    const QString err = QString::fromUtf8(ran.err);
    if (ran.exitCode == 0) {
        QFile result(path(QStringLiteral("h").repeated(251) + QStringLiteral(".ltv")));
        QVERIFY(result.open(QIODevice::ReadOnly));
        QCOMPARE(result.readAll(), QByteArray("a\r\nb\r\n"));
    } else {
        QCOMPARE(err, QStringLiteral("linotvor: ") + name + QStringLiteral(": слишком длинное имя файла\n"));
    }
    QCOMPARE(entries(dir_->path()).size(), ran.exitCode == 0 ? 2 : 1);   // no hidden file left
}

QTEST_GUILESS_MAIN(ReasonsTest)
#include "test_reasons.moc"
