// The command line's options: what each one sets, in the code page asked for, and what is refused
// before anything runs.
#include "cli/help.h"
#include "cli/locale.h"
#include "cli/options.h"
#include <QStringEncoder>
#include <QTest>

using namespace linotvor;
using namespace linotvor::cli;

// QtTest keeps the cells of a row by their metatype. The declaration lets a column of raw
// arguments be added and fetched under this type name.
Q_DECLARE_METATYPE(QList<QByteArray>)

namespace {

// Splits at spaces and drops empty pieces, so "" gives no arguments at all. An empty argument or
// one with a space in it cannot be written this way; such cases spell out the list.
QList<QByteArray> words(const char* line)
{
    QList<QByteArray> arguments;
    for (const QByteArray& word : QByteArray(line).split(' '))
        if (!word.isEmpty())
            arguments.append(word);
    return arguments;
}

// The parser gets raw bytes and a function that decodes them. Fixing that function to UTF-8 keeps
// the results independent of the locale the tests run in.
ParsedCommandLine parseUtf8(const QList<QByteArray>& arguments)
{
    return parseCommandLine(arguments, [](const QByteArray& bytes) { return fromLocale(bytes, "UTF-8"); });
}

// The request's settings for a file in `codePage`, or in the one asked for.
LineSettings settingsOf(const ParsedCommandLine& parsed, CodePage codePage = CodePage::Windows1251)
{
    // The parsed request leaves the code page and line ends empty when they were not asked for, so
    // the values passed in here stand for what a file would supply. An explicit option takes
    // precedence through value_or.
    QString error;
    const std::optional<LineSettings> settings = settingsIn(
        parsed.request, {parsed.request.codePage.value_or(codePage), parsed.request.lineEnds.value_or(LineEnds::CrLf)}, error);
    // A failed conversion prints its reason and the caller goes on with default settings, so the
    // test shows a failed comparison instead of crashing on an empty optional.
    if (!settings)
        qWarning("%s", qPrintable(error));
    return settings.value_or(LineSettings{});
}

// The expected bytes come from Qt's converter of the given name. encode() returns a lazy object
// that refers to the encoder, and the return type turns it into bytes while the encoder still
// exists.
QByteArray bytesIn(const char* codePage, const QString& text)
{
    QStringEncoder encoder(codePage);
    return encoder.encode(text);
}

} // namespace

// Everything runs inside the test process: arguments go through parseCommandLine(), and where
// bytes matter through settingsIn(), and the tests look at the resulting request or settings. No
// file is opened, so names such as f need not exist.
class OptionsTest : public QObject {
    Q_OBJECT

private slots:
    void settingsOfEachOperation();
    void searchWindowAsTheWindowSetsIt_data();
    void searchWindowAsTheWindowSetsIt();
    void textsInTheChosenCodePage_data();
    void textsInTheChosenCodePage();
    void conventionOfTheOptions_data();
    void conventionOfTheOptions();
    void usageErrors_data();
    void usageErrors();
    void helpWins();
    void whichArgumentsAskForTheCommandLine_data();
    void whichArgumentsAskForTheCommandLine();
    void localeBytesAreRead_data();
    void localeBytesAreRead();
};

void OptionsTest::settingsOfEachOperation()
{
    // -r and --replace add to one list, in the order given and with duplicates kept, so "(", ")",
    // "(" arrive as three entries.
    const ParsedCommandLine replace = parseUtf8(words("-o replace -s / -r ( --replace ) -r ( -i a.txt b.txt"));
    QCOMPARE(replace.kind, ParsedCommandLine::Kind::Run);
    QCOMPARE(replace.request.operationType, int(opReplace));
    QCOMPARE(settingsOf(replace).searchText, std::string("/"));
    QCOMPARE(settingsOf(replace).replacements, (std::vector<std::string>{"(", ")", "("}));
    QVERIFY(replace.request.settings.ignoreCase);
    QCOMPARE(replace.request.files, (QList<QByteArray>{"a.txt", "b.txt"}));
    QVERIFY(!replace.request.renameSources);

    // Mixes both ways to give a value, after "=" and as the next argument, and puts options after
    // other options' values without a fixed order.
    const ParsedCommandLine append = parseUtf8(words("--operation=append --append=;; --cut 7 --rename -- -a.txt"));
    QCOMPARE(append.kind, ParsedCommandLine::Kind::Run);
    QCOMPARE(append.request.operationType, int(opAppend));
    QCOMPARE(settingsOf(append).appendText, std::string(";;"));
    QVERIFY(append.request.settings.cutEnabled);
    // The length stays text in the settings, so "7" is compared as a string and not as a number.
    QCOMPARE(append.request.settings.cutLength, std::string("7"));
    QVERIFY(append.request.renameSources);
    QCOMPARE(append.request.files, QList<QByteArray>{"-a.txt"});   // after "--" a name, not an option

    // A value is the next argument whatever it looks like: texts may begin with "-".
    const ParsedCommandLine dash = parseUtf8({"-o", "cut-to-end", "-s", "--", "-"});
    QCOMPARE(dash.kind, ParsedCommandLine::Kind::Run);
    QCOMPARE(settingsOf(dash).searchText, std::string("--"));
    QCOMPARE(dash.request.files, QList<QByteArray>{"-"});

    // Without the options, code page and line ends must be empty rather than some default, since a
    // default could not be told from a choice made by the user.
    for (const char* line : {"-o delete-containing -s x f", "-o delete-empty f"}) {
        const ParsedCommandLine parsed = parseUtf8(words(line));
        QCOMPARE(parsed.kind, ParsedCommandLine::Kind::Run);
        QVERIFY(!parsed.request.settings.cutEnabled);
        QVERIFY(!parsed.request.codePage);   // each file's own
        QVERIFY(!parsed.request.lineEnds);
        QVERIFY(!parsed.request.force);
    }
    // "auto" must give the same empty values as leaving the option out, in both spellings of an
    // option with a value. --force is accepted here because --rename stands beside it.
    const ParsedCommandLine forced = parseUtf8(words("-o delete-empty --codepage auto --line-ends=auto --rename --force f"));
    QCOMPARE(forced.kind, ParsedCommandLine::Kind::Run);
    QVERIFY(!forced.request.codePage);
    QVERIFY(!forced.request.lineEnds);
    QVERIFY(forced.request.force);
}

// FirstSim is the first column, counted from 1, and LenLine is the width of the window.
void OptionsTest::searchWindowAsTheWindowSetsIt_data()
{
    QTest::addColumn<QByteArray>("options");
    QTest::addColumn<float>("firstSim");
    QTest::addColumn<float>("lenLine");
    QTest::newRow("none: the whole line") << QByteArray("") << 1.0f << 65535.0f;
    // The width is worked out from the start: 65535 - 5 = 65530.
    QTest::newRow("start alone: to the last column") << QByteArray("--from 5") << 5.0f << 65530.0f;
    QTest::newRow("width alone") << QByteArray("--width 3") << 1.0f << 3.0f;
    QTest::newRow("both") << QByteArray("--from 2 --width 4") << 2.0f << 4.0f;
    // 65534 is the highest start accepted in these tests; 65535 is among the usage errors.
    QTest::newRow("widest after a start") << QByteArray("--from 65534 --width 1") << 65534.0f << 1.0f;
}

void OptionsTest::searchWindowAsTheWindowSetsIt()
{
    QFETCH(QByteArray, options);
    QFETCH(float, firstSim);
    QFETCH(float, lenLine);
    // The row's options come after the file name f, so this also relies on options being accepted
    // behind a file.
    const ParsedCommandLine parsed = parseUtf8(words("-o delete-containing -s x f ") + words(options.constData()));
    QCOMPARE(parsed.kind, ParsedCommandLine::Kind::Run);
    QCOMPARE(parsed.request.settings.FirstSim, firstSim);
    // QCOMPARE compares floats with a relative tolerance of about 1 in 100000. One column off at
    // 65535 is a difference of about 1.5 in 100000, so it is still caught.
    QCOMPARE(parsed.request.settings.LenLine, lenLine);
}

// The option is spelled as a user might type it, aliases and capitals included, while the
// converter is the name Qt knows the same code page by.
void OptionsTest::textsInTheChosenCodePage_data()
{
    QTest::addColumn<QByteArray>("codePageOption");
    QTest::addColumn<QByteArray>("converter");
    // Without the option the code page comes from the test, which passes Windows-1251 to
    // settingsOf() in the place of the file's own.
    QTest::newRow("none: each file's own, here Windows-1251") << QByteArray() << QByteArray("windows-1251");
    QTest::newRow("windows-1251") << QByteArray("--codepage=cp1251") << QByteArray("windows-1251");
    QTest::newRow("utf-8") << QByteArray("--codepage=UTF-8") << QByteArray("UTF-8");
    QTest::newRow("koi8-r") << QByteArray("--codepage=koi8-r") << QByteArray("KOI8-R");
    QTest::newRow("ibm866") << QByteArray("--codepage=cp866") << QByteArray("IBM866");
}

void OptionsTest::textsInTheChosenCodePage()
{
    QFETCH(QByteArray, codePageOption);
    QFETCH(QByteArray, converter);
    // Ё and ё lie outside the main run of Russian letters in all these code pages, so a conversion
    // that merely shifts the alphabet would get them wrong.
    const QString search = QStringLiteral("Ёжик 1");
    const QString replacement = QStringLiteral("ёлка");
    QList<QByteArray> arguments{"-o", "replace", "-s", search.toUtf8(), "-r", replacement.toUtf8(), "f"};
    // The option goes in front, but the texts are converted only in settingsOf(), after the whole
    // command line has been parsed.
    if (!codePageOption.isEmpty())
        arguments.prepend(codePageOption);
    const ParsedCommandLine parsed = parseUtf8(arguments);
    QCOMPARE(parsed.kind, ParsedCommandLine::Kind::Run);
    const LineSettings settings = settingsOf(parsed, CodePage::Windows1251);
    QCOMPARE(QByteArray::fromStdString(settings.searchText), bytesIn(converter, search));
    QCOMPARE(QByteArray::fromStdString(settings.replacements.at(0)), bytesIn(converter, replacement));
    QCOMPARE(parsed.request.codePage.has_value(), !codePageOption.isEmpty());
    // Guards the test itself: outside UTF-8 the converted text must differ from the bytes typed,
    // otherwise the comparisons above could pass without any conversion.
    QVERIFY(settings.searchText != search.toStdString() || converter == "UTF-8");
}

// Every code page takes columns, cuts and ignoring case; the core gets its characters, its case
// rules and the line ends.
void OptionsTest::conventionOfTheOptions_data()
{
    QTest::addColumn<QByteArray>("options");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<bool>("lf");
    QTest::addColumn<int>("foldedYo");   // what the case rules make of Ё in the code page, or -1 in UTF-8
    // 0xB8 is ё in Windows-1251. The row has no -i and still expects the case rules to be filled
    // in.
    QTest::newRow("none: the file's own, here Windows-1251 and CR LF") << QByteArray("") << false << false << 0xB8;
    QTest::newRow("lf") << QByteArray("--line-ends lf") << false << true << 0xB8;
    QTest::newRow("CRLF") << QByteArray("--line-ends CRLF") << false << false << 0xB8;
    // The same letter has another byte in each code page: ё is 0xA3 in KOI8-R and 0xF1 in IBM866.
    // A table built for the wrong code page fails here.
    QTest::newRow("koi8-r, case") << QByteArray("--codepage koi8-r -i") << false << false << 0xA3;
    QTest::newRow("ibm866, case, lf") << QByteArray("--codepage ibm866 -i --line-ends=lf") << false << true << 0xF1;
    // UTF-8 has no single byte for Ё, so -1 sends the test to the table for two-byte characters
    // instead.
    QTest::newRow("utf-8, columns") << QByteArray("--codepage utf-8 --from 2 --width 3 -i") << true << false << -1;
}

void OptionsTest::conventionOfTheOptions()
{
    QFETCH(QByteArray, options);
    QFETCH(bool, utf8);
    QFETCH(bool, lf);
    QFETCH(int, foldedYo);
    const ParsedCommandLine parsed = parseUtf8(words("-o cut-to-end -s x f ") + words(options.constData()));
    QVERIFY2(parsed.kind == ParsedCommandLine::Kind::Run, qPrintable(parsed.error));
    const LineSettings settings = settingsOf(parsed);
    const TextConvention& convention = settings.convention;
    QCOMPARE(convention.characters == Characters::Utf8, utf8);
    QCOMPARE(convention.lineEnds == LineEnds::Lf, lf);
    // Checked before the pointer is followed below, and for every row, whether or not it asks to
    // ignore case.
    QVERIFY(convention.caseFold);
    // This table is indexed by code point: Ё is U+0401 and folds to ё, U+0451.
    if (foldedYo < 0)
        QCOMPARE(int(convention.caseFold->twoBytes[0x401]), 0x451);
    else
        QCOMPARE(int(convention.caseFold->bytes[static_cast<unsigned char>(bytesIn(converterName(parsed.request.codePage.value_or(CodePage::Windows1251)), QStringLiteral("Ё"))[0])]), foldedYo);
}

// Each row breaks one rule and gives a fragment the message must contain, mostly the option at
// fault, so that a refusal for another reason does not pass as the right one.
void OptionsTest::usageErrors_data()
{
    QTest::addColumn<QList<QByteArray>>("arguments");
    QTest::addColumn<QString>("saying");
    // Reads the fragment as UTF-8, since the expected words are Russian literals.
    auto row = [](const char* name, QList<QByteArray> arguments, const char* saying) {
        QTest::newRow(name) << arguments << QString::fromUtf8(saying);
    };
    row("nothing", {}, "операция");
    row("no operation", words("-s x f"), "--operation");
    row("unknown operation", words("-o swap f"), "swap");
    row("unknown option", words("-o delete-empty --fast f"), "--fast");
    row("no file", words("-o delete-empty"), "файл");
    // The message is expected to use the long name although the short form was typed.
    row("value missing at the end", words("f -o"), "--operation");
    row("a flag with a value", words("-o delete-empty --rename=yes f"), "--rename");
    row("search twice", words("-o cut-to-end -s a -s b f"), "дважды");
    row("replace without a list", words("-o replace -s x f"), "--replace");
    row("replace without a search", words("-o replace -r y f"), "--search");
    // Written as a list because words() would drop the empty argument, and -s would then swallow
    // the file name.
    row("empty search text", {"-o", "delete-containing", "-s", "", "f"}, "--search");
    row("empty append text", {"-o", "append", "-a", "", "f"}, "--append");
    row("replacements for a deletion", words("-o delete-containing -s x -r y f"), "--replace");
    row("search for appending", words("-o append -a x -s y f"), "--search");
    row("columns for appending", words("-o append -a x --from 2 f"), "--from");
    row("ignore case for empty lines", words("-o delete-empty -i f"), "--ignore-case");
    row("cut for a replacement", words("-o replace -s x -r y --cut 3 f"), "--cut");
    row("cut of zero", words("-o append -a x --cut 0 f"), "--cut");
    row("cut not a number", words("-o append -a x --cut 5a f"), "--cut");
    // One past 65535, the largest column number.
    row("cut too long", words("-o append -a x --cut 65536 f"), "--cut");
    row("start column 0", words("-o cut-to-end -s x --from 0 f"), "--from");
    row("start column past the last", words("-o cut-to-end -s x --from 65535 f"), "--from");
    // The start is fine by itself and only the sum is too large: 10 + 65526 = 65536, one more than
    // 65535.
    row("width past the last column", words("-o cut-to-end -s x --from 10 --width 65526 f"), "--width");
    row("fractional width", words("-o cut-to-end -s x --width 2.5 f"), "--width");
    row("unknown code page", words("-o delete-empty --codepage latin1 f"), "latin1");
    row("unknown line ends", words("-o delete-empty --line-ends cr f"), "cr");
    row("standard streams with a file", words("-o delete-empty - f"), "-");
    row("standard streams renamed", words("-o delete-empty --rename -"), "--rename");
    // The code page is named on the command line, so a text it cannot hold is refused while
    // parsing, before any file is read.
    row("a character Windows-1251 lacks", {"--codepage", "cp1251", "-o", "cut-to-end", "-s", "漢", "f"}, "windows-1251");
    row("force without rename", words("-o delete-empty --force f"), "--rename");
    // Windows-1251 does have the euro sign, so the refusal has to depend on the code page chosen.
    row("a character KOI8-R lacks", {"--codepage", "koi8-r", "-o", "append", "-a", "€", "f"}, "KOI8-R");
    // The bytes 0xFF and 0xFE never occur in UTF-8, so decoding fails and the error names the
    // option whose value could not be read.
    row("bytes the locale cannot read", {"-o", "cut-to-end", "-s", "\xff\xfe", "f"}, "--search");
}

void OptionsTest::usageErrors()
{
    QFETCH(QList<QByteArray>, arguments);
    QFETCH(QString, saying);
    const ParsedCommandLine parsed = parseUtf8(arguments);
    QCOMPARE(parsed.kind, ParsedCommandLine::Kind::UsageError);
    QVERIFY2(parsed.error.contains(saying), qPrintable(parsed.error));
}

void OptionsTest::helpWins()
{
    QCOMPARE(parseUtf8(words("--help")).kind, ParsedCommandLine::Kind::Help);
    // Help is given even though the operation is unknown, so a user with a wrong command line can
    // still ask for it.
    QCOMPARE(parseUtf8(words("-o bogus -h")).kind, ParsedCommandLine::Kind::Help);
    QCOMPARE(parseUtf8(words("--version")).kind, ParsedCommandLine::Kind::Version);
    QCOMPARE(parseUtf8(words("-v")).kind, ParsedCommandLine::Kind::UsageError);
    const QString help = helpText();
    // This list is kept by hand: a new option is checked against the help only after its name is
    // added here.
    for (const char* option : {"--operation", "--search", "--replace", "--append", "--cut", "--from", "--width",
                               "--ignore-case", "--codepage", "--line-ends", "--rename", "--force", "--help", "--version"})
        QVERIFY2(help.contains(QLatin1String(option)), option);
    // size() counts UTF-16 units, which for Latin and Russian letters equals the columns on
    // screen. Example commands, recognised by their indented program name, may run longer.
    for (const QString& line : help.split(QLatin1Char('\n')))   // a terminal's width, examples aside
        QVERIFY2(line.size() <= 80 || line.startsWith(QStringLiteral("  linotvor")), qPrintable(line));
}

// The expected value is true for the command line and false for the window. The choice is made on
// the raw arguments, before they are parsed.
void OptionsTest::whichArgumentsAskForTheCommandLine_data()
{
    QTest::addColumn<QList<QByteArray>>("arguments");
    QTest::addColumn<bool>("commandLine");
    QTest::newRow("none: the window") << QList<QByteArray>{} << false;
    QTest::newRow("a file: the window opens it") << QList<QByteArray>{"a.txt"} << false;
    // -platform and -style take the next argument as their value. If "offscreen" and "fusion" were
    // counted as files, there would be three names and the command line would be chosen.
    QTest::newRow("Qt's own options") << QList<QByteArray>{"-platform", "offscreen", "-style", "fusion", "a.txt"} << false;
    QTest::newRow("help") << QList<QByteArray>{"--help"} << true;
    QTest::newRow("short help") << QList<QByteArray>{"-h"} << true;
    QTest::newRow("an option after the file") << QList<QByteArray>{"a.txt", "--operation=append"} << true;
    QTest::newRow("short operation") << QList<QByteArray>{"-o", "delete-empty", "a.txt"} << true;
    QTest::newRow("standard streams") << QList<QByteArray>{"-"} << true;
    QTest::newRow("two files: a usage error") << QList<QByteArray>{"a.txt", "b.txt"} << true;
    // An unknown option goes to the command line, which can then report it, instead of opening a
    // window that ignores it.
    QTest::newRow("an unknown option") << QList<QByteArray>{"--frob"} << true;
    QTest::newRow("-v") << QList<QByteArray>{"-v"} << true;
    QTest::newRow("version") << QList<QByteArray>{"--version"} << true;
    // Qt accepts its options with one dash or two and with the value after "=", so neither form
    // may be mistaken for an option of the command line.
    QTest::newRow("Qt's options around a file") << QList<QByteArray>{"--style=fusion", "a.txt", "-reverse"} << false;
}

void OptionsTest::whichArgumentsAskForTheCommandLine()
{
    QFETCH(QList<QByteArray>, arguments);
    QFETCH(bool, commandLine);
    QCOMPARE(asksForCommandLine(arguments), commandLine);
}

// The codeset is the name the system gives for the locale's encoding, and the converter is Qt's
// name for it. They can differ, as CP1251 and windows-1251 do.
void OptionsTest::localeBytesAreRead_data()
{
    QTest::addColumn<QByteArray>("codeset");
    QTest::addColumn<QByteArray>("converter");
    QTest::newRow("UTF-8") << QByteArray("UTF-8") << QByteArray("UTF-8");
    QTest::newRow("KOI8-R") << QByteArray("KOI8-R") << QByteArray("KOI8-R");
    QTest::newRow("CP1251") << QByteArray("CP1251") << QByteArray("windows-1251");
    // glibc reports this name for plain ASCII in the C locale. Reading it as UTF-8 keeps Russian
    // names and texts usable there.
    QTest::newRow("the C locale: as UTF-8") << QByteArray("ANSI_X3.4-1968") << QByteArray("UTF-8");
}

void OptionsTest::localeBytesAreRead()
{
    QFETCH(QByteArray, codeset);
    QFETCH(QByteArray, converter);
    const QString text = QStringLiteral("Привет, мир");
    const QByteArray bytes = bytesIn(converter, text);
    // fromLocale() returns an optional, so the expected text is wrapped in one; comparing this way
    // also fails if the bytes were not readable at all.
    QCOMPARE(fromLocale(bytes, codeset), std::optional<QString>(text));
    // The way back must give the same bytes, so a name that was read from the command line can be
    // written out again unchanged.
    QCOMPARE(toLocale(text, codeset), bytes);
}

// No window is created, not even for the rows about Qt's own options, so the tests need no
// display.
QTEST_GUILESS_MAIN(OptionsTest)
#include "test_options.moc"
