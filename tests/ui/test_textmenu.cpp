// The Text menu through the real window: the code page and line ends it offers, what it
// remembers, the hint for a file that looks otherwise, and a run in the chosen convention.
#include "kit/fixture.h"
#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QStringEncoder>
#include <QTest>

using namespace linotvor;
using namespace linotvor::testing;

namespace {

// Finds an action by its object name anywhere below the window. findChild gives null for an
// unknown name and the callers dereference the result at once, so a renamed action stops the test
// here.
QAction* item(const Window& window, const char* name)
{
    return window->findChild<QAction*>(QString::fromLatin1(name));
}

QMenu* textMenu(const Window& window)
{
    return window.control<QMenu>("mnuText");
}

QString checkedIn(const Window& window, const char* group)
{
    // The group has to exist, but it may have nothing checked. That case gives an empty name,
    // which then fails a comparison with a readable message.
    const QAction* checked = window->findChild<QActionGroup*>(QString::fromLatin1(group))->checkedAction();
    return checked ? checked->objectName() : QString();
}

QByteArray encoded(const char* codePage, const QString& text)
{
    QStringEncoder encoder(codePage);
    // encode() returns a lazy object that refers to the encoder. The conversion to QByteArray
    // happens in this return, while the encoder still exists.
    return encoder.encode(text);
}

// Ten Cyrillic letters and three line feeds: 23 bytes in UTF-8 but 13 in a single-byte code page,
// so the same text gives clearly different files.
const QString kLines = QStringLiteral("Жук\nёж\nконец\n");

} // namespace

// Qt Test runs the private slots in the order declared here. A slot whose name ends in _data fills
// the table for its namesake, which then runs once per row. Each test builds its own Window, so
// beeps, messages and answers do not carry over from one to the next.
class TextMenuTest : public QObject {
    Q_OBJECT

private slots:
    void standsBeforeHelpWithTheDefaultChecked();
    void theChoiceIsRemembered();
    void aFileThatLooksOtherwiseIsHintedAndOneActionSwitches_data();
    void aFileThatLooksOtherwiseIsHintedAndOneActionSwitches();
    void inputsFollowTheCodePage();
    void aRunReadsAndWritesInTheChosenConvention();
    void aLongUtf8LineShowsOnlyWholeCharacters();
    void theInfoLineCountsCharactersOfTheCodePage();
};

void TextMenuTest::standsBeforeHelpWithTheDefaultChecked()
{
    Window window;
    const QList<QAction*> bar = window->menuBar()->actions();
    QCOMPARE(bar.size(), 3);
    QCOMPARE(bar[0]->menu(), textMenu(window));
    QCOMPARE(bar[0]->text(), QStringLiteral("&Текст"));
    QCOMPARE(bar[2]->menu()->objectName(), QStringLiteral("mnuHelp"));
    QCOMPARE(checkedIn(window, "mnuCodePage"), QStringLiteral("mnuCodePage_windows-1251"));
    QCOMPARE(checkedIn(window, "mnuLineEnds"), QStringLiteral("mnuLineEnds_crlf"));
    QCOMPARE(window->findChild<QActionGroup*>(QStringLiteral("mnuCodePage"))->actions().size(), 4);
    // No file has been opened yet, so there is nothing to switch to.
    QVERIFY(!item(window, "mnuTextSwitch")->isVisible());
    QCOMPARE(window->centralWidget()->size(), QSize(702, 373));   // the client area as it was
}

void TextMenuTest::theChoiceIsRemembered()
{
    Window window;
    item(window, "mnuCodePage_KOI8-R")->trigger();
    item(window, "mnuLineEnds_lf")->trigger();
    // The extra parentheses keep the preprocessor from splitting the braces at their comma into
    // two macro arguments.
    QCOMPARE(window->textChoice(), (TextChoice{CodePage::Koi8R, LineEnds::Lf}));
    // The first window still exists here, so the choice must have been stored when it was made,
    // not when the window closes.
    frmLiner next(window.platform);   // the next start
    QCOMPARE(next.textChoice(), (TextChoice{CodePage::Koi8R, LineEnds::Lf}));
    QCOMPARE(next.findChild<QActionGroup*>(QStringLiteral("mnuCodePage"))->checkedAction()->objectName(),
             QStringLiteral("mnuCodePage_KOI8-R"));
}

void TextMenuTest::aFileThatLooksOtherwiseIsHintedAndOneActionSwitches_data()
{
    QTest::addColumn<QStringList>("chosenFirst");   // items of the menu triggered before the file is opened
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("switchTo");
    // The two enums travel through the table as plain ints and are cast back where the result is
    // compared.
    QTest::addColumn<int>("codePage");
    QTest::addColumn<int>("lineEnds");
    QTest::addColumn<QString>("linesBefore");
    QTest::addColumn<QString>("preview");
    // replace() changes the string in place, hence the copy of the constant.
    const QString windowsLines = QString(kLines).replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    // The default looks for CR LF. This file has none, so it counts as a single line until the
    // switch.
    QTest::newRow("UTF-8 with LF") << QStringList() << encoded("UTF-8", kLines)
                                   << QStringLiteral("&Переключить на UTF-8 и концы строк Linux") << int(CodePage::Utf8)
                                   << int(LineEnds::Lf) << QStringLiteral(" 1 строк.") << QStringLiteral("Жук\nёж\nконец");
    // The code page already fits, so the action's text names the line ends alone.
    QTest::newRow("Windows-1251 with LF") << QStringList() << encoded("windows-1251", kLines)
                                          << QStringLiteral("&Переключить на концы строк Linux") << int(CodePage::Windows1251)
                                          << int(LineEnds::Lf) << QStringLiteral(" 1 строк.") << QStringLiteral("Жук\nёж\nконец");
    // The reverse case: LF is also found inside CR LF, so the count is 3 before the switch as well
    // as after it.
    QTest::newRow("Windows-1251 with CR LF under UTF-8 and LF")
        << QStringList{"mnuCodePage_UTF-8", "mnuLineEnds_lf"} << encoded("windows-1251", windowsLines)
        << QStringLiteral("&Переключить на Windows-1251 и концы строк Windows") << int(CodePage::Windows1251)
        << int(LineEnds::CrLf) << QStringLiteral(" 3 строк.") << QStringLiteral("Жук\nёж\nконец");
    // Here only the code page differs. The line ends are right from the start, and the count stays
    // at 2.
    QTest::newRow("KOI8-R with CR LF under the default")
        << QStringList() << encoded("KOI8-R", QStringLiteral("Мороз и солнце; день чудесный!\r\nЕщё ты дремлешь, друг прелестный\r\n"))
        << QStringLiteral("&Переключить на KOI8-R") << int(CodePage::Koi8R) << int(LineEnds::CrLf) << QStringLiteral(" 2 строк.")
        << QStringLiteral("Мороз и солнце; день чудесный!\nЕщё ты дремлешь, друг прелестный");
}

void TextMenuTest::aFileThatLooksOtherwiseIsHintedAndOneActionSwitches()
{
    QFETCH(QStringList, chosenFirst);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, switchTo);
    QFETCH(int, codePage);
    QFETCH(int, lineEnds);
    QFETCH(QString, linesBefore);
    QFETCH(QString, preview);
    Folder folder;
    const QString path = folder.write(QStringLiteral("other.txt"), bytes);
    Window window;
    for (const QString& name : chosenFirst)
        item(window, name.toLatin1().constData())->trigger();
    QVERIFY(window.open(path));
    auto* info = window.control<QLabel>("Label7");
    // The expected ending begins with a blank, so " 1 строк." does not match a count such as 11.
    QVERIFY2(info->text().endsWith(linesBefore), qPrintable(info->text()));
    // Kept for the comparison after the switch, which must leave the window's title alone.
    const QString title = window->windowTitle();

    QCOMPARE(textMenu(window)->title(), QStringLiteral("&Текст •"));
    QAction* switchAction = item(window, "mnuTextSwitch");
    QVERIFY(switchAction->isVisible());
    QCOMPARE(switchAction->text(), switchTo);
    QVERIFY(switchAction->toolTip().startsWith(QStringLiteral("Открытый файл похож на текст")));
    QCOMPARE(textMenu(window)->menuAction()->toolTip(), switchAction->toolTip());
    QVERIFY(window.platform.messages.isEmpty());   // no box to answer

    switchAction->trigger();
    QCOMPARE(window->textChoice(), (TextChoice{static_cast<CodePage>(codePage), static_cast<LineEnds>(lineEnds)}));
    // The expected preview has no final line end, so its lines are its line feeds plus one: two in
    // "Жук\nёж\nконец" make 3.
    QVERIFY2(info->text().endsWith(QStringLiteral(" %1 строк.").arg(preview.count(QLatin1Char('\n')) + 1)), qPrintable(info->text()));
    // The test does not open the file again: the one action has to bring the newly decoded text by
    // itself.
    QCOMPARE(window.preview(), preview);
    QCOMPARE(window->windowTitle(), title);
    QCOMPARE(textMenu(window)->title(), QStringLiteral("&Текст"));
    QVERIFY(!switchAction->isVisible());
}

void TextMenuTest::inputsFollowTheCodePage()
{
    Window window;
    window.control<QWidget>("frmAll")->show();
    auto* search = window.control<QLineEdit>("cboInParam");
    search->setFocus();
    // Windows-1251 is the default and has no code for this character, so the input stays empty and
    // one beep sounds.
    typeText(search, QStringLiteral("中"));
    QCOMPARE(search->text(), QString());
    QCOMPARE(window.platform.beeps, 1);

    item(window, "mnuCodePage_UTF-8")->trigger();
    typeText(search, QStringLiteral("中 Ё"));
    QCOMPARE(search->text(), QStringLiteral("中 Ё"));
    // The beeps add up over the whole test. An unchanged count means that UTF-8 refused nothing.
    QCOMPARE(window.platform.beeps, 1);

    // Back to a code page that cannot hold a text already typed: refused, nothing turns into '?'.
    item(window, "mnuCodePage_windows-1251")->trigger();
    QCOMPARE(window.platform.beeps, 2);
    QCOMPARE(window->textChoice().codePage, CodePage::Utf8);
    // Triggering a checkable action moves the check mark by itself, so a refused choice has to put
    // it back on UTF-8.
    QCOMPARE(checkedIn(window, "mnuCodePage"), QStringLiteral("mnuCodePage_UTF-8"));
    QCOMPARE(search->text(), QStringLiteral("中 Ё"));

    // IBM866 does have this letter, so the next change of code page is accepted.
    search->setText(QStringLiteral("Ё"));
    item(window, "mnuCodePage_IBM866")->trigger();
    QCOMPARE(window->textChoice().codePage, CodePage::Ibm866);
    search->clear();
    typeText(search, QStringLiteral("€"));   // IBM866 has no euro sign
    QCOMPARE(search->text(), QString());
    QCOMPARE(window.platform.beeps, 3);
}

void TextMenuTest::aRunReadsAndWritesInTheChosenConvention()
{
    Folder folder;
    // The line ends are mixed on purpose. With LF chosen, the CR of the first line is not part of
    // its line end, and the last line has no end at all.
    const QByteArray source = encoded("UTF-8", QStringLiteral("Жук/жук\r\nЁж/ёж\nбез конца"));
    const QString path = folder.write(QStringLiteral("run.txt"), source);
    Window window;
    item(window, "mnuCodePage_UTF-8")->trigger();
    item(window, "mnuLineEnds_lf")->trigger();
    QVERIFY(window.open(path));
    window.control<QComboBox>("cboType")->setCurrentIndex(4);   // delete to the end of the line
    // The timer's handler is called directly, so the test need not wait for the timer to fire.
    window->Timer1_Timer();
    window.control<QLineEdit>("cboInParam")->setText(QStringLiteral("ЖУК"));
    auto* options = window.control<QListWidget>("lstInIni");
    options->setFocus();
    options->setCurrentRow(2);
    QTest::keyClick(options, Qt::Key_Space);   // ignore case
    // The answer must be ready before item 0 is checked, because checking it asks for a number.
    window.platform.answers = QStringList{QStringLiteral("2")};
    options->setCurrentRow(0);
    QTest::keyClick(options, Qt::Key_Space);   // from the second character
    window->Timer1_Timer();

    bool menuDuringRun = true;
    // The flag stays true only while the menu is enabled at each yield. The check after the run
    // therefore also fails if the run never yields.
    window.platform.onYield = [&](int) { menuDuringRun = menuDuringRun && textMenu(window)->isEnabled(); };
    QVERIFY(window.click("cmdStart"));
    QVERIFY(window.platform.messages.isEmpty());
    QVERIFY(!menuDuringRun);   // the run keeps the convention it started with
    QVERIFY(textMenu(window)->isEnabled());
    // From the second character on, the first line's "Жук" no longer matches, but "жук" after the
    // slash does, so "Жук/" remains. The CR before the line feed survives the cut. The other lines
    // have no match and come through unchanged, and the last one gains no line end.
    QCOMPARE(Folder::read(folder.path(QStringLiteral("run.ltv"))),
             encoded("UTF-8", QStringLiteral("Жук/\r\nЁж/ёж\nбез конца")));
}

void TextMenuTest::aLongUtf8LineShowsOnlyWholeCharacters()
{
    Folder folder;
    // After one ASCII letter every two-byte letter ends at an odd byte: the preview's cut of a long
    // line at an even count of bytes falls inside one.
    const QString line = QStringLiteral("a") + QString(20000, QChar(0x436));
    const QString path = folder.write(QStringLiteral("long.txt"), encoded("UTF-8", line + QStringLiteral("\n")));
    Window window;
    item(window, "mnuCodePage_UTF-8")->trigger();
    QVERIFY(window.open(path));
    // Not const, because the ellipsis is cut off below to leave only the file's own characters.
    QString shown = window.preview();
    QVERIFY(shown.endsWith(QChar(0x2026)));   // the line goes on
    shown.chop(1);
    // The lower bound keeps an almost empty preview from passing the prefix check below; the upper
    // one proves that the line was really cut.
    QVERIFY(shown.size() > 1000 && shown.size() < line.size());
    QCOMPARE(shown, line.left(shown.size()));   // no replacement character before the sign
}

// In UTF-8 the info line's size is the file's characters as `wc -m` counts them in a UTF-8
// locale; in a single-byte code page it stays the bytes.
void TextMenuTest::theInfoLineCountsCharactersOfTheCodePage()
{
    Folder folder;
    // The text mixes characters of one to four bytes. One copy has 35 characters in 60 bytes, so
    // seven copies have 245 in 420, on 14 lines. The emoji takes two QChars, so counting UTF-16
    // units would give 252.
    const QString text = QStringLiteral("Ёлка и 漢字, 😀 и ASCII\nвторая строка\n").repeated(7);
    const QByteArray bytes = encoded("UTF-8", text);
    const QString path = folder.write(QStringLiteral("utf8.txt"), bytes);
    QProcess wc;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LC_ALL overrides the other locale variables, so the count does not depend on the machine's
    // settings.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    wc.setProcessEnvironment(environment);
    wc.start(QStringLiteral("wc"), {QStringLiteral("-m"), path});
    QVERIFY(wc.waitForFinished(10000));
    // wc prints the count, a blank and the path; only the first part is a number.
    const qint64 characters = wc.readAllStandardOutput().split(' ').constFirst().trimmed().toLongLong();
    // Zero would mean that wc gave no number, and the byte count that it did not read the file as
    // UTF-8.
    QVERIFY(characters > 0 && characters < bytes.size());

    Window window;
    item(window, "mnuCodePage_UTF-8")->trigger();
    item(window, "mnuLineEnds_lf")->trigger();
    QVERIFY(window.open(path));
    QCOMPARE(window.control<QLabel>("Label7")->text(),
             QStringLiteral("Файл %1:  %2 символов,  14 строк.").arg(path).arg(characters));

    // Now each byte counts as one character, so the same file shows 420.
    item(window, "mnuCodePage_windows-1251")->trigger();
    QVERIFY(window.open(path));
    QVERIFY2(window.control<QLabel>("Label7")->text().contains(QStringLiteral(":  %1 символов,").arg(bytes.size())),
             qPrintable(window.control<QLabel>("Label7")->text()));
}

QTEST_MAIN(TextMenuTest)
#include "test_textmenu.moc"
