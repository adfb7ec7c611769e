// Lines where LF or CR LF ends them: each line's own end is read with it and written back, so a
// file read and written line by line comes out byte for byte as it went in.
#include "core/channels.h"
#include "core/failure.h"
#include "common/openforwriting.h"
#include "common/scratch.h"
#include <gtest/gtest.h>
#include <random>
#include <utility>
#include <vector>

using namespace linotvor;
using linotvor::testing::openForWriting;
using linotvor::testing::readBytes;
using linotvor::testing::ScratchFolder;

namespace {

using Lines = std::vector<std::pair<std::string, std::string>>;   // the text and its end

class LfLines : public ::testing::Test {
protected:
    Lines readAll(const std::string& bytes)
    {
        files.OpenForReading(kReadChannel, scratch.write("in.txt", bytes));
        Lines lines;
        while (!files.AtEndOfFile(kReadChannel)) {
            std::string_view end;
            const std::string_view line = files.readLfLineView(kReadChannel, end);
            lines.emplace_back(std::string(line), std::string(end));
        }
        std::string_view end;
        EXPECT_THROW(files.readLfLineView(kReadChannel, end), Failure) << "reading at the end";
        files.CloseAllFiles();
        return lines;
    }

    // Every line read and written again with its own end.
    std::string copied(const std::string& bytes)
    {
        files.OpenForReading(kReadChannel, scratch.write("in.txt", bytes));
        openForWriting(files, scratch.path("out.txt"));
        while (!files.AtEndOfFile(kReadChannel)) {
            std::string_view end;
            const std::string_view line = files.readLfLineView(kReadChannel, end);
            files.WriteLine(kWriteChannel, line, {}, end);
        }
        files.CloseAllFiles();
        return readBytes(scratch.path("out.txt"));
    }

    ScratchFolder scratch;
    OpenFiles files;
};

TEST_F(LfLines, EachLineEndsAtLfOrCrLfAndKeepsItsEnd)
{
    const std::string big(kChannelBufferSize - 1, 'x'); // its CR is the buffer's last byte, its LF the next one's first
    const struct {
        const char* name;
        std::string bytes;
        Lines lines;
    } rows[] = {
        {"LF, CR LF, no end", "a\nb\r\nc", {{"a", "\n"}, {"b", "\r\n"}, {"c", ""}}},
        {"a lone CR stays inside", "a\rb\n", {{"a\rb", "\n"}}},
        {"a CR at the very end stays", "x\r", {{"x\r", ""}}},
        {"empty lines", "\n\r\n\n", {{"", "\n"}, {"", "\r\n"}, {"", "\n"}}},
        {"a final LF adds no line", "a\n", {{"a", "\n"}}},
        {"CR CR LF: one CR inside", "a\r\r\n", {{"a\r", "\r\n"}}},
        {"CR LF across the buffer's edge", big + "\r\ny", {{big, "\r\n"}, {"y", ""}}},
        {"a line longer than the buffer", big + big + "\nz\n", {{big + big, "\n"}, {"z", "\n"}}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(readAll(row.bytes), row.lines) << row.name;
}

TEST_F(LfLines, ReadAndWrittenAgainEveryFileComesOutAsItWentIn)
{
    std::mt19937 random(7);
    const std::string pieces[] = {"a", "\xD0\x96", "\r", "\n", "\r\n", "\xFF", std::string(5000, 'w')};
    for (int file = 0; file < 200; ++file) {
        std::string bytes;
        for (int n = static_cast<int>(random() % 400); n > 0; --n)
            bytes += pieces[random() % std::size(pieces)];
        if (bytes.empty())
            continue;   // an empty file has no line to read
        ASSERT_EQ(copied(bytes), bytes) << "file " << file;
    }
}

} // namespace
