#pragma once
// A stand-in for the main window that drives the core run and records what the run did to it.
#include "common/texts.h"
#include "core/failure.h"
#include "core/plainrunwindow.h"
#include "core/run.h"
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace faults {

class FakeRunWindow : public linotvor::PlainRunWindow {
public:
    FakeRunWindow() { type = linotvor::opDeleteEmpty; }

    // Runs inside every yield; gets the number of the yield, counting from 1.
    std::function<void(long)> onYield;

    std::map<linotvor::RunLabel, std::string> captions;
    std::vector<std::string> percentages;   // every caption of lblOst, in order
    std::map<linotvor::Control, bool> visible;
    std::map<linotvor::Control, bool> enabled;
    std::vector<std::string> messages;
    std::vector<std::string> reasons;   // why the run failed, as it told the window for the log
    std::vector<std::string> notes;     // what it did otherwise than asked, for the log
    std::vector<int> views;
    int pages = 0;
    long yields = 0;

    void setCaption(linotvor::RunLabel label, std::string_view utf8) override
    {
        captions[label] = utf8;
        if (label == linotvor::RunLabel::lblOst)
            percentages.emplace_back(utf8);
    }
    void setControlVisible(linotvor::Control c, bool v) override { visible[c] = v; }
    void setControlEnabled(linotvor::Control c, bool e) override { enabled[c] = e; }
    void View(linotvor::PreviewFile file) override { views.push_back(static_cast<int>(file)); }
    void ShowPage() override { ++pages; }
    void ShowMessage(std::string_view utf8, linotvor::MessageIcon icon, std::string_view title) override
    {
        messages.push_back(std::string(utf8) + (icon == linotvor::MessageIcon::Error ? " [error] " : " [none] ")
                           + std::string(title));
    }
    void runFailed(const linotvor::Failure& failure) override { reasons.emplace_back(linotvor::reasonOf(failure)); }
    void logNote(std::string_view note) override { notes.emplace_back(note); }
    void YieldToEvents() override
    {
        ++yields;
        if (onYield)
            onYield(yields);
    }

    std::string percentage() const
    {
        auto it = captions.find(linotvor::RunLabel::lblOst);
        return it == captions.end() ? std::string() : it->second;
    }
    // True once the run has finished: the preview points at the result.
    bool ended() const { return std::find(views.begin(), views.end(), 2) != views.end(); }
    // After a failure: the window as a stop leaves it, the source in the preview.
    bool givenBack() const
    {
        auto is = [](const auto& states, linotvor::Control c) { auto it = states.find(c); return it != states.end() && it->second; };
        using linotvor::Control;
        return !views.empty() && views.back() == 1 && is(enabled, Control::Timer1) && is(enabled, Control::frmAll)
            && is(visible, Control::cmdOpen) && is(visible, Control::cmdStart) && is(visible, Control::cmdTxtView)
            && !is(visible, Control::cmdStop) && tag == "0";
    }
};

// The one message of a failed run for the reason the user reads, as the fake records it.
inline std::string runFailure(const std::string& reason)
{
    return linotvor::testing::runFailedBecause(reason) + " [error] " + linotvor::testing::kRunFailedTitle;
}
// Its first line, whatever the reason.
inline const std::string kRunFailureStart = std::string(linotvor::testing::kRunFailed) + "\r";

} // namespace faults
