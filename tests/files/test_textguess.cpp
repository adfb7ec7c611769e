// What an opened file looks like, on files as people make them: Russian prose, a config with
// comments, a table, a letter with typography, in each code page with either line end; English
// text; a byte order mark; a file larger than the sample whose sample ends inside a character.
// And what is offered for it, both ways, against each choice.
#include "files/codepage.h"
#include "files/textguess.h"
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <gtest/gtest.h>

using namespace linotvor;

namespace {

const QString kProse = QStringLiteral(
    "Мороз и солнце; день чудесный!\n"
    "Ещё ты дремлешь, друг прелестный -\n"
    "Пора, красавица, проснись:\n"
    "Открой сомкнуты негой взоры\n"
    "Навстречу северной Авроры, звездою севера явись!\n");
const QString kConfig = QStringLiteral(
    "# Настройки почтового ящика\n"
    "[Сервер]\n"
    "адрес = mail.example.org\n"
    "порт = 993\n"
    "; проверять почту каждые пять минут\n"
    "интервал = 300\n");
const QString kTable = QStringLiteral(
    "Фамилия;Имя;Город;Сумма\n"
    "Иванов;Пётр;Москва;1200\n"
    "Смирнова;Ольга;Тверь;850\n"
    "Кузнецов;Алексей;Новосибирск;3100\n");
const QString kLetter = QStringLiteral("Счёт № 17 от 1 мая: «Ёлки» – 2 шт., итого 300 руб. Оплатите до пятницы.\n");
const QString kEnglish = QStringLiteral("Release notes\n\nThe build now takes a list of sources.\n");

// Through Qt's converter; a sign the code page lacks (KOI8-R has no «») becomes its substitute.
std::string bytes(CodePage codePage, const QString& text, bool crlf)
{
    QString t = text;
    if (crlf)
        t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    QStringEncoder encoder(converterName(codePage));
    return QByteArray(encoder.encode(t)).toStdString();
}

TEST(TextLook, RealLookingFilesInEachCodePage)
{
    const CodePage pages[] = {CodePage::Windows1251, CodePage::Utf8, CodePage::Koi8R, CodePage::Ibm866};
    const struct {
        const char* name;
        QString text;
    } texts[] = {{"prose", kProse}, {"config", kConfig}, {"table", kTable}, {"letter", kLetter}};
    for (const CodePage page : pages) {
        for (const auto& text : texts) {
            for (const bool crlf : {false, true}) {
                const TextLook look = lookOfText(bytes(page, text.text, crlf));
                const std::string name = std::string(text.name) + " in " + converterName(page) + (crlf ? ", CR LF" : ", LF");
                EXPECT_EQ(look.codePage, std::optional<CodePage>(page)) << name;
                EXPECT_EQ(look.lettersDecided, page != CodePage::Utf8) << name;
                EXPECT_EQ(look.lineEnds, std::optional<LineEnds>(crlf ? LineEnds::CrLf : LineEnds::Lf)) << name;
            }
        }
    }
}

TEST(TextLook, WhatTheBytesAloneSay)
{
    const struct {
        const char* name;
        std::string bytes;
        std::optional<CodePage> codePage;
        std::optional<LineEnds> lineEnds;
    } rows[] = {
        {"UTF-8 with a byte order mark", "\xEF\xBB\xBF" + bytes(CodePage::Utf8, kProse, true), CodePage::Utf8, LineEnds::CrLf},
        {"English, LF: no code page to tell", bytes(CodePage::Utf8, kEnglish, false), std::nullopt, LineEnds::Lf},
        {"English, CR LF", bytes(CodePage::Utf8, kEnglish, true), std::nullopt, LineEnds::CrLf},
        {"one line, no end at all", bytes(CodePage::Utf8, QStringLiteral("Жук"), false), CodePage::Utf8, std::nullopt},
        {"old Mac ends: lone CRs", "one\rtwo\rthree\r", std::nullopt, LineEnds::CrLf},
        {"CR LF and lone LF mixed: LF ends both", "a\r\nb\nc\r\n", std::nullopt, LineEnds::Lf},
        {"a lone CR among LFs: neither tells", "a\nb\rc\n", std::nullopt, std::nullopt},
        {"a CR LF cut by the sample's end", "a\r\nb\r", std::nullopt, LineEnds::CrLf},
        {"bytes no text is made of: Windows-1251, undecided", "\x01\xB0\xB1\xB5\xB6", CodePage::Windows1251, std::nullopt},
    };
    for (const auto& row : rows) {
        const TextLook look = lookOfText(row.bytes);
        EXPECT_EQ(look.codePage, row.codePage) << row.name;
        EXPECT_EQ(look.lineEnds, row.lineEnds) << row.name;
    }
    EXPECT_FALSE(lookOfText("\x01\xB0\xB1\xB5\xB6").lettersDecided);
}

// Both ways: from the window's default to a Linux file, and from a remembered UTF-8 / LF to a
// Windows file; between single-byte pages only when the letters decided.
TEST(TextOffer, WhatDiffersFromTheChoiceIsOffered)
{
    using O = std::optional<CodePage>;
    using E = std::optional<LineEnds>;
    const TextChoice windows{CodePage::Windows1251, LineEnds::CrLf};
    const TextChoice linux{CodePage::Utf8, LineEnds::Lf};
    const TextChoice koi8{CodePage::Koi8R, LineEnds::Lf};
    const struct {
        const char* name;
        std::string bytes;
        TextChoice chosen;
        O codePage;
        E lineEnds;
    } rows[] = {
        {"a Linux file under the default", bytes(CodePage::Utf8, kProse, false), windows, CodePage::Utf8, LineEnds::Lf},
        {"a Windows file under UTF-8 / LF", bytes(CodePage::Windows1251, kProse, true), linux, CodePage::Windows1251, LineEnds::CrLf},
        {"a KOI8-R file under UTF-8", bytes(CodePage::Koi8R, kTable, false), linux, CodePage::Koi8R, E{}},
        {"an IBM866 file under the default", bytes(CodePage::Ibm866, kConfig, true), windows, CodePage::Ibm866, E{}},
        {"a Windows-1251 file under KOI8-R", bytes(CodePage::Windows1251, kLetter, false), koi8, CodePage::Windows1251, E{}},
        {"undecided bytes under KOI8-R: nothing", "\xB0\xB1\xB5\xB6\n", koi8, O{}, E{}},
        {"undecided bytes under UTF-8: not UTF-8", "\xB0\xB1\xB5\xB6\n", linux, CodePage::Windows1251, E{}},
        {"a file as chosen", bytes(CodePage::Utf8, kProse, false), linux, O{}, E{}},
        {"English CR LF under UTF-8 / LF: line ends only", bytes(CodePage::Utf8, kEnglish, true), linux, O{}, LineEnds::CrLf},
    };
    for (const auto& row : rows) {
        const TextOffer offer = offerFor(lookOfText(row.bytes), row.chosen);
        EXPECT_EQ(offer.codePage, row.codePage) << row.name;
        EXPECT_EQ(offer.lineEnds, row.lineEnds) << row.name;
        EXPECT_EQ(offer.any(), row.codePage || row.lineEnds) << row.name;
    }
}

// What the command line reads a file in when not told: the bytes kept as they are.
TEST(TextLook, TheChoiceWhenNotTold)
{
    EXPECT_EQ(choiceFor(lookOfText(bytes(CodePage::Utf8, kProse, false))), (TextChoice{CodePage::Utf8, LineEnds::Lf}));
    EXPECT_EQ(choiceFor(lookOfText(bytes(CodePage::Windows1251, kProse, true))), (TextChoice{CodePage::Windows1251, LineEnds::CrLf}));
    EXPECT_EQ(choiceFor(lookOfText("plain\nascii")), (TextChoice{CodePage::Utf8, LineEnds::Lf}));
    EXPECT_EQ(choiceFor(lookOfText("one line")), (TextChoice{CodePage::Utf8, LineEnds::Lf}));
}

TEST(TextLook, TheSampleOfALargeFileMayEndInsideACharacter)
{
    QTemporaryDir dir;
    std::string big = bytes(CodePage::Utf8, kProse, false);
    big += std::string((64 << 10) - 1 - big.size(), 'a') + "\xD0\x96\n";   // Ж across the sample's end
    const QString path = dir.filePath(QStringLiteral("big.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(big.data(), static_cast<qint64>(big.size()));
    file.close();
    EXPECT_EQ(lookOfFile(path).codePage, std::optional<CodePage>(CodePage::Utf8));
    EXPECT_FALSE(lookOfFile(dir.filePath(QStringLiteral("missing.txt"))).codePage);
    // A FIFO is not read: no writer ever comes, and the open must not wait for one.
    const QString fifo = dir.filePath(QStringLiteral("pipe.txt"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0666), 0);
    const TextLook none = lookOfFile(fifo);
    EXPECT_FALSE(none.codePage || none.lineEnds);
}

} // namespace
