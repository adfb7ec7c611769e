/*
 * Turns raw argument bytes into a checked RunRequest or the first usage error found. Parser fills
 * a Given with what was typed, buildRequest() checks that against the operation and moves it into
 * the request, and parseCommandLine() runs the two in turn. Texts stay QString in the request
 * until settingsIn() encodes them for one code page and one kind of line ends; buildRequest() also
 * calls it as a trial, so that a bad text or pattern shows up early. The table kOptions serves
 * parsing, error messages and help alike, so a changed row changes all three.
 */
#include "cli/options.h"
#include "core/occurrences.h"
#include <QStringList>
#include <algorithm>
#include <utility>

namespace linotvor::cli {
namespace {

// The length is passed along because a string_view need not end in a zero byte.
QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A new value needs both a row in kOptions, or it can be neither typed nor named in a message, and
// a case in Parser::take(), or it is read and then dropped.
enum class Option {
    Operation, Search, Replace, Append, Cut, From, Width, IgnoreCase, Regex, Every, CodePage, LineEnds, Rename, NoTrash, Force,
    Help, Version
};

// valueName does double duty: it is the placeholder shown in the help, and its being null is what
// tells the parser not to consume a value.
struct KnownOption {
    Option option;
    const char* longName;
    char shortName;          // 0: none
    const char* valueName;   // nullptr: a flag without a value
    const char* description;
};

// Every option, in the order --help and the manual page list them.
constexpr KnownOption kOptions[] = {
    {Option::Operation, "operation", 'o', "ОПЕРАЦИЯ", "операция, одна из перечисленных выше"},
    {Option::Search, "search", 's', "ТЕКСТ", "искомый текст (replace, delete-containing, cut-to-end)"},
    {Option::Replace, "replace", 'r', "ТЕКСТ",
     "текст замены; повторите параметр, чтобы составить список замен по порядку (replace)"},
    {Option::Append, "append", 'a', "ТЕКСТ", "добавляемый текст (append)"},
    {Option::Cut, "cut", 0, "N", "обрезать новую строку до N знаков, 1...65535 (append)"},
    {Option::From, "from", 0, "N", "искать, начиная с N-го знака строки, 1...65534"},
    {Option::Width, "width", 0, "N", "искать в строке из N знаков"},
    {Option::IgnoreCase, "ignore-case", 'i', nullptr, "не учитывать регистр"},
    {Option::Regex, "regex", 'E', nullptr,
     "искомый текст - регулярное выражение PCRE2; столбцы --from и --width для него - вся строка (replace, "
     "delete-containing, cut-to-end); в тексте замены $1...$9 и ${имя} - группы, $0 - всё найденное, "
     "$$ - знак $"},
    {Option::Every, "all", 'g', nullptr,
     "когда список замен исчерпан, последний текст замены - и для всех остальных вхождений в строке, "
     "как s/.../.../g в sed (replace)"},
    {Option::CodePage, "codepage", 0, "КОД",
     "кодировка файлов: auto (по умолчанию: у каждого файла та, на которую похож его текст), "
     "utf-8, windows-1251, koi8-r, ibm866; тексты параметров переводятся в неё из кодировки системы"},
    {Option::LineEnds, "line-ends", 0, "ВИД",
     "концы строк: auto (по умолчанию: у каждого файла те, что в нём есть), lf (строку кончает LF "
     "или CR LF, каждая записанная строка кончается так же, как в исходном файле) или crlf (строку "
     "кончает CR или CR LF, каждая записанная строка кончается CR LF)"},
    {Option::Rename, "rename", 0, nullptr,
     "заменить каждый исходный файл его результатом; прежнее содержимое уходит в корзину рабочего "
     "стола; файл, который похож на текст в других кодировке или концах строк, чем указаны, не заменяется"},
    {Option::NoTrash, "no-trash", 0, nullptr,
     "с --rename: заменить, не сохраняя прежнее содержимое в корзине (там, где корзины нет)"},
    {Option::Force, "force", 0, nullptr, "с --rename заменить и такой файл"},
    {Option::Help, "help", 'h', nullptr, "эта справка"},
    {Option::Version, "version", 0, nullptr, "версия программы"},
};

constexpr int kLastColumn = kColumnLimit;   // as in the window: one past the last start column

const KnownOption* optionByLongName(const QByteArray& name)
{
    for (const KnownOption& known : kOptions)
        if (name == known.longName)
            return &known;
    return nullptr;
}

// The test for 0 keeps the rows that have only a long name out of the comparison.
const KnownOption* optionByShortName(char name)
{
    for (const KnownOption& known : kOptions)
        if (known.shortName != 0 && known.shortName == name)
            return &known;
    return nullptr;
}

// Messages name an option by its long form even when the short one was typed.
QString optionName(Option option)
{
    for (const KnownOption& known : kOptions)
        if (known.option == option)
            return QStringLiteral("--") + QLatin1String(known.longName);
    return {};
}

// What the arguments say, before the settings are checked against the operation.
struct Given {
    // Unset and empty are different here: --append "" counts as given, so it is refused both by an
    // operation that needs the text and by one that has no use for it. Numbers wait as text until
    // buildRequest() checks their range.
    std::optional<QString> operation, search, append, cut, from, width, codePage, lineEnds;
    QStringList replacements;
    bool ignoreCase = false;
    bool regex = false;
    bool every = false;
    bool rename = false;
    bool noTrash = false;
    bool force = false;
    bool help = false;
    bool version = false;
    QList<QByteArray> files;
};

// Functions return this in an optional, where an empty optional means that nothing is wrong; the
// first error found ends the checking.
struct Usage {
    QString error;
};

class Parser {
public:
    explicit Parser(const ArgumentDecoder& decode) : decode_(decode) {}

    // Fills `given`; the first thing wrong, or nothing.
    std::optional<Usage> read(const QList<QByteArray>& arguments, Given& given)
    {
        bool optionsEnded = false;
        for (qsizetype i = 0; i < arguments.size(); ++i) {
            const QByteArray& argument = arguments[i];
            // After "--" each argument is a file, even one that begins with a dash. Files and
            // options may otherwise be mixed in any order.
            if (optionsEnded || argument == kStandardStreams || !argument.startsWith('-')) {
                given.files.append(argument);
                continue;
            }
            if (argument == "--") {
                optionsEnded = true;
                continue;
            }
            const KnownOption* known = nullptr;
            std::optional<QByteArray> attached;   // --name=value
            if (argument.startsWith("--")) {
                const qsizetype equals = argument.indexOf('=');
                // The name ends at the first "=", so a value may hold further ones. For "--cut=5"
                // the sign is at index 5: mid(2, 3) gives "cut" and the rest gives "5". Without a
                // sign, -1 takes everything after the dashes.
                known = optionByLongName(argument.mid(2, equals < 0 ? -1 : equals - 2));
                if (equals >= 0)
                    attached = argument.mid(equals + 1);
            } else if (argument.size() == 2) {
                // A short option is exactly two bytes: neither joined flags such as "-iE" nor a
                // value glued on as in "-stext" is recognised, and both end as unknown options.
                known = optionByShortName(argument[1]);
            }
            if (!known)
                return Usage{QStringLiteral("неизвестный параметр %1").arg(QString::fromLocal8Bit(argument))};
            if (!known->valueName) {
                if (attached)
                    return Usage{QStringLiteral("параметр %1 не принимает значения").arg(optionName(known->option))};
                // The returned optional can be ignored, because take() reports an error only for
                // options with a value.
                take(known->option, QString(), given);
                continue;
            }
            if (!attached) {
                if (i + 1 == arguments.size())
                    return Usage{QStringLiteral("после %1 нужно значение").arg(optionName(known->option))};
                // Advancing i here keeps the loop from reading the value again as an option or a
                // file. Thus "-s -i" searches for the text "-i" and does not set the flag, and a
                // "--" in this place is a value as well.
                attached = arguments[++i];   // taken whatever it is: a text may begin with "-"
            }
            // Only values are decoded; file names stay in given.files as the bytes that came, so a
            // name that is not valid in the locale can still be used.
            const std::optional<QString> value = decode_(*attached);
            if (!value)
                return Usage{QStringLiteral("значение %1 не читается в кодировке системы").arg(optionName(known->option))};
            if (const std::optional<Usage> twice = take(known->option, *value, given))
                return twice;
        }
        return std::nullopt;
    }

private:
    std::optional<Usage> take(Option option, const QString& value, Given& given)
    {
        // Refuses a second use in either form, so "-s a --search b" is an error and not a silent
        // choice of the last one. Flags may be repeated, since setting them again changes nothing,
        // and each --replace adds one more entry in the order typed.
        auto once = [&](std::optional<QString>& slot) -> std::optional<Usage> {
            if (slot)
                return Usage{QStringLiteral("параметр %1 указан дважды").arg(optionName(option))};
            slot = value;
            return std::nullopt;
        };
        switch (option) {
        case Option::Operation: return once(given.operation);
        case Option::Search: return once(given.search);
        case Option::Replace: given.replacements.append(value); return std::nullopt;
        case Option::Append: return once(given.append);
        case Option::Cut: return once(given.cut);
        case Option::From: return once(given.from);
        case Option::Width: return once(given.width);
        case Option::CodePage: return once(given.codePage);
        case Option::LineEnds: return once(given.lineEnds);
        case Option::IgnoreCase: given.ignoreCase = true; return std::nullopt;
        case Option::Regex: given.regex = true; return std::nullopt;
        case Option::Every: given.every = true; return std::nullopt;
        case Option::Rename: given.rename = true; return std::nullopt;
        case Option::NoTrash: given.noTrash = true; return std::nullopt;
        case Option::Force: given.force = true; return std::nullopt;
        case Option::Help: given.help = true; return std::nullopt;
        case Option::Version: given.version = true; return std::nullopt;
        }
        return std::nullopt;
    }

    // Held by reference, so the decoder has to outlive the parser; parseCommandLine() uses the
    // parser for one call only.
    const ArgumentDecoder& decode_;
};

// A whole number from `low` to `high`, written in digits alone.
std::optional<int> wholeNumber(const QString& text, int low, int high)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    // toInt() by itself also accepts a sign and surrounding spaces, so "+5" and " 5 " are turned
    // away here. A number too large for int clears ok. Leading zeros pass: "007" is 7.
    const bool digitsOnly = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
    if (!ok || !digitsOnly || value < low || value > high)
        return std::nullopt;
    return value;
}

// The settings an operation does not read would be silently ignored, so they are refused.
std::optional<Usage> checkAgainstOperation(const Operation& described, const Given& given)
{
    const OperationNeeds needs = described.needs;
    const QString operation = fromUtf8(described.name);
    auto notFor = [&](Option option) {
        return Usage{QStringLiteral("параметр %1 не относится к операции %2").arg(optionName(option), operation)};
    };
    auto required = [&](Option option) {
        return Usage{QStringLiteral("операции %1 нужен непустой параметр %2").arg(operation, optionName(option))};
    };
    // An empty search text is refused like an absent one, whereas for --replace only the number of
    // entries is checked further down: an empty replacement is a valid entry.
    if (needs.searchText && (!given.search || given.search->isEmpty()))
        return required(Option::Search);
    if (!needs.searchText) {
        // What counts is whether the option was typed, not its value: --from with an unreadable
        // number is reported here as foreign to the operation before its number is looked at.
        for (const auto& [option, present] : {std::pair{Option::Search, given.search.has_value()},
                                              std::pair{Option::From, given.from.has_value()},
                                              std::pair{Option::Width, given.width.has_value()},
                                              std::pair{Option::IgnoreCase, given.ignoreCase},
                                              std::pair{Option::Regex, given.regex}})
            if (present)
                return notFor(option);
    }
    if (needs.replacements && given.replacements.isEmpty())
        return Usage{QStringLiteral("операции %1 нужен хотя бы один параметр --replace").arg(operation)};
    if (!needs.replacements && !given.replacements.isEmpty())
        return notFor(Option::Replace);
    if (!needs.replacements && given.every)
        return notFor(Option::Every);
    if (given.force && !given.rename)
        return Usage{QStringLiteral("параметр --force действует только с --rename")};
    if (needs.appendText && (!given.append || given.append->isEmpty()))
        return required(Option::Append);
    if (!needs.appendText && given.append)
        return notFor(Option::Append);
    if (!needs.appendText && given.cut)
        return notFor(Option::Cut);
    return std::nullopt;
}

std::optional<Usage> checkFiles(const Given& given)
{
    if (given.files.isEmpty())
        return Usage{QStringLiteral("не указан ни один файл (для стандартного ввода и вывода укажите -)")};
    // A repeated "-" is caught as well, since two of them already make two files.
    if (given.files.contains(kStandardStreams) && given.files.size() > 1)
        return Usage{QStringLiteral("- (стандартный ввод и вывод) не сочетается с другими файлами")};
    if (given.files.contains(kStandardStreams) && given.rename)
        return Usage{QStringLiteral("--rename не сочетается с - (стандартным вводом и выводом)")};
    if (given.noTrash && !given.rename)
        return Usage{QStringLiteral("--no-trash имеет смысл только с --rename")};
    return std::nullopt;
}

constexpr const char* kAuto = "auto";

std::optional<Usage> buildRequest(const Given& given, RunRequest& request)
{
    if (!given.operation)
        return Usage{QStringLiteral("не указана операция (--operation)")};
    // The operation's name must match exactly, case included, unlike the word auto for the code
    // page and the line ends below.
    const auto known = std::find_if(operations().begin(), operations().end(),
                                    [&](const Operation& operation) { return *given.operation == fromUtf8(operation.name); });
    if (known == operations().end())
        return Usage{QStringLiteral("неизвестная операция %1").arg(*given.operation)};
    // Has to be set before the trial calls of settingsIn() below, which pass it to
    // patternProblem().
    request.operationType = known->type;
    if (const std::optional<Usage> wrong = checkAgainstOperation(*known, given))
        return wrong;
    if (const std::optional<Usage> wrong = checkFiles(given))
        return wrong;

    // Asking for auto in any case leaves request.codePage empty, just as leaving the option out
    // does; the line ends work the same way.
    if (given.codePage && given.codePage->compare(QLatin1String(kAuto), Qt::CaseInsensitive) != 0) {
        const std::optional<CodePage> codePage = codePageNamed(*given.codePage);
        if (!codePage)
            return Usage{QStringLiteral("неизвестная кодировка %1").arg(*given.codePage)};
        request.codePage = *codePage;
    }
    if (given.lineEnds && given.lineEnds->compare(QLatin1String(kAuto), Qt::CaseInsensitive) != 0) {
        const std::optional<LineEnds> lineEnds = lineEndsNamed(*given.lineEnds);
        if (!lineEnds)
            return Usage{QStringLiteral("неизвестный вид концов строк %1").arg(*given.lineEnds)};
        request.lineEnds = *lineEnds;
    }
    // Kept undecided as characters, because with auto the bytes depend on the code page chosen
    // later through a TextChoice.
    request.texts = {given.search, given.replacements, given.append};
    // The settings returned are thrown away; only the error matters. The regex flag is not copied
    // into the request yet, so patterns get a trial of their own further down. Line ends left to
    // auto are tried as LF.
    if (request.codePage) {   // a character the page lacks is refused before any file is read
        QString error;
        if (!settingsIn(request, {*request.codePage, request.lineEnds.value_or(LineEnds::Lf)}, error))
            return Usage{error};
    }

    LineSettings& settings = request.settings;
    // The numbers as the window's editors accept them.
    if (given.cut) {
        const std::optional<int> length = wholeNumber(*given.cut, 1, kLastColumn);
        if (!length)
            return Usage{QStringLiteral("--cut: нужно целое число от 1 до %1").arg(kLastColumn)};
        settings.cutEnabled = true;
        // Written anew from the checked number, so "007" is stored as "7".
        settings.cutLength = std::to_string(*length);
    }
    if (given.from) {
        // One less than the limit, so that at least one column remains to be searched.
        const std::optional<int> first = wholeNumber(*given.from, 1, kLastColumn - 1);
        if (!first)
            return Usage{QStringLiteral("--from: нужно целое число от 1 до %1").arg(kLastColumn - 1)};
        settings.FirstSim = static_cast<float>(*first);
        // Without --width the search runs on to the limit: with the 65535 the help states, --from
        // 100 gives a width of 65435. Numbers of this size are exact in a float.
        settings.LenLine = static_cast<float>(kLastColumn - *first);
    }
    if (given.width) {
        // Depends on FirstSim, so --from must be handled first, whatever order the two were typed
        // in. After --from 100 the width may be at most 65435, and the value given replaces the
        // one computed above.
        const int upper = kLastColumn - static_cast<int>(settings.FirstSim);
        const std::optional<int> width = wholeNumber(*given.width, 1, upper);
        if (!width)
            return Usage{QStringLiteral("--width: нужно целое число от 1 до %1").arg(upper)};
        settings.LenLine = static_cast<float>(*width);
    }
    settings.ignoreCase = given.ignoreCase;
    settings.regex = given.regex;
    settings.everyOccurrence = given.every;
    // Comes after the flags are set, because settingsIn() works on a copy of request.settings and
    // would otherwise check the search text without regex on. With auto the code page is not known
    // yet, and UTF-8 stands in for it.
    if (settings.regex) {   // a pattern or an entry PCRE2 cannot read is refused before any file is read
        QString error;
        if (!settingsIn(request, {request.codePage.value_or(CodePage::Utf8), request.lineEnds.value_or(LineEnds::Lf)}, error))
            return Usage{error};
    }
    request.renameSources = given.rename;
    request.trashReplaced = !given.noTrash;
    request.force = given.force;
    request.files = given.files;
    return std::nullopt;
}

} // namespace

// On an error the kind keeps its initial value and error holds the message; the request may then
// be partly filled and is not to be run.
ParsedCommandLine parseCommandLine(const QList<QByteArray>& arguments, const ArgumentDecoder& decode)
{
    ParsedCommandLine parsed;
    Given given;
    std::optional<Usage> wrong = Parser(decode).read(arguments, given);
    // Asked before buildRequest(), so --help and --version need neither an operation nor a file.
    // An argument that cannot be parsed is still reported first, and help wins when both are
    // given.
    if (!wrong && (given.help || given.version)) {
        parsed.kind = given.help ? ParsedCommandLine::Kind::Help : ParsedCommandLine::Kind::Version;
        return parsed;
    }
    if (!wrong)
        wrong = buildRequest(given, parsed.request);
    if (wrong) {
        parsed.error = wrong->error;
        return parsed;
    }
    parsed.kind = ParsedCommandLine::Kind::Run;
    return parsed;
}

// Can be called again with another choice for the same request, since it changes only its own copy
// of the settings. On failure it returns nothing and fills error; on success error is left
// untouched.
std::optional<LineSettings> settingsIn(const RunRequest& request, const TextChoice& choice, QString& error)
{
    LineSettings settings = request.settings;
    settings.convention = choice.convention();
    // Writes to bytes only when the whole text can be encoded, and otherwise names the option at
    // fault in error.
    auto encode = [&](Option option, const QString& text, Text& bytes) {
        const std::optional<std::string> encoded = encodeExactly(choice.codePage, text);
        if (!encoded) {
            error = QStringLiteral("в значении %1 есть знак, которого нет в кодировке %2")
                        .arg(optionName(option), QLatin1String(converterName(choice.codePage)));
            return false;
        }
        bytes = *encoded;
        return true;
    };
    const GivenTexts& texts = request.texts;
    if (texts.search && !encode(Option::Search, *texts.search, settings.searchText))
        return std::nullopt;
    // Starts the list afresh, so entries already in request.settings do not come before those
    // typed.
    settings.replacements.clear();
    for (const QString& replacement : texts.replacements) {
        // The entry is added first and encoded in place, which keeps the order of the --replace
        // options and their number, empty texts included.
        settings.replacements.emplace_back();
        if (!encode(Option::Replace, replacement, settings.replacements.back()))
            return std::nullopt;
    }
    if (texts.append && !encode(Option::Append, *texts.append, settings.appendText))
        return std::nullopt;
    // Comes last because it looks at the encoded texts together with the line-end convention set
    // above.
    if (const std::string problem = patternProblem(request.operationType, settings); !problem.empty()) {
        error = QString::fromStdString(problem);
        return std::nullopt;
    }
    return settings;
}

// Decides by what is left once Qt's own options are taken out. Nothing, or one argument without a
// leading dash, gives false: "-platform offscreen a.txt" leaves only a.txt. Two files, or a single
// "--help" or "-", give true.
bool asksForCommandLine(const QList<QByteArray>& arguments)
{
    // The options QGuiApplication and QApplication take for themselves, with one or two dashes.
    static const QList<QByteArray> qtWithValue{"platform", "platformpluginpath", "platformtheme", "plugin",
                                               "qwindowgeometry", "qwindowicon", "qwindowtitle", "display",
                                               "geometry", "title", "icon", "name", "session", "style", "stylesheet",
                                               "qmljsdebugger", "fontengine"};
    // A name in either list is dropped from the count, so an option added to kOptions should not
    // share one.
    static const QList<QByteArray> qtFlags{"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"};
    QList<QByteArray> left;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QByteArray& argument = arguments[i];
        // An argument without a dash gives an empty name, which matches nothing in the lists and
        // so stays in what is left.
        QByteArray name = argument.startsWith("--") ? argument.mid(2) : argument.startsWith('-') ? argument.mid(1) : QByteArray();
        const qsizetype equals = name.indexOf('=');
        // With "=" the value is in the same argument, so just this one is skipped: "-style=fusion"
        // does not swallow the file after it.
        if (equals >= 0 && qtWithValue.contains(name.left(equals)))
            continue;
        if (qtFlags.contains(name))
            continue;
        // The value goes along with its option; as the last argument the option has no value to
        // skip and is left over, which makes the answer true.
        if (qtWithValue.contains(name) && i + 1 < arguments.size()) {
            ++i;
            continue;
        }
        left.append(argument);
    }
    return !(left.isEmpty() || (left.size() == 1 && !left.first().startsWith('-')));
}

namespace {

// The fixed words an option accepts, or an empty list where the value is free text, a number or
// absent.
QStringList valuesOf(Option option)
{
    QStringList values;
    switch (option) {
    case Option::Operation:
        for (const Operation& operation : operations())
            values << fromUtf8(operation.name);
        break;
    case Option::CodePage:
        values << QLatin1String(kAuto);
        // Listed by hand, so a new code page is offered among the values only after it is added
        // here too.
        for (const CodePage codePage : {CodePage::Utf8, CodePage::Windows1251, CodePage::Koi8R, CodePage::Ibm866})
            values << QString::fromLatin1(converterName(codePage)).toLower();
        break;
    case Option::LineEnds:
        values << QLatin1String(kAuto) << QLatin1String(lineEndsName(LineEnds::Lf)) << QLatin1String(lineEndsName(LineEnds::CrLf));
        break;
    default: break;
    }
    return values;
}

} // namespace

// Follows the order of kOptions; a missing short name or value name becomes an empty string, so
// callers need no null checks.
QList<OptionHelp> optionHelp()
{
    QList<OptionHelp> help;
    for (const KnownOption& known : kOptions)
        help.append({QStringLiteral("--") + QLatin1String(known.longName),
                     known.shortName ? QStringLiteral("-") + QLatin1Char(known.shortName) : QString(),
                     known.valueName ? QString::fromUtf8(known.valueName) : QString(), QString::fromUtf8(known.description),
                     valuesOf(known.option)});
    return help;
}

QList<OperationHelp> operationHelp()
{
    QList<OperationHelp> help;
    for (const Operation& operation : operations())
        help.append({fromUtf8(operation.name), fromUtf8(operation.help)});
    return help;
}

} // namespace linotvor::cli
