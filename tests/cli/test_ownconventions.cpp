// The command line on the files a Linux user has and on Windows files, with no convention
// option: each file read and written in its own code page and line ends, byte for byte what
// grep and sed give; an explicit choice that differs warned, and a Rename of it refused.
#include "program.h"
#include <QFile>
#include <QStringEncoder>

using namespace clitest;

namespace {

const QString kLicense = QStringLiteral("/usr/share/common-licenses/GPL-3");

// A peer's output for the file, in a locale of the file's code page.
QByteArray peer(const QString& program, const QStringList& arguments, const QString& file, const QString& locale)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), locale);
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(file);
    process.start(program, arguments);
    process.waitForFinished();
    return process.readAllStandardOutput();
}

// A CP1251 locale when the system has one; else UTF-8, with the file converted there and back.
QByteArray peerOnCp1251(const QString& program, const QStringList& arguments, const QByteArray& bytes, const QString& folder)
{
    QProcess locales;
    locales.start(QStringLiteral("locale"), {QStringLiteral("-a")});
    locales.waitForFinished();
    for (const QByteArray& name : locales.readAllStandardOutput().split('\n'))
        if (name.toLower().contains("cp1251")) {
            write(folder + QStringLiteral("/peer.in"), bytes);
            return peer(program, arguments, folder + QStringLiteral("/peer.in"), QString::fromLatin1(name));
        }
    QStringDecoder decode("windows-1251");
    write(folder + QStringLiteral("/peer.in"), QString(decode(bytes)).toUtf8());
    QStringEncoder encode("windows-1251");
    return encode(QString::fromUtf8(peer(program, arguments, folder + QStringLiteral("/peer.in"), QStringLiteral("C.UTF-8"))));
}

const QString kWindowsText = QStringLiteral(
    "Список покупок на Новый год\r\n"
    "Ёлка: пихта, два метра\r\n"
    "Игрушки на ЁЛКУ и гирлянда\r\n"
    "Мандарины, шампанское\r\n"
    "\r\n"
    "Подарки под ёлкой для бабушки\r\n");

} // namespace

class OwnConventionsTest : public QObject, InOwnFolder {
    Q_OBJECT

private slots:
    void init();
    void aLinuxLicenseKeepsWhatGrepKeeps();
    void aWindowsFileKeepsWhatGrepKeeps();
    void anExplicitChoiceThatDiffersIsWarnedAndNotRenamed();
};

void OwnConventionsTest::init()
{
    newFolder();
}

void OwnConventionsTest::aLinuxLicenseKeepsWhatGrepKeeps()
{
    if (!QFile::exists(kLicense))
        QSKIP("no /usr/share/common-licenses/GPL-3 (base-files) here");
    QVERIFY(QFile::copy(kLicense, path("gpl.txt")));
    const QByteArray withoutLicense = peer("grep", {"-vi", "license"}, kLicense, "C.UTF-8");
    const QByteArray cutAtThe = peer("sed", {"s/the.*//"}, kLicense, "C.UTF-8");
    QVERIFY(withoutLicense.size() > 1000 && withoutLicense != read(kLicense));

    const Ran deleted = run({"-o", "delete-containing", "-s", "license", "-i", "gpl.txt"}, dir_->path());
    QCOMPARE(deleted.exitCode, 0);
    QCOMPARE(read(path("gpl.ltv")), withoutLicense);
    QVERIFY2(QString::fromUtf8(deleted.err).startsWith(QStringLiteral("gpl.txt: UTF-8, LF: строк прочитано 674, ")), deleted.err.constData());

    QCOMPARE(run({"-o", "cut-to-end", "-s", "the", "gpl.txt"}, dir_->path()).exitCode, 0);
    QCOMPARE(read(path("gpl.ltv")), cutAtThe);

    const Ran renamed = run({"-o", "delete-containing", "-s", "LICENSE", "-i", "--rename", "gpl.txt"}, dir_->path());
    QCOMPARE(renamed.exitCode, 0);
    QCOMPARE(read(path("gpl.txt")), withoutLicense);
    QCOMPARE(entries(dir_->path()), QStringList{"gpl.txt"});
}

void OwnConventionsTest::aWindowsFileKeepsWhatGrepKeeps()
{
    QStringEncoder encoder("windows-1251");
    const QByteArray bytes = encoder.encode(kWindowsText);
    write(path("shop.txt"), bytes);
    const QByteArray withoutTree = peerOnCp1251("grep", {"-vi", QStringLiteral("ёлк")}, bytes, dir_->path());
    QCOMPARE(withoutTree.count('\n'), 3);   // the peer folded Ё as well

    const Ran ran = run({"-o", "delete-containing", "-s", QStringLiteral("ёлк"), "-i", "shop.txt"}, dir_->path());
    QCOMPARE(ran.exitCode, 0);
    QCOMPARE(read(path("shop.ltv")), withoutTree);
    QVERIFY2(QString::fromUtf8(ran.err).startsWith(QStringLiteral("shop.txt: Windows-1251, CR LF: строк прочитано 6, операций 3")),
             ran.err.constData());

    const QByteArray cutAtComma = peerOnCp1251("sed", {QStringLiteral("s/,.*$/\r/")}, bytes, dir_->path());
    QCOMPARE(run({"-o", "cut-to-end", "-s", ",", "shop.txt"}, dir_->path()).exitCode, 0);
    QCOMPARE(read(path("shop.ltv")), cutAtComma);
}

void OwnConventionsTest::anExplicitChoiceThatDiffersIsWarnedAndNotRenamed()
{
    const QByteArray linux = QStringLiteral("первая строка\nвторая\n").toUtf8();
    write(path("linux.txt"), linux);
    write(path("plain.txt"), "ascii only\r\n");
    const QStringList asWindows{"-o", "append", "-a", "!", "--codepage", "windows-1251", "--line-ends", "crlf"};

    const Ran warned = run(asWindows + QStringList{"linux.txt"}, dir_->path());
    QCOMPARE(warned.exitCode, 0);   // obeyed, and said
    QVERIFY2(QString::fromUtf8(warned.err).contains(QStringLiteral(
                 "linotvor: linux.txt: файл похож на текст UTF-8, LF, а указано Windows-1251, CR LF\n")),
             warned.err.constData());
    QCOMPARE(read(path("linux.ltv")), QByteArray(QStringLiteral("первая строка\nвторая\n!\r\n").toUtf8()));   // one line with LF inside
    QVERIFY(QFile::remove(path("linux.ltv")));

    // Renamed: the file that looks otherwise stays as it was, the other one is done.
    const Ran refused = run(asWindows + QStringList{"--rename", "linux.txt", "plain.txt"}, dir_->path());
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(QString::fromUtf8(refused.err).contains(QStringLiteral("linux.txt: файл похож на текст UTF-8, LF")), refused.err.constData());
    QVERIFY2(QString::fromUtf8(refused.err).contains(QStringLiteral("--force")), refused.err.constData());
    QCOMPARE(read(path("linux.txt")), linux);
    QCOMPARE(read(path("plain.txt")), QByteArray("ascii only!\r\n"));
    QCOMPARE(entries(dir_->path()), (QStringList{"linux.txt", "plain.txt"}));

    const Ran forced = run(asWindows + QStringList{"--rename", "--force", "linux.txt"}, dir_->path());
    QCOMPARE(forced.exitCode, 0);
    QCOMPARE(read(path("linux.txt")), QByteArray(QStringLiteral("первая строка\nвторая\n!\r\n").toUtf8()));

    // Only what was asked for is held against the file: the line ends here are its own.
    write(path("linux.txt"), linux);
    const Ran codePageOnly = run({"-o", "append", "-a", "!", "--codepage", "utf-8", "--rename", "linux.txt"}, dir_->path());
    QCOMPARE(codePageOnly.exitCode, 0);
    QVERIFY2(!codePageOnly.err.contains("похож"), codePageOnly.err.constData());
    QCOMPARE(read(path("linux.txt")), QByteArray(QStringLiteral("первая строка!\nвторая!\n").toUtf8()));
}

QTEST_GUILESS_MAIN(OwnConventionsTest)
#include "test_ownconventions.moc"
