// Sources that are hard to open, through the real window: unreadable, a folder, a path of one or
// two characters, a name of Cyrillic letters and blanks, a symbolic link. The open and the
// preview give up silently where they cannot read; a run from there ends through its message;
// the picked file is never touched.
#include "common/texts.h"
#include "privileges.h"
#include "reference.h"
#include "scratch.h"
#include "windowscenario.h"
#include <filesystem>
#include <gtest/gtest.h>

namespace {

using faults::Report;
using linotvor::testing::Window;

// Four lines, the last without a line end, none of them empty, so deleting empty lines drops
// nothing. The slashes are on the first and third lines: a replace counts 2, and deleting the
// lines with a slash leaves "second" and "last". The Cyrillic letters take one byte each, so the
// 36 characters the window counts are also the file's 36 bytes.
const std::string kText = "first/line\r\nsecond\r\n\xCF\xF0\xE8\xE2\xE5\xF2/\xEC\xE8\xF0\r\nlast";   // Привет/мир

// Opens `path` in a fresh window, reports, presses Start (delete empty lines), reports again.
std::map<std::string, std::string> openAndRun(const std::function<bool()>& prepare, const std::string& path)
{
    // What `prepare` changes, such as the user or the working folder, stays in the child process.
    // If it returns false, the report says "skipped" instead.
    const faults::ChildEnd end = faults::inWindowChild(prepare, [&](const faults::Say& say) {
        Window window;
        Report report;
        report.put("opened", window.open(QString::fromStdString(path)));
        // Taken before the run, so Label7, preview and messages tell what the open alone did. What
        // the run leaves goes under keys of its own below.
        describe(window, report);
        faults::chooseOperation(window, linotvor::opDeleteEmpty);
        window->cmdStart_Click();
        report.put("after run lblOst", window.control<QLabel>("lblOst")->text());
        report.put("stop shown", window.control<QWidget>("cmdStop")->isVisible());
        report.put("run messages", static_cast<long long>(window.platform.messages.size()));
        // back() must not be called on an empty list. Without a message the key is left out, and
        // the parent then reads it as an empty string.
        if (!window.platform.messages.isEmpty())
            report.put("run message", window.platform.messages.back().title + QStringLiteral(" | ")
                                          + window.platform.messages.back().text);
        say(report.text());
        return 0;
    });
    return faults::reportOf(end);
}

TEST(WindowOpen, UnreadableFile)
{
    faults::ScratchFolder dir;
    const std::string source = dir.path("secret.txt");
    faults::writeFile(source, kText);
    // Replaces the whole mode, so nobody has the right to read. Root reads such a file all the
    // same, which is why the child gives up root first.
    std::filesystem::permissions(source, std::filesystem::perms::owner_write);
    auto r = openAndRun(faults::dropRoot, source);
    if (r["skipped"] == "yes")
        GTEST_SKIP() << "cannot give up root here";
    EXPECT_EQ(r["opened"], "yes");
    // The label still has the text shown while counting, because the count never came to an end.
    EXPECT_EQ(r["Label7"], linotvor::testing::kCounting);
    EXPECT_EQ(r["preview"], "");
    EXPECT_EQ(r["toggle enabled"], "yes");
    EXPECT_EQ(r["messages"], "0") << "the open reports nothing";
    EXPECT_EQ(r["run message"], faults::runFailureMessage("нет прав на доступ к файлу или его папке"));
    EXPECT_EQ(r["after run lblOst"], "0%");
    EXPECT_FALSE(std::filesystem::exists(dir.path("secret.ltv"))) << "the result is opened after the source";
    // Adds the right to read to the mode, so that the test itself can compare the content.
    std::filesystem::permissions(source, std::filesystem::perms::owner_read, std::filesystem::perm_options::add);
    EXPECT_EQ(faults::readFile(source), kText);
}

TEST(WindowOpen, FolderPickedAsTheFile)
{
    faults::ScratchFolder dir;
    const std::string folder = dir.path("notes.txt");
    // The folder has the name of a text file, so only a look at the file system tells that it is
    // none.
    std::filesystem::create_directory(folder);
    faults::writeFile(folder + "/inside.txt", kText);
    auto r = openAndRun([] { return true; }, folder);
    EXPECT_EQ(r["Label7"], linotvor::testing::kCounting);
    EXPECT_EQ(r["preview"], "");
    EXPECT_EQ(r["toggle enabled"], "yes");
    EXPECT_EQ(r["run message"], faults::runFailureMessage("это папка, а не файл"));
    EXPECT_FALSE(std::filesystem::exists(dir.path("notes.ltv")));
    EXPECT_EQ(faults::readFile(folder + "/inside.txt"), kText);
}

TEST(WindowOpen, PathsOfOneAndTwoCharacters)
{
    for (const std::string name : {"a", "ab"}) {
        SCOPED_TRACE(name);
        faults::ScratchFolder dir;
        faults::writeFile(dir.path(name), kText);
        // The path must be just the name, so the child moves into the folder. The parent stays
        // where it was and uses full paths below.
        auto r = openAndRun([&] { return chdir(dir.root().c_str()) == 0; }, name);
        // A path of one or two characters yields no result path, so the caption below ends right
        // after its preposition.
        EXPECT_EQ(r["NewFileName"], "");
        EXPECT_EQ(r["caption"], "Линотвор: извращаем из " + name + " в ");
        EXPECT_EQ(r["Label7"], "Файл " + name + ":  " + std::to_string(kText.size()) + " символов,  4 строк.");
        // The report writes a newline as a backslash and an n. The CR LF of the file comes out as
        // one such newline.
        EXPECT_EQ(r["preview"], "first/line\\nsecond\\nПривет/мир\\nlast");
        // No result path: the run cannot open one and says so; nothing else appears.
        EXPECT_EQ(r["run message"], faults::runFailureMessage("неверный путь к файлу"));
        EXPECT_NE(r["after run lblOst"], "100%");
        EXPECT_EQ(faults::readFile(dir.path(name)), kText);
        // The folder still has one entry, the source: the failed run left no file beside it.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.root()), {}), 1);
    }
}

TEST(WindowOpen, CyrillicNameWithBlanksFromOpenToReplace)
{
    faults::ScratchFolder dir;
    // The two blanks in a row must reach the caption, the result's name and the rename as they
    // are.
    const std::string source = dir.path("Мой отчёт  за май.txt");
    const std::string result = dir.path("Мой отчёт  за май.ltv");
    faults::writeFile(source, kText);
    const faults::ChildEnd end = faults::inWindowChild([] { return true; }, [&](const faults::Say& say) {
        Window window;
        Report report;
        report.put("opened", window.open(QString::fromStdString(source)));
        faults::chooseOperation(window, linotvor::opReplace, QStringLiteral("/"), {QStringLiteral("«")});
        window->cmdStart_Click();
        // Described after the run, so the preview is that of the result, with both slashes
        // replaced.
        describe(window, report);
        // Read before the rename, which takes the file away from this name.
        report.put("result", faults::readFile(result));
        window.control<QWidget>("cmdReName")->show();   // as the refresh does while a result exists
        report.put("renamed", window.click("cmdReName"));
        report.put("rename messages", static_cast<long long>(window.platform.messages.size()));
        say(report.text());
        return 0;
    });
    ASSERT_TRUE(end.cleanExit()) << end.signal << " " << end.report;
    auto r = Report::parse(end.report);
    // The replacement is the single byte AB in the file, and the last line gains the CR LF it
    // lacked, so the 36 bytes of the source become 38.
    const std::string written = "first\xABline\r\nsecond\r\n\xCF\xF0\xE8\xE2\xE5\xF2\xAB\xEC\xE8\xF0\r\nlast\r\n";
    EXPECT_EQ(r["caption"], "Линотвор: извращаем из " + source + " в " + result);
    EXPECT_EQ(r["lblOst"], "100%");
    EXPECT_EQ(r["lblZameny"], " 2 раз");
    EXPECT_EQ(r["preview"], "first«line\\nsecond\\nПривет«мир\\nlast");
    EXPECT_EQ(r["result"], Report::escape(written));
    EXPECT_EQ(r["renamed"], "yes");
    EXPECT_EQ(r["rename messages"], "0");
    EXPECT_EQ(faults::readFile(source), written);
    EXPECT_FALSE(std::filesystem::exists(result));
}

TEST(WindowOpen, SymbolicLinkToTheSource)
{
    faults::ScratchFolder dir;
    const std::string real = dir.path("real.txt");
    const std::string link = dir.path("link.txt");
    faults::writeFile(real, kText);
    // The result is named after the link, link.ltv, not after the file it points to.
    std::filesystem::create_symlink(real, link);
    const faults::ChildEnd end = faults::inWindowChild([] { return true; }, [&](const faults::Say& say) {
        Window window;
        Report report;
        report.put("opened", window.open(QString::fromStdString(link)));
        // Described before the run, so the figures and the preview are those of the source read
        // through the link.
        describe(window, report);
        faults::chooseOperation(window, linotvor::opDeleteContaining, QStringLiteral("/"));
        window->cmdStart_Click();
        report.put("result", faults::readFile(dir.path("link.ltv")));
        window.control<QWidget>("cmdReName")->show();
        report.put("renamed", window.click("cmdReName"));
        report.put("rename messages", static_cast<long long>(window.platform.messages.size()));
        say(report.text());
        return 0;
    });
    ASSERT_TRUE(end.cleanExit()) << end.signal << " " << end.report;
    auto r = Report::parse(end.report);
    EXPECT_EQ(r["Label7"], "Файл " + link + ":  " + std::to_string(kText.size()) + " символов,  4 строк.");
    EXPECT_EQ(r["preview"], "first/line\\nsecond\\nПривет/мир\\nlast");
    EXPECT_EQ(r["result"], Report::escape("second\r\nlast\r\n"));
    EXPECT_EQ(r["rename messages"], "0");
    // The link's path now holds the result; the file it pointed to is kept or replaced, never lost.
    EXPECT_EQ(faults::readFile(link), "second\r\nlast\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir.path("link.ltv")));
    // Both outcomes pass, but only as a whole: the content must equal the old text or the result,
    // so a file cut short or mixed fails. The property then records which of the two happened.
    const std::string left = faults::readFile(real);
    EXPECT_TRUE(left == kText || left == "second\r\nlast\r\n") << left;
    RecordProperty("the linked file", left == kText ? "kept" : "replaced");
}

} // namespace
