// The About window on its own, over a stand-in main window, with a clock the test drives.
#include "kit/scriptedclock.h"
#include "ui/bannerclock.h"
#include "ui/frmAbout.h"
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <functional>
#include <vector>

using namespace std::chrono_literals;
using linotvor::frmAbout;
using linotvor::testing::ScriptedClock;

namespace {

QPushButton* okButton(QWidget& about) { return about.findChild<QPushButton*>(QStringLiteral("cmdOk")); }

} // namespace

// Qt Test runs init() before and cleanup() after each of the other slots, so every test gets a
// fresh owner, clock and window. Most tests act from clock_.onStand, because animateBanner() holds
// the test until the window is closed. The last two leave these fixtures alone and try the real
// EventLoopClock.
class TestAbout final : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void controlsAndTexts();
    void opensCentredWithEmptyBannerAndFocusInAddress();
    void framesFollowInOrderAndStandTheirTime();
    void okEndsTheBannerAndGivesTheOwnerBack();
    void enterAndEscInTheAddressDoNotClose();
    void closingOtherwiseActsAsOk();
    void okGivesTheFocusBackToItsControl();
    void eventLoopClockReturnsOnceToldToStop();
    void eventLoopClockSleepsBetweenEvents();

private:
    // Stands count from 0, the empty start. The clock gives up after ScriptedClock::kMostStands of
    // them, so okAtStand must stay below 100.
    void play(std::size_t okAtStand);

    std::unique_ptr<QWidget> owner_;
    ScriptedClock clock_;
    std::unique_ptr<frmAbout> about_;
};

void TestAbout::init()
{
    owner_ = std::make_unique<QWidget>();
    owner_->setGeometry(200, 150, 702, 373);
    owner_->show();
    QVERIFY(QTest::qWaitForWindowExposed(owner_.get()));
    // A fresh clock drops the recorded stands and also the last test's onStand, which may still
    // refer to local variables of that finished test.
    clock_ = ScriptedClock{};
    about_ = std::make_unique<frmAbout>(*owner_, clock_);
}

void TestAbout::cleanup()
{
    // The window was made with the owner and the clock, so it goes before the owner does.
    about_.reset();
    owner_.reset();
}

// Shows the window as the main window's menu does and clicks Ok during the given stand.
void TestAbout::play(std::size_t okAtStand)
{
    clock_.onStand = [this, okAtStand](std::size_t stand, QWidget&) {
        if (stand == okAtStand)
            QTest::mouseClick(okButton(*about_), Qt::LeftButton);
    };
    // Disabling the owner is the caller's part, done before the window is shown; closing the
    // window enables it again.
    owner_->setEnabled(false);
    about_->showOverOwner();
    about_->animateBanner();
}

void TestAbout::controlsAndTexts()
{
    frmAbout& about = *about_;
    QCOMPARE(about.windowTitle(), QStringLiteral("О программе \"Линотвор\""));
    QCOMPARE(about.size(), QSize(478, 173));
    // Equal limits mean that the user cannot resize the window.
    QCOMPARE(about.minimumSize(), about.maximumSize());
    const Qt::WindowFlags flags = about.windowFlags();
    QVERIFY(!(flags & Qt::WindowCloseButtonHint));
    QVERIFY(!(flags & Qt::WindowSystemMenuHint));
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));

    QPushButton* ok = okButton(about);
    QCOMPARE(ok->text(), QStringLiteral("Ok"));
    // In a dialog, a default or auto-default button would be pressed by Enter in the address
    // field.
    QVERIFY(!ok->isDefault() && !ok->autoDefault());
    QCOMPARE(ok->geometry(), QRect(375, 141, 97, 25));

    auto* address = about.findChild<QLineEdit*>(QStringLiteral("Text1"));
    QVERIFY(address->isReadOnly());
    QCOMPARE(address->geometry(), QRect(12, 141, 295, 25));
    QVERIFY(address->font().bold() && address->font().italic());
    QCOMPARE(address->font().pointSizeF(), 12.0);
    QVERIFY(!address->text().isEmpty());

    for (int index = 0; index < frmAbout::kFrames; ++index) {
        auto* image = about.findChild<QLabel*>(QStringLiteral("ban1_%1").arg(index));
        QCOMPARE(image->geometry(), QRect(13, 10, 88, 31));
        QCOMPARE(image->pixmap().size(), QSize(88, 31));
        QCOMPARE(image->toolTip(), address->text());
        // isHidden() looks at the label's own state. The window is not shown yet, so isVisible()
        // would be false for every image and prove nothing.
        QVERIFY(image->isHidden());
    }
    // The frames differ from one another.
    for (int index = 1; index < frmAbout::kFrames; ++index)
        QVERIFY(about.findChild<QLabel*>(QStringLiteral("ban1_%1").arg(index))->pixmap().toImage()
                != about.findChild<QLabel*>(QStringLiteral("ban1_%1").arg(index - 1))->pixmap().toImage());

    struct Caption {
        const char* name;
        QColor colour;
        qreal points;
        QRect place;
    };
    for (const Caption& c : {Caption{"Label3", QColor(0, 255, 255), 12, QRect(15, 108, 454, 25)},
                             Caption{"Label2", QColor(255, 0, 0), 9.75, QRect(15, 57, 130, 43)},
                             Caption{"Label1", QColor(0, 0, 255), 12, QRect(168, 6, 301, 94)}}) {
        auto* label = about.findChild<QLabel*>(QLatin1String(c.name));
        QVERIFY2(label, c.name);
        QCOMPARE(label->palette().color(QPalette::WindowText), c.colour);
        QCOMPARE(label->font().pointSizeF(), c.points);
        QVERIFY(label->font().bold());
        QCOMPARE(label->geometry(), c.place);
        QVERIFY(label->wordWrap());
    }
    QCOMPARE(about.findChild<QLabel*>(QStringLiteral("Label2"))->text(),
             QStringLiteral("Основная тематика           сайта :"));
    const QString description = about.findChild<QLabel*>(QStringLiteral("Label1"))->text();
    // The fixed phrases and the length of each run of spaces must match exactly. The two parts in
    // the middle are checked by form only: one starts with a non-space, the other has an @ between
    // non-spaces.
    const QRegularExpression parts(QStringLiteral(
        "^ {8}Программа для обработки {29}текстовых файлов\\. {40}\\S.* {43}\\S+@\\S+ {49}Версия 1\\.1$"));
    QVERIFY2(parts.match(description).hasMatch(), qPrintable(description));
}

void TestAbout::opensCentredWithEmptyBannerAndFocusInAddress()
{
    bool active = false;
    bool inFrontOfOwner = false;
    QWidget* focus = nullptr;
    // The findings go into local variables and are checked after the banner has ended. The click
    // at the end hides the window, so focus and activity have to be read before it, and a failed
    // check in here would leave only the lambda, not the test.
    clock_.onStand = [&](std::size_t, QWidget&) {
        // The window manager keeps a transient window in front of its owner, which is disabled.
        inFrontOfOwner = about_->windowHandle()->transientParent() == owner_->windowHandle() && about_->isEnabled()
                         && !owner_->isEnabled();
        // Transient for its owner, the window counts as active at once; the focus comes after.
        active = QTest::qWaitFor([this] { return QGuiApplication::focusWindow() == about_->windowHandle(); });
        // Read only after the wait above, since the focus widget is not settled until the window
        // is active.
        focus = QApplication::focusWidget();
        QTest::mouseClick(okButton(*about_), Qt::LeftButton);
    };
    owner_->setEnabled(false);
    about_->showOverOwner();
    // Owner and window must agree in QRect's whole-number centre. The owner at 200, 150 with 702
    // by 373 has it at 550, 336, which puts the window of 478 by 173 at 312, 250.
    const QPoint centre = about_->geometry().center();
    about_->animateBanner();
    QCOMPARE(clock_.stands.size(), std::size_t{1});
    QVERIFY(clock_.stands[0].shown.isEmpty());
    QVERIFY(active);
    QVERIFY(inFrontOfOwner);
    QCOMPARE(focus, about_->findChild<QLineEdit*>(QStringLiteral("Text1")));
    QCOMPARE(centre, owner_->geometry().center());
}

void TestAbout::framesFollowInOrderAndStandTheirTime()
{
    // Stand 18 is the nineteenth: the empty start, two full rounds of eight frames, then frames 0
    // and 1. After the start, stand n shows frame (n - 1) % 8, so stand 18 shows 17 % 8 = 1. The
    // empty stand does not come back between rounds, and frame 7 stands 500 ms where the others
    // stand 600.
    play(18);
    const std::vector<std::pair<std::chrono::milliseconds, QList<int>>> expected{
        {500ms, {}},  {600ms, {0}}, {600ms, {1}}, {600ms, {2}}, {600ms, {3}}, {600ms, {4}}, {600ms, {5}},
        {600ms, {6}}, {500ms, {7}}, {600ms, {0}}, {600ms, {1}}, {600ms, {2}}, {600ms, {3}}, {600ms, {4}},
        {600ms, {5}}, {600ms, {6}}, {500ms, {7}}, {600ms, {0}}, {600ms, {1}}};
    QCOMPARE(clock_.stands.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        QCOMPARE(clock_.stands[i].span, expected[i].first);
        QCOMPARE(clock_.stands[i].shown, expected[i].second);
    }
}

void TestAbout::okEndsTheBannerAndGivesTheOwnerBack()
{
    QList<int> shownAtOk;
    clock_.onStand = [&](std::size_t stand, QWidget&) {
        if (stand != 3)
            return;
        // If this fails, the lambda returns before the click and the banner runs on until the
        // clock's limit of stands ends it.
        QVERIFY(!owner_->isEnabled());
        QTest::mouseClick(okButton(*about_), Qt::LeftButton);
        shownAtOk = ScriptedClock::shownImages(*about_);
    };
    owner_->setEnabled(false);
    about_->showOverOwner();
    about_->animateBanner();
    QCOMPARE(clock_.stands.size(), std::size_t{4}); // no stand after Ok
    QCOMPARE(shownAtOk, QList<int>{2});
    // The click must leave the banner at frame 2, the one of stand 3. Comparing still works with
    // the window closed, because shownImages() asks each label for its own hidden state.
    QCOMPARE(ScriptedClock::shownImages(*about_), shownAtOk);
    QVERIFY(!about_->isVisible());
    QVERIFY(owner_->isEnabled());
    QVERIFY(QTest::qWaitForWindowActive(owner_.get()));
}

void TestAbout::enterAndEscInTheAddressDoNotClose()
{
    clock_.onStand = [this](std::size_t stand, QWidget&) {
        auto* address = about_->findChild<QLineEdit*>(QStringLiteral("Text1"));
        // The keys are sent in one stand and judged in the next, so their events have been handled
        // by then, and reaching stand 2 at all shows that the banner went on. Return and Enter are
        // separate keys in Qt, and the typed letter tests that the field is read-only.
        if (stand == 1) {
            QTest::keyClick(address, Qt::Key_Return);
            QTest::keyClick(address, Qt::Key_Escape);
            QTest::keyClick(address, Qt::Key_Enter);
            QTest::keyClicks(address, QStringLiteral("x"));
        } else if (stand == 2) {
            QVERIFY(about_->isVisible());
            QCOMPARE(address->text(), QStringLiteral("https://linotvor.example/"));
            QTest::mouseClick(okButton(*about_), Qt::LeftButton);
        }
    };
    owner_->setEnabled(false);
    about_->showOverOwner();
    about_->animateBanner();
    QCOMPARE(clock_.stands.size(), std::size_t{3});
}

void TestAbout::closingOtherwiseActsAsOk()
{
    clock_.onStand = [this](std::size_t stand, QWidget&) {
        // close() stands for any way of closing that does not go through the button. It returns
        // true only if the window accepts it, and the banner must then stop at this stand, the
        // third.
        if (stand == 2)
            QVERIFY(about_->close());
    };
    owner_->setEnabled(false);
    about_->showOverOwner();
    about_->animateBanner();
    QCOMPARE(clock_.stands.size(), std::size_t{3});
    QVERIFY(owner_->isEnabled());
    QVERIFY(!about_->isVisible());
}

void TestAbout::okGivesTheFocusBackToItsControl()
{
    auto* control = new QLineEdit(owner_.get());
    control->show();
    control->setFocus();
    QCOMPARE(QApplication::focusWidget(), control);
    // The window from init() was made before the control existed, so this test needs one of its
    // own. The clock finds the right one because it looks for a visible window, and about_ is
    // never shown here.
    frmAbout about(*owner_, clock_);   // made while the control has the focus
    clock_.onStand = [&](std::size_t, QWidget&) { QTest::mouseClick(okButton(about), Qt::LeftButton); };
    owner_->setEnabled(false);
    about.showOverOwner();
    about.animateBanner();
    QVERIFY(QTest::qWaitForWindowActive(owner_.get()));
    QCOMPARE(QApplication::focusWidget(), control);
}

void TestAbout::eventLoopClockReturnsOnceToldToStop()
{
    bool shown = true;
    // The timer can fire only once wait() runs the event loop, so the condition changes during the
    // wait and not before it.
    QTimer::singleShot(0, [&] { shown = false; });
    linotvor::EventLoopClock clock;
    clock.wait(std::chrono::hours(1), [&] { return shown; }); // would hang, and time out, if it missed the change
    QVERIFY(!shown);
}

void TestAbout::eventLoopClockSleepsBetweenEvents()
{
    int looks = 0;
    linotvor::EventLoopClock clock;
    // The condition never asks to stop, so the wait ends by its span alone, and the counter tells
    // how often the clock woke to look.
    clock.wait(100ms, [&] {
        ++looks;
        return true;
    });
    // A busy wait looks thousands of times; a wait in the event loop only when something happens.
    QVERIFY2(looks < 20, qPrintable(QString::number(looks)));
}

// QTEST_MAIN supplies the QApplication that the widgets need. The .moc file is included below
// because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(TestAbout)
#include "test_about.moc"
