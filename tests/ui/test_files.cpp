// The source and result files: opening (caption, info line, preview), the line count, and
// replacing the source by the result without ever losing either.
#include "common/texts.h"
#include "kit/fixture.h"
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QWindow>
#include <unistd.h>

using namespace linotvor;
using namespace linotvor::testing;

namespace {

// Drives the main window through opening a source, counting its lines, running a conversion and
// renaming the result over the source, with real files in a temporary work folder. The helpers
// build file contents and the expected title and info line, so a test compares whole strings. File
// choices and messages pass through the window's scripted platform, which also lets a test act in
// the middle of a count. A rename needs a result first, so those tests open, run "delete empty
// lines", show the button and only then click it.
QByteArray numberedLines(int count, const char* prefix = "line")
{
    QByteArray bytes;
    // Numbers start at 1 and each line ends in CR LF. With the prefix "new" a one-digit line takes
    // 3 + 1 + 2 = 6 bytes, and the expected sizes such as 4 * 6 count on that.
    for (int line = 1; line <= count; ++line)
        bytes += prefix + QByteArray::number(line) + "\r\n";
    return bytes;
}

// The title as the window system shows it.
QString shownTitle(Window& window)
{
    return window->windowHandle() ? window->windowHandle()->title() : window->windowTitle();
}

QString infoLine(const QString& path, int size, int lines)
{
    // The arguments are filled in one after another, so a path that itself held a percent sign and
    // a digit would be altered by the next arg. Size is the file's byte count, line ends included.
    return QStringLiteral("Файл %1:  %2 символов,  %3 строк.").arg(path).arg(size).arg(lines);
}

// A run of "delete empty lines" into the window's result, so that Rename has a result to offer.
void runDeletingEmptyLines(Window& window)
{
    // The current index selects the operation, so it has to be set before the start. The callers
    // look at the result straight after cmdStart_Click returns.
    window.control<QComboBox>("cboType")->setCurrentIndex(2);
    window->cmdStart_Click();
}

QString label(const Window& window, const char* name)
{
    return window.control<QLabel>(name)->text();
}

} // namespace

class FilesTest : public QObject {
    Q_OBJECT

private slots:
    void openDescribesTheSource_data();
    void openDescribesTheSource();
    void openAsksTheDialogWithItsTitleAndFilter();
    void cancelAfterAChoiceOpensThatFileAgain();
    void cancelWithNoChoiceLeavesEmptyPaths();
    void unusableSources_data();
    void unusableSources();
    void secondFileOpensAtTheSameFirstLine();
    void openDuringACountEndsTheCount();
    void renameReplacesTheSourceKeepingItsPermissions();
    void renameFailuresKeepBothFiles_data();
    void renameFailuresKeepBothFiles();
};

// Each row gives a file name, the result name derived from it, the raw bytes, the line count and
// the first page of the preview.
void FilesTest::openDescribesTheSource_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("resultName");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("page");
    QTest::newRow("three letters, no line end") << QStringLiteral("a.txt") << QStringLiteral("a.ltv") << QByteArray("abc") << 1 << QStringLiteral("abc");
    QTest::newRow("three letters and CR LF") << QStringLiteral("a.txt") << QStringLiteral("a.ltv") << QByteArray("abc\r\n") << 1 << QStringLiteral("abc");
    // Only CR LF ends a line, so these six bytes are one line, and the preview shows each lone
    // line feed as the visible symbol U+240A.
    QTest::newRow("line feeds alone end no line") << QStringLiteral("lf.txt") << QStringLiteral("lf.ltv") << QByteArray("a\nb\nc\n") << 1 << QStringLiteral("a\u240Ab\u240Ac\u240A");
    QTest::newRow("two CR LF: an empty last line") << QStringLiteral("two.txt") << QStringLiteral("two.ltv") << QByteArray("a\r\n\r\n") << 2 << QStringLiteral("a\n");
    // The last three characters are exchanged for "ltv" whether or not they are an extension:
    // "readme" becomes "rea" + "ltv". Seven lines also show that the preview stops after five.
    QTest::newRow("no extension") << QStringLiteral("readme") << QStringLiteral("realtv") << numberedLines(7) << 7
                                  << QStringLiteral("line1\nline2\nline3\nline4\nline5");
    QTest::newRow("upper case") << QStringLiteral("A.TXT") << QStringLiteral("A.ltv") << QByteArray("x") << 1 << QStringLiteral("x");
    // Qt treats "[*]" in a window title as the place of its modified marker. The row checks that
    // such a file name still reaches the shown title whole.
    QTest::newRow("a star in brackets") << QStringLiteral("a[*].txt") << QStringLiteral("a[*].ltv") << QByteArray("x") << 1 << QStringLiteral("x");
    // The content is a Windows-1251 byte, 0xC6 for "Ж", while the name is Cyrillic text in its own
    // right; the info line must count 3 characters, CR LF included.
    QTest::newRow("Cyrillic name") << QStringLiteral("отчёт.тхт") << QStringLiteral("отчёт.ltv") << QByteArray("\xc6\r\n") << 1 << QStringLiteral("Ж");
}

void FilesTest::openDescribesTheSource()
{
    QFETCH(QString, name);
    QFETCH(QString, resultName);
    QFETCH(QByteArray, bytes);
    QFETCH(int, lines);
    QFETCH(QString, page);
    Folder folder;
    const QString source = folder.write(name, bytes);
    const QString result = folder.path(resultName);
    Window window;
    // Leftovers of an earlier run are planted first; otherwise the 0% and 0 раз expected below
    // could simply be the labels' starting values.
    window.control<QLabel>("lblOst")->setText(QStringLiteral("42%"));
    window.control<QLabel>("lblZameny")->setText(QStringLiteral(" 7 раз"));
    QVERIFY(window.open(source));

    QCOMPARE(window->cldFileName.FileName, source);
    QCOMPARE(window->NewFileName, result);
    QCOMPARE(shownTitle(window), QStringLiteral("Линотвор: извращаем из ") + source + QStringLiteral(" в ") + result);
    QCOMPARE(label(window, "Label7"), infoLine(source, int(bytes.size()), lines));
    QVERIFY(!window.control<QWidget>("frmAll")->isHidden());
    QCOMPARE(label(window, "lblOst"), QStringLiteral("0%"));
    QCOMPARE(label(window, "lblZameny"), QStringLiteral("0 раз"));
    QCOMPARE(window->ViewFileName, source);
    QCOMPARE(window.preview(), page);
    QVERIFY(window.control<QWidget>("cmdTxtView")->isEnabled());
}

void FilesTest::openAsksTheDialogWithItsTitleAndFilter()
{
    Window window;
    QVERIFY(window.cancelOpen());
    QCOMPARE(window.platform.choices.size(), 1);
    QCOMPARE(window.platform.choices[0].title, QStringLiteral("Файл для чтения"));
    QCOMPARE(window.platform.choices[0].filter, QStringLiteral("Текстовые (*.txt);;Все файлы (*)"));
}

void FilesTest::cancelAfterAChoiceOpensThatFileAgain()
{
    Folder folder;
    const QString source = folder.write(QStringLiteral("a.txt"), numberedLines(3));
    Window window;
    QVERIFY(window.open(source));
    // The stale labels and the rewritten file make a real second open visible. Only a fresh count
    // and read can give 24 characters, 4 lines and the "new" preview.
    window.control<QLabel>("Label7")->setText(QStringLiteral("Файл  не найден..."));
    window.control<QLabel>("lblOst")->setText(QStringLiteral("100%"));
    folder.write(QStringLiteral("a.txt"), numberedLines(4, "new"));

    QVERIFY(window.cancelOpen());
    QCOMPARE(window->cldFileName.FileName, source);
    QCOMPARE(window->NewFileName, folder.path(QStringLiteral("a.ltv")));
    QCOMPARE(label(window, "Label7"), infoLine(source, 4 * 6, 4));
    QCOMPARE(label(window, "lblOst"), QStringLiteral("0%"));
    QCOMPARE(window.preview(), QStringLiteral("new1\nnew2\nnew3\nnew4"));
}

void FilesTest::cancelWithNoChoiceLeavesEmptyPaths()
{
    Window window;
    QVERIFY(window.cancelOpen());
    QCOMPARE(window->cldFileName.FileName, QString());
    QCOMPARE(window->NewFileName, QString());
    // Both paths are empty, so the title keeps just the blanks around them: two after "из" and one
    // after "в".
    QCOMPARE(window->windowTitle(), QStringLiteral("Линотвор: извращаем из  в "));
    // With no file to count, the counting text stays in the info line, as no result comes to
    // replace it.
    QCOMPARE(label(window, "Label7"), QString::fromUtf8(linotvor::testing::kCounting));
    QVERIFY(!window.control<QWidget>("frmAll")->isHidden());
    QCOMPARE(label(window, "lblOst"), QStringLiteral("0%"));
    QCOMPARE(label(window, "lblZameny"), QStringLiteral("0 раз"));
    QCOMPARE(window.preview(), QString());
    QVERIFY(window.control<QWidget>("cmdTxtView")->isEnabled());
    QVERIFY(!window.control<QWidget>("vsOutFileReadPos")->isEnabled());
}

void FilesTest::unusableSources_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("resultName");
    QTest::newRow("one character") << QStringLiteral("a") << QStringLiteral("");
    // Both short names have fewer than the three characters that "ltv" would replace, so the
    // result path is expected to stay empty.
    QTest::newRow("two characters") << QStringLiteral("/x") << QStringLiteral("");
    QTest::newRow("empty file") << QStringLiteral("empty") << QStringLiteral("empty.ltv");
    QTest::newRow("missing file") << QStringLiteral("missing") << QStringLiteral("missing.ltv");
    QTest::newRow("a folder") << QStringLiteral("folder") << QStringLiteral("folder.ltv");
    QTest::newRow("no permission to read") << QStringLiteral("unreadable") << QStringLiteral("unreadable.ltv");
}

void FilesTest::unusableSources()
{
    QFETCH(QString, kind);
    QFETCH(QString, resultName);
    Folder folder;
    // This path also serves the "missing" row, for which nothing is created on purpose.
    QString source = folder.path(kind + QStringLiteral(".txt"));
    if (kind == QLatin1String("a") || kind == QLatin1String("/x"))
        source = kind;
    else if (kind == QLatin1String("empty"))
        folder.write(kind + QStringLiteral(".txt"), {});
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(source));
    else if (kind == QLatin1String("unreadable")) {
        if (runningAsRoot())
            QSKIP("root reads every file");
        folder.write(kind + QStringLiteral(".txt"), "abc\r\n");
        QVERIFY(QFile::setPermissions(source, QFileDevice::WriteOwner));
    }
    Window window;
    // Opening counts as done even for a source that cannot be read. The outcome shows in the
    // counting text that stays and in the empty preview, while the settings still appear.
    QVERIFY(window.open(source));

    QCOMPARE(window->NewFileName, resultName.isEmpty() ? QString() : folder.path(resultName));
    QCOMPARE(label(window, "Label7"), QString::fromUtf8(linotvor::testing::kCounting));
    QVERIFY(!window.control<QWidget>("frmAll")->isHidden());
    QCOMPARE(label(window, "lblOst"), QStringLiteral("0%"));
    QCOMPARE(label(window, "lblZameny"), QStringLiteral("0 раз"));
    QCOMPARE(window.preview(), QString());
    QVERIFY(window.control<QWidget>("cmdTxtView")->isEnabled());
}

void FilesTest::secondFileOpensAtTheSameFirstLine()
{
    Folder folder;
    Window window;
    QVERIFY(window.open(folder.write(QStringLiteral("first.txt"), numberedLines(50))));
    auto* scroll = window.control<QScrollBar>("vsOutFileReadPos");
    scroll->setValue(40);
    QVERIFY(window.open(folder.write(QStringLiteral("second.txt"), numberedLines(50, "second"))));
    QCOMPARE(scroll->value(), 40);
    QCOMPARE(scroll->maximum(), 100);
    QCOMPARE(window.preview(), QStringLiteral("second40\nsecond41\nsecond42\nsecond43\nsecond44"));
}

void FilesTest::openDuringACountEndsTheCount()
{
    Folder folder;
    const QString first = folder.write(QStringLiteral("first.txt"), numberedLines(100));
    const QString second = folder.write(QStringLiteral("second.txt"), numberedLines(3, "second"));
    Window window;
    bool clicked = false;
    // The second open runs nested inside the first one's count. The flag limits it to one, and a
    // failed QVERIFY in here leaves only the lambda, which is why clicked is checked again
    // outside.
    window.platform.onYield = [&](int yield) {
        if (yield == 5 && !clicked) {   // the fifth line of the first count
            clicked = true;
            // The choice must be queued before the click, because the dialog asks for it during
            // the click.
            window.platform.chosenFiles.push_back(second);
            QVERIFY(window.click("cmdOpen"));
        }
    };
    // This call returns after the nested open has finished, so the checks below also prove that
    // the first open does not write its own file back over the second's.
    QVERIFY(window.open(first));

    QVERIFY(clicked);
    // The interrupted count gave nothing: the info line is the second open's.
    QCOMPARE(label(window, "Label7"), infoLine(second, 3 * 9, 3));
    QCOMPARE(window->cldFileName.FileName, second);
    QCOMPARE(window.preview(), QStringLiteral("second1\nsecond2\nsecond3"));
}

void FilesTest::renameReplacesTheSourceKeepingItsPermissions()
{
    Folder folder;
    // The blank last line makes source and result differ: 16 bytes in 3 lines before, 14 bytes in
    // 2 lines after. Equal contents could not show that the rename took place.
    const QString source = folder.write(QStringLiteral("a.txt"), numberedLines(2, "done") + "\r\n");
    // Owner read and write plus group read, set explicitly so that the check after the rename has
    // a known pattern to find.
    QVERIFY(QFile::setPermissions(source, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    Window window;
    QVERIFY(window.open(source));
    const QString caption = window->windowTitle();
    const QString info = label(window, "Label7");
    runDeletingEmptyLines(window);
    const QString result = folder.path(QStringLiteral("a.ltv"));
    QCOMPARE(Folder::read(result), numberedLines(2, "done"));
    window.control<QWidget>("cmdReName")->show();   // as the refresh does for the run's result

    QVERIFY(window.click("cmdReName"));
    QCOMPARE(Folder::read(source), numberedLines(2, "done"));
    QVERIFY(!Folder::exists(result));
    // Qt also reports the rights of the current user, which depend on who runs the test, so those
    // two flags are masked out before comparing.
    QCOMPARE(QFile::permissions(source) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    QCOMPARE(label(window, "lblOst"), QStringLiteral("0%"));
    QCOMPARE(label(window, "lblZameny"), QStringLiteral("0 раз"));
    QCOMPARE(window->windowTitle(), caption);
    // The info line tells what the source holds now: the result's size and lines.
    QVERIFY(label(window, "Label7") != info);
    QCOMPARE(label(window, "Label7"), infoLine(source, static_cast<int>(Folder::read(source).size()), 2));
    QVERIFY(window.platform.messages.isEmpty());
}

void FilesTest::renameFailuresKeepBothFiles_data()
{
    // The strings are keys that the test compares literally to prepare its obstacle. A misspelt
    // key prepares none, and the expected error message then fails to appear.
    QTest::addColumn<QString>("failure");
    QTest::newRow("result gone") << QStringLiteral("result gone");
    QTest::newRow("source replaced by a folder") << QStringLiteral("source is a folder");
    QTest::newRow("result path is the source") << QStringLiteral("same file");
    QTest::newRow("read-only source folder") << QStringLiteral("read-only folder");
    QTest::newRow("source made read-only by its owner") << QStringLiteral("read-only source");
}

void FilesTest::renameFailuresKeepBothFiles()
{
    QFETCH(QString, failure);
    if (failure == QLatin1String("read-only folder") && runningAsRoot())
        QSKIP("root writes into every folder");
    Folder folder;
    const QString sub = folder.path(QStringLiteral("work"));
    QVERIFY(QDir().mkpath(sub));
    // Exchanging the last three letters of "a.ltv" for "ltv" gives the same path, so here source
    // and result are one file.
    const bool same = failure == QLatin1String("same file");
    const QString source = sub + (same ? QStringLiteral("/a.ltv") : QStringLiteral("/a.txt"));
    const QString result = sub + QStringLiteral("/a.ltv");
    // The source has 29 bytes and the result 27, without the blank line, so the comparisons at the
    // end can tell which content lies under which name.
    const QByteArray sourceBytes = numberedLines(3, "source") + "\r\n";
    const QByteArray resultBytes = numberedLines(3, "source");
    folder.write(QStringLiteral("work/") + QFileInfo(source).fileName(), sourceBytes);
    Window window;
    QVERIFY(window.open(source));
    QCOMPARE(window->NewFileName, result);
    runDeletingEmptyLines(window);
    if (!same)
        QCOMPARE(Folder::read(result), resultBytes);
    window.platform.messages.clear();   // the run's own refusal of a result that is its source

    if (failure == QLatin1String("result gone"))
        QVERIFY(QFile::remove(result));
    if (failure == QLatin1String("source is a folder")) {
        QVERIFY(QFile::remove(source));
        // The folder that takes the source's name is not empty, and finding "inside" later shows
        // that the rename left it alone.
        QVERIFY(QDir().mkpath(source + QStringLiteral("/inside")));
    }
    // Without write permission on the folder no name in it can be created, replaced or removed,
    // though both files stay readable.
    if (failure == QLatin1String("read-only folder"))
        QVERIFY(QFile::setPermissions(sub, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // On Unix a rename needs rights on the folder, not on the file replaced, so the system alone
    // would let this one through. The refusal has to come from the source's own permissions.
    if (failure == QLatin1String("read-only source"))
        QVERIFY(QFile::setPermissions(source, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    window.control<QWidget>("cmdReName")->show();
    QVERIFY(window.click("cmdReName"));
    // Write access returns before the comparisons, since a failed one leaves the test at once and
    // would leave the folder locked. For the other rows this changes nothing that is checked.
    QFile::setPermissions(sub, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QCOMPARE(window.platform.messages.size(), 1);
    const ScriptedPlatform::Message& message = window.platform.messages[0];
    QCOMPARE(message.title, QStringLiteral("Ошибка переименования файла:"));
    QCOMPARE(message.icon, MessageIcon::Error);
    QVERIFY2(message.text.contains(source) && message.text.contains(result), qPrintable(message.text));
    // The reason in the user's words: no function names, no system text.
    const QString reason = message.text.section(QString::fromUtf8(linotvor::testing::kReasonLead), 1);
    // The section after the lead is empty if the lead itself is missing, so the first condition
    // covers that too. Any Latin letter would betray a function name or an English system text.
    QVERIFY2(!reason.isEmpty() && !reason.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))), qPrintable(reason));
    // The test itself removed the result in this case, so only the source is left to compare.
    if (failure == QLatin1String("result gone")) {
        QCOMPARE(Folder::read(source), sourceBytes);
    } else if (failure == QLatin1String("source is a folder")) {
        QVERIFY(QFileInfo(source + QStringLiteral("/inside")).isDir());
        QCOMPARE(Folder::read(result), resultBytes);
    } else if (same) {
        QCOMPARE(Folder::read(source), sourceBytes);
    } else {
        QCOMPARE(Folder::read(source), sourceBytes);
        QCOMPARE(Folder::read(result), resultBytes);
    }
}

QTEST_MAIN(FilesTest)
#include "test_files.moc"
