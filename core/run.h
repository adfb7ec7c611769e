#pragma once
// The run: one press of Start transforms the whole source file into the result file.
#include "core/pacing.h"
#include "core/resultfile.h"
#include "core/runwindow.h"
#include "core/transform.h"
#include <initializer_list>
#include <optional>

namespace linotvor {

void Vis(RunWindow& window, bool visible, std::initializer_list<Control> controls);
void Enab(RunWindow& window, bool enabled, std::initializer_list<Control> controls);

class TransformationRun {
public:
    explicit TransformationRun(RunWindow& window, RunPacing pacing = RunPacing::interactive());
    void cmdStart_Click();               // ignored while a run is going on
    void cmdStop_Click();
    bool running() const { return running_; }
    // What the last run made, if it finished (end of the file or a stop); none after a failure.
    const std::optional<FinishedRun>& lastFinished() const { return lastFinished_; }

private:
    RunWindow& window_;
    RunPacing pacing_;
    bool running_ = false;
    std::optional<FinishedRun> lastFinished_;
};

} // namespace linotvor
