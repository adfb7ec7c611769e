/*
 * Builds the texts that describe the program to its user: usage, help, version, a troff manual
 * page and a bash completion script. Fixed wording sits in tables at the top, while operations and
 * options come from operationHelp() and optionHelp(), so a change there reaches each output that
 * lists them. Plain text is laid out by termLine() and wrapped(); the manual page passes the same
 * strings through roff() and leaves line filling to troff. The functions share only constant data
 * and can be called in any order.
 */
#include "cli/help.h"
#include "cli/options.h"
#include "files/version.h"
#include <QStringList>

namespace linotvor::cli {
namespace {

// Both strings are UTF-8 and must be read with QString::fromUtf8. They hold plain text without
// troff markup: the help prints them as they are, and roff() would escape any markup on its way to
// the manual page.
struct Entry {
    const char* term;
    const char* text;
};

const Entry kSynopsis[] = {
    {"linotvor", "окно программы"},
    {"linotvor ФАЙЛ", "окно программы с открытым файлом"},
    {"linotvor -o ОПЕРАЦИЯ [ПАРАМЕТРЫ] ФАЙЛ...",
     "преобразовать файлы без окна; результат каждого файла записывается туда же, куда его записало бы "
     "окно: имя файла без трёх последних знаков и \"ltv\" (a.txt -> a.ltv, ab -> ab.ltv); ФАЙЛ - читает "
     "стандартный ввод и пишет в стандартный вывод"},
    {"linotvor --help | --version", "эта справка или версия программы"},
};

const char* const kWindow =
    "Окно преобразует один файл за раз: файл выбирается кнопкой открытия, операция и её параметры "
    "задаются в окне, просмотр показывает исходный файл и результат, а после работы результат можно "
    "поставить на место исходного файла. Кодировку и концы строк окна выбирают в меню «Текст»; при первом "
    "запуске это Windows-1251 и CR LF. Если открытый файл похож на текст в других кодировке или концах "
    "строк, у меню появляется знак «•» и пункт «Переключить на ...».";

const char* const kConventions =
    "Без --codepage и --line-ends каждый файл читается так, как он записан: текст, верный в UTF-8, - в "
    "UTF-8, иной - в той однобайтовой кодировке, на которую похожи его буквы (windows-1251, если буквы не "
    "говорят о koi8-r или ibm866), текст из одних знаков ASCII - в UTF-8; файл с концами строк CR LF "
    "читается с crlf, иной - с lf, и строки записываются с теми же концами. Итог по каждому файлу называет "
    "кодировку и концы строк, в которых он прочитан. Указанные кодировка и вид концов строк соблюдаются; "
    "если файл похож на другие, об этом сказано в стандартном выводе ошибок, а с --rename такой файл не "
    "заменяется без --force. Столбцы и длина в --from, --width и --cut считаются в знаках, в том числе в "
    "UTF-8.";

// These must agree with what runCommandLine() returns and how it ends the process. A shell reports
// death by a signal as 128 plus its number: SIGINT is 2, giving 130, and SIGPIPE is 13, giving
// 141.
const Entry kExitStatus[] = {
    {"0", "все файлы преобразованы; и тогда, когда прерывание пришло после того, как результат встал на место"},
    {"1", "хотя бы один файл преобразовать не удалось; причина в стандартном выводе ошибок"},
    {"2", "неверные параметры, или окну не на чем открыться"},
    {"130", "прервано сигналом SIGINT (Ctrl+C) до того, как результат встал на место; SIGTERM и SIGHUP "
            "прерывают так же и дают 143 и 129"},
    {"141", "стандартный вывод закрыт читающей программой (например, head): работа кончается молча, "
            "как у cat и grep"},
};

// The term is the command, the text its effect. Backslashes are doubled only for C++: '^\\s*#'
// reaches the reader as '^\s*#'.
const Entry kExamples[] = {
    {"linotvor -o replace -s / -r '(' -r ')' письма.txt", "a/b/c -> a(b)c в письма.ltv"},
    {"linotvor -o delete-containing -s license -i gpl.txt",
     "в gpl.ltv строки без \"license\", байт в байт как у grep -vi license"},
    {"linotvor -o append -a ';' --cut 20 - < список.txt > короткий.txt", "стандартный ввод в стандартный вывод"},
    {"linotvor -o replace -g -s ';' -r ', ' таблица.csv", "a;b;c -> a, b, c: одна замена для каждого ;"},
    {"linotvor -o delete-containing -E -s '^\\s*#' a.conf", "удалить строки-комментарии, с отступом и без"},
    {"linotvor -o cut-to-end -E -s '\\s*=' a.ini", "key = value -> key, сколько бы пробелов ни было"},
    {"linotvor -o replace -E -g -s '(\\w+)=(\\w+)' -r '$2=$1' a.txt", "a=b c=d -> b=a d=c"},
    {"linotvor -o delete-empty --rename *.txt",
     "каждый файл заменён результатом в своих кодировке и концах строк"},
    {"linotvor --codepage windows-1251 --line-ends crlf -o delete-empty --rename --force старый.txt",
     "прочитать файл как текст Windows, на что бы он ни был похож"},
};

const Entry kFiles[] = {
    {"ФАЙЛ.ltv", "результат: имя исходного файла без трёх последних знаков и \"ltv\""},
    {"~/.config/linotvor/linotvor.conf", "кодировка и концы строк, выбранные в окне"},
    {"/usr/share/bash-completion/completions/linotvor", "дополнение параметров в bash"},
};

constexpr int kWidth = 80;
// Counted from the left edge, term indent included: with an indent of 2, a term of up to 20
// characters still has its text beside it.
constexpr int kTextColumn = 24;

// The text in lines of at most kWidth characters, each after `indent` blanks.
QString wrapped(const QString& text, int indent, int firstLineUsed = -1)
{
    QString out;
    // A negative firstLineUsed means a fresh line, which gets the full indent. Otherwise it is the
    // width already taken by a head the caller has written, and only the difference is padded:
    // after "  linotvor", 10 characters, an indent of 32 adds 22 blanks.
    int used = firstLineUsed < 0 ? 0 : firstLineUsed;
    // Stays true until a word of the text stands on the line; the head and the indent do not
    // count. It keeps a blank from being put before the first word, and keeps an overlong word
    // from causing a break that leaves an empty line.
    bool lineEmpty = true;
    if (firstLineUsed < 0) {
        out += QString(indent, QLatin1Char(' '));
        used = indent;
    } else if (used < indent) {
        out += QString(indent - used, QLatin1Char(' '));
        used = indent;
    }
    // Skipping empty parts folds runs of blanks into one, so spacing inside a text cannot be used
    // for alignment.
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The 1 is the blank before the word. With 70 columns used, a word of 9 ends exactly at 80
        // and stays, while one of 10 moves down. A word too long for any line is placed whole and
        // overruns the width.
        if (!lineEmpty && used + 1 + word.size() > kWidth) {
            out += QLatin1Char('\n') + QString(indent, QLatin1Char(' '));
            used = indent;
            lineEmpty = true;
        }
        if (!lineEmpty) {
            out += QLatin1Char(' ');
            ++used;
        }
        out += word;
        used += static_cast<int>(word.size());
        lineEmpty = false;
    }
    return out + QLatin1Char('\n');
}

// A term and its text: the text beside the term when there is room, else under it.
QString termLine(const QString& term, const QString& text, int termIndent, int textColumn)
{
    const QString head = QString(termIndent, QLatin1Char(' ')) + term;
    // At least two blanks must separate term and text. In the synopsis, "  linotvor --help |
    // --version" takes 29 columns, and 29 + 2 fits within 32, so its text stands beside it.
    if (head.size() + 2 <= textColumn)
        return head + wrapped(text, textColumn, static_cast<int>(head.size()));
    return head + QLatin1Char('\n') + wrapped(text, textColumn);
}

QString optionTerm(const OptionHelp& option)
{
    // Four blanks take the place of a short name such as "-o" with its comma and blank, so the
    // long names line up in one column.
    QString term = option.shortName.isEmpty() ? QStringLiteral("    ") : option.shortName + QStringLiteral(", ");
    term += option.longName;
    if (!option.valueName.isEmpty())
        term += QLatin1Char(' ') + option.valueName;
    return term;
}

// troff: a backslash and a minus written out, a line never starting with a control character.
QString roff(const QString& text)
{
    QString out = text;
    // Backslashes must go first: done after the minus, this step would also escape the backslash
    // that "\-" has just brought in. The text \s-x becomes \es\-x.
    out.replace(QLatin1Char('\\'), QStringLiteral("\\e"));
    out.replace(QLatin1Char('-'), QStringLiteral("\\-"));
    // "\&" prints nothing but moves the dot or quote off the line start, where troff would take it
    // for a request. Only the start of the whole text is tested, so callers must pass a single
    // line.
    if (out.startsWith(QLatin1Char('.')) || out.startsWith(QLatin1Char('\'')))
        out.prepend(QStringLiteral("\\&"));
    return out;
}

QString roffBold(const QString& text)
{
    // The font marks are added after escaping; passed through roff() they would be printed as
    // text.
    return QStringLiteral("\\fB") + roff(text) + QStringLiteral("\\fR");
}

} // namespace

QString usageText()
{
    QString text = QStringLiteral("Использование:\n");
    for (const Entry& entry : kSynopsis)
        text += termLine(QString::fromUtf8(entry.term), QString::fromUtf8(entry.text), 2, 32);
    return text;
}

QString helpText()
{
    QString text = usageText();
    text += QStringLiteral("\nОперации (-o, --operation):\n");
    for (const OperationHelp& operation : operationHelp())
        text += termLine(operation.name, operation.description, 2, kTextColumn);
    text += QStringLiteral("\nПараметры:\n");
    for (const OptionHelp& option : optionHelp())
        text += termLine(optionTerm(option), option.description, 2, kTextColumn);
    // "--" is not taken from the option table, so it is added by hand here, in manualPage() and in
    // completionScript().
    text += termLine(QStringLiteral("    --"), QStringLiteral("дальше только файлы"), 2, kTextColumn);
    text += QStringLiteral("\nКодировка и концы строк:\n") + wrapped(QString::fromUtf8(kConventions), 2);
    text += QStringLiteral("\nКод выхода:\n");
    for (const Entry& entry : kExitStatus)
        text += termLine(QString::fromUtf8(entry.term), QString::fromUtf8(entry.text), 2, 8);
    text += QStringLiteral("\nПримеры:\n");
    // The command is not wrapped, so it can be copied whole even when it is wider than 80 columns.
    // Its explanation is wrapped, and "#" stands only on the first line of it.
    for (const Entry& entry : kExamples)
        text += QStringLiteral("  ") + QString::fromUtf8(entry.term) + QLatin1Char('\n')
                + wrapped(QStringLiteral("# ") + QString::fromUtf8(entry.text), 6);
    text += QStringLiteral("\nПодробнее: man linotvor\n");
    return text;
}

QString versionText()
{
    return QStringLiteral("linotvor ") + QLatin1String(kVersion) + QLatin1Char('\n');
}

QString manualPage()
{
    // Each element becomes one line of the page, because a troff request is recognised only at the
    // start of a line. After ".TP" the next line is the tag and what follows is its indented body,
    // so those elements go in threes.
    QStringList page;
    // The coding mark has to stay at the top of the page, where groff's preconv looks for it; the
    // Russian text depends on being read as UTF-8.
    page << QStringLiteral("'\\\" -*- coding: UTF-8 -*-");
    page << QStringLiteral(".TH LINOTVOR 1 \"\" \"linotvor %1\" \"Команды пользователя\"").arg(QLatin1String(kVersion));
    page << QStringLiteral(".SH НАЗВАНИЕ") << QStringLiteral("linotvor \\- построчное преобразование текстовых файлов");
    page << QStringLiteral(".SH ОБЗОР");
    for (const Entry& entry : kSynopsis)
        page << QStringLiteral(".TP") << roffBold(QString::fromUtf8(entry.term)) << roff(QString::fromUtf8(entry.text));
    // The number of operations is spelled out in this sentence while the list after it comes from
    // operationHelp(), so the two must be kept in step.
    page << QStringLiteral(".SH ОПИСАНИЕ")
         << roff(QStringLiteral("Линотвор преобразует текстовый файл строка за строкой одной из пяти операций:"));
    for (const OperationHelp& operation : operationHelp())
        page << QStringLiteral(".TP") << roffBold(operation.name) << roff(operation.description);
    page << QStringLiteral(".PP") << roff(QString::fromUtf8(kWindow));
    page << QStringLiteral(".SH ПАРАМЕТРЫ");
    for (const OptionHelp& option : optionHelp()) {
        QString term = option.shortName.isEmpty() ? QString() : roffBold(option.shortName) + QStringLiteral(", ");
        term += roffBold(option.longName);
        if (!option.valueName.isEmpty())
            term += QLatin1Char(' ') + QStringLiteral("\\fI") + roff(option.valueName) + QStringLiteral("\\fR");
        page << QStringLiteral(".TP") << term << roff(option.description);
    }
    page << QStringLiteral(".TP") << roffBold(QStringLiteral("--")) << roff(QStringLiteral("дальше только файлы"));
    page << QStringLiteral(".SH КОДИРОВКИ И КОНЦЫ СТРОК") << roff(QString::fromUtf8(kConventions));
    page << QStringLiteral(".SH КОД ВЫХОДА");
    for (const Entry& entry : kExitStatus)
        page << QStringLiteral(".TP") << roffBold(QString::fromUtf8(entry.term)) << roff(QString::fromUtf8(entry.text));
    page << QStringLiteral(".SH ПРИМЕРЫ");
    // Unlike in the help, the explanation comes first. ".nf" and ".fi" keep troff from refilling
    // the command line.
    for (const Entry& entry : kExamples)
        page << QStringLiteral(".PP") << roff(QString::fromUtf8(entry.text) + QLatin1Char(':')) << QStringLiteral(".RS")
             << QStringLiteral(".nf") << roffBold(QString::fromUtf8(entry.term)) << QStringLiteral(".fi") << QStringLiteral(".RE");
    page << QStringLiteral(".SH ФАЙЛЫ");
    for (const Entry& entry : kFiles)
        page << QStringLiteral(".TP") << QStringLiteral("\\fI") + roff(QString::fromUtf8(entry.term)) + QStringLiteral("\\fR")
             << roff(QString::fromUtf8(entry.text));
    page << QStringLiteral(".SH СМ. ТАКЖЕ") << QStringLiteral("\\fBgrep\\fR(1), \\fBsed\\fR(1), \\fBiconv\\fR(1)");
    return page.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString completionScript()
{
    // Each option goes into the list of names; one with fixed values also gets its own case
    // branch, and one with a free value joins a shared branch. An option without a value needs
    // neither.
    QStringList options;
    QStringList cases;
    QStringList textOptions;
    for (const OptionHelp& option : optionHelp()) {
        // The bar makes both spellings alternatives of one bash case pattern.
        const QString names = option.shortName.isEmpty() ? option.longName : option.shortName + QLatin1Char('|') + option.longName;
        options << option.longName;
        if (!option.shortName.isEmpty())
            options << option.shortName;
        // The values are split on blanks by compgen and stand inside single quotes, so a value may
        // contain neither.
        if (!option.values.isEmpty())
            cases << QStringLiteral("    %1) COMPREPLY=($(compgen -W '%2' -- \"$cur\")); return ;;").arg(names, option.values.join(QLatin1Char(' ')));
        else if (!option.valueName.isEmpty())
            textOptions << names;
    }
    // An empty COMPREPLY lets "-o default" fall back to file names, both after an option with a
    // free value and for a word that does not begin with a minus. All three lists are passed to
    // one arg() call, which does not look for place markers inside the inserted text.
    return QStringLiteral("# bash completion for linotvor, made from the table its --help prints\n"
                          "_linotvor()\n"
                          "{\n"
                          "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
                          "  case $prev in\n"
                          "%1\n"
                          "    %2) COMPREPLY=(); return ;;\n"
                          "  esac\n"
                          "  if [[ $cur == -* ]]; then\n"
                          "    COMPREPLY=($(compgen -W '%3' -- \"$cur\"))\n"
                          "  fi\n"
                          "}\n"
                          "complete -o default -F _linotvor linotvor\n")
        .arg(cases.join(QLatin1Char('\n')), textOptions.join(QLatin1Char('|')), options.join(QLatin1Char(' ')) + QStringLiteral(" --"));
}

} // namespace linotvor::cli
