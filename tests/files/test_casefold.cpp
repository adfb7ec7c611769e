// The core's case table against Qt's own Windows-1251 codec and Unicode case rules.
#include "core/casefold.h"
#include "files/codepage.h"
#include <QStringDecoder>
#include <QStringEncoder>
#include <gtest/gtest.h>

namespace {

using linotvor::windows1251CaseFold;

// Column of the first t in s regardless of case, by the default code page's rules, as FindText
// counts columns.
std::int64_t findTextIgnoringCase(std::string_view s, std::string_view t)
{
    const std::size_t at = linotvor::findIgnoringCase(s, t, windows1251CaseFold(), linotvor::Characters::SingleByte);
    return at == std::string_view::npos ? 0 : static_cast<std::int64_t>(at) + 1;
}

TEST(CaseFold, AgreesWithQtWhereverTheCodePageHoldsTheLowerCase)
{
    QStringDecoder decoder("windows-1251");
    QStringEncoder encoder("windows-1251");
    ASSERT_TRUE(decoder.isValid());
    ASSERT_TRUE(encoder.isValid());
    int letterPairs = 0;
    for (int byte = 0; byte < 256; ++byte) {
        const QByteArray original(1, static_cast<char>(byte));
        const QString decoded = decoder.decode(original);
        ASSERT_EQ(decoded.size(), 1) << byte;
        const QString lowered(decoded[0].toLower());
        const QByteArray encoded = encoder.encode(lowered);
        const bool exact = !encoder.hasError() && encoded.size() == 1 && decoder.decode(encoded) == lowered;
        const unsigned char folded = windows1251CaseFold().bytes[static_cast<std::size_t>(byte)];
        if (exact)
            EXPECT_EQ(folded, static_cast<unsigned char>(encoded[0])) << "byte " << byte;
        else
            EXPECT_EQ(folded, byte) << "byte " << byte << " has no lower case in the code page";
        letterPairs += folded != byte;
        encoder.resetState();
        decoder.resetState();
    }
    EXPECT_EQ(letterPairs, 26 + 32 + 15); // Latin, Cyrillic А-Я, and Ё with the other paired letters
}

// The rules the files layer derives for the window and the command line are the core's own
// for the default code page, so that a run with or without them folds alike.
TEST(CaseFold, TheDerivedRulesOfWindows1251AreTheCoresOwn)
{
    const auto derived = linotvor::caseFoldFor(linotvor::CodePage::Windows1251);
    ASSERT_TRUE(derived);
    EXPECT_EQ(derived->bytes, windows1251CaseFold().bytes);
}

TEST(CaseFold, FindsTheSearchTextRegardlessOfCase)
{
    EXPECT_EQ(findTextIgnoringCase("abcABC", "Ca"), 3);
    EXPECT_EQ(findTextIgnoringCase("x\xC0\xE1", "\xE0\xC1"), 2); // Аб found as аБ
    EXPECT_EQ(findTextIgnoringCase("\xA8\xB8", "\xB8\xB8"), 1);  // Ёё
    EXPECT_EQ(findTextIgnoringCase("abc", ""), 1);
    EXPECT_EQ(findTextIgnoringCase("", ""), 0);
    EXPECT_EQ(findTextIgnoringCase("ab", "abc"), 0);
    EXPECT_EQ(findTextIgnoringCase("a-b", "A_B"), 0);
}

} // namespace
