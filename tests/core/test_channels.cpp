#include "core/channels.h"
#include "core/failure.h"
#include "common/lines.h"
#include "common/scratch.h"
#include <gtest/gtest.h>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

using namespace linotvor;
using linotvor::testing::linesOf;
using linotvor::testing::readBytes;
using linotvor::testing::ScratchFolder;

namespace {

class Channels : public ::testing::Test {
protected:
    void TearDown() override { closeAllFilesQuietly(); }

    // Every line of a file through ReadLine, with AtEndOfFile checked after each one.
    std::vector<std::string> readAll(const std::string& bytes)
    {
        OpenForReading(kReadChannel, scratch.write("in.txt", bytes));
        std::vector<std::string> lines;
        while (!AtEndOfFile(kReadChannel))
            lines.push_back(ReadLine(kReadChannel));
        EXPECT_THROW(ReadLine(kReadChannel), Failure) << "reading at the end";
        CloseAllFiles();
        return lines;
    }

    ScratchFolder scratch;
};

using Lines = std::vector<std::string>;

TEST_F(Channels, ReadLineEndsALineAtCrOrCrLf)
{
    std::string allBytes;
    for (int c = 0; c < 256; ++c)
        if (c != '\r')
            allBytes += static_cast<char>(c);
    const std::string huge(3 * kChannelBufferSize + 17, 'x');
    struct Case {
        const char* name;
        std::string bytes;
        Lines lines;
    };
    const Case cases[] = {
        {"CR LF", "abc\r\ndefg", {"abc", "defg"}},
        {"CR alone", "a\rb\r", {"a", "b"}},
        {"LF alone stays in the line", "a\nb\r\nc\n", {"a\nb", "c\n"}},
        {"final CR LF", "a\r\n", {"a"}},
        {"two final CR LF", "a\r\n\r\n", {"a", ""}},
        {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
        {"LF CR LF", "a\n\r\nb", {"a\n", "b"}},
        {"empty line only", "\r\n", {""}},
        {"lone LF", "\n", {"\n"}},
        {"empty file", "", {}},
        {"bytes 0 to 255", allBytes + "\r\n" + allBytes, {allBytes, allBytes}},
        {"a line longer than the buffer", "a\r\n" + huge + "\r\nb", {"a", huge, "b"}},
        {"a long last line", huge, {huge}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readAll(c.bytes), c.lines) << c.name;
}

TEST_F(Channels, LineEndsOnTheBufferBoundary)
{
    const std::size_t size = kChannelBufferSize;
    for (std::size_t length : {size - 3, size - 2, size - 1, size, size + 1, 2 * size - 1, 2 * size}) {
        const std::string line(length, 'q');
        for (const std::string& end : {std::string("\r\n"), std::string("\r"), std::string("\r\n\r\n")}) {
            const std::string bytes = line + end + "z\r\n";
            EXPECT_EQ(readAll(bytes), linesOf(bytes)) << length << " " << end.size();
        }
    }
}

TEST_F(Channels, ManyGeneratedLinesReadAsTheLineRulesSay)
{
    std::mt19937 random(12345);
    const char alphabet[] = {'a', 'b', '\r', '\n', '\0', '\xFF'};
    for (int round = 0; round < 4; ++round) {
        std::string bytes;
        while (bytes.size() < 3 * kChannelBufferSize) {
            const int kind = random() % 100;
            const std::size_t length = kind < 90 ? random() % 40 : kind < 99 ? random() % 5000 : random() % 400000;
            for (std::size_t i = 0; i < length; ++i)
                bytes += alphabet[random() % (round == 0 ? 2 : sizeof alphabet)];
            bytes += random() % 3 ? "\r\n" : "\r";
        }
        EXPECT_EQ(readAll(bytes), linesOf(bytes)) << "round " << round;
    }
}

TEST_F(Channels, WrittenLinesEndInCrLfAndReadBack)
{
    const std::string path = scratch.path("out.ltv");
    const std::string huge(kChannelBufferSize * 2 + 5, 'h');
    OpenForWriting(kWriteChannel, path);
    WriteLine(kWriteChannel, "a(b)cde(f)");
    WriteLine(kWriteChannel, "");
    WriteLine(kWriteChannel, huge);
    WriteLine(kWriteChannel, std::string("\0\n", 2));
    for (int i = 0; i < 100000; ++i)
        WriteLine(kWriteChannel, "line");
    CloseAllFiles();
    std::string expected = "a(b)cde(f)\r\n\r\n" + huge + "\r\n" + std::string("\0\n\r\n", 4);
    for (int i = 0; i < 100000; ++i)
        expected += "line\r\n";
    EXPECT_EQ(readBytes(path), expected);
}

TEST_F(Channels, OpenForWritingEmptiesAnExistingFile)
{
    const std::string path = scratch.write("out.ltv", "old content\r\n");
    OpenForWriting(kWriteChannel, path);
    CloseAllFiles();
    EXPECT_EQ(readBytes(path), "");
}

TEST_F(Channels, OpenForWritingCreatesFilesWithTheUmasksPermissions)
{
    const mode_t previous = ::umask(027);
    OpenForWriting(kWriteChannel, scratch.path("new.ltv"));
    CloseAllFiles();
    ::umask(previous);
    struct stat status {};
    ASSERT_EQ(::stat(scratch.path("new.ltv").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
}

TEST_F(Channels, OpensFailWhereTheyCannotWork)
{
    const std::string file = scratch.write("in.txt", "x");
    EXPECT_THROW(OpenForReading(kReadChannel, scratch.path("missing.txt")), Failure);
    EXPECT_THROW(OpenForReading(kReadChannel, scratch.root().string()), Failure) << "a folder";
    EXPECT_THROW(OpenForReading(kReadChannel, ""), Failure);
    EXPECT_THROW(OpenForWriting(kWriteChannel, scratch.path("no/such/folder.ltv")), Failure);
    EXPECT_THROW(OpenForWriting(kWriteChannel, scratch.root().string()), Failure) << "a folder";
    EXPECT_THROW(OpenForReading(3, file), Failure) << "no such channel";
    EXPECT_THROW(OpenForReading(0, file), Failure) << "no such channel";

    OpenForReading(kReadChannel, file);
    EXPECT_THROW(OpenForReading(kReadChannel, file), Failure) << "already open";
    EXPECT_EQ(ReadLine(kReadChannel), "x");
}

TEST_F(Channels, ClosedOrWrongWayChannelsFailOnUse)
{
    const std::string file = scratch.write("in.txt", "a\r\nb\r\n");
    EXPECT_THROW(ReadLine(kReadChannel), Failure);
    EXPECT_THROW(AtEndOfFile(kReadChannel), Failure);
    EXPECT_THROW(WriteLine(kWriteChannel, "x"), Failure);

    OpenForReading(kReadChannel, file);
    OpenForWriting(kWriteChannel, scratch.path("out.ltv"));
    EXPECT_THROW(WriteLine(kReadChannel, "x"), Failure);
    EXPECT_THROW(ReadLine(kWriteChannel), Failure);
    EXPECT_THROW(AtEndOfFile(kWriteChannel), Failure);
    EXPECT_EQ(ReadLine(kReadChannel), "a");

    // Another handler closes everything: the interrupted reader fails at its next read.
    CloseAllFiles();
    EXPECT_THROW(ReadLine(kReadChannel), Failure);
    EXPECT_THROW(WriteLine(kWriteChannel, "x"), Failure);
    EXPECT_NO_THROW(CloseAllFiles()) << "harmless when none is open";
    EXPECT_NO_THROW(closeAllFilesQuietly());
}

TEST_F(Channels, AFailedWriteFailsAndTheCloseStillClosesEverything)
{
    OpenForReading(kReadChannel, scratch.write("in.txt", "a\r\n"));
    OpenForWriting(kWriteChannel, "/dev/full");
    WriteLine(kWriteChannel, "buffered, so not yet failing");
    EXPECT_THROW(CloseAllFiles(), Failure);
    EXPECT_THROW(ReadLine(kReadChannel), Failure) << "closed although the flush failed";
    EXPECT_NO_THROW(OpenForWriting(kWriteChannel, "/dev/full"));

    const std::string chunk(1000, 'c');
    EXPECT_THROW(
        {
            for (std::size_t written = 0; written <= 2 * kChannelBufferSize; written += chunk.size())
                WriteLine(kWriteChannel, chunk);
        },
        Failure);
    EXPECT_NO_THROW(closeAllFilesQuietly());
    EXPECT_THROW(WriteLine(kWriteChannel, "x"), Failure);
}

// Runs in a child process whose address space is capped: exits 42 when the read fails cleanly.
[[noreturn]] void readUnderAMemoryCap(const std::string& path)
{
    const rlimit limit{std::size_t{256} << 20, std::size_t{256} << 20};
    ::setrlimit(RLIMIT_AS, &limit);
    OpenForReading(kReadChannel, path);
    try {
        ReadLine(kReadChannel);
    } catch (const Failure&) {
        closeAllFilesQuietly();
        std::_Exit(42);
    }
    std::_Exit(1);
}

TEST_F(Channels, ALineTooLongForMemoryFailsInsteadOfCrashing)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer maps its shadow memory beyond any address-space cap";
#endif
    // A sparse file of zeros holds no line end: one line larger than the memory allowed.
    const std::string path = scratch.write("huge.txt", "");
    ASSERT_EQ(::truncate(path.c_str(), off_t{1} << 30), 0);
    EXPECT_EXIT(readUnderAMemoryCap(path), ::testing::ExitedWithCode(42), "");
}

[[noreturn]] void writeAndExit(const std::string& path)
{
    OpenForWriting(kWriteChannel, path);
    WriteLine(kWriteChannel, "kept");
    std::exit(0);
}

TEST_F(Channels, AChannelOpenAtTheProgramsEndIsFlushed)
{
    const std::string path = scratch.path("out.ltv");
    EXPECT_EXIT(writeAndExit(path), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(readBytes(path), "kept\r\n");
}

} // namespace

namespace {

// Writes enough lines to hand several full buffers to the writing thread, closes, and says by
// its exit code whether the file holds them all, in order.
[[noreturn]] void writeManyAndCheck(const std::string& path)
{
    const std::string line(1000, 'w');
    OpenForWriting(kWriteChannel, path);
    for (int i = 0; i < 1000; ++i)
        WriteLine(kWriteChannel, line + std::to_string(i));
    CloseAllFiles();
    std::string expected;
    for (int i = 0; i < 1000; ++i)
        expected += line + std::to_string(i) + "\r\n";
    std::_Exit(readBytes(path) == expected ? 0 : 1);
}

// A child forked after the parent wrote through its writing thread writes with one of its own.
TEST_F(Channels, AForkedChildWritesWithoutTheParentsThread)
{
    const std::string path = scratch.path("out.ltv");
    OpenForWriting(kWriteChannel, path);
    for (int i = 0; i < 2000; ++i)
        WriteLine(kWriteChannel, std::string(1000, 'p'));
    CloseAllFiles();
    EXPECT_EXIT(writeManyAndCheck(scratch.path("child.ltv")), ::testing::ExitedWithCode(0), "");
}

} // namespace
