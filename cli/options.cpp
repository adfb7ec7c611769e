#include "cli/options.h"
#include <QStringList>
#include <algorithm>
#include <array>
#include <utility>

namespace linotvor::cli {
namespace {

enum class Option { Operation, Search, Replace, Append, Cut, From, Width, IgnoreCase, CodePage, LineEnds, Rename, NoTrash, Help };

struct KnownOption {
    Option option;
    const char* longName;
    char shortName;   // 0: none
    bool takesValue;
};

constexpr std::array<KnownOption, 13> kOptions{{
    {Option::Operation, "operation", 'o', true},
    {Option::Search, "search", 's', true},
    {Option::Replace, "replace", 'r', true},
    {Option::Append, "append", 'a', true},
    {Option::Cut, "cut", 0, true},
    {Option::From, "from", 0, true},
    {Option::Width, "width", 0, true},
    {Option::IgnoreCase, "ignore-case", 'i', false},
    {Option::CodePage, "codepage", 0, true},
    {Option::LineEnds, "line-ends", 0, true},
    {Option::Rename, "rename", 0, false},
    {Option::NoTrash, "no-trash", 0, false},
    {Option::Help, "help", 'h', false},
}};

// The operation types by their names on the command line, in the order of the type list.
constexpr std::array<const char*, 5> kOperationNames{"replace", "delete-containing", "delete-empty", "append",
                                                     "cut-to-end"};

constexpr int kLastColumn = 65535;   // as in the window: one past the last start column

const KnownOption* optionByLongName(const QByteArray& name)
{
    for (const KnownOption& known : kOptions)
        if (name == known.longName)
            return &known;
    return nullptr;
}

const KnownOption* optionByShortName(char name)
{
    for (const KnownOption& known : kOptions)
        if (known.shortName != 0 && known.shortName == name)
            return &known;
    return nullptr;
}

QString optionName(Option option)
{
    for (const KnownOption& known : kOptions)
        if (known.option == option)
            return QStringLiteral("--") + QLatin1String(known.longName);
    return {};
}

// What the arguments say, before the settings are checked against the operation.
struct Given {
    std::optional<QString> operation, search, append, cut, from, width, codePage, lineEnds;
    QStringList replacements;
    bool ignoreCase = false;
    bool rename = false;
    bool noTrash = false;
    bool help = false;
    QList<QByteArray> files;
};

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
                known = optionByLongName(argument.mid(2, equals < 0 ? -1 : equals - 2));
                if (equals >= 0)
                    attached = argument.mid(equals + 1);
            } else if (argument.size() == 2) {
                known = optionByShortName(argument[1]);
            }
            if (!known)
                return Usage{QStringLiteral("неизвестный параметр %1").arg(QString::fromLocal8Bit(argument))};
            if (!known->takesValue) {
                if (attached)
                    return Usage{QStringLiteral("параметр %1 не принимает значения").arg(optionName(known->option))};
                take(known->option, QString(), given);
                continue;
            }
            if (!attached) {
                if (i + 1 == arguments.size())
                    return Usage{QStringLiteral("после %1 нужно значение").arg(optionName(known->option))};
                attached = arguments[++i];   // taken whatever it is: a text may begin with "-"
            }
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
        case Option::Rename: given.rename = true; return std::nullopt;
        case Option::NoTrash: given.noTrash = true; return std::nullopt;
        case Option::Help: given.help = true; return std::nullopt;
        }
        return std::nullopt;
    }

    const ArgumentDecoder& decode_;
};

// A whole number from `low` to `high`, written in digits alone.
std::optional<int> wholeNumber(const QString& text, int low, int high)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    const bool digitsOnly = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
    if (!ok || !digitsOnly || value < low || value > high)
        return std::nullopt;
    return value;
}

// Which settings each operation reads: the others would be silently ignored, so they are refused.
struct Needs {
    bool search = false;
    bool replacements = false;
    bool append = false;
};

Needs needsOf(int type)
{
    switch (type) {
    case opReplace: return {true, true, false};
    case opDeleteContaining:
    case opCutToEnd: return {true, false, false};
    case opAppend: return {false, false, true};
    default: return {};
    }
}

std::optional<Usage> checkAgainstOperation(OperationType type, const Given& given)
{
    const Needs needs = needsOf(type);
    const QString operation = QString::fromLatin1(kOperationNames[static_cast<std::size_t>(type)]);
    auto notFor = [&](Option option) {
        return Usage{QStringLiteral("параметр %1 не относится к операции %2").arg(optionName(option), operation)};
    };
    auto required = [&](Option option) {
        return Usage{QStringLiteral("операции %1 нужен непустой параметр %2").arg(operation, optionName(option))};
    };
    if (needs.search && (!given.search || given.search->isEmpty()))
        return required(Option::Search);
    if (!needs.search) {
        for (const auto& [option, present] : {std::pair{Option::Search, given.search.has_value()},
                                              std::pair{Option::From, given.from.has_value()},
                                              std::pair{Option::Width, given.width.has_value()},
                                              std::pair{Option::IgnoreCase, given.ignoreCase}})
            if (present)
                return notFor(option);
    }
    if (needs.replacements && given.replacements.isEmpty())
        return Usage{QStringLiteral("операции replace нужен хотя бы один параметр --replace")};
    if (!needs.replacements && !given.replacements.isEmpty())
        return notFor(Option::Replace);
    if (needs.append && (!given.append || given.append->isEmpty()))
        return required(Option::Append);
    if (!needs.append && given.append)
        return notFor(Option::Append);
    if (!needs.append && given.cut)
        return notFor(Option::Cut);
    return std::nullopt;
}

std::optional<Usage> checkFiles(const Given& given)
{
    if (given.files.isEmpty())
        return Usage{QStringLiteral("не указан ни один файл (для стандартного ввода и вывода укажите -)")};
    if (given.files.contains(kStandardStreams) && given.files.size() > 1)
        return Usage{QStringLiteral("- (стандартный ввод и вывод) не сочетается с другими файлами")};
    if (given.files.contains(kStandardStreams) && given.rename)
        return Usage{QStringLiteral("--rename не сочетается с - (стандартным вводом и выводом)")};
    if (given.noTrash && !given.rename)
        return Usage{QStringLiteral("--no-trash имеет смысл только с --rename")};
    return std::nullopt;
}

class Encoder {
public:
    explicit Encoder(CodePage codePage) : codePage_(codePage) {}
    std::optional<Usage> operator()(Option option, const QString& text, Text& bytes) const
    {
        const std::optional<std::string> encoded = encodeExactly(codePage_, text);
        if (!encoded)
            return Usage{QStringLiteral("в значении %1 есть знак, которого нет в кодировке %2")
                             .arg(optionName(option), QLatin1String(converterName(codePage_)))};
        bytes = *encoded;
        return std::nullopt;
    }

private:
    CodePage codePage_;
};

std::optional<Usage> buildRequest(const Given& given, RunRequest& request)
{
    if (!given.operation)
        return Usage{QStringLiteral("не указана операция (--operation)")};
    const auto* name = std::find(kOperationNames.begin(), kOperationNames.end(), given.operation->toStdString());
    if (name == kOperationNames.end())
        return Usage{QStringLiteral("неизвестная операция %1").arg(*given.operation)};
    request.operationType = static_cast<OperationType>(name - kOperationNames.begin());
    if (const std::optional<Usage> wrong = checkAgainstOperation(request.operationType, given))
        return wrong;
    if (const std::optional<Usage> wrong = checkFiles(given))
        return wrong;

    if (given.codePage) {
        const std::optional<CodePage> codePage = codePageNamed(*given.codePage);
        if (!codePage)
            return Usage{QStringLiteral("неизвестная кодировка %1").arg(*given.codePage)};
        request.codePage = *codePage;
    }
    if (given.lineEnds) {
        const std::optional<LineEnds> lineEnds = lineEndsNamed(*given.lineEnds);
        if (!lineEnds)
            return Usage{QStringLiteral("неизвестный вид концов строк %1").arg(*given.lineEnds)};
        request.lineEnds = *lineEnds;
    }

    LineSettings& settings = request.settings;
    settings.convention = conventionOf(request.codePage, request.lineEnds);
    const Encoder encode(request.codePage);
    if (given.search)
        if (const std::optional<Usage> wrong = encode(Option::Search, *given.search, settings.searchText))
            return wrong;
    for (const QString& replacement : given.replacements) {
        settings.replacements.emplace_back();
        if (const std::optional<Usage> wrong = encode(Option::Replace, replacement, settings.replacements.back()))
            return wrong;
    }
    if (given.append)
        if (const std::optional<Usage> wrong = encode(Option::Append, *given.append, settings.appendText))
            return wrong;

    // The numbers as the window's editors accept them.
    if (given.cut) {
        const std::optional<int> length = wholeNumber(*given.cut, 1, kLastColumn);
        if (!length)
            return Usage{QStringLiteral("--cut: нужно целое число от 1 до %1").arg(kLastColumn)};
        settings.cutEnabled = true;
        settings.cutLength = std::to_string(*length);
    }
    if (given.from) {
        const std::optional<int> first = wholeNumber(*given.from, 1, kLastColumn - 1);
        if (!first)
            return Usage{QStringLiteral("--from: нужно целое число от 1 до %1").arg(kLastColumn - 1)};
        settings.FirstSim = static_cast<float>(*first);
        settings.LenLine = static_cast<float>(kLastColumn - *first);
    }
    if (given.width) {
        const int upper = kLastColumn - static_cast<int>(settings.FirstSim);
        const std::optional<int> width = wholeNumber(*given.width, 1, upper);
        if (!width)
            return Usage{QStringLiteral("--width: нужно целое число от 1 до %1").arg(upper)};
        settings.LenLine = static_cast<float>(*width);
    }
    settings.ignoreCase = given.ignoreCase;
    request.renameSources = given.rename;
    request.trashReplaced = !given.noTrash;
    request.files = given.files;
    return std::nullopt;
}

} // namespace

ParsedCommandLine parseCommandLine(const QList<QByteArray>& arguments, const ArgumentDecoder& decode)
{
    ParsedCommandLine parsed;
    Given given;
    std::optional<Usage> wrong = Parser(decode).read(arguments, given);
    if (!wrong && given.help) {
        parsed.kind = ParsedCommandLine::Kind::Help;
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

bool asksForCommandLine(const QList<QByteArray>& arguments)
{
    for (const QByteArray& argument : arguments) {
        if (argument == kStandardStreams || argument == "--")
            return true;
        if (argument.startsWith("--")) {
            const qsizetype equals = argument.indexOf('=');
            if (optionByLongName(argument.mid(2, equals < 0 ? -1 : equals - 2)))
                return true;
        } else if (argument.size() == 2 && argument[0] == '-' && optionByShortName(argument[1])) {
            return true;
        }
    }
    return false;
}

QString helpText()
{
    return QStringLiteral(
        "Использование:\n"
        "  linotvor                      окно программы\n"
        "  linotvor ФАЙЛ                 окно программы с открытым файлом\n"
        "  linotvor -o ОПЕРАЦИЯ [ПАРАМЕТРЫ] ФАЙЛ...\n"
        "                                преобразовать файлы без окна; результат каждого файла\n"
        "                                записывается туда же, куда его записало бы окно: имя\n"
        "                                файла без трёх последних знаков и \"ltv\" (a.txt -> a.ltv);\n"
        "                                ФАЙЛ - читает стандартный ввод и пишет в стандартный вывод\n"
        "\n"
        "Операции (-o, --operation):\n"
        "  replace             поиск и замена: каждое следующее вхождение текста в строке\n"
        "                      заменяется следующим текстом списка замен\n"
        "  delete-containing   удалить строки, содержащие текст\n"
        "  delete-empty        удалить пустые строки\n"
        "  append              добавить текст в каждую строку\n"
        "  cut-to-end          удалить всё от текста до конца строки\n"
        "\n"
        "Параметры:\n"
        "  -s, --search ТЕКСТ   искомый текст (replace, delete-containing, cut-to-end)\n"
        "  -r, --replace ТЕКСТ  текст замены; повторите параметр, чтобы составить список\n"
        "                       замен по порядку (replace)\n"
        "  -a, --append ТЕКСТ   добавляемый текст (append)\n"
        "      --cut N          обрезать новую строку до N символов, 1...65535 (append)\n"
        "      --from N         искать, начиная с N-го символа строки, 1...65534\n"
        "      --width N        искать в строке из N символов\n"
        "  -i, --ignore-case    не учитывать регистр\n"
        "      --codepage КОД   кодировка файлов: windows-1251 (по умолчанию), utf-8, koi8-r,\n"
        "                       ibm866; тексты параметров переводятся в неё из кодировки системы\n"
        "      --line-ends ВИД  концы строк: crlf (по умолчанию: строку кончает CR или CR LF,\n"
        "                       каждая записанная строка кончается CR LF) или lf (строку\n"
        "                       кончает LF или CR LF, каждая записанная строка кончается так\n"
        "                       же, как в исходном файле)\n"
        "                       Столбцы и длина в --from, --width и --cut считаются в знаках,\n"
        "                       в том числе в utf-8\n"
        "      --rename         заменить каждый исходный файл его результатом; прежнее\n"
        "                       содержимое уходит в корзину рабочего стола\n"
        "      --no-trash       с --rename: заменить, не сохраняя прежнее содержимое\n"
        "                       в корзине (там, где корзины нет)\n"
        "  -h, --help           эта справка\n"
        "      --               дальше только файлы\n"
        "\n"
        "Код выхода: 0 - все файлы преобразованы, 1 - хотя бы один не удалось (причина\n"
        "в стандартном выводе ошибок), 2 - неверные параметры.\n"
        "\n"
        "Пример:\n"
        "  linotvor -o replace -s / -r '(' -r ')' письма.txt    # a/b/c -> a(b)c в письма.ltv\n");
}

} // namespace linotvor::cli
