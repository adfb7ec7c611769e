#pragma once
// A RunWindow that records every call in order and plays a script at chosen yields.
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

    std::map<RunLabel, std::string> captions;
    std::vector<std::string> calls;
    int yields = 0;
    std::map<int, std::function<void()>> atYield; // run inside the n-th yield, from 1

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
        calls.push_back("message " + std::string(text) + (icon == MessageIcon::Error ? " | error | " : " | none | ")
                        + std::string(title));
    }
    void YieldToEvents() override
    {
        ++yields;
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
};

} // namespace linotvor::testing
