// The Search menu of the real window: its two remembered check items, a pattern and an entry
// refused with PCRE2's account, a runaway match that fails the run and leaves the window working,
// and a run by pattern with every occurrence.
#include "kit/fixture.h"
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

using namespace linotvor;
using namespace linotvor::testing;

namespace {

// findChild gives null when no action has that object name, and the callers use the result at
// once, so a renamed menu item stops the test with a crash, not a failed comparison.
QAction* item(const Window& window, const char* name)
{
    return window->findChild<QAction*>(QString::fromLatin1(name));
}

// Opens the file, chooses the operation and types the search text, as the user would.
void prepare(Window& window, const QString& path, int operation, const QString& search)
{
    // QVERIFY returns from this helper only: if the file does not open, the failure is recorded
    // but the calling test carries on with its next line. The operation is an index in cboType;
    // the tests use 0 to replace the text found and 1 to drop the lines that hold it.
    QVERIFY(window.open(path));
    window.control<QComboBox>("cboType")->setCurrentIndex(operation);
    window->Timer1_Timer();
    auto* field = window.control<QLineEdit>("cboInParam");
    // The focus stays in cboInParam afterwards, so the check made on leaving the field waits until
    // leaveFor or enterEntry moves it.
    field->setFocus();
    typeText(field, search);
}

// Enter in the replacement box after typing the entry.
void enterEntry(const Window& window, const QString& entry)
{
    auto* box = window.control<QComboBox>("cboOutParam");
    box->setFocus();
    typeText(box, entry);
    // Return hands the entry over: an accepted one becomes a row of the box's list, a refused one
    // stays as edit text only.
    QTest::keyClick(box, Qt::Key_Return);
}

// Moves the focus on and lets the queued handlers of the field left behind run.
void leaveFor(const Window& window, const char* control)
{
    window.control<QWidget>(control)->setFocus();
    QApplication::processEvents();
}

} // namespace

// Each test builds a Window of its own, so the beeps and messages counted on its platform come
// from that test alone.
class SearchTest : public QObject {
    Q_OBJECT

private slots:
    void standsBeforeHelpOffAndIsRemembered();
    void aBadPatternIsRefusedWhenLeftAndAtStart();
    void anEntryNamingAMissingGroupIsRefused();
    void aRunawayMatchFailsTheRunAndTheWindowGoesOn();
    void aRunByPatternReplacesEveryOccurrence();
};

void SearchTest::standsBeforeHelpOffAndIsRemembered()
{
    Window window;
    const QList<QAction*> bar = window->menuBar()->actions();
    QCOMPARE(bar.size(), 3);
    QCOMPARE(bar[1]->menu()->objectName(), QStringLiteral("mnuSearch"));
    QCOMPARE(bar[1]->text(), QStringLiteral("По&иск"));   // Alt+П stays Help's
    QCOMPARE(bar[2]->menu()->objectName(), QStringLiteral("mnuHelp"));
    // Comparing the whole list fixes the order as well, and a separator or a further item would
    // fail it.
    QCOMPARE(bar[1]->menu()->actions(), (QList<QAction*>{item(window, "mnuRegex"), item(window, "mnuEveryOccurrence")}));
    QCOMPARE(item(window, "mnuRegex")->text(), QStringLiteral("&Регулярное выражение"));
    QCOMPARE(item(window, "mnuEveryOccurrence")->text(), QStringLiteral("Последняя замена — для &всех остальных вхождений"));
    QVERIFY(item(window, "mnuRegex")->isCheckable() && !item(window, "mnuRegex")->isChecked());
    QVERIFY(item(window, "mnuEveryOccurrence")->isCheckable() && !item(window, "mnuEveryOccurrence")->isChecked());
    QCOMPARE(window->searchChoice(), SearchChoice{});

    item(window, "mnuRegex")->trigger();
    QCOMPARE(window->searchChoice(), (SearchChoice{true, false}));
    item(window, "mnuEveryOccurrence")->trigger();
    // Built on the same platform object as the first window, which is what carries the choice from
    // one to the other.
    frmLiner next(window.platform);   // the next start
    QCOMPARE(next.searchChoice(), (SearchChoice{true, true}));
    QVERIFY(next.findChild<QAction*>(QStringLiteral("mnuRegex"))->isChecked());
    QVERIFY(next.findChild<QAction*>(QStringLiteral("mnuEveryOccurrence"))->isChecked());
    // Triggering again switches both items off, and the third window shows that off is remembered
    // as well as on.
    item(window, "mnuRegex")->trigger();
    item(window, "mnuEveryOccurrence")->trigger();
    QCOMPARE(frmLiner(window.platform).searchChoice(), SearchChoice{});
}

void SearchTest::aBadPatternIsRefusedWhenLeftAndAtStart()
{
    Folder folder;
    // The first line is the pattern's own text, so the same file serves the plain search at the
    // end.
    const QString path = folder.write(QStringLiteral("a.txt"), crlfLines({"a(b", "x"}));
    Window window;
    item(window, "mnuRegex")->trigger();
    prepare(window, path, 1, QStringLiteral("a(b"));
    leaveFor(window, "lstInIni");
    QCOMPARE(window.platform.beeps, 1);
    QCOMPARE(window.platform.messages.size(), 1);
    // The pattern has three characters and its group is still open at the end, hence the position
    // 3.
    QCOMPARE(window.platform.messages[0].text,
             QStringLiteral("В регулярном выражении ошибка после знака 3: missing closing parenthesis"));
    QCOMPARE(window.platform.messages[0].icon, MessageIcon::Error);

    window->Timer1_Timer();
    QVERIFY(window.click("cmdStart"));
    QCOMPARE(window.platform.messages.size(), 2);
    QCOMPARE(window.platform.messages[1].text, window.platform.messages[0].text);
    QVERIFY(!Folder::exists(folder.path(QStringLiteral("a.ltv"))));   // nothing ran

    item(window, "mnuRegex")->trigger();   // the same text, plain: the line that holds it goes
    QVERIFY(window.click("cmdStart"));
    QCOMPARE(window.platform.messages.size(), 2);
    QCOMPARE(Folder::read(folder.path(QStringLiteral("a.ltv"))), crlfLines({"x"}));
}

void SearchTest::anEntryNamingAMissingGroupIsRefused()
{
    Folder folder;
    const QString path = folder.write(QStringLiteral("a.txt"), crlfLines({"ab"}));
    Window window;
    item(window, "mnuRegex")->trigger();
    // The pattern has two groups, the second also called name, so $3 and ${other} both point at
    // nothing.
    prepare(window, path, 0, QStringLiteral("(a)(?<name>b)"));
    auto* box = window.control<QComboBox>("cboOutParam");
    for (const QString& missing : {QStringLiteral("$3"), QStringLiteral("${other}")}) {
        // The count grows through the loop, so each round compares with its own starting value.
        const int beeps = window.platform.beeps;
        enterEntry(window, missing);
        QCOMPARE(window.platform.beeps, beeps + 1);
        QCOMPARE(window.platform.messages.last().text, QStringLiteral("В регулярном выражении нет группы ") + missing);
        QCOMPARE(box->count(), 0);
        QCOMPARE(box->currentText(), missing);   // left to be put right
        // Empties the box so that the refused text does not mix with the next entry typed.
        box->setEditText(QString());
    }
    // For the line "ab", ${name} gives b, $1 gives a and $$ a single dollar sign, so the result is
    // "ba$".
    enterEntry(window, QStringLiteral("${name}$1$$"));
    QCOMPARE(box->count(), 1);
    const qsizetype messages = window.platform.messages.size();
    window->Timer1_Timer();
    QVERIFY(window.click("cmdStart"));
    QCOMPARE(window.platform.messages.size(), messages);
    QCOMPARE(Folder::read(folder.path(QStringLiteral("a.ltv"))), crlfLines({"ba$"}));
}

void SearchTest::aRunawayMatchFailsTheRunAndTheWindowGoesOn()
{
    Folder folder;
    // The 40 letters can be shared out among the repeats of (a+)+ in 2^39 ways, and the b after
    // them makes $ fail for each, so matching runs away. The short lines around it give the run
    // ordinary work before and after the line that fails.
    const QString path = folder.write(QStringLiteral("a.txt"), "ab\r\n" + QByteArray(40, 'a') + "b\r\nab\r\n");
    Window window;
    item(window, "mnuRegex")->trigger();
    prepare(window, path, 1, QStringLiteral("(a+)+$"));
    leaveFor(window, "lstInIni");
    // The pattern is well formed, so leaving the field raises nothing; the trouble shows only when
    // it meets the text.
    QVERIFY(window.platform.messages.isEmpty());   // a pattern PCRE2 reads
    window->Timer1_Timer();
    QVERIFY(window.click("cmdStart"));
    QCOMPARE(window.platform.messages.size(), 1);
    QCOMPARE(window.platform.messages[0].icon, MessageIcon::Error);
    QVERIFY(!Folder::exists(folder.path(QStringLiteral("a.ltv"))));   // a failed run leaves no result
    window->Timer1_Timer();   // the window answers again
}

void SearchTest::aRunByPatternReplacesEveryOccurrence()
{
    Folder folder;
    const QString path = folder.write(QStringLiteral("a.txt"), crlfLines({"a=1 b=2 c=3", "none"}));
    Window window;
    item(window, "mnuRegex")->trigger();
    item(window, "mnuEveryOccurrence")->trigger();
    prepare(window, path, 0, QStringLiteral("(\\w)=(\\d)"));
    // The order of entries matters: the first serves the first occurrence, and the last serves all
    // that remain. So a=1 becomes 1<a, while b=2 and c=3 become b:2 and c:3.
    enterEntry(window, QStringLiteral("$2<$1"));
    enterEntry(window, QStringLiteral("$1:$2"));
    window->Timer1_Timer();
    QVERIFY(window.click("cmdStart"));
    QVERIFY(window.platform.messages.isEmpty());
    QCOMPARE(Folder::read(folder.path(QStringLiteral("a.ltv"))), crlfLines({"1<a b:2 c:3", "none"}));
    // The count is of occurrences, not lines: all three stand on one line, and "none" adds
    // nothing. The text is read as a property, so the widget's exact class need not be named.
    QCOMPARE(window.control<QWidget>("lblZameny")->property("text").toString(), QStringLiteral(" 3 раз"));
}

QTEST_MAIN(SearchTest)
#include "test_search.moc"
