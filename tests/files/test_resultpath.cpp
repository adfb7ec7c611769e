#include "files/resultpath.h"
#include <gtest/gtest.h>

namespace {

struct Case {
    const char* source;
    const char* result;
};

TEST(ResultPath, ReplacesTheLastThreeCharactersWhateverTheyAre)
{
    const Case cases[] = {
        {"C:\\a.txt", "C:\\a.ltv"},
        {"C:\\readme", "C:\\realtv"},
        {"C:\\a.text", "C:\\a.tltv"},
        {"C:\\A.TXT", "C:\\A.ltv"},
        {"/tmp/отчёт.тхт", "/tmp/отчёт.ltv"},     // Cyrillic: characters, not bytes
        {"/tmp/x\U0001F600yz", "/tmp/xltv"},        // one character outside the BMP
        {"abc", "ltv"},
        {"/home/me/docs/ab", "/home/me/docs/ab.ltv"},   // never across the folder separator
        {"/home/me/docs/a", "/home/me/docs/a.ltv"},
        {"/home/me/docs/\U0001F600\U0001F600", "/home/me/docs/\U0001F600\U0001F600.ltv"},
        {"/home/me/docs/abc", "/home/me/docs/ltv"},
        {"/home/me/docs/", ""},
        {"/ab", "/ab.ltv"},
        {"ab", ""},
        {"a", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(linotvor::resultPathFor(QString::fromUtf8(c.source)), QString::fromUtf8(c.result)) << c.source;
}

} // namespace
