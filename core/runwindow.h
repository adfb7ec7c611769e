#pragma once
// The main window as the run sees it: RunWindow and the controls, captions and icons it names.
// Apart from core/run.h, so that the window's headers need nothing more of the core.
#include "core/events.h"
#include <string>
#include <string_view>

namespace linotvor {

class Failure;                // core/failure.h
struct LineSettings;          // core/transform.h
enum OperationType : int;     // core/operation.h

// The controls the run switches on and off.
enum class Control { Timer1, frmAll, vsOutFileReadPos, cmdOpen, cmdReName, cmdTxtView, cmdStart, cmdStop };
enum class RunLabel { lblOst, lblZameny };
enum class MessageIcon { None, Error };
// The file View shows in the preview; the numbers are the ones its callers pass.
enum class PreviewFile { Source = 1, Result = 2 };

// Everything the run needs of the main window, and nothing more. Captions and messages are the
// program's own texts in UTF-8 (their numbers are ASCII); settings texts are Windows-1251.
class RunWindow : public EventPump {
public:
    virtual std::string sourcePath() const = 0;     // the file dialog's FileName, native bytes
    virtual std::string resultPath() const = 0;     // NewFileName, native bytes
    virtual OperationType operationType() const = 0;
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
    virtual void View(PreviewFile file) = 0;
    virtual void ShowPage() = 0;
    virtual void ShowMessage(std::string_view utf8, MessageIcon icon, std::string_view utf8Title) = 0;
    // Why the run failed or would not start, told after its message: the window logs it, a
    // console reports it.
    virtual void runFailed(const Failure& failure) = 0;
    // What the run did otherwise than asked and why, in UTF-8, for a log: the run goes on.
    virtual void logNote(std::string_view utf8Note) = 0;
};

} // namespace linotvor
