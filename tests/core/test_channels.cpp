/*
 * Runs OpenFiles against real files and checks the bytes or lines that come back, or that a call
 * throws Failure. Control follows one path: open a numbered channel, read or write lines, close
 * everything, then compare. The order matters, since an open channel refuses a second open and
 * written lines sit in a buffer until it is flushed, so a file's bytes are compared after the
 * close. Cases that need a memory cap or a forked process run in a child, which reports through
 * its exit code.
 */
#include "core/channels.h"
#include "core/failure.h"
#include "common/lines.h"
#include "common/openforwriting.h"
#include "common/scratch.h"
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

using namespace linotvor;
using linotvor::testing::linesOf;
using linotvor::testing::openForWriting;
using linotvor::testing::readBytes;
using linotvor::testing::ScratchFolder;

namespace {

// GoogleTest builds a new fixture for each test, so a test starts with no channel open and cannot
// inherit one from the test before.
class Channels : public ::testing::Test {
protected:
    // Every line of a file through ReadLine, with AtEndOfFile checked after each one.
    std::vector<std::string> readAll(const std::string& bytes)
    {
        files.OpenForReading(kReadChannel, scratch.write("in.txt", bytes));
        std::vector<std::string> lines;
        while (!files.AtEndOfFile(kReadChannel))
            lines.push_back(files.ReadLine(kReadChannel));
        // The loop stops as soon as AtEndOfFile is true, so one more read must throw. For an empty
        // file the loop body does not run and this is the first read.
        EXPECT_THROW(files.ReadLine(kReadChannel), Failure) << "reading at the end";
        // Frees the channel for the next call: several tests call readAll in a loop, and opening a
        // channel that is still open throws.
        files.CloseAllFiles();
        return lines;
    }

    // Declared before files, so it is destroyed after it: channels left open are flushed and
    // closed while the folder object still exists.
    ScratchFolder scratch;
    OpenFiles files;
};

using Lines = std::vector<std::string>;

TEST_F(Channels, ReadLineEndsALineAtCrOrCrLf)
{
    // Holds 255 bytes, with CR left out because it would end the line. LF stays in, since without
    // a CR before it it is ordinary text.
    std::string allBytes;
    for (int c = 0; c < 256; ++c)
        if (c != '\r')
            allBytes += static_cast<char>(c);
    const std::string huge(3 * kChannelBufferSize + 17, 'x');
    // Each row pairs raw bytes with the lines expected. In "a\r\r\nb" the first CR ends "a", and
    // the second CR takes the LF with it and ends an empty line, which gives "a", "", "b".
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
    // The lengths place the line end around a multiple of the buffer size. With size - 1 the CR is
    // byte number size, the last of the first buffer's worth, and its LF begins the next. With
    // size - 3 and two CR LF pairs, it is the second pair that is split.
    const std::size_t size = kChannelBufferSize;
    for (std::size_t length : {size - 3, size - 2, size - 1, size, size + 1, 2 * size - 1, 2 * size}) {
        const std::string line(length, 'q');
        for (const std::string& end : {std::string("\r\n"), std::string("\r"), std::string("\r\n\r\n")}) {
            // The z after the line end shows whether a lone CR swallows a byte that is not an LF.
            const std::string bytes = line + end + "z\r\n";
            EXPECT_EQ(readAll(bytes), linesOf(bytes)) << length << " " << end.size();
        }
    }
}

TEST_F(Channels, ManyGeneratedLinesReadAsTheLineRulesSay)
{
    // The fixed seed gives the same bytes on every run, so a failing round can be repeated.
    std::mt19937 random(12345);
    const char alphabet[] = {'a', 'b', '\r', '\n', '\0', '\xFF'};
    for (int round = 0; round < 4; ++round) {
        std::string bytes;
        while (bytes.size() < 3 * kChannelBufferSize) {
            const int kind = static_cast<int>(random() % 100);
            // Of 100 kinds, 90 give a length below 40, 9 below 5000 and 1 below 400000, so short
            // lines dominate but long ones also occur.
            const std::size_t length = kind < 90 ? random() % 40 : kind < 99 ? random() % 5000 : random() % 400000;
            // Round 0 draws from a and b alone, so its line ends are just those appended below.
            // Later rounds also draw CR, LF, zero and 0xFF.
            for (std::size_t i = 0; i < length; ++i)
                bytes += alphabet[random() % (round == 0 ? 2 : sizeof alphabet)];
            // A lone CR may be followed by a drawn LF and become a CR LF pair. The expected lines
            // therefore come from linesOf on the finished bytes, not from the pieces drawn here.
            bytes += random() % 3 ? "\r\n" : "\r";
        }
        EXPECT_EQ(readAll(bytes), linesOf(bytes)) << "round " << round;
    }
}

TEST_F(Channels, WrittenLinesEndInCrLfAndReadBack)
{
    const std::string path = scratch.path("out.ltv");
    const std::string huge(kChannelBufferSize * 2 + 5, 'h');
    openForWriting(files, path);
    files.WriteLine(kWriteChannel, "a(b)cde(f)");
    files.WriteLine(kWriteChannel, "");
    files.WriteLine(kWriteChannel, huge);
    // The explicit length is needed because a string built from the literal alone would stop at
    // the zero byte. The LF inside must come out unchanged, followed by its own CR LF.
    files.WriteLine(kWriteChannel, std::string("\0\n", 2));
    for (int i = 0; i < 100000; ++i)
        files.WriteLine(kWriteChannel, "line");
    files.CloseAllFiles();
    std::string expected = "a(b)cde(f)\r\n\r\n" + huge + "\r\n" + std::string("\0\n\r\n", 4);
    for (int i = 0; i < 100000; ++i)
        expected += "line\r\n";
    EXPECT_EQ(readBytes(path), expected);
}

TEST_F(Channels, OpensFailWhereTheyCannotWork)
{
    const std::string file = scratch.write("in.txt", "x");
    EXPECT_THROW(files.OpenForReading(kReadChannel, scratch.path("missing.txt")), Failure);
    EXPECT_THROW(files.OpenForReading(kReadChannel, scratch.root().string()), Failure) << "a folder";
    EXPECT_THROW(files.OpenForReading(kReadChannel, ""), Failure);
    EXPECT_THROW(files.OpenForReading(3, file), Failure) << "no such channel";
    EXPECT_THROW(files.OpenForReading(0, file), Failure) << "no such channel";

    // Opens the same channel the failed calls named, so a failed open must leave it free.
    files.OpenForReading(kReadChannel, file);
    EXPECT_THROW(files.OpenForReading(kReadChannel, file), Failure) << "already open";
    // The refused second open must not disturb the first, which still reads from the start of the
    // file.
    EXPECT_EQ(files.ReadLine(kReadChannel), "x");
}

// The channel owns a descriptor it is handed, also when it refuses it.
TEST_F(Channels, AnAdoptedDescriptorIsClosedOnEveryOutcome)
{
    // There is no O_TRUNC, so opening the path again for a descriptor that will be refused does
    // not empty the file.
    const auto descriptor = [&] { return ::open(scratch.path("out.ltv").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600); };
    // F_GETFD fails with EBADF when the number is not open. Ask before anything else is opened,
    // because the system hands out the lowest free number again.
    const auto closed = [](int fd) { return ::fcntl(fd, F_GETFD) == -1 && errno == EBADF; };
    for (const int channel : {0, 3}) {
        const int fd = descriptor();
        EXPECT_THROW(files.adoptForWriting(channel, fd), Failure) << "no such channel";
        EXPECT_TRUE(closed(fd)) << channel;
    }
    const int kept = descriptor();
    files.adoptForWriting(kWriteChannel, kept);
    const int refused = descriptor();
    EXPECT_THROW(files.adoptForWriting(kWriteChannel, refused), Failure) << "already open";
    EXPECT_TRUE(closed(refused));
    files.WriteLine(kWriteChannel, "written");
    files.CloseAllFiles();
    EXPECT_TRUE(closed(kept));
    EXPECT_EQ(readBytes(scratch.path("out.ltv")), "written\r\n");
}

TEST_F(Channels, ClosedOrWrongWayChannelsFailOnUse)
{
    const std::string file = scratch.write("in.txt", "a\r\nb\r\n");
    EXPECT_THROW(files.ReadLine(kReadChannel), Failure);
    EXPECT_THROW(files.AtEndOfFile(kReadChannel), Failure);
    EXPECT_THROW(files.WriteLine(kWriteChannel, "x"), Failure);

    files.OpenForReading(kReadChannel, file);
    openForWriting(files, scratch.path("out.ltv"));
    EXPECT_THROW(files.WriteLine(kReadChannel, "x"), Failure);
    EXPECT_THROW(files.ReadLine(kWriteChannel), Failure);
    EXPECT_THROW(files.AtEndOfFile(kWriteChannel), Failure);
    // The wrong-way calls above must not consume input: the first line is still next.
    EXPECT_EQ(files.ReadLine(kReadChannel), "a");

    // Another handler closes everything: the interrupted reader fails at its next read.
    files.CloseAllFiles();
    // Line "b" is still unread, so this failure comes from the close and not from the end of the
    // file.
    EXPECT_THROW(files.ReadLine(kReadChannel), Failure);
    EXPECT_THROW(files.WriteLine(kWriteChannel, "x"), Failure);
    EXPECT_NO_THROW(files.CloseAllFiles()) << "harmless when none is open";
    EXPECT_NO_THROW(files.closeAllFilesQuietly());
}

TEST_F(Channels, AFailedWriteFailsAndTheCloseStillClosesEverything)
{
    files.OpenForReading(kReadChannel, scratch.write("in.txt", "a\r\n"));
    // Every write to /dev/full fails with no space left, though opening it succeeds. The error
    // therefore appears when the buffer is flushed.
    openForWriting(files, "/dev/full");
    files.WriteLine(kWriteChannel, "buffered, so not yet failing");
    EXPECT_THROW(files.CloseAllFiles(), Failure);
    EXPECT_THROW(files.ReadLine(kReadChannel), Failure) << "closed although the flush failed";
    // The write channel must be free again even though its own flush failed.
    EXPECT_NO_THROW(openForWriting(files, "/dev/full"));

    const std::string chunk(1000, 'c');
    // The loop offers more than two buffers of text, so a full buffer must be written out and its
    // error must reach a WriteLine call before any close.
    EXPECT_THROW(
        {
            for (std::size_t written = 0; written <= 2 * kChannelBufferSize; written += chunk.size())
                files.WriteLine(kWriteChannel, chunk);
        },
        Failure);
    EXPECT_NO_THROW(files.closeAllFilesQuietly());
    EXPECT_THROW(files.WriteLine(kWriteChannel, "x"), Failure);
}

// Runs in a child process whose address space is capped: exits 42 when the read fails cleanly.
[[noreturn]] void readUnderAMemoryCap(const std::string& path)
{
    // 256 << 20 is 268435456 bytes, or 256 MiB, set as both the soft and the hard limit.
    const rlimit limit{std::size_t{256} << 20, std::size_t{256} << 20};
    ::setrlimit(RLIMIT_AS, &limit);
    OpenFiles files;
    files.OpenForReading(kReadChannel, path);
    try {
        files.ReadLine(kReadChannel);
    } catch (const Failure&) {
        files.closeAllFilesQuietly();
        // _Exit skips destructors and exit handlers. An exception other than Failure misses this
        // handler, so the child does not exit with 42.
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
    // 1 << 30 is 1 GiB, four times the child's cap. Extending a file by truncate makes the new
    // part read as zeros.
    ASSERT_EQ(::truncate(path.c_str(), off_t{1} << 30), 0);
    EXPECT_EXIT(readUnderAMemoryCap(path), ::testing::ExitedWithCode(42), "");
}

TEST_F(Channels, AChannelOpenWhenItsOwnerGoesIsFlushed)
{
    const std::string path = scratch.path("out.ltv");
    {
        // The inner scope ends without a CloseAllFiles call, so the destructor alone has to write
        // the buffered line.
        OpenFiles owner;
        openForWriting(owner, path);
        owner.WriteLine(kWriteChannel, "kept");
    }
    EXPECT_EQ(readBytes(path), "kept\r\n");
}

} // namespace

namespace {

// Writes enough lines to hand several full buffers to the writing thread, closes, and says by
// its exit code whether the file holds them all, in order.
[[noreturn]] void writeManyAndCheck(const std::string& path)
{
    const std::string line(1000, 'w');
    OpenFiles files;
    openForWriting(files, path);
    // The number at the end of each line makes lost, repeated or swapped buffers visible. The file
    // comes to about 1 MB.
    for (int i = 0; i < 1000; ++i)
        files.WriteLine(kWriteChannel, line + std::to_string(i));
    files.CloseAllFiles();
    std::string expected;
    for (int i = 0; i < 1000; ++i)
        expected += line + std::to_string(i) + "\r\n";
    std::_Exit(readBytes(path) == expected ? 0 : 1);
}

// A child forked after the parent wrote through its writing thread writes with one of its own.
TEST_F(Channels, AForkedChildWritesWithoutTheParentsThread)
{
    const std::string path = scratch.path("out.ltv");
    openForWriting(files, path);
    // About 2 MB of text, enough to put the parent's writing thread to work before the fork. A
    // fork copies just the calling thread, so a child relying on the parent's would wait for one
    // that does not exist.
    for (int i = 0; i < 2000; ++i)
        files.WriteLine(kWriteChannel, std::string(1000, 'p'));
    files.CloseAllFiles();
    EXPECT_EXIT(writeManyAndCheck(scratch.path("child.ltv")), ::testing::ExitedWithCode(0), "");
}

} // namespace
