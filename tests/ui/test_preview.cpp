// The five-line preview: pages, file ends, failures, the view toggle and interrupted refreshes.
#include "core/channels.h"
#include "kit/fixture.h"
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <cstdlib>
#include <utility>
#include <QTest>

using namespace linotvor;
using namespace linotvor::testing;

namespace {

// Writes small files, opens them in the window and compares the page, the labels and the enabled
// controls with what the files should give. numberedLines and expectedLines spell a line the same
// way, so a page is named by its first and last number. Moving the vsOutFileReadPos scroll bar
// refreshes the page before setValue returns, which is why the checks follow at once. The last two
// tests step into the middle of a refresh through the platform's onYield and count its yields from
// a number taken beforehand.
QByteArray numberedLines(int count)
{
    QByteArray bytes;
    for (int line = 1; line <= count; ++line)
        bytes += "line" + QByteArray::number(line).rightJustified(2, '0') + "\r\n";
    return bytes;
}

// Lines are joined by LF with none after the last, the form preview() returns: 6 and 7 give
// line06, LF, line07. The width of 2 filled with zeros has to match the padding in numberedLines.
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
    // The links under /proc name resolved paths, so the file's own path is resolved too. The file
    // has to exist, since canonicalFilePath() is empty otherwise.
    const QString target = QFileInfo(path).canonicalFilePath();
    int count = 0;
    // System also lists descriptors that are not regular files, such as pipes and sockets; the
    // comparison of targets leaves them out of the count.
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
    void scrollBoxShowsThePlaceInTheFile_data();
    void scrollBoxShowsThePlaceInTheFile();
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
    // Near the end the page gets shorter: it is neither filled up nor moved back to show five
    // lines.
    QTest::newRow("8 shows 8 to 10") << 8 << 8 << 10;
    QTest::newRow("10 shows 10 alone") << 10 << 10 << 10;
    // A start past the end falls back to the last line, yet OutFileReadPos stays 20. That also
    // needs a scroll bar maximum of at least 20, because setValue clamps to the range.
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
    // QScrollBar signals only a change of value, so if it already stands at 1, the first row
    // checks the page that opening the file left.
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
    // A line feed alone stays inside its line: a sign, not a break, so a page is five file lines.
    QTest::newRow("lone LF: a sign inside its line") << QByteArray("a\nb\r\nc\r\n") << QStringLiteral("a\u240Ab\nc");
    QTest::newRow("lone LF after CR LF begins the line") << QByteArray("a\r\n\nb\r\n") << QStringLiteral("a\n\u240Ab");
    QTest::newRow("LF only: one line of six") << QByteArray("1\n2\n3\n4\n5\n6\n") << QStringLiteral("1\u240A2\u240A3\u240A4\u240A5\u240A6\u240A");
    // A line longer than the box lays out at once ends with a sign that it goes on.
    const QByteArray full(16 * 1024, 'x');
    // 16 * 1024 = 16384 characters is the longest line shown whole, so this row sits exactly on
    // the limit.
    QTest::newRow("16 KiB: whole, no sign") << full + "\r\nb" << QString::fromLatin1(full) + QStringLiteral("\nb");
    // 16384 + 2 characters: the first 16384 stay, y and z are replaced by one ellipsis, and the
    // next line still follows on the page.
    QTest::newRow("longer: cut, with a sign") << full + "yz\r\nb" << QString::fromLatin1(full) + QStringLiteral("\u2026\nb");
    QTest::newRow("longer, first page line of one") << full + "yz" << QString::fromLatin1(full) + QStringLiteral("\u2026");
}

void PreviewTest::scrollBoxShowsThePlaceInTheFile_data()
{
    QTest::addColumn<int>("maximum");
    QTest::addColumn<double>("largestShare");   // of the track, at most
    QTest::newRow("6 lines: about half") << 6 << 0.6;
    QTest::newRow("100 lines: small") << 100 << 0.2;
    QTest::newRow("32767 lines: small") << 32767 << 0.2;
}

// The scroll box is small beside a long file, and its place in the track is the page's place in
// the file.
void PreviewTest::scrollBoxShowsThePlaceInTheFile()
{
    QFETCH(int, maximum);
    QFETCH(double, largestShare);
    Window window;
    auto* scroll = window.control<QScrollBar>("vsOutFileReadPos");
    // The range is set directly, with no file open, because only the geometry is tested here.
    scroll->setRange(1, maximum);
    // Moves the bar to the value and asks the style for the box and its track. The option is
    // filled by hand because QScrollBar's initStyleOption is protected; a range, position or step
    // left out would give the box another size or place.
    const auto rects = [scroll](int value) {
        scroll->setValue(value);
        QStyleOptionSlider option;
        option.initFrom(scroll);
        option.subControls = QStyle::SC_All;
        option.orientation = Qt::Vertical;
        option.minimum = scroll->minimum();
        option.maximum = scroll->maximum();
        option.sliderPosition = option.sliderValue = scroll->value();
        option.singleStep = scroll->singleStep();
        option.pageStep = scroll->pageStep();
        QStyle* style = scroll->style();
        return std::pair{style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, scroll),
                         style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, scroll)};
    };
    const auto [top, groove] = rects(1);
    QVERIFY2(top.height() <= largestShare * groove.height(), qPrintable(QStringLiteral("box %1 of %2").arg(top.height()).arg(groove.height())));
    QCOMPARE(top.top(), groove.top());
    // For 100 lines this is 50, so the box should have gone 49/99 of its travel; for 6 lines it is
    // 3, or 2/5. Travel is the track less the box, as the box's top can go no further.
    const int value = (1 + maximum) / 2;
    const auto [middle, unused] = rects(value);
    const double travel = groove.height() - middle.height();
    const double expectedTop = groove.top() + travel * (value - 1) / (maximum - 1);
    // The style returns whole pixels, so one pixel of rounding is allowed.
    QVERIFY2(std::abs(middle.top() - expectedTop) <= 1, qPrintable(QStringLiteral("%1, not %2").arg(middle.top()).arg(expectedTop)));
    const auto [bottom, unused2] = rects(maximum);
    QCOMPARE(bottom.bottom(), groove.bottom());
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
    // Opening counts as done even when the file is missing; the failure shows only in the empty
    // page and the disabled scroll bar.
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
    // Two spaces stand before the colon because the empty file name lies between them.
    QCOMPARE(window.control<QLabel>("lblNameFile")->text(), QStringLiteral("Текущее содержимое файла  :"));
    QCOMPARE(window.preview(), QString());
    QVERIFY(window.control<QWidget>("cmdTxtView")->isEnabled());
}

void PreviewTest::firstRefreshStartsAtLineOne()
{
    Folder folder;
    Window window;
    // 0 is the state before any page was shown, not a line number; the first refresh turns it into
    // 1.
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
    // Three lines are fewer than a page, so this read stops at the end of the file instead of
    // after five lines. The file has to be closed on that way out too.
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
    // The button names the file a click would show, not the one on view. It therefore offers the
    // source before any file is open and the result once the source is shown.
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
    // The result has seven lines, so the same start leaves two of them; the position remains 6 and
    // is not fitted to the shorter file.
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
            window->openFiles().CloseAllFiles();   // as a handler that runs meanwhile would
    };
    window.control<QScrollBar>("vsOutFileReadPos")->setValue(2);

    QCOMPARE(window.preview(), expectedLines(2, 2));
    QVERIFY(window.control<QWidget>("cmdTxtView")->isEnabled());
    // A failed refresh leaves the scroll bar disabled but gives the toggle back, so the other file
    // can still be chosen.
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
        // The nested refresh yields as well, with higher numbers, so testing for exactly 3 starts
        // it once and not again from within itself.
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
