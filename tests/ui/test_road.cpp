// The road of a file through the real window: open, run, preview, page, replace; and the run's
// ways of ending, seen from the window.
#include "common/texts.h"
#include "kit/fixture.h"
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <cmath>

using namespace linotvor;
using namespace linotvor::testing;

namespace {

// The lines cover more slashes than entries, exactly one, none, an empty line, a lone slash and a
// slash at the end.
const QByteArray kSource = crlfLines({"a/b/cde/f/", "x/y", "plain", "", "z/z/z", "/", "end/", "last"});
// The first slash of a line takes the first entry, the second the second, and further ones stay:
// "a/b/cde/f/" becomes "a(b)cde/f/". Each line starts over with "(". That makes 2 + 1 + 2 + 1 + 1
// = 7 replacements.
const QByteArray kResult = crlfLines({"a(b)cde/f/", "x(y", "plain", "", "z(z)z", "(", "end(", "last"});

// Operation 0, search "/", entries "(" and ")": set on the controls as the editors would.
void searchAndReplace(const Window& window)
{
    window.control<QComboBox>("cboType")->setCurrentIndex(0);
    auto* search = window.control<QLineEdit>("cboInParam");
    search->setFocus();
    typeText(search, QStringLiteral("/"));
    window.control<QComboBox>("cboOutParam")->addItems({QStringLiteral("("), QStringLiteral(")")});
    // Leaving the search box yields: leave it now, before a test counts the run's yields.
    window.control<QWidget>("cmdStart")->setFocus();
}

// A press and a release of the left button at the button's middle, at the given input times.
void clickAt(QWidget* button, ulong pressTime, ulong releaseTime, QEvent::Type press = QEvent::MouseButtonPress)
{
    // The events are built by hand because the tests need to choose the input times, which the
    // window compares with the double-click interval. No real waiting is involved.
    const QPointF middle = QRectF(button->rect()).center();
    const QPointF global = button->mapToGlobal(middle);
    QMouseEvent down(press, middle, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    down.setTimestamp(pressTime);
    QApplication::sendEvent(button, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, middle, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    up.setTimestamp(releaseTime);
    // sendEvent delivers at once, and the release is what clicks. On Start the call therefore
    // returns only after the whole run.
    QApplication::sendEvent(button, &up);
}

QString text(const Window& window, const char* label)
{
    return window.control<QLabel>(label)->text();
}

} // namespace

// A click on Start comes back only when the run has ended. Tests that look at or stop a running
// one therefore act from platform.onYield, which is called each time the run yields.
class RoadTest : public QObject {
    Q_OBJECT

private slots:
    void openRunPreviewPageAndReplace();
    void runStateWhileTheRunYields();
    void stopKeepsTheLinesWrittenBeforeIt();
    void stopBeforeTheFirstLineLeavesAnEmptyScrollRange();
    void secondClickOfADoubleClickOnStartStopsNothing_data();
    void secondClickOfADoubleClickOnStartStopsNothing();
    void settingsCrossTheCodePage();
    void ignoringCaseFollowsTheThirdOption();
    void failureMessageReachesTheUserIntact();
};

void RoadTest::openRunPreviewPageAndReplace()
{
    Folder folder;
    const QString source = folder.write(QStringLiteral("road.txt"), kSource);
    const QString result = folder.path(QStringLiteral("road.ltv"));
    Window window;
    QVERIFY(window.open(source));
    // The character count is the size of the whole file, line ends included.
    QCOMPARE(text(window, "Label7"), QStringLiteral("Файл %1:  %2 символов,  8 строк.").arg(source).arg(kSource.size()));
    searchAndReplace(window);

    QVERIFY(window.click("cmdStart"));
    QCOMPARE(Folder::read(result), kResult);
    QCOMPARE(text(window, "lblOst"), QStringLiteral("100%"));
    // After a run the number has a blank in front; the text set by Rename further down, "0 раз",
    // has none.
    QCOMPARE(text(window, "lblZameny"), QStringLiteral(" 7 раз"));
    QCOMPARE(window->OutNumLine, 8.0);
    auto* scroll = window.control<QScrollBar>("vsOutFileReadPos");
    // The scroll range ends at the number of lines written, so that any of them can be the first
    // on the page.
    QCOMPARE(scroll->maximum(), 8);
    QCOMPARE(window->ViewFileName, result);
    QCOMPARE(text(window, "lblNameFile"), QStringLiteral("Текущее содержимое файла ") + result + QStringLiteral(" :"));
    // A page holds five lines, here 1 to 5 of the result.
    QCOMPARE(window.preview(), QStringLiteral("a(b)cde/f/\nx(y\nplain\n\nz(z)z"));
    QCOMPARE(window.control<QPushButton>("cmdTxtView")->text(), QStringLiteral("Показать исходный файл"));
    QCOMPARE(window.control<QPushButton>("cmdStart")->property("Tag").toString(), QStringLiteral("0"));
    // The run stops the refresh timer while it works, so it has to start it again at the end.
    QVERIFY(window.control<QTimer>("Timer1")->isActive());

    scroll->setValue(4);
    QCOMPARE(window.preview(), QStringLiteral("\nz(z)z\n(\nend(\nlast"));
    QVERIFY(window.click("cmdTxtView"));
    QCOMPARE(window.preview(), QStringLiteral("\nz/z/z\n/\nend/\nlast"));

    window.control<QWidget>("cmdReName")->show();   // as the refresh does while a result exists
    QVERIFY(window.click("cmdReName"));
    // The result has taken the source's place: the source's name now holds the replaced text, and
    // the result's name is gone.
    QCOMPARE(Folder::read(source), kResult);
    QVERIFY(!Folder::exists(result));
    QCOMPARE(text(window, "lblOst"), QStringLiteral("0%"));
    QCOMPARE(text(window, "lblZameny"), QStringLiteral("0 раз"));
    QVERIFY(window.platform.messages.isEmpty());
}

void RoadTest::runStateWhileTheRunYields()
{
    Folder folder;
    Window window;
    QVERIFY(window.open(folder.write(QStringLiteral("road.txt"), kSource)));
    searchAndReplace(window);
    // Shown beforehand, so that finding it hidden during the run proves that the run hid it.
    window.control<QWidget>("cmdReName")->show();
    bool looked = false;
    window.platform.onYield = [&](int) {
        // Only the first yield is examined, since the state has to be in place from the start of
        // the run.
        if (looked)
            return;
        looked = true;
        QVERIFY(!window.control<QTimer>("Timer1")->isActive());
        QVERIFY(!window.control<QWidget>("frmAll")->isEnabled());
        QVERIFY(!window.control<QWidget>("vsOutFileReadPos")->isEnabled());
        for (const char* hidden : {"cmdOpen", "cmdReName", "cmdTxtView"})
            QVERIFY2(window.control<QWidget>(hidden)->isHidden(), hidden);
        QVERIFY(window.control<QWidget>("cmdStop")->isVisible());
        QCOMPARE(QApplication::focusWidget(), window.control<QWidget>("cmdStop"));
        QVERIFY(window.control<QWidget>("cmdStart")->isVisible());   // beneath Stop
    };
    QVERIFY(window.click("cmdStart"));
    // Had the run never yielded, none of the checks above would have been made and the test would
    // pass unnoticed.
    QVERIFY(looked);
    // cmdReName is not in this list, because whether it shows again is up to the refresh.
    for (const char* shown : {"cmdOpen", "cmdStart", "cmdTxtView", "vsOutFileReadPos"})
        QVERIFY2(!window.control<QWidget>(shown)->isHidden(), shown);
    QVERIFY(window.control<QWidget>("cmdStop")->isHidden());
    QVERIFY(window.control<QWidget>("frmAll")->isEnabled());
}

void RoadTest::stopKeepsTheLinesWrittenBeforeIt()
{
    Folder folder;
    const QString result = folder.path(QStringLiteral("road.ltv"));
    Window window;
    QVERIFY(window.open(folder.write(QStringLiteral("road.txt"), kSource)));
    searchAndReplace(window);
    // Opening and setting up may have yielded already, so the run's yields are counted from here.
    const int before = window.platform.yields;
    window.platform.onYield = [&](int yield) {
        if (yield - before == 4)   // the fourth line has been read: it is dropped
            QVERIFY(window.click("cmdStop"));
    };
    QVERIFY(window.click("cmdStart"));

    QCOMPARE(Folder::read(result), crlfLines({"a(b)cde/f/", "x(y", "plain"}));
    QCOMPARE(window->OutNumLine, 3.0);
    QCOMPARE(window.control<QScrollBar>("vsOutFileReadPos")->maximum(), 3);
    // Two replacements in the first line, one in the second and none in "plain". Those of dropped
    // lines do not count.
    QCOMPARE(text(window, "lblZameny"), QStringLiteral(" 3 раз"));
    // 10 + 3 + 5 = 18: handled lines count without their line ends, while the file's size includes
    // them. The percentage is cut, not rounded.
    const double remaining = double(kSource.size() - 18);   // the three lines handled hold 18 characters
    QCOMPARE(text(window, "lblOst"), QStringLiteral(" %1%").arg(std::trunc(100 - 100 * (remaining / double(kSource.size())))));
    QCOMPARE(window.preview(), QStringLiteral("a(b)cde/f/\nx(y\nplain"));
    QCOMPARE(window.control<QPushButton>("cmdStart")->property("Tag").toString(), QStringLiteral("0"));
}

void RoadTest::stopBeforeTheFirstLineLeavesAnEmptyScrollRange()
{
    Folder folder;
    Window window;
    QVERIFY(window.open(folder.write(QStringLiteral("road.txt"), kSource)));
    searchAndReplace(window);
    const int before = window.platform.yields;
    window.platform.onYield = [&](int yield) {
        if (yield - before == 1)
            QVERIFY(window.click("cmdStop"));
    };
    QVERIFY(window.click("cmdStart"));
    auto* scroll = window.control<QScrollBar>("vsOutFileReadPos");
    QCOMPARE(scroll->maximum(), 0);
    QCOMPARE(window->OutFileReadPos, 1.0);   // the page of an empty range starts at line 1

    // The hook has to go before the second run.
    window.platform.onYield = nullptr;
    QVERIFY(window.click("cmdStart"));
    // While the maximum was 0 the minimum could not be above it, so the next run has to set both
    // ends of the range again.
    QCOMPARE(scroll->minimum(), 1);
    QCOMPARE(scroll->maximum(), 8);
}

void RoadTest::secondClickOfADoubleClickOnStartStopsNothing_data()
{
    QTest::addColumn<int>("afterStart");   // ms from the release on Start to the press on Stop
    QTest::addColumn<bool>("doubleClickEvent");
    QTest::addColumn<bool>("stops");
    // Taken from Qt rather than fixed, as the window is expected to follow the system's setting.
    const int interval = QApplication::doubleClickInterval();
    QTest::newRow("double click") << 80 << true << false;
    QTest::newRow("second press just within the interval") << interval - 1 << false << false;
    // The limit belongs to the later side: with an interval of 400 ms, a press at 399 is ignored
    // and one at 400 stops the run.
    QTest::newRow("click after the interval") << interval << false << true;
    QTest::newRow("click long after") << 5 * interval << false << true;
}

// The second click of a double click on Start lands on Stop, which takes Start's place: within
// the double-click time of the click that started the run it stops nothing.
void RoadTest::secondClickOfADoubleClickOnStartStopsNothing()
{
    QFETCH(int, afterStart);
    QFETCH(bool, doubleClickEvent);
    QFETCH(bool, stops);
    Folder folder;
    const QString result = folder.path(QStringLiteral("road.ltv"));
    Window window;
    QVERIFY(window.open(folder.write(QStringLiteral("road.txt"), kSource)));
    searchAndReplace(window);
    const ulong startedAt = 1'000'000;
    const int before = window.platform.yields;
    window.platform.onYield = [&](int yield) {
        // By the second yield one line has been written and the second read, so a Stop that works
        // leaves exactly one line in the result.
        if (yield - before == 2)
            clickAt(window.control<QWidget>("cmdStop"), startedAt + ulong(afterStart), startedAt + ulong(afterStart) + 30,
                    doubleClickEvent ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress);
    };
    // The release at startedAt starts the run, and the rows' delays count from it, not from the
    // press 40 ms earlier.
    clickAt(window.control<QWidget>("cmdStart"), startedAt - 40, startedAt);

    QCOMPARE(Folder::read(result), stops ? crlfLines({"a(b)cde/f/"}) : kResult);
    QCOMPARE(window->OutNumLine, stops ? 1.0 : 8.0);
    QVERIFY(window.control<QWidget>("cmdStop")->isHidden());
    // A press that is ignored must not leave the button looking pressed when it appears in the
    // next run.
    QVERIFY(!window.control<QPushButton>("cmdStop")->isDown());
}

void RoadTest::settingsCrossTheCodePage()
{
    Folder folder;
    const QString source = folder.write(QStringLiteral("жук.txt"), "\xe6\xf3\xea \xe8 \xe6\xe0\xe1\xe0\r\n");  // жук и жаба
    Window window;
    QVERIFY(window.open(source));
    QCOMPARE(window.preview(), QStringLiteral("жук и жаба"));
    window.control<QComboBox>("cboType")->setCurrentIndex(0);
    typeText(window.control<QLineEdit>("cboInParam"), QStringLiteral("ж"));
    // The line holds the letter twice, so each entry is used once: the first becomes Ж, the second
    // №.
    window.control<QComboBox>("cboOutParam")->addItems({QStringLiteral("Ж"), QStringLiteral("№")});
    QVERIFY(window.click("cmdStart"));
    // The file holds one byte per character in Windows-1251: Ж is C6 and № is B9, while the
    // letters around them keep their bytes.
    QCOMPARE(Folder::read(folder.path(QStringLiteral("жук.ltv"))), QByteArray("\xc6\xf3\xea \xe8 \xb9\xe0\xe1\xe0\r\n"));
    QCOMPARE(window.preview(), QStringLiteral("Жук и №аба"));
}

void RoadTest::ignoringCaseFollowsTheThirdOption()
{
    Folder folder;
    const QByteArray lines = crlfLines({"\xc6\xd3\xca", "\xe6\xf3\xea", "other"});   // ЖУК, жук
    for (const bool ignoreCase : {false, true}) {
        const QString source = folder.write(QStringLiteral("case.txt"), lines);
        Window window;
        QVERIFY(window.open(source));
        window.control<QComboBox>("cboType")->setCurrentIndex(1);
        typeText(window.control<QLineEdit>("cboInParam"), QStringLiteral("жук"));
        // Set in both rounds, so the result does not depend on how the option stands in a new
        // window.
        window.control<QListWidget>("lstInIni")->item(2)->setCheckState(ignoreCase ? Qt::Checked : Qt::Unchecked);
        QVERIFY(window.click("cmdStart"));
        // Type 1 drops the lines that contain the search text. With case respected only the
        // lower-case line goes; with case ignored both spellings go.
        QCOMPARE(Folder::read(folder.path(QStringLiteral("case.ltv"))),
                 ignoreCase ? crlfLines({"other"}) : crlfLines({"\xc6\xd3\xca", "other"}));
    }
}

void RoadTest::failureMessageReachesTheUserIntact()
{
    Folder folder;
    Window window;
    // An empty source makes the run fail. Type 2 needs no text, so nothing else stands in the way
    // of Start.
    QVERIFY(window.open(folder.write(QStringLiteral("empty.txt"), {})));
    window.control<QComboBox>("cboType")->setCurrentIndex(2);
    QVERIFY(window.click("cmdStart"));
    QCOMPARE(window.platform.messages.size(), 1);
    // The expected text is built from UTF-8, so a Cyrillic letter damaged on its way from the run
    // to the message would show here.
    QCOMPARE(window.platform.messages[0].text, QString::fromStdString(linotvor::testing::runFailedBecause("файл пуст")));
    QCOMPARE(window.platform.messages[0].title, QString::fromUtf8(linotvor::testing::kRunFailedTitle));
    QCOMPARE(window.platform.messages[0].icon, MessageIcon::Error);
    QVERIFY(window.control<QWidget>("cmdStop")->isHidden());   // the window is given back
    QVERIFY(window.control<QWidget>("cmdOpen")->isVisible());
}

QTEST_MAIN(RoadTest)
#include "test_road.moc"
