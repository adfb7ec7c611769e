// What the window adds to Qt's own event delivery: a clicked check box makes its item the
// current one, as the option handler expects, and typed characters without a Windows-1251 code
// never reach a key handler.
#include "kit/fixture.h"
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

using namespace linotvor;
using namespace linotvor::testing;

class WiringTest : public QObject {
    Q_OBJECT

private slots:
    void clickedBoxMakesItsItemCurrent_data();
    void clickedBoxMakesItsItemCurrent();
    void spaceTogglesTheCurrentItem();
    void foreignCharacterInTheCutLengthIsRefused();
};

void WiringTest::clickedBoxMakesItsItemCurrent_data()
{
    QTest::addColumn<int>("item");
    QTest::newRow("item 0") << 0;
    QTest::newRow("item 1") << 1;
    QTest::newRow("item 2") << 2;
}

void WiringTest::clickedBoxMakesItsItemCurrent()
{
    QFETCH(int, item);
    Window window;
    window.control<QWidget>("frmAll")->show();
    auto* list = window.control<QListWidget>("lstInIni");
    list->setCurrentRow(item == 0 ? 2 : 0);
    window.platform.answers = {QStringLiteral("5")};   // items 0 and 1 ask for a number and stay checked
    const QRect row = list->visualItemRect(list->item(item));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 8, row.center().y()));
    QCOMPARE(list->item(item)->checkState(), Qt::Checked);
    QCOMPARE(list->currentRow(), item);
}

void WiringTest::spaceTogglesTheCurrentItem()
{
    Window window;
    window.control<QWidget>("frmAll")->show();
    auto* list = window.control<QListWidget>("lstInIni");
    list->setFocus();
    list->setCurrentRow(1);
    window.platform.answers = {QStringLiteral("5")};   // checking item 1 asks for a length
    QTest::keyClick(list, Qt::Key_Space);
    QCOMPARE(list->item(1)->checkState(), Qt::Checked);
    QTest::keyClick(list, Qt::Key_Space);
    QCOMPARE(list->item(1)->checkState(), Qt::Unchecked);
    QCOMPARE(list->item(0)->checkState(), Qt::Unchecked);
}

void WiringTest::foreignCharacterInTheCutLengthIsRefused()
{
    Window window;
    window.control<QWidget>("frmAll")->show();
    window.control<QWidget>("frmIn1")->show();
    auto* cutLength = window.control<QLineEdit>("txtSmooth");
    cutLength->setFocus();
    cutLength->end(false);
    typeText(cutLength, QStringLiteral("中"));
    QCOMPARE(cutLength->text(), QStringLiteral("10"));
    QCOMPARE(window.platform.beeps, 1);
}

QTEST_MAIN(WiringTest)
#include "test_wiring.moc"
