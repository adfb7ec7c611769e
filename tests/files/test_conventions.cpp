// The whole run in every code page and both conventions of line ends, against a plain model that
// works on Unicode characters: the file decoded by Qt, split into lines, each line changed as the
// operation says, and encoded again.
#include "../core/recordingwindow.h"
#include "common/scratch.h"
#include "core/channels.h"
#include "core/run.h"
#include "files/codepage.h"
#include <QStringList>
#include <gtest/gtest.h>
#include <string>

using namespace linotvor;
using linotvor::testing::readBytes;
using linotvor::testing::RecordingWindow;
using linotvor::testing::ScratchFolder;

namespace {

using Chars = std::u32string;

Chars chars(const QString& text)
{
    const QList<uint> ucs4 = text.toUcs4();
    return Chars(ucs4.begin(), ucs4.end());
}

QString text(const Chars& c)
{
    return QString::fromUcs4(c.data(), static_cast<qsizetype>(c.size()));
}

struct Settings {
    const char* name;
    OperationType type;
    QString search;
    QStringList replacements;
    QString append;
    int cut = 0;          // 0: no cut
    int first = 1;        // the search window, in characters
    int width = 65535 - 1;
    bool ignoreCase = false;
};

// ---- the model

char32_t lower(char32_t c, bool ignoreCase) { return ignoreCase ? QChar::toLower(c) : c; }

// Column of S in the window of L, or 0.
std::size_t findInWindow(const Chars& L, const Settings& s)
{
    const std::size_t start = static_cast<std::size_t>(s.first - 1);
    const Chars window = start < L.size() ? L.substr(start, static_cast<std::size_t>(s.width)) : Chars();
    const Chars S = chars(s.search);
    if (window.empty())
        return 0;
    for (std::size_t i = 0; i + S.size() <= window.size(); ++i) {
        std::size_t j = 0;
        while (j < S.size() && lower(window[i + j], s.ignoreCase) == lower(S[j], s.ignoreCase))
            ++j;
        if (j == S.size())
            return start + i + 1;
    }
    return 0;
}

// The line's new text, or nothing when it is deleted; `count` gets the operations.
std::optional<Chars> modelLine(const Chars& L, const Settings& s, int& count)
{
    const std::size_t searchLength = chars(s.search).size();
    switch (s.type) {
    case opReplace: {
        Chars current = L;
        for (const QString& R : s.replacements) {
            const std::size_t k = findInWindow(current, s);
            if (k == 0)
                break;
            ++count;
            current = current.substr(0, k - 1) + chars(R) + current.substr(k - 1 + searchLength);
        }
        return current;
    }
    case opDeleteContaining:
        if (findInWindow(L, s) == 0)
            return L;
        ++count;
        return std::nullopt;
    case opDeleteEmpty:
        if (!L.empty())
            return L;
        ++count;
        return std::nullopt;
    case opAppend: {
        ++count;
        const Chars appended = L + chars(s.append);
        return s.cut ? appended.substr(0, static_cast<std::size_t>(s.cut)) : appended;
    }
    case opCutToEnd: {
        const std::size_t k = findInWindow(L, s);
        if (k == 0)
            return L;
        ++count;
        return L.substr(0, k - 1);
    }
    case opNone:
        break;
    }
    return std::nullopt;
}

struct Model {
    QString written;
    int lines = 0;
    int count = 0;
};

// CR LF: CR or CR LF ends a line, each written line ends in CR LF. LF: LF or CR LF ends a line,
// each written line keeps its end, and a last line without one stays without.
Model model(const QString& source, LineEnds lineEnds, const Settings& s)
{
    Model m;
    const Chars all = chars(source);
    std::size_t at = 0;
    while (at < all.size()) {
        std::size_t stop = at;
        Chars end;
        for (; stop < all.size(); ++stop) {
            const bool crlf = all[stop] == U'\r' && stop + 1 < all.size() && all[stop + 1] == U'\n';
            if (crlf || (lineEnds == LineEnds::CrLf ? all[stop] == U'\r' : all[stop] == U'\n')) {
                end = crlf ? U"\r\n" : all.substr(stop, 1);
                break;
            }
        }
        const Chars line = all.substr(at, stop - at);
        at = stop + end.size();
        ++m.lines;
        if (const std::optional<Chars> changed = modelLine(line, s, m.count))
            m.written += text(*changed + (lineEnds == LineEnds::CrLf ? Chars(U"\r\n") : end));
    }
    return m;
}

// ---- the program

struct Ran {
    std::string written;
    double lines = 0;
    std::string count;
    std::vector<std::string> calls;
};

Ran run(CodePage codePage, LineEnds lineEnds, const Settings& s, const std::string& sourceBytes)
{
    ScratchFolder folder;
    RecordingWindow window;
    window.source = folder.write("text.txt", sourceBytes);
    window.result = folder.path("text.ltv");
    window.type = s.type;
    auto encoded = [&](const QString& t) { return encodeExactly(codePage, t).value(); };
    window.settings.searchText = encoded(s.search);
    for (const QString& R : s.replacements)
        window.settings.replacements.push_back(encoded(R));
    window.settings.appendText = encoded(s.append);
    window.settings.cutEnabled = s.cut != 0;
    window.settings.cutLength = std::to_string(s.cut);
    window.settings.FirstSim = static_cast<float>(s.first);
    window.settings.LenLine = static_cast<float>(s.width);
    window.settings.ignoreCase = s.ignoreCase;
    window.settings.convention = conventionOf(codePage, lineEnds);
    OpenFiles files;
    TransformationRun(window, files).cmdStart_Click();
    return {readBytes(window.result), window.OutNumLine, window.captions[RunLabel::lblZameny], window.calls};
}

const QString kSource = QStringLiteral(
    "Жук/жужжит/над/лугом\r\n\r\nпросто ЖУК строка\nвторая половина\rёлка/Ёж/ЁЛКА\r\nabc/ABC/Abc\n\n"
    "Ёж и ёж/конец\r\nпоследняя/без/конца");

const Settings kSettings[] = {
    {"replace in a column window", opReplace, QStringLiteral("/"), {QStringLiteral("("), QStringLiteral(")"), QStringLiteral("[]")}, {}, 0, 3, 12},
    {"replace ignoring case", opReplace, QStringLiteral("жук"), {QStringLiteral("Ёжик"), QStringLiteral("x")}, {}, 0, 1, 65534, true},
    {"replace Latin ignoring case", opReplace, QStringLiteral("aBc"), {QStringLiteral("-"), QStringLiteral("--"), QStringLiteral("---")}, {}, 0, 1, 65534, true},
    {"delete containing, ignoring case", opDeleteContaining, QStringLiteral("ёлка"), {}, {}, 0, 1, 65534, true},
    {"delete containing in a window", opDeleteContaining, QStringLiteral("/"), {}, {}, 0, 2, 3},
    {"delete empty", opDeleteEmpty, {}, {}, {}},
    {"append", opAppend, {}, {}, QStringLiteral(";ещё")},
    {"append and cut", opAppend, {}, {}, QStringLiteral(";ещё"), 8},
    {"cut to the end from a column", opCutToEnd, QStringLiteral("/"), {}, {}, 0, 5},
    {"cut to the end ignoring case in a window", opCutToEnd, QStringLiteral("ЁЖ"), {}, {}, 0, 4, 20, true},
};

TEST(Conventions, EveryCodePageAndLineEndAsTheModelSays)
{
    int rows = 0;
    for (const CodePage codePage : {CodePage::Windows1251, CodePage::Utf8, CodePage::Koi8R, CodePage::Ibm866}) {
        const std::string sourceBytes = encodeExactly(codePage, kSource).value();
        for (const LineEnds lineEnds : {LineEnds::CrLf, LineEnds::Lf}) {
            for (const Settings& s : kSettings) {
                const std::string where = std::string(converterName(codePage)) + ", " + lineEndsName(lineEnds) + ": " + s.name;
                const Model expected = model(kSource, lineEnds, s);
                const Ran ran = run(codePage, lineEnds, s, sourceBytes);
                EXPECT_EQ(ran.written, encodeExactly(codePage, expected.written).value()) << where;
                EXPECT_EQ(ran.lines, expected.lines) << where;
                EXPECT_EQ(ran.count, " " + std::to_string(expected.count) + " раз") << where;   // a number is shown after a blank
                EXPECT_NE(ran.written, sourceBytes) << where << ": every row changes something";
                ++rows;
            }
        }
    }
    EXPECT_EQ(rows, 4 * 2 * static_cast<int>(std::size(kSettings)));
}

// A table of names in UTF-8, its columns lined up in characters: the window and the cut count
// characters, so they fall on the same column of every line whatever its letters' bytes.
TEST(Conventions, Utf8ColumnsAreCharacters)
{
    const QString table = QStringLiteral(
        "Иванов     Пётр   1970\n"
        "Ли         Юй     1985\n"
        "Sidorov    Пётр   2001\n"
        "Ёлкина     Анна   1999\n"
        "Пётр       Ёжиков 1960\n");
    const std::string bytes = encodeExactly(CodePage::Utf8, table).value();
    auto linesOf = [](const std::string& written) {
        return QString::fromUtf8(written.data(), static_cast<qsizetype>(written.size())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    };

    // Lines with Пётр in the second column, and not the one where it stands in the first.
    const Ran deleted = run(CodePage::Utf8, LineEnds::Lf, {"", opDeleteContaining, QStringLiteral("пётр"), {}, {}, 0, 12, 7, true}, bytes);
    EXPECT_EQ(linesOf(deleted.written), (QStringList{QStringLiteral("Ли         Юй     1985"), QStringLiteral("Ёлкина     Анна   1999"),
                                                      QStringLiteral("Пётр       Ёжиков 1960")}));

    // The first two columns: every line cut to 18 characters, none of them split.
    const Ran cut = run(CodePage::Utf8, LineEnds::Lf, {"", opAppend, {}, {}, QStringLiteral("|"), 18}, bytes);
    const QStringList cutLines = linesOf(cut.written);
    ASSERT_EQ(cutLines.size(), 5);
    for (const QString& line : cutLines) {
        EXPECT_EQ(line.size(), 18) << line.toStdString();
        EXPECT_FALSE(line.contains(QChar::ReplacementCharacter)) << line.toStdString();
    }

    // Everything from the year on, found in its own column only.
    const Ran years = run(CodePage::Utf8, LineEnds::Lf, {"", opCutToEnd, QStringLiteral("19"), {}, {}, 0, 19, 2}, bytes);
    const QStringList yearLines = linesOf(years.written);
    ASSERT_EQ(yearLines.size(), 5);
    for (int i : {0, 1, 3, 4})
        EXPECT_EQ(yearLines[i], table.split(QLatin1Char('\n'))[i].left(18)) << i;
    EXPECT_EQ(yearLines[2], QStringLiteral("Sidorov    Пётр   2001"));
}

// Bytes that are not UTF-8 are characters of their own, carried through as they are.
TEST(Conventions, InvalidBytesAreCarriedThroughUnchanged)
{
    const std::string zhuk = "\xD0\xB6\xD1\x83\xD0\xBA";     // жук
    const std::string ZH_K = "\xD0\x96-\xD0\x9A";            // Ж-К
    const std::string source = "\xFF" + zhuk + "\x80/" + zhuk + "\xD0\n"   // stray bytes around the letters
                               "\xE2\x82" + zhuk + "\r\n"                   // a sequence cut short before them
                               "\xC0\xAF\xED\xA0\x80" "ab";                 // an overlong form and a surrogate
    const Ran replaced = run(CodePage::Utf8, LineEnds::Lf, {"", opReplace, QStringLiteral("ЖУК"), {QStringLiteral("Ж-К"), QStringLiteral("Ж-К")}, {}, 0, 1, 65534, true}, source);
    EXPECT_EQ(replaced.written, "\xFF" + ZH_K + "\x80/" + ZH_K + "\xD0\n" "\xE2\x82" + ZH_K + "\r\n" "\xC0\xAF\xED\xA0\x80" "ab");

    // Each invalid byte counts as one character: the cut keeps them whole and keeps them.
    const Ran cut = run(CodePage::Utf8, LineEnds::Lf, {"", opAppend, {}, {}, QStringLiteral("!"), 3}, source);
    EXPECT_EQ(cut.written, "\xFF" + zhuk.substr(0, 4) + "\n" "\xE2\x82" + zhuk.substr(0, 2) + "\r\n" "\xC0\xAF\xED");

    // From the fourth character on: past a stray byte and two letters, past two bytes and one.
    const Ran window = run(CodePage::Utf8, LineEnds::Lf, {"", opCutToEnd, QStringLiteral("к"), {}, {}, 0, 4}, source);
    EXPECT_EQ(window.written, "\xFF\xD0\xB6\xD1\x83\n" "\xE2\x82" + zhuk.substr(0, 4) + "\r\n" "\xC0\xAF\xED\xA0\x80" "ab");
}

} // namespace
