// A run that fails through the real window, on a file system that fills up under it: the window
// says why, gives back every control a stopped run leaves, keeps the settings and the list as the
// user made them, leaves at the result's name what stood there before, and runs again once there
// is room.
#include "core/transform.h"
#include "privileges.h"
#include "scratch.h"
#include "windowscenario.h"
#include <QListWidget>
#include <QMenu>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

using faults::Report;
using linotvor::testing::Window;

// 40,000 lines of 10 bytes make 400,000 bytes, for the source and for its result alike, since each
// replacement is as long as the text it replaces.
constexpr std::size_t kLines = 40'000;
const std::string kLine = "ab/cd/ef\r\n";
// The first slash of a line takes the first entry of the list and the second slash the next one,
// and each line starts again at "(".
const std::string kChangedLine = "ab(cd)ef\r\n";
const std::string kEarlierResult = "an earlier run's result\r\n";

std::string repeated(const std::string& line)
{
    std::string text;
    for (std::size_t i = 0; i < kLines; ++i)
        text += line;
    return text;
}

// The filters' check marks, one letter each.
QString filterChecks(const Window& window)
{
    const auto* filters = window.control<QListWidget>("lstInIni");
    QString checks;
    for (int i = 0; i < filters->count(); ++i)
        checks += filters->item(i)->checkState() == Qt::Checked ? QLatin1Char('x') : QLatin1Char('-');
    return checks;
}

// What the user sees and may touch, and what the result's name holds.
void describeControls(const Window& window, const std::string& result, Report& report)
{
    describe(window, report);
    // Qt counts a widget as visible or enabled only if its parents are too, so a "yes" also speaks
    // for the containers around it.
    for (const char* name : {"cmdOpen", "cmdStart", "cmdStop", "frmAll"})
        report.put(std::string(name) + " shown and enabled", window.control<QWidget>(name)->isVisible()
                                                                   && window.control<QWidget>(name)->isEnabled());
    for (const char* name : {"mnuText", "mnuSearch", "mnuHelp"})
        report.put(std::string(name) + " enabled", window.control<QMenu>(name)->isEnabled());
    report.put("operation", static_cast<long long>(window.control<QComboBox>("cboType")->currentIndex()));
    report.put("search", window.control<QLineEdit>("cboInParam")->text());
    const auto* list = window.control<QComboBox>("cboOutParam");
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        entries << list->itemText(i);
    report.put("entries", entries.join(QLatin1Char('|')));
    report.put("filters", filterChecks(window));
    const std::string atResult = faults::readFile(result);
    // Only the first 40 bytes of a wrong result go into the report, enough to recognise it without
    // carrying 400 KB to the parent.
    report.put("result", atResult == kEarlierResult ? std::string("the earlier one") : "changed: " + atResult.substr(0, 40));
}

TEST(WindowFailedRun, DiskFullGivesTheWindowBackWithEverySettingKept)
{
    faults::ScratchFolder dir;
    const std::string small = dir.path("small");
    // The mount point has to exist before the child mounts over it. What the child writes there is
    // on its private mount, so the parent can't look at it: all checks of these files are made in
    // the child and come back through the report.
    std::filesystem::create_directories(small);
    const std::string source = small + "/notes.txt";
    const std::string result = small + "/notes.ltv";
    const std::string filler = small + "/filler";
    const std::string text = repeated(kLine);   // 400 KB: its result does not fit beside the filler

    const faults::ChildEnd end = faults::inWindowChild(
        [&] {
            // A private mount namespace: the small file system goes away with the child.
            if (!faults::privateMounts() || !faults::mountSmallFileSystem(small, "size=1m"))
                return false;
            // Written after the mount, which would otherwise hide them.
            faults::writeFile(source, text);
            faults::writeFile(result, kEarlierResult);
            // Of the 1,048,576 bytes the source takes 400,000 and the filler 512,000, which leaves
            // about 136,000: too few for a result of 400,000. With the filler removed, about
            // 648,000 are free and the second run fits.
            faults::writeFile(filler, std::string(500 * 1024, 'f'));
            return true;
        },
        [&](const faults::Say& say) {
            Window window;
            Report report;
            report.put("opened", window.open(QString::fromStdString(source)));
            faults::chooseOperation(window, linotvor::opReplace, QStringLiteral("/"),
                                    {QStringLiteral("("), QStringLiteral(")")});
            // The slash has no upper or lower case, so this mark changes nothing in the result; it
            // is here to be found again after the failure.
            window.control<QListWidget>("lstInIni")->item(2)->setCheckState(Qt::Checked);   // ignoring case
            report.put("filters before", filterChecks(window));
            report.put("started", window.click("cmdStart"));
            // Has to come before the filler is removed and the messages are cleared, as it records
            // the state the failed run left.
            describeControls(window, result, report);

            std::filesystem::remove(filler);
            // Makes the next count cover the second run alone.
            window.platform.messages.clear();
            // Nothing is opened or chosen again: the second run works with the settings that
            // survived the first.
            report.put("started again", window.click("cmdStart"));
            report.put("again: messages", static_cast<long long>(window.platform.messages.size()));
            // Compared here because the file is gone with the child; only the yes or no is
            // reported.
            report.put("again: result is the run's", faults::readFile(result) == repeated(kChangedLine));
            say(report.text());
            return 0;
        });
    auto r = faults::reportOf(end);
    if (r.contains("skipped"))
        GTEST_SKIP() << "cannot mount a small file system here";
    EXPECT_EQ(r["opened"], "yes");
    EXPECT_EQ(r["started"], "yes");
    EXPECT_EQ(r["messages"], "1");
    // The report carries its values in escaped form, so the expected text goes through the same
    // escape.
    EXPECT_EQ(r["message 0"], Report::escape(faults::runFailureMessage("на диске не хватает места")));
    EXPECT_NE(r["lblOst"], "100%");
    for (const char* name : {"cmdOpen", "cmdStart", "frmAll"})
        EXPECT_EQ(r[std::string(name) + " shown and enabled"], "yes") << name;
    EXPECT_EQ(r["cmdStop shown and enabled"], "no");
    for (const char* name : {"mnuText", "mnuSearch", "mnuHelp"})
        EXPECT_EQ(r[std::string(name) + " enabled"], "yes") << name;
    EXPECT_EQ(r["operation"], std::to_string(linotvor::opReplace));
    EXPECT_EQ(r["search"], "/");
    EXPECT_EQ(r["entries"], "(|)");
    EXPECT_EQ(r["filters"], r["filters before"]);
    // The third letter belongs to item 2. The comparison above would also hold if the mark had
    // been missing both times.
    EXPECT_EQ(r["filters"].substr(2, 1), "x");
    EXPECT_TRUE(r["preview"].starts_with("ab/cd/ef")) << "the preview shows the source: " << r["preview"].substr(0, 40);
    EXPECT_EQ(r["result"], "the earlier one");

    EXPECT_EQ(r["started again"], "yes");
    EXPECT_EQ(r["again: messages"], "0");
    EXPECT_EQ(r["again: result is the run's"], "yes");
}

} // namespace
