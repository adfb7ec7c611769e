// What the window reads through files/, by its own paths: the line count, the preview's page, a
// file's size and presence. Each reader leaves every file closed, and each ends at its next read
// once another handler has closed everything meanwhile.
#include "common/openforwriting.h"
#include "common/qtpath.h"
#include "common/scratch.h"
#include "core/channels.h"
#include "core/failure.h"
#include "files/disk.h"
#include "files/linecount.h"
#include "files/previewpage.h"
#include <QFile>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace {

using namespace linotvor;
using linotvor::testing::openForWriting;
using linotvor::testing::qtPath;
using linotvor::testing::ScratchFolder;

// Runs a step inside the n-th yield, counting from 1.
struct ScriptedPump : EventPump {
    std::map<int, std::function<void()>> atYield;
    int yields = 0;
    void YieldToEvents() override
    {
        ++yields;
        if (const auto step = atYield.find(yields); step != atYield.end())
            step->second();
    }
};

// The page's lines joined by CR LF, a cut line marked by "…".
std::string joined(const Page& page)
{
    std::string text;
    for (std::size_t i = 0; i < page.size(); ++i)
        text += (i > 0 ? "\r\n" : "") + page[i].bytes + (page[i].cut ? "…" : "");
    return text;
}

class Readers : public ::testing::Test {
protected:
    // True when neither channel is open: both can be opened again.
    bool allFilesClosed()
    {
        const std::string probe = scratch.write("probe", "x");
        bool closed = resumeStep([&] {
            files.OpenForReading(kReadChannel, probe);
            openForWriting(files, scratch.path("probe.out"));
        });
        files.closeAllFilesQuietly();
        return closed;
    }

    ScratchFolder scratch;
    ScriptedPump pump;
    OpenFiles files;
};

TEST_F(Readers, CountsLinesAsTheRunReadsThem)
{
    struct Case {
        const char* bytes;
        std::int64_t lines;
    };
    const Case cases[] = {
        {"a", 1},
        {"a\r\n", 1},             // a final CR LF adds no line
        {"a\r\n\r\n", 2},         // but an empty last line counts
        {"a\r\nb", 2},
        {"a\rb\r", 2},            // a CR alone ends a line
        {"a\nb\nc\n", 1},         // a lone LF does not
        {"\r\n", 1},
    };
    for (const Case& c : cases) {
        const QString path = qtPath(scratch.write("отчёт.txt", c.bytes)); // a Cyrillic name
        EXPECT_EQ(countLines(files, path, pump, RunPacing::everyLine()), c.lines) << c.bytes;
        EXPECT_TRUE(allFilesClosed()) << c.bytes;
    }
    EXPECT_EQ(pump.yields, 1 + 1 + 2 + 2 + 2 + 1 + 1) << "one yield per line";

    for (const std::string& unreadable : {scratch.write("empty.txt", ""), scratch.path("missing.txt"),
                                          scratch.root().string()}) {
        EXPECT_THROW(countLines(files, qtPath(unreadable), pump, RunPacing::everyLine()), Failure) << unreadable;
        EXPECT_TRUE(allFilesClosed()) << unreadable;
    }
}

TEST_F(Readers, ThePageStartsAtItsLineAndHoldsFiveLines)
{
    const QString path = qtPath(scratch.write("a.txt", "l1\r\nl2\r\nl3\r\nl4\r\nl5\r\nl6\r\nl7\r\n"));
    struct Case {
        double firstLine;
        const char* page;
    };
    const Case cases[] = {
        {1, "l1\r\nl2\r\nl3\r\nl4\r\nl5"},
        {3, "l3\r\nl4\r\nl5\r\nl6\r\nl7"},
        {6, "l6\r\nl7"},
        {9, "l7"},   // past the end: the last line alone
    };
    for (const Case& c : cases) {
        std::vector<std::string> shown;
        readPage(files, path, c.firstLine, pump, RunPacing::everyLine(), [&](const Page& page) { shown.push_back(joined(page)); });
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.front(), "") << "emptied before the first read";
        EXPECT_EQ(shown.back(), c.page) << c.firstLine;
        EXPECT_TRUE(allFilesClosed()) << c.firstLine;
    }

    const std::string longLine(40000, 'x');
    const QString longPath = qtPath(scratch.write("long.txt", longLine + "\r\nshort\r\n"));
    std::string page;
    readPage(files, longPath, 1, pump, RunPacing::everyLine(), [&](const Page& lines) { page = joined(lines); });
    EXPECT_EQ(page, std::string(16 * 1024, 'x') + "…\r\nshort") << "a long line shows its first 16 KiB";
}

TEST_F(Readers, AReaderEndsOnceAnotherHandlerHasClosedEverything)
{
    const QString path = qtPath(scratch.write("a.txt", "l1\r\nl2\r\nl3\r\nl4\r\nl5\r\nl6\r\n"));
    pump.atYield[2] = [this] { files.CloseAllFiles(); };
    EXPECT_THROW(countLines(files, path, pump, RunPacing::everyLine()), Failure);
    EXPECT_TRUE(allFilesClosed());

    pump.yields = 0;
    pump.atYield = {{3, [this] { files.CloseAllFiles(); }}};   // the page's first line yields once, each next line before its read
    std::string page;
    EXPECT_THROW(readPage(files, path, 1, pump, RunPacing::everyLine(), [&](const Page& lines) { page = joined(lines); }),
                 Failure);
    EXPECT_EQ(page, "l1\r\nl2") << "what was read before the close stays on show";
    EXPECT_TRUE(allFilesClosed());

    std::string missing = "not called";
    EXPECT_THROW(readPage(files, qtPath(scratch.path("missing.txt")), 1, pump, RunPacing::everyLine(),
                          [&](const Page& lines) { missing = joined(lines); }),
                 Failure);
    EXPECT_EQ(missing, "");
}

TEST_F(Readers, SizeAndPresenceOfAFile)
{
    const QString file = qtPath(scratch.write("данные.txt", "12345"));
    EXPECT_EQ(fileSize(file), 5);
    EXPECT_TRUE(regularFileThere(file));
    std::filesystem::create_symlink(scratch.path("данные.txt"), scratch.path("link.txt"));
    EXPECT_TRUE(regularFileThere(qtPath(scratch.path("link.txt"))));

    const QString folder = qtPath(scratch.root().string());
    const QString missing = qtPath(scratch.path("missing.txt"));
    EXPECT_THROW(fileSize(folder), Failure);
    EXPECT_THROW(fileSize(missing), Failure);
    for (const QString& none : {folder, missing, QString()})
        EXPECT_FALSE(regularFileThere(none)) << none.toStdString();
}

TEST_F(Readers, EndingFileWorkClosesEverythingAndPassesOverAFailedFlush)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full to fail a flush";
    openForWriting(files, "/dev/full");
    files.WriteLine(kWriteChannel, "lost");
    files.OpenForReading(kReadChannel, scratch.write("a.txt", "a\r\n"));
    EXPECT_NO_THROW(endFileWork(files));
    EXPECT_TRUE(allFilesClosed());
}

} // namespace
