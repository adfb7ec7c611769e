#pragma once
// A window of plain values that shows nothing: the run reads what was set here, and whatever it
// shows is dropped. The console and the tests start from it and override only what they show or
// record, so that a function new to RunWindow is added here, once, and in the main window.
#include "core/runwindow.h"
#include "core/transform.h"
#include <string>

namespace linotvor {

class PlainRunWindow : public RunWindow {
public:
    std::string source;      // native bytes
    std::string result;
    OperationType type = opNone;
    LineSettings settings;
    double OutNumLine = 0;
    std::string tag = "0";   // the StopFlag

    std::string sourcePath() const override { return source; }
    std::string resultPath() const override { return result; }
    OperationType operationType() const override { return type; }
    LineSettings lineSettings() const override { return settings; }
    double outNumLine() const override { return OutNumLine; }
    void setOutNumLine(double lines) override { OutNumLine = lines; }
    std::string startTag() const override { return tag; }
    void setStartTag(std::string_view newTag) override { tag = newTag; }
    void setCaption(RunLabel, std::string_view) override {}
    void setControlVisible(Control, bool) override {}
    void setControlEnabled(Control, bool) override {}
    void focusStop() override {}
    void setScrollMaximum(int) override {}
    void View(PreviewFile) override {}
    void ShowPage() override {}
    void ShowMessage(std::string_view, MessageIcon, std::string_view) override {}
    void runFailed(const Failure&) override {}
    void logNote(std::string_view) override {}
    void YieldToEvents() override {}
};

} // namespace linotvor
