// The five-line preview: pages, file ends, failures, the view toggle and interrupted refreshes.
#include "core/channels.h"
#include "kit/fixture.h"
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

using namespace linotvor;
using namespace linotvor::testing;

namespace {

QByteArray numberedLines(int count)
{
    QByteArray bytes;
    for (int line = 1; line <= count; ++line)
        bytes += "line" + QByteArray::number(line).rightJustified(2, '0') + "\r\n";
    return bytes;
}

QString expectedLines(int first, int last)
{
    QStringList lines;
    for (int line = first; line <= last; ++line)
        lines << QStringLiteral("line%1").arg(line, 2, 10, QLatin1Char('0'));
    return lines.join(QLatin1Char('\n'));
}

// Open descriptors of this process that name the file.
int openDescriptorsOf(const QString& path)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    int count = 0;
    for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::Files | QDir::System))
        count += fd.symLinkTarget() == target ? 1 : 0;
    return count;
}

} // namespace

class PreviewTest : public QObject {
    Q_OBJECT

private slots:
    void pagesOfATenLineFile_data();
    void pagesOfATenLineFile();
    void fileEnds_data();
    void fileEnds();
    void unreadableFilesLeaveThePageEmpty_data();
    void unreadableFilesLeaveThePageEmpty();
    void emptyPathNamesNoFile();
    void firstRefreshStartsAtLineOne();
    void shortFileIsClosedAndBothControlsEnabled();
    void scrollBarStepsByOneAndBySix();
    void toggleSwitchesFilesAndKeepsTheFirstLine();
    void failedReadKeepsWhatWasRead();
    void laterRefreshWinsOverAnInterruptedOne();
};

void PreviewTest::pagesOfATenLineFile_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("1 shows 1 to 5") << 1 << 1 << 5;
    QTest::newRow("6 shows 6 to 10") << 6 << 6 << 10;
    QTest::newRow("8 shows 8 to 10") << 8 << 8 << 10;
    QTest::newRow("10 shows 10 alone") << 10 << 10 << 10;
    QTest::newRow("20 shows 10 alone") << 20 << 10 << 10;
}

void PreviewTest::pagesOfATenLineFile()
{
    QFETCH(int, first);
    QFETCH(int, from);
    QFETCH(int, to);
    Folder folder;
    const QString source = folder.write(QStringLiteral("ten.txt"), numberedLines(10));
    Window window;
    QVERIFY(window.open(source));
    window.control<QScrollBar>("vsOutFileReadPos")->setValue(first);

    QCOMPARE(window.preview(), expectedLines(from, to));
    QCOMPARE(window->OutFileReadPos, double(first));
    QCOMPARE(window.control<QLabel>("lblNameFile")->text(),
             QStringLiteral("Текущее содержимое файла ") + source + QStringLiteral(" :"));
    QVERIFY(window.control<QWidget>("vsOutFileReadPos")->isEnabled());
    QVERIFY(window.control<QWidget>("cmdTxtView")->isEnabled());
}

void PreviewTest::fileEnds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("page");
    QTest::newRow("last line ends with CR LF: no empty line") << QByteArray("a\r\nb\r\n") << QStringLiteral("a\nb");
    QTest::newRow("two CR LF at the end: an empty last line") << QByteArray("a\r\nb\r\n\r\n") << QStringLiteral("a\nb\n");
    QTest::newRow("no line end at all") << QByteArray("a\r\nb") << QStringLiteral("a\nb");
    QTest::newRow("a CR alone ends a line") << QByteArray("a\rb\r\n") << QStringLiteral("a\nb");
    QTest::newRow("Windows-1251 letters") << QByteArray("\xc6\xf3\xea\r\n") << QStringLiteral("Жук");
}

void PreviewTest::fileEnds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, page);
    Folder folder;
    Window window;
    QVERIFY(window.open(folder.write(QStringLiteral("ends.txt"), bytes)));
    QCOMPARE(window.preview(), page);
}

void PreviewTest::unreadableFilesLeaveThePageEmpty_data()
{
    QTest::addColumn<bool>("exists");
    QTest::newRow("empty file") << true;
    QTest::newRow("missing file") << false;
}

void PreviewTest::unreadableFilesLeaveThePageEmpty()
{
    QFETCH(bool, exists);
    Folder folder;
    const QString path = exists ? folder.write(QStringLiteral("empty.txt"), {}) : folder.path(QStringLiteral("none.txt"));
    Window window;
    QVERIFY(window.open(path));

    QCOMPARE(window.preview(), QString());
    QCOMPARE(window.control<QLabel>("lblNameFile")->text(),
             QStringLiteral("Текущее содержимое файла ") + path + QStringLiteral(" :"));
    QVERIFY(window.control<QWidget>("cmdTxtView")->isEnabled());
    QVERIFY(!window.control<QWidget>("vsOutFileReadPos")->isEnabled());
}

void PreviewTest::emptyPathNamesNoFile()
{
    Window window;
    QVERIFY(window.cancelOpen());
    QCOMPARE(window.control<QLabel>("lblNameFile")->text(), QStringLiteral("Текущее содержимое файла  :"));
    QCOMPARE(window.preview(), QString());
    QVERIFY(window.control<QWidget>("cmdTxtView")->isEnabled());
}

void PreviewTest::firstRefreshStartsAtLineOne()
{
    Folder folder;
    Window window;
    QCOMPARE(window->OutFileReadPos, 0.0);
    QVERIFY(window.open(folder.write(QStringLiteral("ten.txt"), numberedLines(10))));
    QCOMPARE(window->OutFileReadPos, 1.0);
    QCOMPARE(window.preview(), expectedLines(1, 5));
}

void PreviewTest::shortFileIsClosedAndBothControlsEnabled()
{
    Folder folder;
    const QString source = folder.write(QStringLiteral("three.txt"), numberedLines(3));
    Window window;
    QVERIFY(window.open(source));
    QCOMPARE(window.preview(), expectedLines(1, 3));
    QVERIFY(window.control<QWidget>("vsOutFileReadPos")->isEnabled());
    QVERIFY(window.control<QWidget>("cmdTxtView")->isEnabled());
    QCOMPARE(openDescriptorsOf(source), 0);
}

void PreviewTest::scrollBarStepsByOneAndBySix()
{
    Folder folder;
    Window window;
    QVERIFY(window.open(folder.write(QStringLiteral("twenty.txt"), numberedLines(20))));
    auto* scroll = window.control<QScrollBar>("vsOutFileReadPos");
    scroll->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(window.preview(), expectedLines(2, 6));
    scroll->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QCOMPARE(window->OutFileReadPos, 8.0);
    QCOMPARE(window.preview(), expectedLines(8, 12));
}

void PreviewTest::toggleSwitchesFilesAndKeepsTheFirstLine()
{
    Folder folder;
    const QString source = folder.write(QStringLiteral("ten.txt"), numberedLines(10));
    const QString result = folder.path(QStringLiteral("ten.ltv"));
    auto toggle = [](const Window& window) { return window.control<QPushButton>("cmdTxtView"); };
    Window window;
    QCOMPARE(toggle(window)->text(), QStringLiteral("Показать исходный файл"));
    QCOMPARE(toggle(window)->toolTip(), QStringLiteral("Показать подопытный txt-файл"));

    QVERIFY(window.open(source));
    window.control<QScrollBar>("vsOutFileReadPos")->setValue(6);
    QCOMPARE(toggle(window)->text(), QStringLiteral("Показать преобразованный файл"));
    QCOMPARE(toggle(window)->toolTip(), QStringLiteral("Показать получившийся ltv-файл"));

    // No result yet: the label names it and the page stays empty.
    QVERIFY(window.click("cmdTxtView"));
    QCOMPARE(window->ViewFileName, result);
    QCOMPARE(window.control<QLabel>("lblNameFile")->text(),
             QStringLiteral("Текущее содержимое файла ") + result + QStringLiteral(" :"));
    QCOMPARE(window.preview(), QString());
    QCOMPARE(toggle(window)->text(), QStringLiteral("Показать исходный файл"));
    QCOMPARE(toggle(window)->toolTip(), QStringLiteral("Показать подопытный txt-файл"));

    folder.write(QStringLiteral("ten.ltv"), numberedLines(7));
    QVERIFY(window.click("cmdTxtView"));
    QCOMPARE(window->ViewFileName, source);
    QCOMPARE(window.preview(), expectedLines(6, 10));
    QVERIFY(window.click("cmdTxtView"));
    QCOMPARE(window.preview(), expectedLines(6, 7));
    QCOMPARE(window->OutFileReadPos, 6.0);
}

void PreviewTest::failedReadKeepsWhatWasRead()
{
    Folder folder;
    Window window;
    QVERIFY(window.open(folder.write(QStringLiteral("ten.txt"), numberedLines(10))));
    // From line 2: two reads, each with its yield after it; the third yield comes before line 3.
    const int before = window.platform.yields;
    window.platform.onYield = [&](int yield) {
        if (yield - before == 3)
            CloseAllFiles();   // as a handler that runs meanwhile would
    };
    window.control<QScrollBar>("vsOutFileReadPos")->setValue(2);

    QCOMPARE(window.preview(), expectedLines(2, 2));
    QVERIFY(window.control<QWidget>("cmdTxtView")->isEnabled());
    QVERIFY(!window.control<QWidget>("vsOutFileReadPos")->isEnabled());
}

void PreviewTest::laterRefreshWinsOverAnInterruptedOne()
{
    Folder folder;
    Window window;
    QVERIFY(window.open(folder.write(QStringLiteral("ten.txt"), numberedLines(10))));
    auto* scroll = window.control<QScrollBar>("vsOutFileReadPos");
    const int before = window.platform.yields;
    window.platform.onYield = [&](int yield) {
        if (yield - before == 3)
            scroll->setValue(7);   // a nested refresh, complete before the first one reads again
    };
    scroll->setValue(2);

    QCOMPARE(window.preview(), expectedLines(7, 10));
    QCOMPARE(window->OutFileReadPos, 7.0);
    QVERIFY(window.control<QWidget>("cmdTxtView")->isEnabled());
    QVERIFY(scroll->isEnabled());   // enabled by the later refresh; the failed one leaves it be
}

QTEST_MAIN(PreviewTest)
#include "test_preview.moc"
