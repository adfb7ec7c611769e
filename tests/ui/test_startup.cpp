// The main window as the program starts: every control in place, the variables, focus and tab
// order, the window's frame and menu.
#include "kit/controls.h"
#include "kit/fixture.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

using namespace linotvor;
using namespace linotvor::testing;

namespace {

// Checks the state of a freshly created window before any user action. The placement tests walk
// kControls, where a row gives a control's name, class, container, position and texts; textOf
// reads the displayed text from whatever kind of widget a row names. The other tests compare the
// variables, lists, focus chain, frame, menu, fonts and timer with values written out here. Each
// test function creates its own Window, so a Tab press in one cannot disturb another.
QString textOf(const QWidget* control)
{
    // The base class covers push buttons and check boxes alike, so one cast serves both.
    if (auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    if (auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    if (auto* frame = qobject_cast<const QGroupBox*>(control))
        return frame->title();
    if (auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    if (auto* box = qobject_cast<const QComboBox*>(control))
        return box->currentText();
    if (auto* text = qobject_cast<const QPlainTextEdit*>(control))
        return text->toPlainText();
    // A control of any other kind counts as having no text, so its row in the table must hold an
    // empty text to pass.
    return {};
}

} // namespace

class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void controlsAreAsTheTableSays_data();
    void controlsAreAsTheTableSays();
    void earlierInTheTableLiesInFront();
    void variablesAndSettingsStartAsLoaded();
    void focusStartsOnStartAndTabVisitsOpenAndPreview();
    void windowHasAFixedClientAreaAndNoMinimiseOrMaximise();
    void menuHasTheHelpItems();
    void fontsAndColoursShowCyrillic();
    void timerTicksEverySecondFromCreation();
};

void StartupTest::controlsAreAsTheTableSays_data()
{
    QTest::addColumn<int>("row");
    // The row carries just the index, and the control's name becomes the name of the test row, so
    // a failure report says which control is wrong.
    for (int row = 0; row < int(std::size(kControls)); ++row)
        QTest::newRow(kControls[row].name) << row;
}

void StartupTest::controlsAreAsTheTableSays()
{
    QFETCH(int, row);
    const ControlRow& expected = kControls[row];
    Window window;
    auto* control = window.control<QWidget>(expected.name);
    // Stops this row if the name is not found; the lines below dereference the pointer.
    QVERIFY(control);
    // The class name must match exactly. A control changed to a subclass with its own Q_OBJECT
    // reports a different name and needs its table row changed too.
    QCOMPARE(control->metaObject()->className(), expected.kind);
    QCOMPARE(control->parentWidget()->objectName(), QString::fromLatin1(expected.container));
    // Positions in the table are in twips, 1440 to the inch, which at 96 dots per inch makes 15 to
    // a pixel: a width of 1500 twips is 100 pixels.
    const QRect pixels(expected.twips.x() / 15, expected.twips.y() / 15, expected.twips.width() / 15,
                       expected.twips.height() / 15);
    QCOMPARE(control->geometry(), pixels);
    QCOMPARE(textOf(control), QString::fromUtf8(expected.text));
    QCOMPARE(control->toolTip(), QString::fromUtf8(expected.toolTip));
    // isHidden tells whether the control itself was hidden. isVisible would also be false for a
    // control whose container is hidden, and the table describes each control by itself.
    QCOMPARE(control->isHidden(), expected.hidden);
    // Asked relative to the parent for the same reason: a control inside a disabled container does
    // not count as disabled unless it was disabled itself.
    QCOMPARE(!control->isEnabledTo(control->parentWidget()), expected.disabled);
}

void StartupTest::earlierInTheTableLiesInFront()
{
    Window window;
    // Among the controls of one container, a later sibling in children() is drawn above.
    for (int row = 0; row + 1 < int(std::size(kControls)); ++row) {
        for (int later = row + 1; later < int(std::size(kControls)); ++later) {
            // Stacking order has a meaning just between siblings, so pairs from different
            // containers are skipped.
            if (qstrcmp(kControls[row].container, kControls[later].container) != 0)
                continue;
            auto* front = window.control<QWidget>(kControls[row].name);
            auto* back = window.control<QWidget>(kControls[later].name);
            const QObjectList& siblings = front->parentWidget()->children();
            // The table runs from front to back and children() from back to front. For rows A and
            // then B in one container, B must have the lower index.
            QVERIFY2(siblings.indexOf(front) > siblings.indexOf(back),
                     qPrintable(QStringLiteral("%1 behind %2").arg(front->objectName(), back->objectName())));
        }
    }
}

void StartupTest::variablesAndSettingsStartAsLoaded()
{
    Window window;
    QCOMPARE(window->FirstSim, 1.0f);
    QCOMPARE(window->LenLine, 65535.0f);
    QCOMPARE(window->NewFileName, QString());
    QCOMPARE(window->ViewFileName, QString());
    // The comparison allows a tolerance in proportion to the smaller value, so against 0.0 it
    // passes for an exact zero and nothing else.
    QCOMPARE(window->OutFileReadPos, 0.0);
    QCOMPARE(window->OutNumLine, 0.0);
    QCOMPARE(window->cldFileName.FileName, QString());
    QCOMPARE(window->cldFileName.DialogTitle, QStringLiteral("Файл для чтения"));
    QCOMPARE(window->cldFileName.Filter, QStringLiteral("Текстовые (*.txt)|*.txt|Все файлы (*)|*"));

    auto* cboType = window.control<QComboBox>("cboType");
    QCOMPARE(cboType->currentIndex(), -1);
    QVERIFY(!cboType->isEditable());
    const QStringList types{QStringLiteral("Поиск и замена"), QStringLiteral("Удалить строки,содержащие..."),
                            QStringLiteral("Удалить пустые строки"), QStringLiteral("Добавить в каждую строку"),
                            QStringLiteral("Удалить до конца строки")};
    // The count is compared first. A failure returns from the test, so the loop does not run past
    // the end of either list.
    QCOMPARE(cboType->count(), types.size());
    for (int i = 0; i < types.size(); ++i)
        QCOMPARE(cboType->itemText(i), types[i]);

    auto* lstInIni = window.control<QListWidget>("lstInIni");
    const QStringList options{QStringLiteral("Начиная с ...  символа строки"),
                              QStringLiteral("Искать в строке из ...  символов"), QStringLiteral("Не учитывать регистр")};
    QCOMPARE(lstInIni->count(), options.size());
    for (int i = 0; i < options.size(); ++i) {
        QCOMPARE(lstInIni->item(i)->text(), options[i]);
        // Without this flag a user could not toggle the item, even though its check state could
        // still be read and set by code.
        QVERIFY(lstInIni->item(i)->flags().testFlag(Qt::ItemIsUserCheckable));
        QCOMPARE(lstInIni->item(i)->checkState(), Qt::Unchecked);
    }

    QVERIFY(!window.control<QCheckBox>("chkCut")->isChecked());
    QVERIFY(!window.control<QCheckBox>("chkDel")->isChecked());
    QCOMPARE(window.control<QLineEdit>("txtSmooth")->maxLength(), 5);
    auto* cboOutParam = window.control<QComboBox>("cboOutParam");
    QVERIFY(cboOutParam->isEditable());
    QCOMPARE(cboOutParam->count(), 0);
    // A missing property would read as an empty string, so this also proves that Tag has been set.
    QCOMPARE(window.control<QPushButton>("cmdStart")->property("Tag").toString(), QStringLiteral("0"));

    auto* scroll = window.control<QScrollBar>("vsOutFileReadPos");
    QCOMPARE(scroll->minimum(), 1);
    QCOMPARE(scroll->maximum(), 100);
    QCOMPARE(scroll->value(), 1);
    QCOMPARE(scroll->pageStep(), 6);
    QCOMPARE(scroll->singleStep(), 1);

    auto* txtOut = window.control<QPlainTextEdit>("txtOut");
    QVERIFY(txtOut->isReadOnly());
    QCOMPARE(txtOut->lineWrapMode(), QPlainTextEdit::NoWrap);
    QCOMPARE(txtOut->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(txtOut->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    auto* cmdOpen = window.control<QPushButton>("cmdOpen");
    QCOMPARE(cmdOpen->iconSize(), QSize(18, 16));
    // Asks for a real pixmap, since a button can have an icon size while its icon is empty.
    QVERIFY(!cmdOpen->icon().pixmap(QSize(18, 16)).isNull());
}

void StartupTest::focusStartsOnStartAndTabVisitsOpenAndPreview()
{
    Window window;
    auto* cmdStart = window.control<QWidget>("cmdStart");
    QCOMPARE(QApplication::focusWidget(), cmdStart);
    // Starting from cmdStart, three Tabs come back to it and the fourth reaches cmdOpen again,
    // which shows a closed ring with no other stop. txtOut is read-only and so lets Tab move on
    // instead of taking it as text.
    const char* const expected[] = {"cmdOpen", "txtOut", "cmdStart", "cmdOpen"};
    for (const char* next : expected) {
        // The key goes to whichever control has the focus now, so each step depends on the one
        // before it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QString::fromLatin1(next));
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), cmdStart);
}

void StartupTest::windowHasAFixedClientAreaAndNoMinimiseOrMaximise()
{
    Window window;
    QCOMPARE(window->windowTitle(), QStringLiteral("Линотвор"));
    // The size is that of the area below the menu bar, so the whole window is taller than 373 by
    // the menu bar's height. Equal minimum and maximum sizes keep the user from resizing it.
    QCOMPARE(window->centralWidget()->size(), QSize(702, 373));
    QCOMPARE(window->centralWidget()->y(), window->menuBar()->height());
    QCOMPARE(window->minimumSize(), window->maximumSize());
    const Qt::WindowFlags flags = window->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    // value(0) gives an invalid size when the icon is empty, so a missing icon fails the
    // comparison instead of reading past the end of the list.
    QCOMPARE(window->windowIcon().availableSizes().value(0), QSize(32, 32));
}

void StartupTest::menuHasTheHelpItems()
{
    Window window;
    const QList<QAction*> bar = window->menuBar()->actions();
    // Must precede the indexing below, which relies on there being three entries.
    QCOMPARE(bar.size(), 3);   // the Text menu, the Search menu, then Help
    QCOMPARE(bar[0]->menu()->objectName(), QStringLiteral("mnuText"));
    QCOMPARE(bar[1]->menu()->objectName(), QStringLiteral("mnuSearch"));
    QMenu* mnuHelp = bar[2]->menu();
    QCOMPARE(mnuHelp->objectName(), QStringLiteral("mnuHelp"));
    QCOMPARE(mnuHelp->title(), QStringLiteral("&Помощь"));
    const QList<QAction*> items = mnuHelp->actions();
    QCOMPARE(items.size(), 2);
    QCOMPARE(items[0]->objectName(), QStringLiteral("mnuOrder"));
    QCOMPARE(items[0]->text(), QStringLiteral("&Порядок работы"));
    QCOMPARE(items[0]->shortcut(), QKeySequence(Qt::Key_F1));
    QCOMPARE(items[1]->objectName(), QStringLiteral("mnuAbout"));
    QCOMPARE(items[1]->text(), QStringLiteral("&О программе..."));
    QVERIFY(items[1]->shortcut().isEmpty());
}

void StartupTest::fontsAndColoursShowCyrillic()
{
    Window window;
    struct FontRow {
        const char* name;
        const char* family;
        double points;
        bool bold;
        const char* substitute;
    };
    const FontRow rows[] = {
        {"txtOut", "Courier New", 8.25, false, "Liberation Mono"},
        {"lblOst", "MS Sans Serif", 12, true, "Liberation Sans"},
        {"lblZameny", "MS Sans Serif", 12, true, "Liberation Sans"},
        {"Label6", "Liberation Sans", 8, false, "Liberation Sans"},   // the default font
        {"cmdStart", "Liberation Sans", 8, false, "Liberation Sans"},
    };
    for (const FontRow& row : rows) {
        const QFont font = window.control<QWidget>(row.name)->font();
        // font() returns the family that was asked for, while QFontInfo further down gives the one
        // really used. "MS Sans Serif" must therefore be kept as the request and still be drawn
        // with Liberation Sans.
        QCOMPARE(font.family(), QString::fromLatin1(row.family));
        QCOMPARE(font.pointSizeF(), row.points);
        QCOMPARE(font.bold(), row.bold);
        QCOMPARE(QFontInfo(font).family(), QString::fromLatin1(row.substitute));
        // Tries one Cyrillic letter, because a family can match by name and still lack the letters
        // the captions need.
        QVERIFY(QFontMetrics(font).inFont(QChar(0x0416)));   // Ж
    }

    const auto textColour = [&](const char* name) {
        return window.control<QLabel>(name)->palette().color(QPalette::WindowText);
    };
    QCOMPARE(textColour("lblNameFile"), QColor(0, 0, 255));
    QCOMPARE(textColour("lblOst"), QColor(255, 0, 0));
    QCOMPARE(textColour("lblZameny"), QColor(255, 0, 0));
    // The counterpart to the coloured labels: a label with no colour of its own shows the window's
    // text colour.
    QCOMPARE(textColour("Label6"), window->palette().color(QPalette::WindowText));
}

void StartupTest::timerTicksEverySecondFromCreation()
{
    Window window;
    auto* timer = window.control<QTimer>("Timer1");
    QVERIFY(timer);
    // The test does not start the timer itself, so it must be running as soon as the window
    // exists. Being repeating and not single-shot, it goes on ticking every 1000 milliseconds.
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 1000);
    QVERIFY(!timer->isSingleShot());
}

QTEST_MAIN(StartupTest)
#include "test_startup.moc"
