#include "core/run.h"
#include "core/channels.h"
#include "core/failure.h"
#include "core/filesystem.h"
#include "core/linetransformer.h"
#include "core/longline.h"
#include "core/numbers.h"
#include "core/replacefile.h"
#include "core/resultfile.h"
#include <algorithm>

namespace linotvor {

namespace {

constexpr std::string_view kFailureMessage = "Проверьте путь к НЕПУСТОМУ открываемому файлу !";
constexpr std::string_view kFailureTitle = "Ошибка открытия файла:";
constexpr std::string_view kReasonLead = "Причина: ";   // the message's second line, before the reason
constexpr std::string_view kSameFileMessage = "Файл результата совпадает с исходным файлом: ";
constexpr std::string_view kBusyMessage = "Этот файл сейчас обрабатывает другой запуск программы: ";
constexpr double kScrollMaximumLimit = 32767; // the scroll bar's largest value

// The run's fixed message, and on a line of its own why the run failed.
std::string failureMessage(const Failure& failure)
{
    return std::string(kFailureMessage).append("\r").append(kReasonLead).append(failure.what());
}

std::string percentCaption(std::int64_t ostatok, std::int64_t size)
{
    if (size == 0)
        throw Failure(Cause::Empty, "division by zero: the source is empty now");
    const double done = 100 - 100 * (static_cast<double>(ostatok) / static_cast<double>(size));
    return NumberToText(TruncateToWhole(done)) + "%";
}

// One run's line loop. Statist's counters are plain numbers per line; their captions reach the
// window right before each real yield and at every exit, the only times the window can paint,
// so they read exactly as if Statist had set them after every line.
class LineLoop final : public EventPump, LineYield {
public:
    LineLoop(RunWindow& window, OpenFiles& files, std::optional<ResultFile>& resultFile, const SourceFile& source,
             RunPacing pacing)
        : window_(window), files_(files), resultFile_(resultFile), source_(source), pacer_(*this, pacing)
    {
    }

    // Measures and opens the source and the result, runs the line loop, then finishes the run.
    // The source is the file opened once for the run: what is measured is what is read.
    void run(const std::string& result)
    {
        size_ = ostatok_ = source_.size();
        files_.CloseAllFiles();
        window_.setCaption(RunLabel::lblOst, "0%");
        window_.setCaption(RunLabel::lblZameny, "0 раз");
        files_.adoptForReading(kReadChannel, source_.newReader());
        std::string accessNote;
        resultFile_.emplace(source_, result, accessNote);
        if (!accessNote.empty())
            window_.logNote(accessNote);
        files_.adoptForWriting(kWriteChannel, resultFile_->takeWriter());
        const OperationType type = window_.operationType();
        if (operationOf(type)) { // no operation reads no line
            window_.setOutNumLine(0);
            counting_ = true;
            if (loop(type)) {
                size_ = source_.size(); // as the last line's Statist measured it
                publish();
                files_.CloseAllFiles(); // a failed flush must not follow a "100%": the result is complete first
                window_.setCaption(RunLabel::lblOst, "100%");
            } else {
                publish();
            }
            window_.setOutNumLine(static_cast<double>(OutNumLine_));
        }
        finishRun();
    }

    // For the failure exit: the last line's captions as far as they can be shown.
    void publishQuietly()
    {
        if (counting_)
            window_.setOutNumLine(static_cast<double>(OutNumLine_));
        if (!unpublished_)
            return;
        window_.setCaption(RunLabel::lblZameny, NumberToText(Zameny_) + " раз");
        if (size_ != 0)
            window_.setCaption(RunLabel::lblOst, percentCaption(ostatok_, size_));
        unpublished_ = false;
    }

    // A failed run leaves the result's name as it was.
    void abandonResult() noexcept { resultFile_.reset(); }

    // After a failure the window is given back as a stop leaves it, the settings and the list as
    // they were; the preview shows the source, since no result was made.
    void giveBackAfterFailure()
    {
        window_.View(PreviewFile::Source);
        window_.ShowPage();
        giveControlsBack();
    }

    // What the run made, once it has finished.
    std::optional<FinishedRun>& finished() { return finished_; }
    std::int64_t operations() const { return Zameny_; }

private:
    // True at the end of the file, false after a stop.
    bool loop(OperationType type)
    {
        const LineSettings settings = window_.lineSettings();
        if (settings.convention.lineEnds == LineEnds::Lf)
            return loop<LineEnds::Lf>(type, settings);
        return loop<LineEnds::CrLf>(type, settings);
    }

    // One loop per convention of line ends, so that the choice costs nothing per line.
    template <LineEnds lineEnds>
    bool loop(OperationType type, const LineSettings& settings)
    {
        OpenFiles& files = files_; // in a register for the whole loop
        LineTransformer transformer(type, settings);
        transformer.yieldInside(this);
        const LongLine longLine(type, settings);
        files.setLongLineHead(kReadChannel, longLine.headBytes());
        std::string work;
        std::string_view end; // the line's own end, where each line keeps it
        for (;;) {
            if constexpr (lineEnds == LineEnds::Lf)
                line_ = files.readLfLineView(kReadChannel, end);
            else
                line_ = files.readLineView(kReadChannel);
            // Only a line that fills the buffer can go on past it.
            const bool continues = line_.size() >= kChannelBufferSize - 1 && files.lineContinues(kReadChannel);
            pacer_.yield(line_.size());
            if (stopRequested())
                return false;
            const std::string_view deciding = continues ? longLine.decidingPart(line_, files) : line_;
            const LineResult piece = transformAt(transformer, deciding, work);
            if (piece.stopped)
                return false;
            std::size_t lineBytes = line_.size();
            if (continues) [[unlikely]] {
                lineBytes += writeLongLine<lineEnds>(piece, longLine.keepsRest(piece), line_.substr(deciding.size()), end);
            } else if constexpr (lineEnds == LineEnds::Lf) {
                if (piece.write)
                    files.WriteLine(kWriteChannel, piece.text, piece.tail, end);
            } else if (piece.write) {
                files.WriteLine(kWriteChannel, piece.text, piece.tail);
            }
            ++OutNumLine_;
            Zameny_ += piece.increment;
            ostatok_ -= static_cast<std::int64_t>(lineBytes);
            unpublished_ = true;
            if (files.AtEndOfFile(kReadChannel))
                return true;
            if (transformer.takesBlocks() && takeBlock(transformer))
                return true;
        }
    }

    // A line whose head came alone: what the operation made of its deciding part, then the rest
    // of the line, the head's own included, streamed through or dropped, then the tail and the
    // line's end. Returns the bytes read after the head.
    template <LineEnds lineEnds>
    std::size_t writeLongLine(const LineResult& piece, bool keepsRest, std::string_view restOfHead, std::string_view& end)
    {
        const bool keep = piece.write && keepsRest;
        if (piece.write)
            files_.writePart(kWriteChannel, piece.text);
        if (keep)
            files_.writePart(kWriteChannel, restOfHead);
        // No yield inside: a line yields once, after its read, where a stop can still drop it.
        line_ = {};
        std::size_t bytes = 0;
        while (files_.lineContinues(kReadChannel)) {
            const std::string_view part = files_.readLineRest(kReadChannel, lineEnds, end);
            bytes += part.size();
            if (keep)
                files_.writePart(kWriteChannel, part);
        }
        if (piece.write) {
            if constexpr (lineEnds == LineEnds::Lf)
                files_.WriteLine(kWriteChannel, {}, piece.tail, end);
            else
                files_.WriteLine(kWriteChannel, piece.tail);
        }
        return bytes;
    }

    // A line that cannot be transformed (a pattern's match runs into its limits) fails the run,
    // saying which line it was.
    LineResult transformAt(const LineTransformer& transformer, std::string_view line, std::string& work)
    {
        try {
            return transformer.transform(line, work);
        } catch (const Failure& failure) {
            throw Failure("строка " + std::to_string(OutNumLine_ + 1) + ": " + failure.what(), failure.systemText());
        }
    }

    // After a line handled: the next lines that pass the pacer without a look at the clock, taken
    // in one go. No real yield comes among them, so none of them can be stopped, and their
    // captions read as if each had been handled alone. True at the end of the file.
    bool takeBlock(const LineTransformer& transformer)
    {
        // Less room than this in the write buffer: it is written out first. Blocks of the
        // pacer's 255 lines of ~30 bytes take 8 KiB.
        constexpr std::size_t kBlockRoom = std::size_t{16} << 10;
        static_assert(kChannelSlack >= LineTransformer::kBlockSlack);
        const std::size_t lines = pacer_.quietLines();
        std::string_view in = files_.pendingInput(kReadChannel);
        in = in.substr(0, pacer_.quietBytes());
        if (lines == 0 || in.empty())
            return false;
        const std::span<char> room = files_.outputRoom(kWriteChannel, std::min(in.size(), kBlockRoom));
        const BlockResult block = transformer.transformBlock(in, lines, room.data(), room.size());
        if (block.lines == 0)
            return false;
        files_.takeInput(kReadChannel, block.taken);
        files_.putOutput(kWriteChannel, block.written);
        pacer_.passQuietly(block.lines, block.lineBytes);
        OutNumLine_ += static_cast<std::int64_t>(block.lines);
        Zameny_ += block.increment;
        ostatok_ -= static_cast<std::int64_t>(block.lineBytes);
        return files_.AtEndOfFile(kReadChannel);
    }

    // Inside a line that takes long to transform: a yield as the one after its read, which
    // had no stop to see. A stop seen here drops the line, as the stop test after the read does.
    bool yieldInside(std::size_t bytesWorked) override
    {
        return pacer_.yield(bytesWorked) && stopRequested();
    }

    // A real yield, called by the pacer: the window shows the last line's state, then other
    // handlers run. Whatever they change is seen from here on.
    void YieldToEvents() override
    {
        if (line_.data() != lineCopy_.data()) { // a handler inside may close channel 1 and reuse its buffer
            lineCopy_.assign(line_);
            line_ = lineCopy_;
        }
        size_ = source_.size();
        publish();
        window_.setOutNumLine(static_cast<double>(OutNumLine_));
        window_.YieldToEvents();
        stopKnown_ = false;
    }

    // The tag can only change inside a real yield, so it is read again only after one.
    bool stopRequested()
    {
        if (!stopKnown_) {
            stop_ = StrictNumber(window_.startTag()) == 1;
            stopKnown_ = true;
        }
        return stop_;
    }

    // Statist's captions after the last line handled; before the first, "0%" and "0 раз" stand.
    void publish()
    {
        if (!unpublished_)
            return;
        window_.setCaption(RunLabel::lblZameny, NumberToText(Zameny_) + " раз");
        window_.setCaption(RunLabel::lblOst, percentCaption(ostatok_, size_));
        unpublished_ = false;
    }

    // Closes the files, keeps the result, shows it in the preview and gives the controls back.
    void finishRun()
    {
        files_.CloseAllFiles();
        finished_ = resultFile_->finish();
        window_.setScrollMaximum(static_cast<int>(std::min(window_.outNumLine(), kScrollMaximumLimit)));
        window_.View(PreviewFile::Result);
        window_.ShowPage();
        giveControlsBack();
    }

    void giveControlsBack()
    {
        Enab(window_, true, {Control::Timer1, Control::frmAll});
        Vis(window_, true, {Control::cmdOpen, Control::cmdStart, Control::cmdTxtView, Control::vsOutFileReadPos});
        window_.setControlVisible(Control::cmdStop, false);
        window_.setStartTag(IntegerToText(0));
    }

    RunWindow& window_;
    OpenFiles& files_;
    std::optional<ResultFile>& resultFile_;
    const SourceFile& source_;
    YieldPacer pacer_;
    std::int64_t size_ = 0;
    std::int64_t ostatok_ = 0;
    std::int64_t Zameny_ = 0;
    std::int64_t OutNumLine_ = 0;
    bool counting_ = false;       // OutNumLine belongs to this run
    bool unpublished_ = false;    // the window does not show the last line's captions yet
    bool stopKnown_ = false;
    bool stop_ = false;
    std::string_view line_;
    std::string lineCopy_;
    std::optional<FinishedRun> finished_;
};

} // namespace

void Vis(RunWindow& window, bool visible, std::initializer_list<Control> controls)
{
    for (const Control control : controls)
        window.setControlVisible(control, visible);
}

void Enab(RunWindow& window, bool enabled, std::initializer_list<Control> controls)
{
    for (const Control control : controls)
        window.setControlEnabled(control, enabled);
}

TransformationRun::TransformationRun(RunWindow& window, OpenFiles& files, RunPacing pacing)
    : window_(window), files_(files), pacing_(pacing)
{
}

void TransformationRun::cmdStart_Click()
{
    if (running_) // reached from under Stop: a second run would close the first one's files
        return;
    const std::string source = window_.sourcePath();
    const std::string result = window_.resultPath();
    if (sameFile(source, result)) { // opening the result for writing would empty the source
        window_.ShowMessage(std::string(kSameFileMessage) + result, MessageIcon::Error, kFailureTitle);
        window_.runFailed(Failure(Cause::SameFile, "source and result: the same file"));
        return;
    }
    const SourceFile sourceFile(source); // its lock held for the whole run: one run per source at a time
    if (sourceFile.busy()) {
        window_.ShowMessage(std::string(kBusyMessage) + source, MessageIcon::Error, kFailureTitle);
        window_.runFailed(Failure(Cause::HeldByAnotherRun, "source: locked by another run"));
        return;
    }
    // Before this run's result takes the last one's name: a Rename killed midway may have left that
    // last result under a hidden name beside the source, removable only while it keeps its own.
    removeDeadRenamesLeftovers(source);
    lastFinished_.reset();
    lastOperations_ = 0;
    running_ = true;
    struct Running {
        TransformationRun& run;
        ~Running()
        {
            run.resultFile_.reset(); // finished, or removed
            run.running_ = false;
        }
    } running{*this};

    // The run's state in the window: Stop shown and focused, the rest put away; Zameny starts at 0
    // with the loop.
    Enab(window_, false, {Control::Timer1, Control::frmAll, Control::vsOutFileReadPos});
    Vis(window_, false, {Control::cmdOpen, Control::cmdReName, Control::cmdTxtView});
    window_.setControlVisible(Control::cmdStop, true);
    window_.focusStop();
    LineLoop loop(window_, files_, resultFile_, sourceFile, pacing_);
    withFailureExit([&] {
                        failOnExhaustion([&] { loop.run(result); });
                        lastFinished_ = std::move(loop.finished());
                        lastOperations_ = loop.operations();
                    },
                    [&](const Failure& failure) {
                        loop.publishQuietly();
                        loop.abandonResult();
                        window_.ShowMessage(failureMessage(failure), MessageIcon::Error, kFailureTitle);
                        window_.runFailed(failure);
                        files_.closeAllFilesQuietly();
                        loop.giveBackAfterFailure();
                    });
}

void TransformationRun::abandonUnfinishedResult() noexcept
{
    if (resultFile_)
        resultFile_->abandon();
}

void TransformationRun::cmdStop_Click()
{
    window_.setStartTag(IntegerToText(1));
}

} // namespace linotvor
