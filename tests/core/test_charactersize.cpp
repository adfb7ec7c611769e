// A file's size in characters, read through a fixed buffer: the same count as the whole file's
// text counted at once, wherever a read cuts a character, and a failure for what is no file.
#include "core/charactersize.h"
#include "core/characters.h"
#include "core/failure.h"
#include "common/scratch.h"
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>

using namespace linotvor;

namespace {

constexpr std::size_t kRead = std::size_t{256} << 10;   // the reader's buffer

// The characters of a text counted at once.
std::int64_t charactersIn(std::string_view s, Characters characters)
{
    std::int64_t count = 0;
    advanceCounting(s, 0, static_cast<std::int64_t>(s.size()), characters, count);
    return count;
}

// Russian and Chinese letters, an emoji, ASCII, and bytes that begin or continue no valid sequence.
std::string untidyUtf8(std::size_t size, std::mt19937& random)
{
    static const std::string pieces[] = {"a", "Я", "漢", "😀", "\r\n", "\xD0", "\x80", "\xE6\xBC", "\xF0\x9F\x98", "\xFF"};
    std::string text;
    while (text.size() < size)
        text += pieces[random() % std::size(pieces)];
    text.resize(size);
    return text;
}

TEST(CharacterSize, CountsAsTheWholeTextAtOnceWhereverAReadEnds)
{
    linotvor::testing::ScratchFolder scratch;
    std::mt19937 random(18);
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{3}, kRead - 5, kRead - 1, kRead, kRead + 1,
                                   kRead + 3, 2 * kRead - 2, 3 * kRead + 7}) {
        for (int round = 0; round < 4; ++round) {
            const std::string text = untidyUtf8(size, random);
            const std::string path = scratch.write("a.txt", text);
            EXPECT_EQ(FileSizeInCharacters(path, Characters::Utf8), charactersIn(text, Characters::Utf8)) << size;
            EXPECT_EQ(FileSizeInCharacters(path, Characters::SingleByte), static_cast<std::int64_t>(size));
        }
    }
    // A letter cut by each read: every 4-byte emoji straddles the buffer's edge at another byte.
    for (std::size_t shift = 0; shift < 4; ++shift) {
        std::string text(shift, 'a');
        while (text.size() < 2 * kRead + 16)
            text += "😀";
        const std::string path = scratch.write("b.txt", text);
        EXPECT_EQ(FileSizeInCharacters(path, Characters::Utf8), static_cast<std::int64_t>(shift + (text.size() - shift) / 4));
    }
}

TEST(CharacterSize, WhatIsNoFileFailsWithItsCause)
{
    linotvor::testing::ScratchFolder scratch;
    ::mkfifo(scratch.path("fifo.txt").c_str(), 0600);   // must not block
    const std::pair<std::string, Cause> cases[] = {
        {scratch.path("fifo.txt"), Cause::Fifo},
        {"/dev/null", Cause::Device},
        {scratch.root().string(), Cause::Folder},
        {scratch.path("none.txt"), Cause::NotFound},
    };
    for (const auto& [path, cause] : cases) {
        try {
            FileSizeInCharacters(path, Characters::Utf8);
            ADD_FAILURE() << path << " was counted";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.cause(), cause) << path << ": " << failure.what();
        }
    }
}

} // namespace
