#pragma once
// The run: one press of Start transforms the whole source file into the result file.
#include "core/events.h"
#include "core/pacing.h"
#include "core/resultfile.h"
#include "core/transform.h"
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace linotvor {

// The controls the run switches on and off.
enum class Control { Timer1, frmAll, vsOutFileReadPos, cmdOpen, cmdReName, cmdTxtView, cmdStart, cmdStop };
enum class RunLabel { lblOst, lblZameny };
enum class MessageIcon { None, Error };

// Everything the run needs of the main window, and nothing more. Captions and messages are the
// program's own texts in UTF-8 (their numbers are ASCII); settings texts are Windows-1251.
class RunWindow : public EventPump {
public:
    virtual std::string sourcePath() const = 0;     // the file dialog's FileName, native bytes
    virtual std::string resultPath() const = 0;     // NewFileName, native bytes
    virtual int operationType() const = 0;
    virtual LineSettings lineSettings() const = 0;
    virtual double outNumLine() const = 0;
    virtual void setOutNumLine(double lines) = 0;
    virtual std::string startTag() const = 0;       // the StopFlag
    virtual void setStartTag(std::string_view tag) = 0;
    virtual void setCaption(RunLabel label, std::string_view utf8) = 0;
    virtual void setControlVisible(Control control, bool visible) = 0;
    virtual void setControlEnabled(Control control, bool enabled) = 0;
    virtual void focusStop() = 0;
    virtual void setScrollMaximum(int maximum) = 0;
    virtual void View(int file) = 0;
    virtual void ShowPage() = 0;
    virtual void ShowMessage(std::string_view utf8, MessageIcon icon, std::string_view utf8Title) = 0;
};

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
