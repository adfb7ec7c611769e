// Search by pattern (-E) and every occurrence (-g) through the built program, each row's lines
// written in its code page and line ends and compared byte for byte with the plain model
// (common/patternmodel.h, PCRE2's own reading on the text as UTF-8); then what is refused.
#include "common/patternmodel.h"
#include "program.h"
#include <QStringDecoder>
#include <QStringEncoder>

using namespace clitest;
using linotvor::testing::ModelResult;
using linotvor::testing::ModelSettings;
using linotvor::testing::PatternModel;

namespace {

// One table row describes both sides of a comparison: argumentsOf() turns it into a command line
// and matchesTheModel() copies it into ModelSettings. A field added here has to reach both, or the
// program and the model work on different questions.
struct Row {
    const char* name;
    const char* codePage;          // as --codepage takes it
    const char* lineEnds;          // crlf or lf
    int operation;                 // 0, 1 or 4
    bool regex;
    const char* pattern;           // UTF-8
    std::vector<const char*> entries;
    int first, width;              // the window; 1 and 0 for none
    bool ignoreCase, every;
    std::vector<const char*> lines;   // UTF-8; in a UTF-8 row, any bytes
};

// Indexed by Row::operation. The empty strings at 2 and 3 only hold their places so that 4 lands
// on cut-to-end; no row uses them.
const char* const kOperations[] = {"replace", "delete-containing", "", "", "cut-to-end"};

// Built once, on the first call, and kept until the program ends, so references and name pointers
// into it stay valid while Qt Test walks the rows. Literals such as "a\xFF" "bb" are split on
// purpose: a \x escape takes in all hex digits that follow, and an unsplit b would become part of
// the number.
const std::vector<Row>& rows()
{
    // clang-format off
    static const std::vector<Row> table{
        {"groups swapped in every occurrence", "utf-8", "crlf", 0, true, "(\\w+)=(\\w+)", {"$2=$1"}, 1, 0, false, true,
         {"a=b c=d", "ключ=значение", "none"}},
        {"named groups, $0 and dollars", "utf-8", "lf", 0, true, "(?<key>\\w+): (?<v>\\d+)", {"${v}$$ ${key} [$0]"}, 1, 0,
         false, false, {"price: 10", "x: y"}},
        {"the list in turn, then the last entry for the rest", "windows-1251", "crlf", 0, true, "\\d+", {"<", ">", "#"},
         1, 0, false, true, {"1 2 3 4 5", "7", ""}},
        {"without every occurrence the rest stays", "windows-1251", "crlf", 0, true, "\\d+", {"<", ">", "#"}, 1, 0, false,
         false, {"1 2 3 4 5"}},
        {"empty matches take no entry", "utf-8", "crlf", 0, true, "x*", {"-"}, 1, 0, false, true, {"abxxc", "xx", "abc"}},
        {"only empty matches: nothing replaced", "utf-8", "crlf", 0, true, "\\b", {"|"}, 1, 0, false, true, {"ab cd"}},
        {"a non-empty branch after an empty one", "utf-8", "crlf", 0, true, "x*|ab", {"-"}, 1, 0, false, true, {"ab ab"}},
        {"every occurrence never inside its own output", "utf-8", "crlf", 0, true, "a", {"aa"}, 1, 0, false, true,
         {"aaa", "bab"}},
        {"an entry that makes a match is found by the next entry", "utf-8", "crlf", 0, true, "ab", {"ab", "X"}, 1, 0,
         false, false, {"ab"}},
        {"a group that took no part is empty", "utf-8", "crlf", 0, true, "(a)|b", {"[$1]"}, 1, 0, false, true, {"ab"}},
        {"^ is the window's first column", "utf-8", "crlf", 0, true, "^\\w", {"#"}, 3, 0, false, true, {"abcd", "ю́жный"}},
        {"$ is the window's last column", "windows-1251", "crlf", 0, true, "\\w$", {"#"}, 1, 3, false, true,
         {"abcdef", "ab"}},
        {"a match lies wholly inside the window", "utf-8", "crlf", 4, true, "cd", {}, 1, 3, false, false, {"abcdef"}},
        {"every occurrence within the window only", "utf-8", "crlf", 0, true, "\\d", {"#"}, 2, 5, false, true,
         {"123456789", "12"}},
        {"comment lines with leading blanks", "windows-1251", "crlf", 1, true, "^\\s*#", {}, 1, 0, false, false,
         {"   # комментарий", "x#y", "#", "", "\t#"}},
        {"an empty match holds the line", "utf-8", "lf", 1, true, "^$", {}, 1, 0, false, false, {"", "a", ""}},
        {"cut at = with any blanks", "koi8-r", "crlf", 4, true, "\\s*=", {}, 1, 0, false, false,
         {"ключ = значение", "k=v", "нет"}},
        {"cut at an empty match at the end", "utf-8", "crlf", 4, true, "$", {}, 1, 0, false, false, {"abc"}},
        {"ignoring case in Windows-1251 by the class tables", "windows-1251", "crlf", 0, true, "при[в]ет", {"Ура"}, 1, 0,
         true, true, {"ПРИВЕТ и Привет и приВЕТ", "Ёж ёж"}},
        {"ignoring case of a plain text in disguise", "windows-1251", "crlf", 0, true, "привет", {"Ура"}, 1, 0, true, true,
         {"ПРИВЕТ и Привет"}},
        {"Cyrillic letters are \\w in KOI8-R", "koi8-r", "crlf", 0, true, "\\w+", {"<$0>"}, 1, 0, false, true,
         {"Съешь же ещё, 42 булки"}},
        {"ignoring case in IBM866", "ibm866", "lf", 0, true, "[а-я]+", {"_"}, 1, 0, true, true, {"ЁЛКА ёлка 1"}},
        {"upper-case letters by their class in Windows-1251", "windows-1251", "crlf", 0, true, "[[:upper:]]", {"*"}, 1, 0,
         false, true, {"АбВгЁё Zz"}},
        {"Unicode properties in UTF-8", "utf-8", "crlf", 0, true, "\\p{Lu}", {"_"}, 1, 0, false, true,
         {"Ärger Ωmega Ёж"}},
        {"ignoring case by Unicode in UTF-8", "utf-8", "crlf", 0, true, "ПРИВЕТ", {"hi"}, 1, 0, true, true,
         {"привет Привет"}},
        {"invalid UTF-8 carried through", "utf-8", "crlf", 0, true, "b+", {"X"}, 1, 0, false, true,
         {"a\xFF" "bb\xC0\x80" "b\xED\xA0\x80"}},
        {"an invalid byte matches nothing", "utf-8", "crlf", 1, true, "a.b", {}, 1, 0, false, false,
         {"a\xFF" "b", "a\xE2\x82" "b", "aЖb"}},
        {"a lone CR stays in a line of LF", "utf-8", "lf", 0, true, "a\\sb", {"+"}, 1, 0, false, true, {"a\rb a b"}},
        {"a lone LF stays in a line of CR LF", "windows-1251", "crlf", 0, true, "a\\nb", {"+"}, 1, 0, false, true,
         {"a\nb"}},
        {"plain text: every ; of a CSV", "windows-1251", "crlf", 0, false, ";", {", "}, 1, 0, false, true,
         {"a;b;c;d", ";;", "нет"}},
        {"plain text: metacharacters are themselves", "utf-8", "crlf", 0, false, "a.c", {"X"}, 1, 0, false, true,
         {"abc a.c a.c"}},
        {"plain text: dollars are themselves", "utf-8", "crlf", 0, false, "$1", {"$$"}, 1, 0, false, true, {"$1 $1"}},
        {"plain text: every occurrence ignoring case", "windows-1251", "lf", 0, false, "аб", {"x"}, 1, 0, true, true,
         {"АбаБаб"}},
        {"plain text: the list, then every occurrence", "utf-8", "crlf", 0, false, "/", {"(", ")", "-"}, 1, 0, false,
         true, {"a/b/c/d/e", "a/b"}},
        {"plain text: every occurrence in a window", "koi8-r", "crlf", 0, false, "ж", {"Ж"}, 3, 4, false, true,
         {"жжжжжжжж"}},
        {"pattern without metacharacters on the plain path", "utf-8", "crlf", 0, true, "ab", {"$$"}, 1, 0, false, true,
         {"abab"}},
        {"the whole match of a pattern without metacharacters", "utf-8", "crlf", 0, true, " ", {"ab$0"}, 1, 0, false,
         true, {"\xFF" "ж\xFF 1 b"}},
        {"the whole match ignoring case is the line's", "windows-1251", "crlf", 0, true, "ёж", {"<${0}>"}, 1, 0, true,
         true, {"Ёж ёЖ еж"}},
        {"an empty match where the window begins at a stray byte", "utf-8", "crlf", 4, true, "\\s?", {}, 3, 0, false,
         false, {"ж\xE2\x82Ж", "ab\x82 c", "ab\xFF c"}},
        {"$ past stray bytes at the end", "utf-8", "lf", 4, true, "\\s*$", {}, 1, 0, false, false,
         {"ab \xFF", "a\xE2\x82", "a "}},
        {"plain text ignoring case in UTF-8 in a window", "utf-8", "crlf", 0, false, "ж", {""}, 5, 5, true, false,
         {"bЖAЖbb/Ж /Ж "}},
        {"^ where the window begins at a stray byte", "utf-8", "crlf", 1, true, "^", {}, 2, 0, false, false,
         {"a\x82 b", "a"}},
        {"\\z past a truncated character", "utf-8", "lf", 4, true, "\\z", {}, 1, 0, false, false, {"ab\xE2\x82", "ab"}},
    };
    // clang-format on
    return table;
}

// Gives a line the bytes it has in the row's code page. Both the input and the model's answer pass
// through here, so the two sides of the comparison are encoded alike.
QByteArray encoded(const char* codePage, const QByteArray& utf8)
{
    // Going through QString would turn each invalid byte into a replacement character, and the
    // rows that carry a stray \xFF or a cut-off character would no longer test it. The QByteArray
    // makes this a comparison of text, not of pointers.
    if (QByteArray(codePage) == "utf-8")
        return utf8;   // as it is, invalid bytes included
    // A fresh encoder for each call, so no conversion state passes from one line to the next.
    QStringEncoder encoder(codePage);
    return encoder.encode(QString::fromUtf8(utf8));
}

// Options that a row leaves at their neutral value are left out, not spelled out, so those rows
// run the program's own defaults as well.
QStringList argumentsOf(const Row& row)
{
    // The code page and line ends are stated in each run, because the test builds its input and
    // expected bytes from the same two fields.
    QStringList arguments{"-o", kOperations[row.operation], "-s", QString::fromUtf8(row.pattern), "--codepage",
                          row.codePage, "--line-ends", row.lineEnds};
    // One -r per entry, in list order, since the order decides which entry serves which
    // replacement. An empty entry is still passed as an argument of its own; a row with no entries
    // passes no -r.
    for (const char* entry : row.entries)
        arguments << "-r" << QString::fromUtf8(entry);
    // Columns count from 1, so 1 is the whole line's start and needs no option.
    if (row.first != 1)
        arguments << "--from" << QString::number(row.first);
    // Zero stands for no limit on the window and is not sent as a width; matchesTheModel() gives
    // the model a number for it instead.
    if (row.width != 0)
        arguments << "--width" << QString::number(row.width);
    if (row.ignoreCase)
        arguments << "-i";
    // Without -E the program takes -s as plain text, which is what model.literal says on the other
    // side.
    if (row.regex)
        arguments << "-E";
    if (row.every)
        arguments << "-g";
    // The dash makes the program read standard input, so the result comes back in ran.out and no
    // file is involved.
    return arguments << "-";
}

} // namespace

class PatternsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void matchesTheModel_data();
    void matchesTheModel();
    void refusedBeforeAnythingRuns_data();
    void refusedBeforeAnythingRuns();
    void aRunawayMatchFailsItsLine();

private:
    std::unique_ptr<QTemporaryDir> dir_;
};

// Qt Test calls this before each test function and again before each data row, so no row sees what
// another one left.
void PatternsTest::init()
{
    // The new folder is made first; the assignment then destroys the previous QTemporaryDir, which
    // deletes its folder and contents.
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

// Only the index travels through Qt Test's data table, so Row needs no metatype registration. The
// row's name becomes the data tag, by which a single case can be run.
void PatternsTest::matchesTheModel_data()
{
    QTest::addColumn<int>("index");
    for (std::size_t i = 0; i < rows().size(); ++i)
        QTest::newRow(rows()[i].name) << static_cast<int>(i);
}

// Feeds the same lines to the model and to the program, then compares exit code, output bytes and
// the number of operations reported.
void PatternsTest::matchesTheModel()
{
    QFETCH(int, index);
    const Row& row = rows()[static_cast<std::size_t>(index)];
    ModelSettings model;
    model.operation = row.operation;
    model.pattern = row.pattern;
    model.literal = !row.regex;
    for (const char* entry : row.entries)
        model.entries.emplace_back(entry);
    model.first = row.first;
    // With no width the window is given one that makes first plus width 65535 wherever it starts:
    // first 1 gets 65534, first 3 gets 65532.
    model.width = row.width == 0 ? 65535 - row.first : row.width;
    model.ignoreCase = row.ignoreCase;
    model.every = row.every;
    PatternModel reading(model);
    // A pattern the model cannot compile stops the row here, before its answers are used as the
    // expected output.
    QVERIFY(reading.compiled());

    // Anything but "lf" counts as CR LF. The ending is added after encoding, and the last line
    // gets one too.
    const QByteArray end = QByteArray(row.lineEnds) == "lf" ? "\n" : "\r\n";
    QByteArray input, expected;
    std::int64_t operations = 0;
    // The model reads the line as UTF-8, just as the table holds it, while the program gets it
    // encoded. Only the model's answer is encoded afterwards.
    for (const char* line : row.lines) {
        input += encoded(row.codePage, line) + end;
        const ModelResult result = reading.transform(line);
        // Counted before the write check, because a deleted line adds its operation although it
        // adds nothing to the expected output.
        operations += result.increment;
        if (result.write)
            expected += encoded(row.codePage, QByteArray::fromStdString(result.text)) + end;
    }
    const Ran ran = run(argumentsOf(row), dir_->path(), input);
    QCOMPARE(ran.exitCode, 0);
    QCOMPARE(ran.out, expected);
    // The count is looked for in the summary on standard error. It catches a run that gives the
    // right bytes but counts its work differently from the model.
    QVERIFY2(ran.err.contains(QStringLiteral("операций %1").arg(operations).toUtf8()), ran.err.constData());
}

// Each row pairs a command line with a part of the message it must give. The English endings are
// PCRE2's own wording, so a library that words them differently would fail these rows.
void PatternsTest::refusedBeforeAnythingRuns_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("reason");
    const QStringList replace{"-o", "replace", "-E"};
    QTest::newRow("a group left open") << replace + QStringList{"-s", "a(b", "-r", "x", "-"}
                                       << QStringLiteral("в регулярном выражении ошибка после знака 3: missing closing parenthesis");
    // The pattern is 3 characters but 5 bytes in UTF-8 (2 + 2 + 1); the message must say 3, not 5.
    QTest::newRow("the place counts characters") << replace + QStringList{"-s", "жж[", "-r", "x", "-"}
                                                 << QStringLiteral("ошибка после знака 3: missing terminating ]");
    // Here the error lies at offset 0, which has a wording of its own in place of a character
    // number.
    QTest::newRow("a quantifier with nothing before it") << replace + QStringList{"-s", "*a", "-r", "x", "-"}
                                                         << QStringLiteral("ошибка в самом начале");
    // The pattern has one group, so $1 is good and the second entry's $2 is not: the check has to
    // go past the first entry of the list.
    QTest::newRow("an entry naming a missing group") << replace + QStringList{"-s", "(a)", "-r", "$1", "-r", "$2", "-"}
                                                     << QStringLiteral("в регулярном выражении нет группы $2");
    QTest::newRow("an entry naming a missing name") << replace + QStringList{"-s", "(?<k>a)", "-r", "${v}", "-"}
                                                    << QStringLiteral("нет группы ${v}");
    QTest::newRow("a bad pattern to delete by") << QStringList{"-o", "delete-containing", "-E", "-s", "[", "-"}
                                                << QStringLiteral("missing terminating ]");
    // The short -g is given, yet the message names the option by its long form; the same holds for
    // -E and --regex in the next row.
    QTest::newRow("every occurrence outside replacing")
        << QStringList{"-o", "cut-to-end", "-g", "-s", "=", "-"} << QStringLiteral("--all не относится к операции cut-to-end");
    QTest::newRow("a pattern for appending") << QStringList{"-o", "append", "-E", "-a", "x", "-"}
                                             << QStringLiteral("--regex не относится к операции append");
}

// Exit code 2 marks a command line refused as a whole, unlike the 1 of a run that fails on a file.
// Real input is supplied, so the empty output shows that none of it was processed.
void PatternsTest::refusedBeforeAnythingRuns()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, reason);
    const Ran ran = run(arguments, dir_->path(), "a\r\n");
    QCOMPARE(ran.exitCode, 2);
    QVERIFY2(QString::fromUtf8(ran.err).contains(reason), ran.err.constData());
    QVERIFY(ran.out.isEmpty());
}

// A pattern that backtracks without end on one line: PCRE2's limit ends the match, and the run
// fails naming that line; no result is left.
void PatternsTest::aRunawayMatchFailsItsLine()
{
    const QByteArray input = "ab\r\n" + QByteArray(40, 'a') + "b\r\nab\r\n";
    QFile source(dir_->filePath("in.txt"));
    QVERIFY(source.open(QIODevice::WriteOnly));
    source.write(input);
    // Closing flushes the bytes to disk; the program must find the whole file when it starts.
    source.close();
    QProcess process;
    prepare(process, dir_->path());
    // Taken after prepare() and extended, because setProcessEnvironment() replaces the whole set
    // and would drop what was there.
    QProcessEnvironment environment = process.processEnvironment();
    // Switches the linotvor.run log category on for this child process only; the test's own
    // environment stays as it was.
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("linotvor.run=true"));
    process.setProcessEnvironment(environment);
    process.setArguments({"-o", "replace", "-E", "-s", "(a+)+$", "-r", "x", "in.txt"});
    process.start();
    const Ran ran = finished(process);
    // The pattern is valid, so this is a failure while running, code 1, and not the refusal with
    // code 2 tested above.
    QCOMPARE(ran.exitCode, 1);
    QVERIFY2(QString::fromUtf8(ran.err).contains(QStringLiteral("строка 2: поиск по регулярному выражению превысил пределы PCRE2")),
             ran.err.constData());
    // A named file is used instead of standard input so that a partial result left behind would
    // show up here.
    QCOMPARE(entries(dir_->path()), QStringList{"in.txt"});
}

// Runs the tests on a QCoreApplication, with no display needed. The moc file is included below
// because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(PatternsTest)
#include "test_patterns.moc"
