// The scanners that look at sixteen bytes at a time against the plain forms they stand for:
// counting UTF-8 characters against advanceCounting, in a text and up to a place in it, and the
// characters begun in 64 bytes against the same walk; the bit of each rank of a mask against
// counting its bits; finding a text at its openings against std::string_view::find. Texts put
// every kind of character and of invalid byte across the 16- and 64-byte edges.
#include "core/bytescan.h"
#include "core/bytesearch.h"
#include "core/characters.h"
#include "core/utf8scan.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace linotvor;

namespace {

// ASCII, two-byte letters, longer characters, and bytes outside a valid sequence: a lone
// continuation, a lead without its second byte, overlong, surrogate and past U+10FFFF forms, a
// three-byte character cut short.
const std::vector<std::string> kPieces = {
    "a", "/", "Z", "ё", "Ё", "л", "ка", "\xC2\xA0", "\xDF\xBF", "€", "😀", "\x80", "\xBF", "\xD0", "\xC0\x80",
    "\xC1\xBF", "\xE0\xA0", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xF5", "\xFF",
};

std::string randomText(std::mt19937& random, std::size_t pieces, bool mostlySimple)
{
    std::string text;
    for (std::size_t i = 0; i < pieces; ++i) {
        // Mostly ASCII and two-byte letters, the form the fast count serves, with now and then
        // anything else.
        const std::size_t kind = mostlySimple && random() % 8 != 0 ? random() % 7 : random() % kPieces.size();
        text += kPieces[kind];
    }
    return text;
}

// Texts with `piece` right before, across and right after the 16- and 64-byte edges, after
// fillers of ASCII and of two-byte letters.
std::vector<std::string> edgeTexts(const std::string& piece)
{
    std::vector<std::string> texts;
    for (const std::string& filler : {std::string("a"), std::string("ё")})
        for (std::size_t bytes = 0; bytes <= 70; ++bytes) {
            std::string text;
            while (text.size() + filler.size() <= bytes)
                text += filler;
            text.append(bytes - text.size(), 'b');
            text += piece;
            text += "ёлка/abc ёлка";
            texts.push_back(text);
        }
    return texts;
}

void expectCountsAsThePlainWalk(const std::string& text)
{
    std::vector<std::size_t> starts; // of every character, and the end
    for (std::size_t at = 0; at < text.size(); at += utf8CharacterSize(text, at))
        starts.push_back(at);
    starts.push_back(text.size());
    const auto characters = static_cast<std::int64_t>(starts.size());
    for (const std::size_t from : starts)
        for (std::int64_t count = -1; count <= characters; ++count) {
            std::int64_t plainPassed = -7, fastPassed = -7;
            const std::size_t plain = advanceCounting(text, from, count, Characters::Utf8, plainPassed);
            const std::size_t fast = advanceUtf8(text, from, count, fastPassed);
            ASSERT_EQ(fast, plain) << "from " << from << " count " << count << " in " << ::testing::PrintToString(text);
            ASSERT_EQ(fastPassed, plainPassed) << "from " << from << " count " << count;
        }
    // Counted up to a place where a character begins, the bytes after it read but not counted.
    const std::string padded = text + std::string(16, '\xD0');
    for (std::size_t i = 0; i < starts.size(); i += 3)
        for (std::size_t j = i; j < starts.size(); j += 2)
            for (std::int64_t count = 0; count <= static_cast<std::int64_t>(j - i) + 1; ++count) {
                std::int64_t plainPassed = -7, fastPassed = -7;
                const std::string_view before = std::string_view(text).substr(0, starts[j]);
                const std::size_t plain = advanceCounting(before, starts[i], count, Characters::Utf8, plainPassed);
                const std::size_t fast = advanceUtf8Before(padded.data(), starts[i], starts[j], count, fastPassed);
                ASSERT_EQ(fast, plain) << "from " << starts[i] << " to " << starts[j] << " count " << count << " in "
                                       << ::testing::PrintToString(text);
                ASSERT_EQ(fastPassed, plainPassed);
            }
}

TEST(CountingUtf8, SixteenBytesAtATimeLandWhereThePlainWalkDoes)
{
    std::mt19937 random(7);
    for (int i = 0; i < 300; ++i)
        expectCountsAsThePlainWalk(randomText(random, random() % 60, i % 3 != 0));
}

TEST(CountingUtf8, EveryKindOfCharacterAtThe16And64ByteEdges)
{
    for (const std::string& piece : kPieces)
        for (const std::string& text : edgeTexts(piece))
            expectCountsAsThePlainWalk(text);
}

// Each 64 bytes of the text (fewer at its end), from every byte: where every character with a
// byte among them is ASCII, a two-byte character or a lone lead of one, the mask says so and its
// bits are where the plain walk begins a character; anything else the mask refuses.
void expectStartsAsThePlainWalk(const std::string& text)
{
    std::vector<bool> begins(text.size(), false), simpleByte(text.size(), false);
    for (std::size_t at = 0; at < text.size(); at += utf8CharacterSize(text, at)) {
        begins[at] = true;
        const auto first = static_cast<unsigned char>(text[at]);
        for (std::size_t i = 0; i < utf8CharacterSize(text, at); ++i)
            simpleByte[at + i] = first < 0x80 || (first >= 0xC2 && first <= 0xDF);
    }
    const std::string padded = text + std::string(64, '\x80'); // read, never counted
    for (std::size_t from = 0; from < text.size(); ++from) {
        const std::size_t count = std::min<std::size_t>(64, text.size() - from);
        std::uint64_t starts = 7;
        const bool leadBefore = from > 0 && utf8scan::isTwoByteLead(text[from - 1]);
        const bool simple = utf8scan::simpleStarts64(padded.data() + from, count, leadBefore, starts);
        const bool onlySimple = std::all_of(simpleByte.begin() + static_cast<std::ptrdiff_t>(from),
                                            simpleByte.begin() + static_cast<std::ptrdiff_t>(from + count), [](bool b) { return b; });
        ASSERT_EQ(simple, onlySimple) << "from " << from << " in " << ::testing::PrintToString(text);
        if (!simple)
            continue;
        for (std::size_t i = 0; i < 64; ++i)
            ASSERT_EQ((starts >> i & 1) != 0, i < count && begins[from + i])
                << "byte " << from + i << " in " << ::testing::PrintToString(text);
    }
}

TEST(CountingUtf8, SixtyFourBytesAtATimeBeginCharactersWhereThePlainWalkDoes)
{
    std::mt19937 random(5);
    for (int i = 0; i < 300; ++i)
        expectStartsAsThePlainWalk(randomText(random, random() % 90, i % 3 != 0));
    for (const std::string& piece : kPieces)
        for (const std::string& text : edgeTexts(piece))
            expectStartsAsThePlainWalk(text);
}

TEST(CountingBits, TheBitOfEachRankAsCountedOneByOne)
{
    std::mt19937_64 random(3);
    std::vector<std::uint64_t> masks = {1, ~std::uint64_t{0}, std::uint64_t{1} << 63, 0x8000000000000001, 0x00FF00000000FF00};
    for (int i = 0; i < 2000; ++i)
        masks.push_back(random() & random() & (i % 2 ? random() : ~std::uint64_t{0}));
    for (const std::uint64_t mask : masks) {
        std::size_t rank = 0;
        for (std::size_t bit = 0; bit < 64; ++bit) {
            ASSERT_EQ(bitCount64(mask & lowBits64(bit)), rank) << std::hex << mask << " below bit " << std::dec << bit;
            if (mask >> bit & 1) {
                ASSERT_EQ(nthBit64(mask, rank), bit) << std::hex << mask << " rank " << std::dec << rank;
                ++rank;
            }
        }
        ASSERT_EQ(bitCount64(mask), rank);
    }
}

// A text whose every byte is read to the end of its buffer: the scanners must not look past it.
std::string_view atTheEnd(const std::string& text, std::vector<char>& storage)
{
    storage.assign(text.begin(), text.end());
    return {storage.data(), storage.size()};
}

void expectFoundAsFind(std::string_view text, std::string_view S)
{
    const Openings openings = Openings::of(S);
    for (std::size_t from = 0; from <= text.size(); ++from)
        for (const std::size_t end : {text.size(), text.size() / 2, from + S.size(), from + 17, from + 65}) {
            if (end > text.size() || end < from)
                continue;
            std::size_t expected = text.substr(0, end).find(S, from);
            ASSERT_EQ(findBytes(text.data(), from, end, S, openings), expected)
                << "from " << from << " end " << end << " in " << ::testing::PrintToString(std::string(text));
        }
}

TEST(FindingBytes, AtTheOpeningsAsFind)
{
    std::mt19937 random(11);
    // Small alphabets: the texts' openings stand often, alone and followed by the rest.
    const std::vector<std::string> searches = {"/", " //", "ёлка", "ab", "aab", "ёё", "\xD1", "a/ё"};
    std::vector<char> storage;
    for (int i = 0; i < 200; ++i) {
        std::string text;
        for (std::size_t n = random() % 90; n > 0; --n)
            text += "ab/ ёлк"[random() % 10];
        for (const std::string& S : searches)
            expectFoundAsFind(atTheEnd(text, storage), S);
    }
    for (const std::string& S : searches)
        for (const std::string& text : edgeTexts(S))
            expectFoundAsFind(atTheEnd(text, storage), S);
}

} // namespace
