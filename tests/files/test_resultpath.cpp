#include "files/resultpath.h"
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <utility>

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

// The same rule on a path's bytes, where a byte that reads as no character counts as one: a name
// of any bytes gets a result beside it, and the same one as its text would.
TEST(ResultPath, OnBytesCountsWhatReadsAsNoCharacterAsOne)
{
    ::setenv("LC_ALL", "C.UTF-8", 1);
    const std::pair<std::string, std::string> raw[] = {
        {"/tmp/\xff\xfe.txt", "/tmp/\xff\xfe.ltv"},
        {"/tmp/a\xff\xfe", "/tmp/ltv"},
        {"/tmp/x\xd0", "/tmp/x\xd0.ltv"},                     // a character cut short is one byte
        {"/tmp/\xd0\xbf\xd1\x80\xff", "/tmp/ltv"},
        {"\xff\xfe", ""},
    };
    for (const auto& [source, result] : raw)
        EXPECT_EQ(linotvor::resultPathFor(source), result) << source;
    for (const std::string text : {"C:\\a.txt", "/tmp/отчёт.тхт", "/tmp/x\U0001F600yz", "/home/me/docs/ab", "/home/me/docs/",
                                   "/ab", "ab", ""})
        EXPECT_EQ(linotvor::resultPathFor(text), linotvor::resultPathFor(QString::fromStdString(text)).toStdString()) << text;
}

} // namespace
