#pragma once
// The run: one press of Start transforms the whole source file into the result file.
#include "core/pacing.h"
#include "core/resultfile.h"
#include "core/runwindow.h"
#include "core/transform.h"
#include <cstdint>
#include <initializer_list>
#include <optional>

namespace linotvor {

class OpenFiles;   // core/channels.h

void Vis(RunWindow& window, bool visible, std::initializer_list<Control> controls);
void Enab(RunWindow& window, bool enabled, std::initializer_list<Control> controls);

class TransformationRun {
public:
    // Reads the source on channel 1 of `files` and writes the result on channel 2.
    TransformationRun(RunWindow& window, OpenFiles& files, RunPacing pacing = RunPacing::interactive());
    void cmdStart_Click();               // ignored while a run is going on
    void cmdStop_Click();
    bool running() const { return running_; }
    // What the last run made, if it finished (end of the file or a stop); none after a failure.
    const std::optional<FinishedRun>& lastFinished() const { return lastFinished_; }
    // The operations the last run counted, as its count caption shows them, if it finished.
    std::int64_t lastOperations() const { return lastOperations_; }
    // For a program that ends at once, even from inside a run: what the run has not finished is
    // removed, so that the result's name stays as it was. Harmless when no run is going on.
    void abandonUnfinishedResult() noexcept;

private:
    RunWindow& window_;
    OpenFiles& files_;
    RunPacing pacing_;
    bool running_ = false;
    std::optional<ResultFile> resultFile_;   // where the run under way writes
    std::optional<FinishedRun> lastFinished_;
    std::int64_t lastOperations_ = 0;
};

} // namespace linotvor
