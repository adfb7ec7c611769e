/*
 * Drives a TransformationRun against a RecordingWindow, which notes each change the run makes to
 * the window as a line of text, and compares those lines, the captions and the result file's bytes
 * with what is expected. A test sets the operation and its settings on the window, writes a source
 * into a scratch folder and calls cmdStart_Click, which returns when the run is over. Yields are
 * the places where a hook in atYield can act in the middle of a run: press stop, start again or
 * delete the source. The later tests compare runs that yield less often with one that yields at
 * each line.
 */
#include "core/channels.h"
#include "core/failure.h"
#include "core/run.h"
#include "recordingwindow.h"
#include "common/scratch.h"
#include "common/texts.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace linotvor;
using namespace linotvor::testing;
using Calls = std::vector<std::string>;

namespace {

// The failure message as the window records it, and what follows it: the window given back as a
// stop leaves it, with the source in the preview.
Calls failureCalls(const std::string& reason)
{
    // Unlike finishCalls, this list sets no scroll maximum and goes to View 1 instead of View 2;
    // from the Timer1 entry on, the two are the same.
    return {"message " + runFailure(reason),
            "View 1", "ShowPage",
            "enabled Timer1 1", "enabled frmAll 1",
            "visible cmdOpen 1", "visible cmdStart 1", "visible cmdTxtView 1", "visible vsOutFileReadPos 1",
            "visible cmdStop 0", "tag 0"};
}

// The calls from the run's message on.
Calls fromMessage(const Calls& calls)
{
    // With no message recorded, find_if gives the end and the result is empty, so a comparison
    // with failureCalls fails instead of reading past the list.
    const auto message = std::find_if(calls.begin(), calls.end(), [](const std::string& call) { return call.starts_with("message "); });
    return {message, calls.end()};
}

// The order matters, as the tests compare whole lists. The two captions stand last because they
// are set after the source is opened; AMissingSourceFailsBeforeTheResultIsOpened cuts off exactly
// these two.
const Calls kStartCalls = {
    "enabled Timer1 0", "enabled frmAll 0", "enabled vsOutFileReadPos 0",
    "visible cmdOpen 0", "visible cmdReName 0", "visible cmdTxtView 0",
    "visible cmdStop 1", "focus cmdStop",
    "lblOst 0%", "lblZameny 0 раз",
};

// The maximum is the run's OutNumLine, capped at 32767. The list has eleven entries, a number
// AStopDropsTheLineReadJustBeforeIt uses to cut the tail of the calls, so a new entry here needs a
// change there.
Calls finishCalls(int scrollMaximum)
{
    return {"scroll maximum " + std::to_string(scrollMaximum),
            "View 2", "ShowPage",
            "enabled Timer1 1", "enabled frmAll 1",
            "visible cmdOpen 1", "visible cmdStart 1", "visible cmdTxtView 1", "visible vsOutFileReadPos 1",
            "visible cmdStop 0", "tag 0"};
}

// Takes the first list by value, so appending to it leaves the shared kStartCalls as it is.
Calls concat(Calls a, const Calls& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// With the default prefix and a one-digit number a line is 6 characters and its CR LF, 8 bytes:
// lines(3) is 24 bytes. The percentages expected below rest on these sizes.
std::string lines(int count, const std::string& prefix = "line ")
{
    std::string bytes;
    for (int i = 1; i <= count; ++i)
        bytes += prefix + std::to_string(i) + "\r\n";
    return bytes;
}

// Gives each test its own folder, window and run. The run works on the fixture's window, so what a
// test sets there before start takes effect.
class Run : public ::testing::Test {
protected:
    // Names both files but creates neither, so a test that skips start and writes no a.txt meets a
    // missing source.
    void SetUp() override
    {
        window.source = scratch.path("a.txt");
        window.result = scratch.path("a.ltv");
    }
    // Replaces a.txt and runs to the end, so the result and the recorded calls can be checked on
    // the next line. The window is not reset: its calls, captions and yield count carry over into
    // a second start.
    void start(const std::string& bytes)
    {
        scratch.write("a.txt", bytes);
        run.cmdStart_Click();
    }
    std::string result() const { return readBytes(window.result); }
    // A failed run leaves no result and no unfinished file behind.
    std::vector<std::string> namesInFolder() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(scratch.root()))
            names.push_back(entry.path().filename().string());
        // A directory iterator gives names in no particular order; sorting lets the tests compare
        // with a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }

    ScratchFolder scratch;
    RecordingWindow window;
    OpenFiles files;
    // Declared last, so the window and the files it was given exist before it and outlast it.
    // Yielding at each line makes yield n the one after line n is read, which the atYield hooks
    // count on.
    TransformationRun run{window, files, RunPacing::everyLine()};
};

TEST_F(Run, ANineByteSourceShowsItsPercentages)
{
    start("abc\r\ndefg");
    // Line ends are not counted: after "abc" 3 of 9 bytes are done, 33%, and after "defg" 7 of 9,
    // 77%, both rounded down. The closing "100%" is set by the finish, not reached by counting.
    // Captions set for a line begin with a space; those of the start and the finish do not.
    EXPECT_EQ(window.captionsOf(RunLabel::lblOst), (Calls{"0%", " 33%", " 77%", "100%"}));
    EXPECT_EQ(window.captionsOf(RunLabel::lblZameny), (Calls{"0 раз", " 0 раз", " 0 раз"}));
    // The last line of the source has no line end, yet gets one in the result.
    EXPECT_EQ(result(), "abc\r\ndefg\r\n");
    EXPECT_EQ(window.yields, 2) << "one yield per line";
}

TEST_F(Run, StepsInTheirOrderAroundTheLines)
{
    window.type = opReplace;
    window.settings.searchText = "/";
    window.settings.replacements = {"(", ")", "(", ")"};
    start("a/b/cde/f/");
    // The two spaces in "lblZameny  4 раз" are the recorder's separator and the caption's own
    // leading space. The line's 10 characters are all of the source, so its own " 100%" comes just
    // before the "100%" of the finish.
    EXPECT_EQ(window.calls, concat(concat(kStartCalls, {"lblZameny  4 раз", "lblOst  100%", "lblOst 100%"}), finishCalls(1)));
    EXPECT_EQ(result(), "a(b)cde(f)\r\n");
    EXPECT_EQ(window.OutNumLine, 1);
    EXPECT_FALSE(run.running());
}

TEST_F(Run, AStopDropsTheLineReadJustBeforeIt)
{
    window.atYield[3] = [&] { run.cmdStop_Click(); };
    start(lines(5));
    EXPECT_EQ(result(), lines(2));
    EXPECT_EQ(window.OutNumLine, 2);
    // Two lines of 6 characters handled of 40 bytes: 28 left, 30% done.
    EXPECT_EQ(window.captions[RunLabel::lblOst], " 30%") << "the percentage of the last line handled";
    EXPECT_EQ(window.tag, "0");
    // The last eleven calls are the whole of finishCalls: a stopped run ends through the same
    // steps as a finished one, with the scroll maximum at the lines handled and no "100%" caption
    // before them.
    const Calls tail(window.calls.end() - 11, window.calls.end());
    EXPECT_EQ(tail, finishCalls(2));
}

TEST_F(Run, AStopBeforeTheFirstLineLeavesAnEmptyResult)
{
    window.atYield[1] = [&] { run.cmdStop_Click(); };
    // A leftover value from an earlier run, to show that the run sets it back to 0 even when no
    // line is handled.
    window.OutNumLine = 12;
    start(lines(3));
    EXPECT_EQ(result(), "");
    EXPECT_EQ(window.OutNumLine, 0);
    EXPECT_TRUE(window.called("scroll maximum 0"));
    EXPECT_EQ(window.captionsOf(RunLabel::lblOst), (Calls{"0%"}));

    // The start steps leave the tag alone: a stop left over from a failed run stops the next one.
    window.tag = "1";
    window.calls.clear();
    // The yield count goes on from the first run, so the hook at yield 1 does not act again; the
    // tag set above is what stops this run.
    run.cmdStart_Click();
    EXPECT_EQ(result(), "");
    EXPECT_TRUE(window.called("scroll maximum 0"));
}

TEST_F(Run, AnEmptySourceFailsAndGivesTheWindowBack)
{
    window.tag = "0";
    start("");
    // All the start calls are there, the two captions included, so the empty file is noticed after
    // it is opened and the captions are reset.
    EXPECT_EQ(window.calls, concat(kStartCalls, failureCalls("файл пуст")));
    EXPECT_EQ(namesInFolder(), (std::vector<std::string>{"a.txt"}));
    EXPECT_FALSE(run.running());
    EXPECT_FALSE(run.lastFinished());
}

TEST_F(Run, AMissingSourceFailsBeforeTheResultIsOpened)
{
    run.cmdStart_Click();
    // Drops the "0%" and "0 раз" captions, which a run that cannot open its source does not reach.
    Calls expected(kStartCalls.begin(), kStartCalls.end() - 2);
    EXPECT_EQ(window.calls, concat(expected, failureCalls("файл не найден")));
    EXPECT_NE(::access(window.result.c_str(), F_OK), 0) << "no result file";
}

TEST_F(Run, ManyLinesCapTheScrollMaximum)
{
    // Built without a pacing argument, so it uses the default one instead of the fixture's yield
    // per line.
    TransformationRun interactive(window, files);
    scratch.write("a.txt", lines(40000));
    interactive.cmdStart_Click();
    EXPECT_EQ(window.OutNumLine, 40000);
    // The scroll maximum stops at 32767, the largest signed 16-bit number, while OutNumLine keeps
    // the full 40000.
    EXPECT_TRUE(window.called("scroll maximum 32767"));
    EXPECT_EQ(result(), lines(40000));
}

TEST_F(Run, DeletingEmptyLinesCountsEveryLineHandled)
{
    start("a\r\n\r\nc\r\n");
    EXPECT_EQ(result(), "a\r\nc\r\n");
    EXPECT_EQ(window.captions[RunLabel::lblZameny], " 1 раз");
    // Counts lines handled, not lines written: three were read, two stand in the result, and the
    // scroll maximum follows the three.
    EXPECT_EQ(window.OutNumLine, 3);
    EXPECT_TRUE(window.called("scroll maximum 3"));
}

TEST_F(Run, ASecondRunStartsFromZero)
{
    window.type = opAppend;
    window.settings.appendText = "!";
    start(lines(3));
    EXPECT_EQ(window.captions[RunLabel::lblZameny], " 3 раз");
    window.calls.clear();
    run.cmdStart_Click();
    EXPECT_EQ(window.captionsOf(RunLabel::lblOst).front(), "0%");
    // The count goes back to zero with the start, so the second run shows 1 to 3 again and not 4
    // to 6.
    EXPECT_EQ(window.captionsOf(RunLabel::lblZameny), (Calls{"0 раз", " 1 раз", " 2 раз", " 3 раз"}));
    EXPECT_EQ(result(), "line 1!\r\nline 2!\r\nline 3!\r\n");
}

TEST_F(Run, NoTypeChosenReadsNoLineAndKeepsOutNumLine)
{
    window.type = opNone;
    window.OutNumLine = 7;
    start(lines(3));
    // No line is read, so no caption follows those of the start, not even "100%". The finish takes
    // its scroll maximum from the OutNumLine of 7 it found, and the result is left empty.
    EXPECT_EQ(window.calls, concat(kStartCalls, finishCalls(7)));
    EXPECT_EQ(window.OutNumLine, 7);
    EXPECT_EQ(result(), "");
}

TEST_F(Run, AResultThatIsTheSourceIsRefusedAndTheSourceKept)
{
    const std::string bytes = lines(3);
    const std::string source = scratch.write("a.ltv", bytes);
    ::symlink(source.c_str(), scratch.path("soft.ltv").c_str());
    ::link(source.c_str(), scratch.path("hard.ltv").c_str());
    // The same file under its own name, through a symbolic link and through a hard link: comparing
    // paths as text would catch only the first.
    for (const char* name : {"a.ltv", "soft.ltv", "hard.ltv"}) {
        window.source = source;
        window.result = scratch.path(name);
        window.calls.clear();
        run.cmdStart_Click();
        // The message is the only call. The refusal comes before the start steps, so there is no
        // window to give back, and opening the result has not emptied the source.
        EXPECT_EQ(window.calls, (Calls{"message Файл результата совпадает с исходным файлом: " + window.result
                                       + " | error | " + kRunFailedTitle}))
            << name;
        EXPECT_EQ(readBytes(source), bytes) << name;
        EXPECT_FALSE(run.running());
    }
}

TEST_F(Run, AStartDuringARunIsIgnored)
{
    std::size_t callsBefore = 0;
    window.atYield[2] = [&] {
        EXPECT_TRUE(run.running());
        callsBefore = window.calls.size();
        // A start from inside a yield, as when a click is handled while the run is going; it must
        // not touch the files or the window of the run in progress.
        run.cmdStart_Click();
        EXPECT_EQ(window.calls.size(), callsBefore) << "the second start did nothing";
    };
    start(lines(4));
    EXPECT_EQ(result(), lines(4));
    EXPECT_EQ(window.OutNumLine, 4);
    EXPECT_EQ(window.yields, 4);
}

TEST_F(Run, AFailedWriteTakesTheFailurePath)
{
    // A file-size limit below the result's size: the lines are buffered, so the close at the end fails.
    scratch.write("a.ltv", "the earlier result\r\n");
    scratch.write("a.txt", lines(3));
    // Going over the file-size limit raises SIGXFSZ, which ends the process by default. With it
    // ignored, the write fails with an error the run can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous {};
    ::getrlimit(RLIMIT_FSIZE, &previous);
    // Only the soft limit is lowered. The hard limit stays, so the process can raise the soft one
    // again afterwards. The result needs 24 bytes and 10 are allowed.
    const rlimit small{10, previous.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    run.cmdStart_Click();
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(fromMessage(window.calls), failureCalls("файл больше, чем позволено записать"));
    EXPECT_FALSE(window.called("View 2")) << "the run is not finished";
    // All three lines were handled, 18 characters of 24 bytes, so the caption stays at 75%; the
    // "100%" of a finish is not shown.
    EXPECT_EQ(window.captions[RunLabel::lblOst], " 75%") << "the last line's percentage, not a claim of success";
    EXPECT_THROW(files.ReadLine(kReadChannel), Failure) << "the files are closed";
    EXPECT_EQ(result(), "the earlier result\r\n") << "the result's name holds what stood there";
    EXPECT_EQ(namesInFolder(), (std::vector<std::string>{"a.ltv", "a.txt"}));
}

TEST_F(Run, AResultPlaceThatIsNoRegularFileIsRefusedBeforeAnyLine)
{
    ::mkfifo(scratch.path("fifo.ltv").c_str(), 0600);
    ::mkdir(scratch.path("folder.ltv").c_str(), 0700);
    for (const std::string& place : {std::string("/dev/full"), std::string("/dev/null"), scratch.path("fifo.ltv"),
                                     scratch.path("folder.ltv")}) {
        // A fresh window for each place, so the calls and yields checked below belong to this run
        // alone.
        RecordingWindow other;
        other.source = scratch.write("a.txt", lines(3));
        other.result = place;
        TransformationRun refused(other, files, RunPacing::everyLine());
        refused.cmdStart_Click();   // a FIFO without a reader would block an open for writing
        EXPECT_EQ(fromMessage(other.calls), failureCalls("на месте файла результата стоит не обычный файл")) << place;
        EXPECT_EQ(other.yields, 0) << place;
        EXPECT_FALSE(refused.lastFinished()) << place;
    }
}

TEST_F(Run, AResultInAReadOnlyFolderTakesTheFailurePath)
{
    if (runningAsRoot())
        GTEST_SKIP() << "root writes into read-only folders";
    ::mkdir(scratch.path("ro").c_str(), 0777);
    // The source is written while the folder still allows it; the chmod below then leaves the
    // folder readable, so it is creating the result that fails.
    window.source = scratch.write("ro/a.txt", lines(2));
    window.result = scratch.path("ro/a.ltv");
    ::chmod(scratch.path("ro").c_str(), 0555);
    run.cmdStart_Click();
    EXPECT_EQ(fromMessage(window.calls), failureCalls("нет прав на доступ к файлу или его папке"));
}

// The run reads, measures and knows the file it opened: the name deleted halfway changes none of it.
TEST_F(Run, ASourceDeletedHalfwayIsReadToItsEndFromTheFileOpened)
{
    start(lines(9));
    const std::string undisturbed = result();
    // The window's yield count already holds those of the first run, so adding 5 means the fifth
    // line of the second.
    window.atYield[window.yields + 5] = [&] { ::unlink(window.source.c_str()); };
    start(lines(9));
    EXPECT_EQ(window.calls.back(), "tag 0") << "the run ends as usual";
    EXPECT_EQ(window.captions[RunLabel::lblOst], "100%");
    EXPECT_EQ(namesInFolder(), std::vector<std::string>{"a.ltv"});
    EXPECT_EQ(result(), undisturbed);
}

TEST_F(Run, AFailingOperationTakesTheFailurePath)
{
    window.type = opAppend;
    window.settings.cutEnabled = true;
    window.settings.cutLength = "-1";
    start(lines(2));
    EXPECT_EQ(fromMessage(window.calls), failureCalls("строка 1: настройки операции не подходят к строке файла"));
    EXPECT_EQ(window.yields, 1) << "the failure comes with the first line's operation";
    EXPECT_EQ(namesInFolder(), (std::vector<std::string>{"a.txt"}));
}

TEST_F(Run, StopSetsTheTag)
{
    run.cmdStop_Click();
    EXPECT_EQ(window.tag, "1");
    // A stop only marks the tag. A run sees the mark at its next yield, and its closing steps set
    // the tag back to 0.
    EXPECT_EQ(window.calls, (Calls{"tag 1"}));
}

// Coalesced yields: the same result and captions as a yield per line, also when stopped.
TEST_F(Run, CoalescedYieldsShowWhatEveryLineYieldsShow)
{
    std::string bytes;
    // Line lengths run from 0 to 60 in a scattered order, and four lines in five carry two slashes
    // to replace, so the count caption has something to compare.
    for (int i = 0; i < 20000; ++i)
        bytes += std::string(static_cast<std::size_t>(i * 7919 % 61), static_cast<char>('a' + i % 3)) + (i % 5 ? "/x/" : "") + "\r\n";
    scratch.write("a.txt", bytes);
    window.type = opReplace;
    window.settings.searchText = "/";
    window.settings.replacements = {"(", ")"};

    struct Outcome {
        std::string result, percent, count;
        double OutNumLine;
    };
    auto runWith = [&](RunPacing pacing, int stopAtYield) {
        // Each run gets its own copy of the prepared window, with no calls, yields or tag from the
        // run before. The hook must capture this copy and not the fixture's window.
        RecordingWindow w = window;
        if (stopAtYield > 0)
            w.atYield[stopAtYield] = [&w] { w.tag = "1"; };
        TransformationRun(w, files, pacing).cmdStart_Click();
        EXPECT_EQ(w.calls.back(), "tag 0");
        return Outcome{readBytes(w.result), w.captions[RunLabel::lblOst], w.captions[RunLabel::lblZameny], w.OutNumLine};
    };
    const Outcome everyLine = runWith(RunPacing::everyLine(), 0);
    // Besides the interactive pacing, one that yields after a fixed 97 lines, whose yields fall at
    // the same lines however fast the machine is.
    for (const RunPacing pacing : {RunPacing::interactive(), RunPacing{std::chrono::nanoseconds{0}, 97}}) {
        const Outcome coalesced = runWith(pacing, 0);
        EXPECT_EQ(coalesced.result, everyLine.result);
        EXPECT_EQ(coalesced.percent, "100%");
        EXPECT_EQ(coalesced.count, everyLine.count);
        EXPECT_EQ(coalesced.OutNumLine, 20000);
    }
    // A real yield every 97 lines; a stop at the third drops line 291.
    const Outcome stopped = runWith(RunPacing{std::chrono::nanoseconds{0}, 97}, 3);
    const Outcome stoppedEveryLine = runWith(RunPacing::everyLine(), 291);
    EXPECT_EQ(stopped.OutNumLine, 290);
    EXPECT_EQ(stopped.result, stoppedEveryLine.result);
    EXPECT_EQ(stopped.percent, stoppedEveryLine.percent);
    EXPECT_EQ(stopped.count, stoppedEveryLine.count);
    EXPECT_EQ(stoppedEveryLine.OutNumLine, 290);
}

// Between two looks at the clock the run takes lines in blocks: each operation it so takes gives
// the result and captions of a yield per line, over lone CRs and LFs, empty lines, lines across
// the read buffer's edge and one longer than the buffer, also when stopped.
TEST_F(Run, LinesTakenInBlocksReadAsLinesTakenOneByOne)
{
    std::string bytes;
    for (int i = 0; i < 30000; ++i) {
        const int kind = i * 7919 % 97;
        // Four of the lines, at i = 5, 9978, 19951 and 29924, are 300,000 characters long; the
        // others have 0 to 42 before what is added below.
        bytes += std::string(i % 9973 == 5 ? 300'000 : static_cast<std::size_t>(kind % 43), static_cast<char>('a' + i % 3));
        // Holds four slashes, one for each entry of the replacing case, the text " //" for the
        // longer searches, and a lone LF inside.
        bytes += i % 5 ? "/x //\ny/" : "";
        // The lone CR is chosen first, so a line that would also get the doubled line end has just
        // the CR.
        bytes += kind == 1 ? "\r" : i % 11 == 0 ? "\r\n\r\n" : "\r\n";
    }
    scratch.write("a.txt", bytes);
    struct Case {
        const char* name;
        OperationType type;
        const char* search;
        std::vector<Text> entries;
    };
    // The searches of one character and of several are separate cases for deleting and cutting, so
    // that both lengths are tried in blocks.
    const Case cases[] = {
        {"replacing single characters", opReplace, "/", {"(", ")", "[", "]"}},
        {"deleting lines containing", opDeleteContaining, "/", {}},
        {"deleting lines containing a longer text", opDeleteContaining, " //", {}},
        {"deleting empty lines", opDeleteEmpty, "", {}},
        {"cutting to the end", opCutToEnd, "/", {}},
        {"cutting at a longer text", opCutToEnd, " //", {}},
    };
    struct Outcome {
        std::string result, percent, count;
        double OutNumLine;
    };
    for (const Case& c : cases) {
        RecordingWindow base = window;
        base.type = c.type;
        base.settings.searchText = c.search;
        base.settings.replacements = c.entries;
        auto runWith = [&](RunPacing pacing, int stopAtYield) {
            RecordingWindow w = base;
            if (stopAtYield > 0)
                w.atYield[stopAtYield] = [&w] { w.tag = "1"; };
            TransformationRun(w, files, pacing).cmdStart_Click();
            EXPECT_EQ(w.calls.back(), "tag 0") << c.name;
            return Outcome{readBytes(w.result), w.captions[RunLabel::lblOst], w.captions[RunLabel::lblZameny], w.OutNumLine};
        };
        const Outcome everyLine = runWith(RunPacing::everyLine(), 0);
        const Outcome coalesced = runWith(RunPacing::interactive(), 0);
        EXPECT_EQ(coalesced.result, everyLine.result) << c.name;
        EXPECT_EQ(coalesced.percent, "100%") << c.name;
        EXPECT_EQ(coalesced.count, everyLine.count) << c.name;
        // Compared with the run per line and not with a number, as the doubled line ends add lines
        // beyond the 30,000 pieces.
        EXPECT_EQ(coalesced.OutNumLine, everyLine.OutNumLine) << c.name;
        // A real yield every 97 lines, and a stop at the 150th: line 97 * 150 is dropped.
        const Outcome stopped = runWith(RunPacing{std::chrono::nanoseconds{0}, 97}, 150);
        const Outcome stoppedEveryLine = runWith(RunPacing::everyLine(), 97 * 150);
        EXPECT_EQ(stopped.OutNumLine, 97 * 150 - 1) << c.name;
        EXPECT_EQ(stopped.result, stoppedEveryLine.result) << c.name;
        EXPECT_EQ(stopped.percent, stoppedEveryLine.percent) << c.name;
        EXPECT_EQ(stopped.count, stoppedEveryLine.count) << c.name;
        EXPECT_EQ(stoppedEveryLine.OutNumLine, 97 * 150 - 1) << c.name;
    }
}

} // namespace

// A line that takes long to transform (thousands of entries, each moving the rest of the line)
// yields inside; a stop seen there drops that line as a stop seen right after its read does.
TEST_F(Run, ALongLineYieldsInsideAndAStopThereDropsIt)
{
    std::string longLine;
    for (int i = 0; i < 3000; ++i)
        longLine += "x/";
    const std::string bytes = "abc\r\nd\r\nef\r\n" + longLine + "\r\nlast/\r\n"; // one yield each before it
    scratch.write("a.txt", bytes);
    window.type = opReplace;
    window.settings.searchText = "/";
    window.settings.FirstSim = 1.5f; // pieces measured from an unrounded column: the general replace
    for (int i = 0; i < 2000; ++i)
        window.settings.replacements.push_back(i % 2 ? "(" : "(/");

    // The hook refers to the local w, so the window returned is for reading its records, not for
    // another run.
    auto runStoppedAt = [&](int stopAtYield) {
        RecordingWindow w = window;
        if (stopAtYield > 0)
            w.atYield[stopAtYield] = [&w] { w.tag = "1"; };
        TransformationRun(w, files, RunPacing::everyLine()).cmdStart_Click();
        return w;
    };
    // Each "/" takes two entries, "(/" and then "(" for the "/" it brought; the pieces, measured
    // from column 1.5, move the first "(" before its "x". The entries run out halfway.
    std::string longResult = "(";
    for (int i = 0; i < 999; ++i)
        longResult += "x(";
    for (int i = 0; i < 2000; ++i)
        longResult += "x/";
    const std::string firstThree = "abc\r\nd\r\nef\r\n";
    const std::string expected = firstThree + longResult + "\r\nlast(\r\n";
    const RecordingWindow whole = runStoppedAt(0);
    EXPECT_EQ(readBytes(whole.result), expected);
    // The five lines account for five yields of their own, so a count above 100 shows that the
    // others come while a line is being transformed. It also makes sure that yields 5 and 50 below
    // fall inside the long line.
    EXPECT_GT(whole.yields, 100) << "yields inside the long line";

    const RecordingWindow afterRead = runStoppedAt(4);    // the long line's own yield
    for (const int insideTheLine : {5, 50}) {
        const RecordingWindow inside = runStoppedAt(insideTheLine);
        EXPECT_EQ(readBytes(inside.result), firstThree);
        EXPECT_EQ(inside.OutNumLine, 3);
        // The captions still show the third line: nothing of the half-transformed line may reach
        // them, the line count or the result.
        EXPECT_EQ(inside.captions.at(RunLabel::lblOst), afterRead.captions.at(RunLabel::lblOst));
        EXPECT_EQ(inside.captions.at(RunLabel::lblZameny), afterRead.captions.at(RunLabel::lblZameny));
        EXPECT_EQ(inside.calls.back(), "tag 0");
    }
    EXPECT_EQ(readBytes(afterRead.result), firstThree);
    EXPECT_EQ(afterRead.OutNumLine, 3);
}
