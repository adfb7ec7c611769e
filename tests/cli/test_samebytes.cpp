// The window and the command line over the same file with the same settings write the same
// bytes and count the same lines and operations, for each of the five operations, with either
// convention of line ends, in Windows-1251 and in UTF-8.
#include "kit/fixture.h"
#include "program.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QAction>
#include <QStringEncoder>
#include <QTest>

using namespace linotvor;
using namespace linotvor::testing;

namespace {

// Lines with what a real file holds: Cyrillic in both cases, an empty line, a lone CR, a lone LF,
// and a last line without an end.
QByteArray source(const char* codePage)
{
    QStringEncoder encoder(codePage);
    return encoder.encode(QStringLiteral("Жук/жужжит/над/лугом\r\n\r\nпросто строка\r\nЖУК/в/траве\rодна\nстрока/с LF\r\n"
                                         "a/b/cde/f/\r\n\r\n/жук/\r\nконец/без/конца"));
}

// One case, used twice: commandLine() turns it into arguments and setInWindow() into clicks and
// typed text. An empty string or list means the option is not given on the command line.
struct Settings {
    const char* name;
    // Index into both cboType's items and kOperationNames, so the two orders must agree; the table
    // uses 0 to 4.
    int type;
    QString search;
    QStringList replacements;
    QString append;
    QString cut;         // empty: no cut
    QString from;        // empty: the whole line
    QString width;
    bool ignoreCase;
};

// The list is built on the first call and lives until the program ends, so a test may hold a
// reference to a row.
const QList<Settings>& table()
{
    // In the first row the window is columns 3 to 11: in "Жук/жужжит/над/лугом" the slashes at
    // columns 4 and 11 fall inside it and take "(" and ")" in turn, while the one at column 15
    // lies outside.
    static const QList<Settings> rows{
        {"replace in a column window", 0, QStringLiteral("/"), {QStringLiteral("("), QStringLiteral(")")}, {}, {}, QStringLiteral("3"), QStringLiteral("9"), false},
        {"replace ignoring case", 0, QStringLiteral("жук"), {QStringLiteral("ЁЖ"), QStringLiteral("x")}, {}, {}, {}, {}, true},
        {"delete containing, ignoring case", 1, QStringLiteral("ЖУК"), {}, {}, {}, {}, {}, true},
        {"delete containing in a window", 1, QStringLiteral("/"), {}, {}, {}, QStringLiteral("2"), QStringLiteral("3"), false},
        {"delete empty", 2, {}, {}, {}, {}, {}, {}, false},
        {"append", 3, {}, {}, QStringLiteral(";ещё"), {}, {}, {}, false},
        {"append and cut", 3, {}, {}, QStringLiteral(";ещё"), QStringLiteral("8"), {}, {}, false},
        {"cut to the end from a column", 4, QStringLiteral("/"), {}, {}, {}, QStringLiteral("5"), {}, false},
    };
    return rows;
}

const char* const kOperationNames[] = {"replace", "delete-containing", "delete-empty", "append", "cut-to-end"};

// Leaves out the option of each unset field: the row "append and cut" gives -o append -a ;ещё
// --cut 8. The caller adds the code page, the line ends and the file name.
QStringList commandLine(const Settings& s)
{
    QStringList arguments{"-o", QLatin1String(kOperationNames[s.type])};
    if (!s.search.isEmpty())
        arguments << "-s" << s.search;
    for (const QString& replacement : s.replacements)
        arguments << "-r" << replacement;
    if (!s.append.isEmpty())
        arguments << "-a" << s.append;
    if (!s.cut.isEmpty())
        arguments << "--cut" << s.cut;
    if (!s.from.isEmpty())
        arguments << "--from" << s.from;
    if (!s.width.isEmpty())
        arguments << "--width" << s.width;
    if (s.ignoreCase)
        arguments << "--ignore-case";
    return arguments;
}

// As a user sets them: the type, the texts, the list's options through their input boxes.
void setInWindow(Window& window, const Settings& s)
{
    window.control<QComboBox>("cboType")->setCurrentIndex(s.type);
    // The handler is called directly instead of waiting for a timer, and once more below, before
    // FirstSim and LenLine are read.
    window->Timer1_Timer();
    window.control<QLineEdit>("cboInParam")->setText(s.search);
    window.control<QComboBox>("cboOutParam")->addItems(s.replacements);
    window.control<QLineEdit>("cboInParam1")->setText(s.append);
    if (!s.cut.isEmpty()) {
        // QVERIFY and QCOMPARE contain a bare return, so this helper has to stay void.
        QVERIFY(window.click("chkCut"));
        window.control<QLineEdit>("txtSmooth")->setText(s.cut);
    }
    auto* options = window.control<QListWidget>("lstInIni");
    // The answer is set before the key press because keyClick() delivers the key at once, and the
    // input box needs its answer by then. Assigning a new list also drops whatever an earlier
    // toggle left over. Space acts on the current row, hence the focus and the row first.
    auto toggle = [&](int row, const QString& answer) {
        window.platform.answers = QStringList{answer};
        options->setFocus();
        options->setCurrentRow(row);
        QTest::keyClick(options, Qt::Key_Space);
    };
    if (!s.from.isEmpty())
        toggle(0, s.from);
    if (!s.width.isEmpty())
        toggle(1, s.width);
    if (s.ignoreCase)
        toggle(2, {});
    window->Timer1_Timer();
    QCOMPARE(window->FirstSim, s.from.isEmpty() ? 1.0f : s.from.toFloat());
    if (!s.width.isEmpty())
        QCOMPARE(window->LenLine, s.width.toFloat());
    // Checked in both directions: a case that does not ignore case must find the row unchecked.
    QCOMPARE(options->item(2)->checkState() == Qt::Checked, s.ignoreCase);
}

} // namespace

class SameBytesTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs this with the test by the _data suffix and runs it first; the test then runs
    // once per data row, here 2 code pages x 2 line ends x 8 settings = 32 times.
    void windowAndCommandLineAgree_data();
    void windowAndCommandLineAgree();
};

void SameBytesTest::windowAndCommandLineAgree_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("codePage");
    QTest::addColumn<QString>("lineEnds");
    for (const char* codePage : {"windows-1251", "utf-8"})
        for (const char* lineEnds : {"crlf", "lf"})
            for (int row = 0; row < table().size(); ++row)
                QTest::addRow("%s, %s: %s", codePage, lineEnds, table()[row].name)
                    << row << QString::fromLatin1(codePage) << QString::fromLatin1(lineEnds);
}

void SameBytesTest::windowAndCommandLineAgree()
{
    QFETCH(int, row);
    QFETCH(QString, codePage);
    QFETCH(QString, lineEnds);
    const Settings& settings = table()[row];
    // Two folders, because both runs name their result text.ltv after the same text.txt and would
    // otherwise write over each other.
    Folder byWindow;
    Folder byCommandLine;
    const QByteArray bytes = source(codePage.toLatin1().constData());
    const QString windowSource = byWindow.write(QStringLiteral("text.txt"), bytes);
    byCommandLine.write(QStringLiteral("text.txt"), bytes);

    Window window(RunPacing::interactive());
    const QString codePageItem = codePage == QLatin1String("utf-8") ? QStringLiteral("mnuCodePage_UTF-8")
                                                                     : QStringLiteral("mnuCodePage_windows-1251");
    window->findChild<QAction*>(codePageItem)->trigger();
    window->findChild<QAction*>(QStringLiteral("mnuLineEnds_") + lineEnds)->trigger();
    QVERIFY(window.open(windowSource));
    setInWindow(window, settings);
    QVERIFY(window.click("cmdStart"));
    QVERIFY(window.platform.messages.isEmpty());

    // The file is passed by its bare name together with its folder, and the summary checked below
    // begins with that bare name.
    const QString folder = QFileInfo(byCommandLine.path(QStringLiteral("text.txt"))).absolutePath();
    const QStringList convention{"--codepage", codePage, "--line-ends", lineEnds};
    const clitest::Ran ran = clitest::run(commandLine(settings) + convention + QStringList{"text.txt"}, folder);
    QVERIFY2(ran.exitCode == 0, ran.err.constData());

    const QByteArray written = Folder::read(byWindow.path(QStringLiteral("text.ltv")));
    QCOMPARE(Folder::read(byCommandLine.path(QStringLiteral("text.ltv"))), written);
    QVERIFY(written != bytes);   // every row changes something
    QCOMPARE(written.endsWith("\r\n"), lineEnds == QLatin1String("crlf"));   // the last line has no end to keep
    // Only the count may remain here, since it goes into the expected summary as text.
    const QString count = window.control<QLabel>("lblZameny")->text().chopped(4).trimmed();
    // The two-argument arg() fills %1 and %2 together, then each single arg() takes the lowest
    // marker left, %3 and then %4. For utf-8 and lf the line begins "text.txt: UTF-8, LF: ". The
    // closing comma keeps a count of 1 from matching 12.
    const QString expected = QStringLiteral("\ntext.txt: %1, %2: строк прочитано %3, операций %4, ")
                                 .arg(codePage == QLatin1String("utf-8") ? QStringLiteral("UTF-8") : QStringLiteral("Windows-1251"),
                                      lineEnds == QLatin1String("lf") ? QStringLiteral("LF") : QStringLiteral("CR LF"))
                                 .arg(window->OutNumLine)
                                 .arg(count);
    // The added line break lets the summary match even as the very first line of the error output;
    // what follows the operation count is not compared.
    QVERIFY2(QString::fromUtf8("\n" + ran.err).contains(expected), ran.err.constData());
}

QTEST_MAIN(SameBytesTest)
#include "test_samebytes.moc"
