// The search regardless of case at the openings of its first character against the plain one
// that folds every byte, with the case rules the files layer derives for each code page: random
// lines of the texts' letters in both cases, and the texts right before, across and after the
// 16- and 64-byte edges.
#include "core/casesearch.h"
#include "files/codepage.h"
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

using namespace linotvor;

namespace {

struct Page {
    CodePage codePage;
    Characters characters;
};

const Page kPages[] = {
    {CodePage::Windows1251, Characters::SingleByte},
    {CodePage::Koi8R, Characters::SingleByte},
    {CodePage::Ibm866, Characters::SingleByte},
    {CodePage::Utf8, Characters::Utf8},
};

// Letters in both cases and others; in UTF-8 also longer characters, invalid bytes, letters made
// of one case's first byte and the other's second (Б of Ё and ё, с of ё and Ё), and letters with
// three cases (Ǆ ǅ ǆ, Σ σ ς).
std::vector<std::string> piecesOf(const Page& page)
{
    std::vector<std::string> pieces;
    for (const char* word : {"ёлка", "ЁЛКА", "Ё", "ё", "л", "К", "a", "A", "/", "щ", "Щ", "ж", "Ω", "ω", "€", "😀", "Б", "с", "Ǆ", "ǅ", "ǆ", "Σ", "σ", "ς"})
        if (const auto bytes = encodeExactly(page.codePage, QString::fromUtf8(word)))
            pieces.push_back(*bytes);
    if (page.characters == Characters::Utf8)
        for (const char* bytes : {"\x80", "\xD1", "\xD0\xD1\x91", "\xE0\xA0"})
            pieces.emplace_back(bytes);
    else
        for (const char* bytes : {"\x80", "\xD1", "\xFF", "\xA8"})
            pieces.emplace_back(bytes);
    return pieces;
}

void expectFoundAsThePlainSearch(const CaseSearch& search, std::string_view line, std::string_view text,
                                 const CaseFold& fold, Characters characters)
{
    // The line alone in its buffer: the search must not read past it.
    const std::vector<char> storage(line.begin(), line.end());
    const std::string_view own(storage.data(), storage.size());
    ASSERT_EQ(search.find(own), findIgnoringCase(own, text, fold, characters))
        << ::testing::PrintToString(std::string(text)) << " in " << ::testing::PrintToString(std::string(line));
}

TEST(CaseSearch, FindsWhereThePlainSearchDoesInEveryCodePage)
{
    for (const Page& page : kPages) {
        const auto fold = caseFoldFor(page.codePage);
        ASSERT_TRUE(fold);
        const std::vector<std::string> pieces = piecesOf(page);
        std::vector<std::string> texts;
        for (const char* word : {"ёлка", "Ёлка", "Щ", "a/Ж", "x", "ЁЁ", "€", "ωΩ", "aǆ", "лё", "Kσ"})
            if (const auto bytes = encodeExactly(page.codePage, QString::fromUtf8(word)))
                texts.push_back(*bytes);
        std::mt19937 random(5);
        for (const std::string& text : texts) {
            const CaseSearch search(text, *fold, page.characters);
            // Every text here takes the fast form, in every code page.
            EXPECT_TRUE(search.fast()) << ::testing::PrintToString(text);
            for (int i = 0; i < 300; ++i) {
                std::string line;
                for (std::size_t n = random() % 40; n > 0; --n)
                    line += pieces[random() % pieces.size()];
                expectFoundAsThePlainSearch(search, line, text, *fold, page.characters);
            }
            for (const std::string& filler : {std::string("b"), pieces[0]})
                for (std::size_t bytes = 0; bytes <= 70; ++bytes) {
                    std::string line;
                    while (line.size() + filler.size() <= bytes)
                        line += filler;
                    line.append(bytes - line.size(), 'b');
                    for (const std::string& variant : {text, pieces[1], pieces[2]}) {
                        expectFoundAsThePlainSearch(search, line + variant, text, *fold, page.characters);
                        expectFoundAsThePlainSearch(search, line + variant + "b" + text, text, *fold, page.characters);
                        expectFoundAsThePlainSearch(search, line + variant.substr(0, 1), text, *fold, page.characters);
                    }
                }
        }
    }
}

} // namespace
