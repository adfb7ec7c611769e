#pragma once
// A RunWindow that records every call in order and plays a script at chosen yields: the stand-in
// for the main window wherever a test drives the core run without one.
#include "common/texts.h"
#include "core/failure.h"
#include "core/plainrunwindow.h"
#include "core/run.h"
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace linotvor::testing {

inline const char* nameOf(Control control)
{
    static const char* const names[] = {"Timer1", "frmAll", "vsOutFileReadPos", "cmdOpen",
                                        "cmdReName", "cmdTxtView", "cmdStart", "cmdStop"};
    return names[static_cast<int>(control)];
}

class RecordingWindow : public PlainRunWindow {
public:
    RecordingWindow() { type = opDeleteEmpty; }

    std::vector<std::string> calls;           // one line a call, in order
    std::map<RunLabel, std::string> captions; // each label's last caption
    std::vector<std::string> messages;        // "text | error | title", as `calls` has them after "message "
    std::vector<std::string> reasons;         // why the run failed, as it told the window for the log
    std::vector<std::string> notes;           // what it did otherwise than asked, for the log
    long yields = 0;
    std::map<long, std::function<void()>> atYield; // run inside the n-th yield, from 1
    std::function<void(long)> onYield;             // run inside every yield, given its number from 1

    void setStartTag(std::string_view t) override
    {
        tag = t;
        calls.push_back("tag " + tag);
    }
    void setCaption(RunLabel label, std::string_view utf8) override
    {
        captions[label] = utf8;
        calls.push_back(std::string(label == RunLabel::lblOst ? "lblOst " : "lblZameny ") + std::string(utf8));
    }
    void setControlVisible(Control control, bool visible) override
    {
        calls.push_back(std::string("visible ") + nameOf(control) + (visible ? " 1" : " 0"));
    }
    void setControlEnabled(Control control, bool enabled) override
    {
        calls.push_back(std::string("enabled ") + nameOf(control) + (enabled ? " 1" : " 0"));
    }
    void focusStop() override { calls.push_back("focus cmdStop"); }
    void setScrollMaximum(int maximum) override { calls.push_back("scroll maximum " + std::to_string(maximum)); }
    void View(PreviewFile file) override { calls.push_back("View " + std::to_string(static_cast<int>(file))); }
    void ShowPage() override { calls.push_back("ShowPage"); }
    void ShowMessage(std::string_view text, MessageIcon icon, std::string_view title) override
    {
        messages.push_back(std::string(text) + (icon == MessageIcon::Error ? " | error | " : " | none | ")
                           + std::string(title));
        calls.push_back("message " + messages.back());
    }
    void runFailed(const Failure& failure) override { reasons.emplace_back(reasonOf(failure)); }
    void logNote(std::string_view note) override { notes.emplace_back(note); }
    void YieldToEvents() override
    {
        ++yields;
        if (onYield)
            onYield(yields);
        if (auto step = atYield.find(yields); step != atYield.end())
            step->second();
    }

    // The captions a label was given, in order.
    std::vector<std::string> captionsOf(RunLabel label) const
    {
        const std::string prefix = label == RunLabel::lblOst ? "lblOst " : "lblZameny ";
        std::vector<std::string> texts;
        for (const std::string& call : calls)
            if (call.rfind(prefix, 0) == 0)
                texts.push_back(call.substr(prefix.size()));
        return texts;
    }
    bool called(const std::string& call) const
    {
        for (const std::string& c : calls)
            if (c == call)
                return true;
        return false;
    }
    // The percentage shown last, empty before the first.
    std::string percentage() const
    {
        auto it = captions.find(RunLabel::lblOst);
        return it == captions.end() ? std::string() : it->second;
    }
    // True once the run has finished: the preview points at the result.
    bool ended() const { return called("View " + std::to_string(static_cast<int>(PreviewFile::Result))); }
    // After a failure: the window as a stop leaves it, the source in the preview.
    bool givenBack() const
    {
        const auto on = [this](const char* what, Control control) {
            return last(std::string(what) + " " + nameOf(control) + " ") == "1";
        };
        return last("View ") == std::to_string(static_cast<int>(PreviewFile::Source)) && on("enabled", Control::Timer1)
               && on("enabled", Control::frmAll) && on("visible", Control::cmdOpen) && on("visible", Control::cmdStart)
               && on("visible", Control::cmdTxtView) && !on("visible", Control::cmdStop) && tag == "0";
    }

private:
    // What follows `prefix` in the last call that starts with it; empty if none does.
    std::string last(const std::string& prefix) const
    {
        for (auto call = calls.rbegin(); call != calls.rend(); ++call)
            if (call->starts_with(prefix))
                return call->substr(prefix.size());
        return {};
    }
};

// The one message of a failed run for the reason the user reads, as the window records it.
inline std::string runFailure(const std::string& reason)
{
    return runFailedBecause(reason) + " | error | " + kRunFailedTitle;
}
// Its first line, whatever the reason.
inline const std::string kRunFailureStart = std::string(kRunFailed) + "\r";

} // namespace linotvor::testing
