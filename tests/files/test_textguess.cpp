// What an opened file looks like, on files as a desktop makes them: Russian prose in each code
// page with either line end, English text, a byte order mark, typographic signs, and a file larger
// than the sample whose sample ends inside a character.
#include "files/codepage.h"
#include "files/textguess.h"
#include <QFile>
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

const QString kTypography = QStringLiteral("Счёт № 17 от 1 мая: «Ёлки» – 2 шт., итого 300 руб.\n");
const QString kEnglish = QStringLiteral("Release notes\n\nThe build now takes a list of sources.\n");

std::string bytes(CodePage codePage, const QString& text, bool crlf)
{
    QString t = text;
    if (crlf)
        t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return encodeExactly(codePage, t).value();
}

TEST(TextGuess, RealLookingFiles)
{
    const struct {
        const char* name;
        std::string bytes;
        bool utf8;
        bool lfOnly;
    } rows[] = {
        {"UTF-8 prose, LF: a Linux desktop's file", bytes(CodePage::Utf8, kProse, false), true, true},
        {"UTF-8 prose, CR LF", bytes(CodePage::Utf8, kProse, true), true, false},
        {"UTF-8 with a byte order mark", "\xEF\xBB\xBF" + bytes(CodePage::Utf8, kProse, true), true, false},
        {"Windows-1251 prose, CR LF: the default", bytes(CodePage::Windows1251, kProse, true), false, false},
        {"Windows-1251 prose without a CR", bytes(CodePage::Windows1251, kProse, false), false, true},
        {"Windows-1251 typography, whose «» and № follow letters", bytes(CodePage::Windows1251, kTypography, true), false, false},
        {"KOI8-R prose, LF", bytes(CodePage::Koi8R, kProse, false), false, true},
        {"IBM866 prose, CR LF", bytes(CodePage::Ibm866, kProse, true), false, false},
        {"English, LF: ASCII is the default's too", bytes(CodePage::Utf8, kEnglish, false), false, true},
        {"English, CR LF", bytes(CodePage::Utf8, kEnglish, true), false, false},
        {"one line, no end at all", bytes(CodePage::Utf8, QStringLiteral("Жук"), false), true, false},
        {"a lone CR among LFs", "a\nb\rc\n", false, false},
    };
    for (const auto& row : rows) {
        const TextGuess guess = guessText(row.bytes);
        EXPECT_EQ(guess.utf8, row.utf8) << row.name;
        EXPECT_EQ(guess.lfOnly, row.lfOnly) << row.name;
    }
}

TEST(TextGuess, TheSampleOfALargeFileMayEndInsideACharacter)
{
    QTemporaryDir dir;
    std::string big = bytes(CodePage::Utf8, kProse, false);
    big += std::string((64 << 10) - 1 - big.size(), 'a') + "\xD0\x96\n";   // Ж across the sample's end
    const QString path = dir.filePath(QStringLiteral("big.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(big.data(), static_cast<qint64>(big.size()));
    file.close();
    EXPECT_TRUE(guessFileText(path).utf8);
    EXPECT_FALSE(guessFileText(dir.filePath(QStringLiteral("missing.txt"))).any());
    // A FIFO is not read: no writer ever comes, and the open must not wait for one.
    const QString fifo = dir.filePath(QStringLiteral("pipe.txt"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0666), 0);
    EXPECT_FALSE(guessFileText(fifo).any());
}

} // namespace
