// The editors of an operation's settings through the real window: the search window's option list
// and its input boxes, the replacement list, and the cut length box.
#include "kit/fixture.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace linotvor;
using namespace linotvor::testing;

namespace {

const QString kTitle = QStringLiteral("Критерии поиска в строке файла:");
const QString kStartPrompt = QStringLiteral("С какого символа в строке начинать поиск ?\rДопустимые значения: 1...65535");
const QString kLoadText0 = QStringLiteral("Начиная с ...  символа строки");
const QString kLoadText1 = QStringLiteral("Искать в строке из ...  символов");

// Both bounds are passed as text, because the test also pins how a fractional bound is written: a
// start of 1.1 must appear as "65533.9". The two spaces before the first number are part of the
// expected prompt.
QString lengthPrompt(const char* from, const char* upTo)
{
    return QStringLiteral("Какова длина строки поиска от  %1 символа ?\rДопустимые значения: 1... %2")
        .arg(QLatin1String(from), QLatin1String(upTo));
}

// The window with a source open, operation 0 chosen and its panels shown; no timer ticks between.
struct Editors {
    // Declared before the window, so it is built first and destroyed last: the window is gone
    // before the folder its source was written to.
    Folder folder;
    Window window;

    Editors()
    {
        // With the timer stopped, a slow test cannot get a tick between two steps. What a tick
        // normally does must then be asked for by calling Timer1_Timer by hand, as below and in
        // showCutLength.
        window.control<QTimer>("Timer1")->stop();
        // qFatal ends the program here. A QVERIFY would just return from the constructor, and the
        // test would go on with a window that has no source.
        if (!window.open(folder.write(QStringLiteral("source.txt"), crlfLines({"a/b"}))))
            qFatal("the source did not open");
        window.control<QComboBox>("cboType")->setCurrentIndex(0);
        window->Timer1_Timer();
    }

    QListWidget* list() const { return window.control<QListWidget>("lstInIni"); }
    QListWidgetItem* item(int row) const { return list()->item(row); }
    QComboBox* replacements() const { return window.control<QComboBox>("cboOutParam"); }
    QLineEdit* cutLength() const { return window.control<QLineEdit>("txtSmooth"); }

    // As a user does it: make the item current, then toggle its box with the space bar.
    void toggle(int row, QStringList answers = {})
    {
        // The queue is replaced, not extended, and it must be filled before the key press because
        // the question is asked while the key is handled. With the default empty list a question
        // counts as cancelled, which is how the cancel rows work.
        window.platform.answers = std::move(answers);
        list()->setFocus();
        list()->setCurrentRow(row);
        QTest::keyClick(list(), Qt::Key_Space);
    }

    // Types into the replacement box and presses Enter. The keys go to the box, which has the
    // focus and hands them to its edit field.
    void enter(const QString& text)
    {
        // Key_Return is what adds the text to the list, so empty text still makes an entry:
        // enter(QString()) types nothing and just presses Enter.
        typeText(replacements(), text);
        QTest::keyClick(replacements(), Qt::Key_Return);
    }

    // Operation 3 with the cut enabled: the cut length box is shown.
    void showCutLength()
    {
        window.control<QComboBox>("cboType")->setCurrentIndex(3);
        // One tick is run after the operation is chosen, so that chkCut is there to click, and
        // another after the click, so that the length box is shown. Callers need the box visible,
        // since a hidden widget does not take the focus.
        window->Timer1_Timer();
        if (!window.click("chkCut"))
            qFatal("chkCut is not there to click");
        window->Timer1_Timer();
    }

    QStringList entries() const
    {
        // Read by index, so duplicates and empty entries are kept, in list order.
        QStringList texts;
        for (int i = 0; i < replacements()->count(); ++i)
            texts.append(replacements()->itemText(i));
        return texts;
    }
};

} // namespace

// A slot whose name ends in _data fills the table for the slot of the same name without that
// ending, which then runs once per row; the two names must change together.
class TestSettings final : public QObject {
    Q_OBJECT
private slots:
    void startColumnAnswers_data();
    void startColumnAnswers();
    void searchLengthAnswers_data();
    void searchLengthAnswers();
    void uncheckingLengthKeepsStartColumnAndTexts();
    void uncheckingStartColumnKeepsLength();
    void newStartColumnResetsACheckedLength();
    void caseItemAsksNothing();
    void enterAddsEveryTextAndBeeps();
    void deleteRemovesSelectedOrAll_data();
    void deleteRemovesSelectedOrAll();
    void deleteModeFollowsTheCaption();
    void cutLengthOnLeaving_data();
    void cutLengthOnLeaving();
    void cutLengthTakesDigitsOnly();
    void cutLengthSelectedOnEntering_data();
    void cutLengthSelectedOnEntering();
    void leavingTextBoxesYieldsOnceTheFocusHasMoved();
};

void TestSettings::startColumnAnswers_data()
{
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<float>("firstSim");
    QTest::addColumn<float>("lenLine");
    QTest::addColumn<QString>("text0");
    QTest::addColumn<QString>("text1");

    // LenLine is 65535 minus the accepted start, here 65535 - 5 = 65530. The caption of item 1
    // takes on that value too, although only item 0 was toggled.
    QTest::newRow("5") << QStringList{"5"} << 1 << true << 5.0f << 65530.0f
                       << "Искать, начиная с  5 символа" << "Искать в строке из  65530 символов";
    // The highest start that is taken leaves a length of 65535 - 65534 = 1. A refused answer makes
    // the same question come again, so the number of questions is the refusals plus one.
    QTest::newRow("65535 refused, 65534 taken") << QStringList{"65535", "65534"} << 2 << true << 65534.0f << 1.0f
                                                << "Искать, начиная с  65534 символа" << "Искать в строке из  1 символов";
    // Leading digits are enough for an answer: "12abc" is read as 12 and gives 65535 - 12 = 65523.
    // Text with no number in front, such as "abc", is refused like 0 and -3.
    QTest::newRow("0, -3, abc refused; 12abc is 12") << QStringList{"0", "-3", "abc", "12abc"} << 4 << true << 12.0f
                                                     << 65523.0f << "Искать, начиная с  12 символа"
                                                     << "Искать в строке из  65523 символов";
    QTest::newRow("fraction") << QStringList{"2.5"} << 1 << true << 2.5f << 65532.5f
                              << "Искать, начиная с  2.5 символа" << "Искать в строке из  65532.5 символов";
    QTest::newRow("leading blanks, lowest") << QStringList{"  1"} << 1 << true << 1.0f << 65534.0f
                                            << "Искать, начиная с  1 символа" << "Искать в строке из  65534 символов";
    // Unlike "12abc", this answer is refused as a whole although it starts with a digit, so the
    // next one, 7, is used: 65535 - 7 = 65528.
    QTest::newRow("unreadable refused") << QStringList{QStringLiteral("5\u4e00"), "7"} << 2 << true << 7.0f << 65528.0f
                                        << "Искать, начиная с  7 символа" << "Искать в строке из  65528 символов";
    QTest::newRow("cancel") << QStringList{} << 1 << false << 1.0f << 65535.0f << kLoadText0 << kLoadText1;
    // The blank is refused and brings the second question; the queue is empty by then, so that one
    // is cancelled. Item 0 ends unchecked with variables and captions as loaded.
    QTest::newRow("blank refused, then cancel") << QStringList{" "} << 2 << false << 1.0f << 65535.0f << kLoadText0
                                                << kLoadText1;
}

void TestSettings::startColumnAnswers()
{
    QFETCH(QStringList, answers);
    QFETCH(int, questions);
    QFETCH(bool, checked);
    Editors e;
    e.toggle(0, answers);

    QCOMPARE(e.window.platform.questions.size(), questions);
    // Repeated questions must be identical to the first: the default stays "1" and does not become
    // the refused answer.
    for (const auto& question : e.window.platform.questions) {
        QCOMPARE(question.prompt, kStartPrompt);
        QCOMPARE(question.title, kTitle);
        QCOMPARE(question.defaultText, QStringLiteral("1"));
    }
    // A refusal shows no message of its own; asking again is the only sign.
    QVERIFY(e.window.platform.messages.isEmpty());
    QCOMPARE(e.item(0)->checkState() == Qt::Checked, checked);
    // Item 1 stays unchecked even when its caption and LenLine have just been changed through item
    // 0.
    QCOMPARE(e.item(1)->checkState(), Qt::Unchecked);
    QTEST(e.window->FirstSim, "firstSim");
    QTEST(e.window->LenLine, "lenLine");
    QTEST(e.item(0)->text(), "text0");
    QTEST(e.item(1)->text(), "text1");
}

void TestSettings::searchLengthAnswers_data()
{
    QTest::addColumn<QString>("startColumn");   // answered first on item 0; empty: left at 1
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QString>("defaultText");
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<float>("lenLine");

    // The upper bound is 65535 minus the current start: 65534 from column 1 and 65435 from column
    // 100. The same number is offered as the default answer.
    const QString from1 = lengthPrompt("1", "65534");
    const QString from100 = lengthPrompt("100", "65435");
    QTest::newRow("upper bound taken") << "" << QStringList{"65534"} << from1 << "65534" << 1 << true << 65534.0f;
    QTest::newRow("beyond refused") << "" << QStringList{"65535", "10"} << from1 << "65534" << 2 << true << 10.0f;
    QTest::newRow("0, abc refused") << "" << QStringList{"0", "abc", "1"} << from1 << "65534" << 3 << true << 1.0f;
    QTest::newRow("from 100: 65435 taken") << "100" << QStringList{"65435"} << from100 << "65435" << 1 << true << 65435.0f;
    QTest::newRow("from 100: 65436 refused") << "100" << QStringList{"65436", "7"} << from100 << "65435" << 2 << true
                                             << 7.0f;
    QTest::newRow("fraction") << "" << QStringList{"3.5"} << from1 << "65534" << 1 << true << 3.5f;
    QTest::newRow("cancel") << "" << QStringList{} << from1 << "65534" << 1 << false << 65535.0f;
    // Taking the start 100 had set LenLine to 65435. Cancelling the length question does not leave
    // it there but puts it at 65535, while FirstSim and both captions stay as they were.
    QTest::newRow("from 100: cancel") << "100" << QStringList{} << from100 << "65435" << 1 << false << 65535.0f;
    // 65535 - 1.1 in single precision is 65533.8984375, offered as 65533.9: the default is taken.
    QTest::newRow("from 1.1: the default taken") << "1.1" << QStringList{"65533.9"} << lengthPrompt("1.1", "65533.9")
                                                 << "65533.9" << 1 << true << 65535.0f - 1.1f;
    // Near 65533 neighbouring single precision values are 1/256 apart. 65533.91 becomes
    // 65533.91015625, above the bound of 65533.8984375, and is refused; 65533.89 becomes
    // 65533.890625, below it, and is taken.
    QTest::newRow("from 1.1: above the bound refused") << "1.1" << QStringList{"65533.91", "65533.89"}
                                                       << lengthPrompt("1.1", "65533.9") << "65533.9" << 2 << true
                                                       << 65533.89f;
    // 2.5 and 65535 - 2.5 = 65532.5 are both exact in single precision, so here the offered
    // default equals the bound without rounding.
    QTest::newRow("from 2.5: the default taken") << "2.5" << QStringList{"65532.5"} << lengthPrompt("2.5", "65532.5")
                                                 << "65532.5" << 1 << true << 65532.5f;
}

void TestSettings::searchLengthAnswers()
{
    QFETCH(QString, startColumn);
    QFETCH(QStringList, answers);
    QFETCH(int, questions);
    QFETCH(bool, checked);
    Editors e;
    if (!startColumn.isEmpty())
        e.toggle(0, {startColumn});
    // Taken after the start column is answered, because that answer has already rewritten both
    // captions. These are the texts a cancelled length question must leave alone.
    const QString text0 = e.item(0)->text();
    const QString text1 = e.item(1)->text();
    const float firstSim = e.window->FirstSim;
    // Drops the question asked for the start column, so that the count and the prompts below
    // belong to item 1 alone.
    e.window.platform.questions.clear();
    e.toggle(1, answers);

    QCOMPARE(e.window.platform.questions.size(), questions);
    for (const auto& question : e.window.platform.questions) {
        QTEST(question.prompt, "prompt");
        QCOMPARE(question.title, kTitle);
        QTEST(question.defaultText, "defaultText");
    }
    QCOMPARE(e.item(1)->checkState() == Qt::Checked, checked);
    // Floats are compared approximately, to about one part in 100000, which near 65535 is roughly
    // 0.65. Neighbouring answers such as 65533.91 and 65533.89 are told apart by the number of
    // questions and by the caption.
    QTEST(e.window->LenLine, "lenLine");
    QCOMPARE(e.window->FirstSim, firstSim);
    if (checked) {
        // An accepted length rewrites item 0's caption as well. With an empty startColumn that
        // item was never toggled, yet its text changes from the loaded one to the form that names
        // column 1.
        QCOMPARE(e.item(0)->text(), QStringLiteral("Искать, начиная с  ") + (startColumn.isEmpty() ? "1" : startColumn)
                                        + QStringLiteral(" символа"));
        QCOMPARE(e.item(1)->text(), QStringLiteral("Искать в строке из  ") + answers.last() + QStringLiteral(" символов"));
    } else {
        QCOMPARE(e.item(0)->text(), text0);
        QCOMPARE(e.item(1)->text(), text1);
    }
}

void TestSettings::uncheckingLengthKeepsStartColumnAndTexts()
{
    Editors e;
    e.toggle(0, {"100"});
    e.toggle(1, {"50"});
    e.toggle(1);   // unchecked by the user: nothing asked
    QCOMPARE(e.window.platform.questions.size(), 2);
    QCOMPARE(e.item(1)->checkState(), Qt::Unchecked);
    // Unchecking puts LenLine at 65535, not at the 65435 that follows from the start column 100.
    // The caption goes on showing the 50 that no longer applies.
    QCOMPARE(e.window->LenLine, 65535.0f);
    QCOMPARE(e.window->FirstSim, 100.0f);
    QCOMPARE(e.item(0)->text(), QStringLiteral("Искать, начиная с  100 символа"));
    QCOMPARE(e.item(1)->text(), QStringLiteral("Искать в строке из  50 символов"));
}

void TestSettings::uncheckingStartColumnKeepsLength()
{
    Editors e;
    e.toggle(0, {"100"});
    QCOMPARE(e.window->LenLine, 65435.0f);
    e.toggle(0);
    QCOMPARE(e.item(0)->checkState(), Qt::Unchecked);
    // The start falls back to 1, but LenLine keeps the 65435 worked out from column 100. The two
    // variables are not brought back into step when item 0 is unchecked.
    QCOMPARE(e.window->FirstSim, 1.0f);
    QCOMPARE(e.window->LenLine, 65435.0f);
    QCOMPARE(e.item(0)->text(), QStringLiteral("Искать, начиная с  100 символа"));
}

void TestSettings::newStartColumnResetsACheckedLength()
{
    Editors e;
    e.toggle(1, {"10"});
    QCOMPARE(e.window->LenLine, 10.0f);
    e.toggle(0, {"20"});
    QCOMPARE(e.window->FirstSim, 20.0f);
    // The 10 chosen earlier is lost: a new start recomputes the length as 65535 - 20 = 65515, even
    // though item 1 is checked and stays so.
    QCOMPARE(e.window->LenLine, 65515.0f);
    QCOMPARE(e.item(1)->checkState(), Qt::Checked);
    QCOMPARE(e.item(1)->text(), QStringLiteral("Искать в строке из  65515 символов"));
}

void TestSettings::caseItemAsksNothing()
{
    Editors e;
    e.toggle(2);
    QCOMPARE(e.item(2)->checkState(), Qt::Checked);
    e.toggle(2);
    QCOMPARE(e.item(2)->checkState(), Qt::Unchecked);
    QVERIFY(e.window.platform.questions.isEmpty());
    QCOMPARE(e.window->FirstSim, 1.0f);
    QCOMPARE(e.window->LenLine, 65535.0f);
    QCOMPARE(e.item(0)->text(), kLoadText0);
    QCOMPARE(e.item(1)->text(), kLoadText1);
}

void TestSettings::enterAddsEveryTextAndBeeps()
{
    Editors e;
    e.enter(QString());
    e.enter(QStringLiteral("x"));
    e.enter(QStringLiteral("x"));
    e.enter(QStringLiteral("два слова"));
    // Neither the empty text nor the second "x" is dropped: each Enter appends one entry at the
    // end and beeps once.
    QCOMPARE(e.entries(), (QStringList{"", "x", "x", "два слова"}));
    QCOMPARE(e.window.platform.beeps, 4);
    QCOMPARE(e.replacements()->currentText(), QString());
    // Adding leaves the edit field empty and no entry selected. Pressing cmdDelLast right after
    // typing therefore falls under the "none selected" case and clears the whole list.
    QCOMPARE(e.replacements()->currentIndex(), -1);
}

void TestSettings::deleteRemovesSelectedOrAll_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("all");
    QTest::addColumn<QStringList>("left");

    QTest::newRow("selected one") << QStringList{"a", "b", "c"} << 1 << false << QStringList{"a", "c"};
    // An index of -1 means no selection; in the mode for a selected entry that removes everything,
    // not nothing.
    QTest::newRow("none selected: all") << QStringList{"a", "b", "c"} << -1 << false << QStringList{};
    QTest::newRow("mode all, one selected") << QStringList{"a", "b", "c"} << 2 << true << QStringList{};
    QTest::newRow("empty list") << QStringList{} << -1 << false << QStringList{};
    QTest::newRow("empty list, mode all") << QStringList{} << -1 << true << QStringList{};
}

void TestSettings::deleteRemovesSelectedOrAll()
{
    QFETCH(QStringList, entries);
    QFETCH(int, selected);
    QFETCH(bool, all);
    Editors e;
    for (const QString& entry : entries)
        e.enter(entry);
    if (all)
        QVERIFY(e.window.click("chkDel"));
    // Must come after the entries are typed, since each Enter leaves the selection at -1.
    e.replacements()->setCurrentIndex(selected);   // picked from the drop-down list
    // Typing the entries has beeped already, so the count is taken just before the click. The
    // delete adds exactly one beep, also when the list is empty and nothing can be removed.
    const int beeps = e.window.platform.beeps;
    QVERIFY(e.window.click("cmdDelLast"));
    QTEST(e.entries(), "left");
    QCOMPARE(e.window.platform.beeps, beeps + 1);
}

void TestSettings::deleteModeFollowsTheCaption()
{
    Editors e;
    auto* button = e.window.control<QPushButton>("cmdDelLast");
    QVERIFY(e.window.click("chkDel"));
    QCOMPARE(button->text(), QStringLiteral("Удалить все строки"));
    QVERIFY(e.window.control<QCheckBox>("chkDel")->isChecked());
    QVERIFY(e.window.click("chkDel"));
    QCOMPARE(button->text(), QStringLiteral("Удалить выбранную строку"));
    QVERIFY(!e.window.control<QCheckBox>("chkDel")->isChecked());
    // The caption decides the way, not the check state.
    button->setText(QStringLiteral("что-то иное"));
    // This click checks the box again, which in the first step brought the caption for deleting
    // all. With an unknown caption the result is the one for the selected entry, so just the exact
    // "all" or "selected" wording steers the switch.
    QVERIFY(e.window.click("chkDel"));
    QCOMPARE(button->text(), QStringLiteral("Удалить выбранную строку"));
}

void TestSettings::cutLengthOnLeaving_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("left");
    // 65535 is the largest value left as typed; anything above becomes 65534, not 65535. The box
    // holds five characters, so 99999 is the largest number that can arrive here.
    QTest::newRow("65535 stays") << "65535" << "65535";
    QTest::newRow("65536") << "65536" << "65534";
    QTest::newRow("70000") << "70000" << "65534";
    QTest::newRow("99999") << "99999" << "65534";
    QTest::newRow("empty") << "" << "10";
    QTest::newRow("0") << "0" << "10";
    QTest::newRow("00000") << "00000" << "10";
    // The text is not rewritten when its value is acceptable, so leading zeros stay. "00000" has
    // the value zero and is replaced by 10, as an empty box is.
    QTest::newRow("007 stays") << "007" << "007";
    QTest::newRow("1") << "1" << "1";
}

void TestSettings::cutLengthOnLeaving()
{
    QFETCH(QString, typed);
    Editors e;
    e.showCutLength();
    QLineEdit* box = e.cutLength();
    QVERIFY(box->isVisible());
    box->setFocus();
    box->clear();
    typeText(box, typed);
    QCOMPARE(box->text(), typed);
    // The correction happens when the box loses the focus, so the focus has to move to another
    // control before the text is compared. It is made silently, without a beep.
    e.window.control<QLineEdit>("cboInParam1")->setFocus();
    QTEST(box->text(), "left");
    QCOMPARE(e.window.platform.beeps, 0);
}

void TestSettings::cutLengthTakesDigitsOnly()
{
    Editors e;
    QLineEdit* box = e.cutLength();
    box->clear();
    typeText(box, QStringLiteral("1a-2 я.3"));
    QCOMPARE(box->text(), QStringLiteral("123"));
    // One beep for each refused key: a, the minus sign, the blank, я and the point. The digits
    // between them are accepted without a sound.
    QCOMPARE(e.window.platform.beeps, 5);
    QTest::keyClick(box, Qt::Key_Backspace);
    QCOMPARE(box->text(), QStringLiteral("12"));
    typeText(box, QStringLiteral("34567"));
    QCOMPARE(box->text(), QStringLiteral("12345"));   // at most 5 characters
    // The 6 and 7 were dropped by the length limit, which does not beep; the count is still the
    // five from the refused keys.
    QCOMPARE(e.window.platform.beeps, 5);
}

void TestSettings::cutLengthSelectedOnEntering_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Tab from the text to append") << "tab";
    QTest::newRow("click in the middle") << "middle";
    QTest::newRow("click after the end") << "end";
    QTest::newRow("double click") << "double";
}

// However the focus arrives, the whole text is selected, so typing replaces it.
void TestSettings::cutLengthSelectedOnEntering()
{
    QFETCH(QString, how);
    Editors e;
    e.showCutLength();
    QLineEdit* box = e.cutLength();
    box->setText(QStringLiteral("4321"));
    box->deselect();
    auto* appendText = e.window.control<QLineEdit>("cboInParam1");
    // The box must be entered from elsewhere for its focus handling to run. The selection is
    // cleared first, so that a selection seen later comes from entering.
    appendText->setFocus();
    const QPoint middle = box->rect().center();
    if (how == QLatin1String("tab"))
        QTest::keyClick(appendText, Qt::Key_Tab);
    else if (how == QLatin1String("double"))
        QTest::mouseDClick(box, Qt::LeftButton, {}, middle);
    else
        QTest::mouseClick(box, Qt::LeftButton, {}, how == QLatin1String("end") ? QPoint(box->width() - 2, middle.y()) : middle);
    QCOMPARE(QApplication::focusWidget(), box);
    if (how != QLatin1String("double"))   // a double click selects the word under it, here the whole text
        QCOMPARE(box->selectedText(), QStringLiteral("4321"));
    // Typed without clearing the box: if "4321" were not selected, the digits would be added to it
    // and the comparison below would fail.
    typeText(box, QStringLiteral("12"));
    QCOMPARE(box->text(), QStringLiteral("12"));
}

namespace {

// Counts the focus-ins a control has been told of.
class FocusIns final : public QObject {
public:
    explicit FocusIns(QWidget* control) { control->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::FocusIn;
        // Returning false passes the event on, so the control being watched still handles its own
        // focus change.
        return false;
    }
};

} // namespace

// The two boxes yield when they lose the focus, but never in the middle of the focus change: the
// control the focus goes to has it, and has been told, before pending input is handed on.
void TestSettings::leavingTextBoxesYieldsOnceTheFocusHasMoved()
{
    Editors e;
    auto* search = e.window.control<QLineEdit>("cboInParam");
    QWidget* elsewhere = e.window.control<QListWidget>("lstInIni");
    const FocusIns told(elsewhere);
    QList<int> toldAtYield;
    e.window.platform.yields = 0;   // the open counted and showed lines
    e.window.platform.onYield = [&](int) {
        // Records how often the target had been told when the yield came, or -1 if it did not yet
        // have the focus. A yield in the middle of the focus change thus shows up as a wrong
        // number in the final list.
        toldAtYield.append(QApplication::focusWidget() == elsewhere ? told.count : -1);
    };
    const auto leave = [&](QWidget* box) {
        box->setFocus();
        elsewhere->setFocus();
        // Gives a yield that was put off until after the focus change the chance to run before the
        // counts are compared.
        QCoreApplication::processEvents();
    };

    leave(search);
    QCOMPARE(e.window.platform.yields, 0);   // an empty search text does not yield
    search->setText(QStringLiteral("x"));
    leave(search);
    QCOMPARE(e.window.platform.yields, 1);
    leave(e.replacements());
    QCOMPARE(e.window.platform.yields, 2);   // the replacement box always does
    // The first leave told the list once without a yield. The second and third leaves yielded when
    // the list had been told two and three times, hence 2 and 3.
    QCOMPARE(toldAtYield, (QList<int>{2, 3}));
}

// Supplies main with a QApplication, which widgets need. The include after it brings in the
// generated code for the Q_OBJECT class defined in this source.
QTEST_MAIN(TestSettings)
#include "test_settings.moc"
