// The manual page as man renders it and the bash completion as bash runs it, both against what
// the built program's --help says.
#include "program.h"
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

using namespace clitest;

namespace {

// Runs a program to its end and returns its standard output. The given variables are laid over the
// system environment and replace those of the same name. A failure is only logged, so the caller
// must judge the output it gets.
QByteArray output(const QString& program, const QStringList& arguments, const QMap<QString, QString>& environment = {})
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (auto it = environment.begin(); it != environment.end(); ++it)
        env.insert(it.key(), it.value());
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    process.waitForFinished();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        qWarning("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
    return process.readAllStandardOutput();
}

// Every long option --help lists.
QSet<QString> optionsOfHelp()
{
    QTemporaryDir folder;
    const Ran help = run({"--help"}, folder.path());
    QSet<QString> options;
    // Matches a line indented by two spaces, with or without a short form. "  -o, --operation"
    // gives "--operation", and so does a line with padding in place of "-o, ". Without the
    // multiline option ^ would match only at the start of the whole text.
    const QRegularExpression option(QStringLiteral("^  (?:-\\w, )?\\s*(--[a-z-]+)"), QRegularExpression::MultilineOption);
    for (const QRegularExpressionMatch& match : option.globalMatch(QString::fromUtf8(help.out)))
        options.insert(match.captured(1));
    return options;
}

// What bash completes for the words typed so far, the last one being completed.
QStringList completed(const QStringList& words)
{
    // Sets up by hand what bash prepares before it calls a completion function. For {"-o", "de"}
    // the array is (linotvor '-o' 'de') and COMP_CWORD is 2. The command itself is word 0, so the
    // number of words is also the index of the last one.
    QString script = QStringLiteral("source '%1'; COMP_WORDS=(linotvor").arg(QStringLiteral(LINOTVOR_COMPLETION));
    for (const QString& word : words)
        script += QStringLiteral(" '%1'").arg(word);
    script += QStringLiteral("); COMP_CWORD=%1; _linotvor; printf '%s\\n' \"${COMPREPLY[@]}\"").arg(words.size());
    // With an empty COMPREPLY printf still prints one line break. Skipping empty parts turns that
    // into an empty list, which the row that expects no offer needs.
    return QString::fromUtf8(output(QStringLiteral("bash"), {QStringLiteral("-c"), script})).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

// The program's --help is the reference: options read from it must turn up in the rendered page
// and among the completions, so an option added to the help alone fails here.
class ManualTest : public QObject {
    Q_OBJECT

private slots:
    void theManualPageRendersEveryOption();
    void bashCompletesOptionsAndTheirWords_data();
    void bashCompletesOptionsAndTheirWords();
};

void ManualTest::theManualPageRendersEveryOption()
{
    if (QStandardPaths::findExecutable(QStringLiteral("man")).isEmpty())
        QSKIP("man (man-db) is not installed");
    const QSet<QString> options = optionsOfHelp();
    // If the pattern stopped matching the help, the set would be empty and the loop over it below
    // would pass without checking anything. The lower bound and one known name prevent that.
    QVERIFY2(options.size() >= 15 && options.contains(QStringLiteral("--codepage")), qPrintable(QStringList(options.values()).join(' ')));
    QProcess man;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The page is in Russian and needs a UTF-8 locale. The fixed width makes line breaks
    // independent of the tester's terminal, and an empty MAN_KEEP_FORMATTING switches off a value
    // the tester may have set.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("MANWIDTH"), QStringLiteral("100"));
    env.insert(QStringLiteral("MAN_KEEP_FORMATTING"), QString());
    man.setProcessEnvironment(env);
    // With -l man takes the path of a page file instead of searching the installed pages.
    man.start(QStringLiteral("man"), {QStringLiteral("-l"), QStringLiteral(LINOTVOR_MANUAL)});
    QVERIFY(man.waitForFinished());
    // Bold text may arrive as a letter, a backspace and the letter again, and underlining as "_",
    // a backspace and the letter. Removing each character with the backspace after it leaves the
    // plain letter.
    const QString page = QString::fromUtf8(man.readAllStandardOutput()).remove(QRegularExpression(QStringLiteral(".\\x08")));
    const QByteArray warnings = man.readAllStandardError();
    QCOMPARE(man.exitCode(), 0);
    // The formatter can complain about the markup and man still return 0, so standard error has to
    // be empty as well.
    QVERIFY2(warnings.isEmpty(), warnings.constData());
    // A line break on both sides means the heading stands alone on its line, so the same word in
    // running text does not count.
    for (const char* section : {"НАЗВАНИЕ", "ОБЗОР", "ОПИСАНИЕ", "ПАРАМЕТРЫ", "КОДИРОВКИ И КОНЦЫ СТРОК", "КОД ВЫХОДА", "ПРИМЕРЫ", "ФАЙЛЫ"})
        QVERIFY2(page.contains(QLatin1Char('\n') + QString::fromUtf8(section) + QLatin1Char('\n')), section);
    for (const QString& option : options)
        QVERIFY2(page.contains(option), qPrintable(option));
    for (const char* operation : {"replace", "delete-containing", "delete-empty", "append", "cut-to-end"})
        QVERIFY2(page.contains(QLatin1String(operation)), operation);
    // An unescaped "-" in roff may be rendered as a typographic hyphen, and a command copied from
    // the page would then fail.
    QVERIFY(page.contains(QStringLiteral("linotvor -o delete-containing -s license -i gpl.txt")));   // a minus stays a minus
}

void ManualTest::bashCompletesOptionsAndTheirWords_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("a long option") << QStringList{"--code"} << QStringList{"--codepage"};
    QTest::newRow("options after a file") << QStringList{"a.txt", "--ren"} << QStringList{"--rename"};
    QTest::newRow("operations") << QStringList{"-o", "de"} << QStringList{"delete-containing", "delete-empty"};
    // An empty last word means nothing has been typed yet, so every value of the option is
    // expected.
    QTest::newRow("code pages") << QStringList{"--codepage", ""} << QStringList{"auto", "utf-8", "windows-1251", "koi8-r", "ibm866"};
    QTest::newRow("line ends") << QStringList{"--line-ends", "c"} << QStringList{"crlf"};
    // --search takes free text, so a "-" after it is the beginning of that text and must not bring
    // up the options.
    QTest::newRow("a text: nothing offered") << QStringList{"--search", "-"} << QStringList{};
}

void ManualTest::bashCompletesOptionsAndTheirWords()
{
    QFETCH(QStringList, words);
    QFETCH(QStringList, expected);
    if (QStandardPaths::findExecutable(QStringLiteral("bash")).isEmpty())
        QSKIP("bash is not installed");
    QStringList got = completed(words);
    // The order of the offers does not matter, but sorting keeps duplicates, so a word offered
    // twice still fails.
    got.sort();
    expected.sort();
    QCOMPARE(got, expected);
    if (words.size() == 1 && words[0] == QLatin1String("--"))
        return;
    // Every option --help lists is offered.
    QStringList all = completed({"--"});
    // This goes one way: an option missing from the completion fails, while an extra word in the
    // completion is not noticed here.
    for (const QString& option : optionsOfHelp())
        QVERIFY2(all.contains(option), qPrintable(option));
}

// The tests only start other programs and read their output, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(ManualTest)
#include "test_manual.moc"
