// The menu "Помощь" of the real main window: the help box (F1 and the menu item) and the About
// window over the main window, with the banner's clock driven by the test.
#include "kit/fixture.h"
#include "kit/scriptedclock.h"
#include "ui/qtplatform.h"
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace linotvor;
using namespace linotvor::testing;
using namespace std::chrono_literals;

namespace {

// Opens the help box and the About window by keys, menu actions and direct handler calls, then
// compares what the platform and the clock recorded. Only realBoxShowsEightLines works on
// QtPlatform and a live QMessageBox. The About tests install a ScriptedClock before opening and
// act from its onStand callback, which runs while the opening call is still blocked. One of the
// stands has to call clickOk to end that call; the recorded stands are compared after it returns.
const QStringList kHelpLines{
    QStringLiteral("1) Выбираете текстовый файл для преобразования;"),
    QStringLiteral("2)Выбираете тип преобразования файла;"),
    QStringLiteral("3)Задаете искомую строку;"),
    QStringLiteral("4)Задаете сколько хотите строк для замены, подтверждая ввод нажатием Enter :"),
    QStringLiteral("каждая встреченая искомая подстрока заменяется на"),
    QStringLiteral("соответственно введенное значение для замены."),
    QStringLiteral("Например в строке : a/b/cde/f/, если искать / при введенных"),
    QStringLiteral("значениях для замены: (,),(,) получится :a(b)cde(f)"),
};

void clickOk(QWidget& about)
{
    QTest::mouseClick(about.findChild<QPushButton*>(QStringLiteral("cmdOk")), Qt::LeftButton);
}

// A key pressed while the main window's own surface has the keyboard, as the window system sends it.
void pressOnMainWindow(frmLiner& window, Qt::Key key)
{
    // windowHandle() is null until the window has a native surface, so the window has to be shown
    // first. Sending to the QWindow leaves the choice of receiver to Qt, as a real key press does.
    QTest::keyClick(window.windowHandle(), key);
}

} // namespace

class TestHelp final : public QObject {
    Q_OBJECT
private slots:
    void f1AndMenuShowTheSameBox();
    void realBoxShowsEightLines();
    void aboutDisablesTheMainWindowUntilOk();
    void aboutStartsAgainEmptyOnEachOpening();
    void aboutDuringARunHoldsIt();
};

void TestHelp::f1AndMenuShowTheSameBox()
{
    Window window;
    pressOnMainWindow(*window, Qt::Key_F1);
    window.control<QAction>("mnuOrder")->trigger();
    QCOMPARE(window.platform.messages.size(), 2);
    for (const auto& message : window.platform.messages) {
        QCOMPARE(message.text, kHelpLines.join(QLatin1Char('\r')));
        QCOMPARE(message.icon, MessageIcon::None);
        QCOMPARE(message.title, QString());
    }
    // The loop has held both messages to the same text, so the first stands for both: seven CRs
    // between eight lines, none after the last.
    QVERIFY(!window.platform.messages[0].text.contains(QLatin1Char('\n')));
    QVERIFY(!window.platform.messages[0].text.endsWith(QLatin1Char('\r')));
}

void TestHelp::realBoxShowsEightLines()
{
    QtPlatform platform;
    frmLiner window(platform);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QString text;
    QString title;
    // Starts as an icon the test does not expect, so the comparison with NoIcon fails if the
    // lambda never ran.
    QMessageBox::Icon icon = QMessageBox::Warning;
    QList<QAbstractButton*> buttons;
    // Queued before mnuOrder_Click because that call blocks in the box's own event loop; the timer
    // fires there, reads the box while it is up and then closes it.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        text = box->text();
        title = box->windowTitle();
        icon = box->icon();
        // The buttons may not outlive the box, so afterwards only their number is used.
        buttons = box->buttons();
        box->accept();
    });
    window.mnuOrder_Click();
    // The recorded text above has CR between the lines; the real box holds the same eight lines
    // with LF.
    QCOMPARE(text.split(QLatin1Char('\n')), kHelpLines);
    QCOMPARE(title, QStringLiteral("Линотвор"));
    QCOMPARE(icon, QMessageBox::NoIcon);
    QCOMPARE(buttons.size(), 1);
}

void TestHelp::aboutDisablesTheMainWindowUntilOk()
{
    Window window;
    window.control<QTimer>("Timer1")->stop();
    ScriptedClock clock;
    window->setBannerClock(clock);
    auto* start = window.control<QPushButton>("cmdStart");
    start->setFocus();
    // Starts true, so the check below passes only if stand 1 ran and close() was refused.
    bool closed = true;
    clock.onStand = [&](std::size_t stand, QWidget& about) {
        if (stand == 0) {
            QVERIFY(!window->isEnabled());
            QCOMPARE(about.geometry().center(), window->geometry().center());
        } else if (stand == 1) {
            pressOnMainWindow(*window, Qt::Key_Escape);
            pressOnMainWindow(*window, Qt::Key_F1);
            QVERIFY(!window.open(QStringLiteral("/nonexistent.txt")));
            QTest::mouseClick(window.control<QPushButton>("cmdOpen"), Qt::LeftButton);
            closed = window->close();
            // Esc in the About window's own field must not close it either: stand 2 still has to
            // come, which the count of three stands confirms.
            QTest::keyClick(about.findChild<QLineEdit*>(QStringLiteral("Text1")), Qt::Key_Escape);
        } else if (stand == 2) {
            clickOk(about);
        }
    };
    window.control<QAction>("mnuAbout")->trigger();

    QCOMPARE(clock.stands.size(), std::size_t{3});
    QVERIFY(!closed);
    QCOMPARE(window.platform.endProgramCalls, 0);   // neither Esc nor closing ended the program
    QVERIFY(window.platform.messages.isEmpty());
    QVERIFY(window.platform.choices.isEmpty());
    QVERIFY(window->isEnabled());
    // QApplication::focusWidget() needs an active window, so activation is awaited before looking
    // for the focus that cmdStart had.
    QVERIFY(QTest::qWaitForWindowActive(&*window));
    QCOMPARE(QApplication::focusWidget(), start);
    QVERIFY(!ScriptedClock::aboutWindow());
    // Afterwards the main window takes its keys again.
    pressOnMainWindow(*window, Qt::Key_F1);
    QCOMPARE(window.platform.messages.size(), 1);
    QVERIFY(window->close());
    QCOMPARE(window.platform.endProgramCalls, 1);
}

void TestHelp::aboutStartsAgainEmptyOnEachOpening()
{
    Window window;
    window.control<QTimer>("Timer1")->stop();
    ScriptedClock clock;
    window->setBannerClock(clock);
    clock.onStand = [](std::size_t stand, QWidget& about) {
        if (stand == 4)
            clickOk(about);
    };
    window->mnuAbout_Click();
    const std::vector<ScriptedClock::Stand> firstOpening = clock.stands;
    // The loop pairs the stands of both openings by index, so the second list has to begin afresh;
    // the first was copied for that reason.
    clock.stands.clear();
    window->mnuAbout_Click();

    QCOMPARE(clock.stands.size(), std::size_t{5});
    for (std::size_t i = 0; i < clock.stands.size(); ++i) {
        QCOMPARE(clock.stands[i].span, firstOpening[i].span);
        QCOMPARE(clock.stands[i].shown, firstOpening[i].shown);
    }
    QCOMPARE(clock.stands[0].span, 500ms);
    QVERIFY(clock.stands[0].shown.isEmpty());
    // What is shown runs one behind the stand: nothing at stand 0, item 0 at stand 1, item 3 at
    // stand 4.
    QCOMPARE(clock.stands[1].shown, QList<int>{0});
    QCOMPARE(clock.stands[4].shown, QList<int>{3});
}

void TestHelp::aboutDuringARunHoldsIt()
{
    Folder folder;
    Window window;
    window.control<QTimer>("Timer1")->stop();
    ScriptedClock clock;
    window->setBannerClock(clock);
    const QString source = folder.write(QStringLiteral("lines.txt"), crlfLines({"1", "", "2", "", "3"}));
    QVERIFY(window.open(source));
    window.control<QComboBox>("cboType")->setCurrentIndex(2);
    window->Timer1_Timer();

    // No yield count is -1, so the comparison at stand 3 fails if stand 0 did not record one.
    int yieldsWhileShown = -1;
    clock.onStand = [&](std::size_t stand, QWidget& about) {
        if (stand == 0)
            yieldsWhileShown = window.platform.yields;
        else if (stand == 3) {
            QCOMPARE(window.platform.yields, yieldsWhileShown);   // the run waits below the window
            clickOk(about);
        }
    };
    bool opened = false;
    window.platform.onYield = [&](int) {
        if (!opened && window.control<QPushButton>("cmdStop")->isVisible()) {
            // Set before the call, which returns only after OK: a yield arriving in between must
            // not open About again.
            opened = true;
            window->mnuAbout_Click();
        }
    };
    QVERIFY(window.click("cmdStart"));
    QVERIFY(opened);
    QCOMPARE(clock.stands.size(), std::size_t{4});
    // Type index 2 drops the empty lines, so five lines become three; the run has gone on to its
    // full result after the wait.
    QCOMPARE(Folder::read(window->NewFileName), crlfLines({"1", "2", "3"}));
}

QTEST_MAIN(TestHelp)
#include "test_help.moc"
