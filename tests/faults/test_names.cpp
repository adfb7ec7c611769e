// File names that are no valid text in the system's encoding, beside a twin whose name reads the
// same once the invalid bytes are read as U+FFFD. The command line takes its paths as bytes, end
// to end; the window takes a path only when its text and bytes convert exactly, and refuses the
// rest with a message. In both, the twin is never touched in the named file's place.
#include "common/locales.h"
#include "core/transform.h"
#include "files/nativepath.h"
#include "program.h"
#include "scratch.h"
#include "windowscenario.h"
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

using faults::namesIn;
namespace fs = std::filesystem;
using faults::Report;
using linotvor::testing::Window;

// Plants a file under a troublesome name, often with its twin beside it, has "/" replaced by "X"
// in it, and then looks at the folder and the contents. One test starts the program with the name
// as an argument; the other drives a window in a child process, which sends back a report of what
// opened and which messages came up. Both tests take their names and contents from the constants
// here, and share one KOI8-R locale, which has to exist before a case that needs it can run. The
// files themselves are checked in the parent, after the program or the child is done.
const std::string kRawName = "\xff\xfe.txt";                           // no UTF-8
const std::string kKoi8Name = "\xf0\xd2.txt";                          // "пр.txt" in KOI8-R
// EF BF BD is U+FFFD in UTF-8, here twice: once for each invalid byte of kRawName or kKoi8Name, so
// the decoded texts are equal while the bytes on disk differ.
const std::string kTwinName = "\xef\xbf\xbd\xef\xbf\xbd.txt";          // both read by Qt as "��.txt"
const std::string kNamed = "raw/line\r\n";
// Holds a "/" too, so a run on the wrong file would show as "OTHERXFILE" instead of passing
// unnoticed.
const std::string kTwin = "OTHER/FILE\r\n";
const std::string kReplaced = "rawXline\r\n";

// Works on bytes, so an invalid name passes through unchanged: "\xff\xfe.txt" with "ltv" gives
// "\xff\xfe.ltv". The name must end in a three-letter extension, since exactly three bytes are
// cut.
std::string withExtension(const std::string& name, const std::string& extension)
{
    return name.substr(0, name.size() - 3) + extension;
}

// The KOI8-R locale for the scenarios that need it, made once; "" where it cannot be made.
const std::string& koi8LocalePath()
{
    // Declared before the path, as making the locale needs the folder; being static, it stays
    // until the test process ends, so later cases can still load the locale from it.
    static faults::ScratchFolder folder;
    static const std::string path = linotvor::testing::makeLocale(folder.root().string(), "ru_RU.KOI8-R")
                                        ? folder.root().string() : std::string();
    return path;
}

struct CommandLineCase {
    const char* what;
    bool koi8;
    std::string name;
    bool twin;
    // With it the result ends up under the source's own name; without it the source keeps its
    // content and the result lies beside it as .ltv.
    bool rename;
};

TEST(Names, TheCommandLineTransformsTheFileNamedByItsBytes)
{
    const CommandLineCase cases[] = {
        {"invalid UTF-8, replaced", false, kRawName, false, true},
        {"invalid UTF-8 beside its twin, replaced", false, kRawName, true, true},
        {"invalid UTF-8 beside its twin, result beside", false, kRawName, true, false},
        {"the twin itself, replaced", false, kTwinName, false, true},
        {"KOI8-R name in a KOI8-R locale beside its twin, replaced", true, kKoi8Name, true, true},
        {"KOI8-R name in a KOI8-R locale, result beside", true, kKoi8Name, false, false},
    };
    for (const CommandLineCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A missing locale counts as a failure, not a skip, so the KOI8-R cases cannot drop out
        // silently; the remaining cases still run.
        if (c.koi8 && koi8LocalePath().empty()) {
            ADD_FAILURE() << "no KOI8-R locale could be made (localedef and Debian's locales are needed)";
            continue;
        }
        faults::ScratchFolder dir;
        faults::writeFile(dir.path(c.name), kNamed);
        if (c.twin)
            faults::writeFile(dir.path(kTwinName), kTwin);
        std::vector<std::string> arguments{"-o", "replace", "-s", "/", "-r", "X"};
        if (c.rename)
            arguments.push_back("--rename");
        arguments.push_back(c.name);
        const faults::ProgramEnd end = c.koi8 ? faults::runProgram(arguments, dir.root(), "ru_RU.KOI8-R", koi8LocalePath())
                                              : faults::runProgram(arguments, dir.root());
        EXPECT_EQ(end.exitCode, 0) << end.err;

        // The whole listing is compared, so a result written beside the twin shows up as an extra
        // name. For kRawName with its twin and no rename, the sorted list is the twin,
        // "\xff\xfe.ltv", "\xff\xfe.txt"; strings compare as unsigned bytes, which puts EF before
        // FF.
        std::vector<std::string> expected{c.name};
        if (c.twin && c.name != kTwinName)
            expected.push_back(kTwinName);
        if (!c.rename)
            expected.push_back(withExtension(c.name, "ltv"));
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(namesIn(dir.root()), expected) << "the result lies beside its own source only";
        EXPECT_EQ(faults::readFile(dir.path(c.name)), c.rename ? kReplaced : kNamed);
        if (!c.rename) {
            EXPECT_EQ(faults::readFile(dir.path(withExtension(c.name, "ltv"))), kReplaced);
        }
        if (c.twin) {
            EXPECT_EQ(faults::readFile(dir.path(kTwinName)), kTwin) << "the twin is never touched";
        }
    }
}

// How a path reaches the window.
enum class Way { Argument, Dialog, Drop };

struct WindowCase {
    const char* what;
    Way way;
    std::string name;   // the file named
    bool twin;          // the twin lies beside it
    // Depends on the way as well as the name: in the KOI8-R locale kKoi8Name opens as an argument,
    // whose bytes are still at hand, but not from the dialog, whose text already has U+FFFD in
    // place of them.
    bool opens;         // or is refused with the message
    bool koi8 = false;  // in a KOI8-R locale
};

// Opens as the way says, runs replace and Rename if it opened; the report says what the window saw.
std::map<std::string, std::string> openRunAndRename(const WindowCase& c, const faults::ScratchFolder& dir)
{
    const auto locale = [&c] {
        if (c.koi8) {
            ::setenv("LOCPATH", koi8LocalePath().c_str(), 1);
            ::setenv("LC_ALL", "ru_RU.KOI8-R", 1);
        }
        return true;
    };
    const faults::ChildEnd end = faults::inWindowChild(locale, [&](const faults::Say& say) {
        Window window;
        const std::string path = dir.path(c.name);
        switch (c.way) {
        case Way::Argument: window->openFileNamed(path); break;
        case Way::Dialog:   // the dialog gives the name as Qt reads it
            // The invalid bytes are lost in this decoding, so the window gets the very text that
            // the twin's name would give. If open fails, the child ends with 2 before it reports
            // anything.
            if (!window.open(QFile::decodeName(QByteArray::fromStdString(path))))
                return 2;
            break;
        case Way::Drop: {
            // The events keep only a pointer to this data, so it has to outlive both of them.
            QMimeData data;
            // Percent-encoding carries the raw bytes through the URL: "\xff\xfe.txt" becomes
            // "%FF%FE.txt", plain ASCII that fromLatin1 cannot alter. The "/" is exempted so that
            // the path keeps its separators.
            data.setUrls({QUrl(QStringLiteral("file://") + QString::fromLatin1(QByteArray::fromStdString(path).toPercentEncoding("/")))});
            QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            // The enter event must come first: Qt hands a drop to the widget that accepted the
            // drag before it.
            QApplication::sendEvent(&*window, &enter);
            QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&*window, &dropped);
            QCoreApplication::processEvents();
            break;
        }
        }
        Report report;
        report.put("FileName", window->cldFileName.FileName);
        // Counted before the run, so a message from opening is told apart from one raised by Start
        // or Rename, which "messages after" would add.
        report.put("messages", static_cast<long long>(window.platform.messages.size()));
        if (!window.platform.messages.isEmpty())
            report.put("message", window.platform.messages.front().text);
        // After a refusal there is nothing to run, and "messages after" stays out of the report.
        // Start has to come before Rename, which puts the finished result in the source's place.
        if (!window->cldFileName.FileName.isEmpty()) {
            faults::chooseOperation(window, linotvor::opReplace, QStringLiteral("/"), {QStringLiteral("X")});
            window->cmdStart_Click();
            window->cmdReName_Click();
            report.put("messages after", static_cast<long long>(window.platform.messages.size()));
        }
        say(report.text());
        return 0;
    });
    return faults::reportOf(end);
}

TEST(Names, TheWindowOpensAPathThatConvertsExactlyAndRefusesTheRest)
{
    const WindowCase cases[] = {
        {"argument of invalid UTF-8", Way::Argument, kRawName, false, false},
        {"argument of invalid UTF-8 beside its twin", Way::Argument, kRawName, true, false},
        {"argument naming the twin", Way::Argument, kTwinName, false, true},
        {"dialog on invalid UTF-8", Way::Dialog, kRawName, false, false},
        {"dialog on invalid UTF-8 beside its twin", Way::Dialog, kRawName, true, false},
        {"dialog on the twin alone", Way::Dialog, kTwinName, false, true},
        {"drop of invalid UTF-8 beside its twin", Way::Drop, kRawName, true, false},
        {"drop of a Cyrillic name", Way::Drop, "\xd0\xbf\xd1\x80.txt", false, true},
        {"argument of a KOI8-R name in a KOI8-R locale beside its twin", Way::Argument, kKoi8Name, true, true, true},
        {"dialog on a KOI8-R name in a KOI8-R locale", Way::Dialog, kKoi8Name, true, false, true},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.koi8 && koi8LocalePath().empty()) {
            ADD_FAILURE() << "no KOI8-R locale could be made (localedef and Debian's locales are needed)";
            continue;
        }
        faults::ScratchFolder dir;
        faults::writeFile(dir.path(c.name), kNamed);
        if (c.twin)
            faults::writeFile(dir.path(kTwinName), kTwin);
        // Not const, because operator[] inserts an empty string for a key the report lacks; a
        // missing "messages after" thus fails the comparison with "0".
        auto r = openRunAndRename(c, dir);
        if (c.opens) {
            EXPECT_EQ(r["messages"], "0") << r["message"];
            EXPECT_EQ(r["messages after"], "0") << "the run and Rename went through";
            EXPECT_EQ(faults::readFile(dir.path(c.name)), kReplaced);
        } else {
            EXPECT_EQ(r["FileName"], "") << "nothing opened in its place";
            // An empty FileName alone would also match a report that never came; the count of one
            // shows that the window did answer.
            EXPECT_EQ(r["messages"], "1");
            EXPECT_NE(r["message"].find(linotvor::kUnreadableName), std::string::npos) << r["message"];
            EXPECT_EQ(faults::readFile(dir.path(c.name)), kNamed);
        }
        if (c.twin) {
            EXPECT_EQ(faults::readFile(dir.path(kTwinName)), kTwin) << "the twin is never touched";
        }
        // Holds for both outcomes: Rename has moved the result to the source's name, and a refused
        // path was never run.
        EXPECT_FALSE(fs::exists(dir.path(withExtension(c.name, "ltv"))));
    }
}

} // namespace
