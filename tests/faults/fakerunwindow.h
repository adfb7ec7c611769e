#pragma once
// A stand-in for the main window that drives the core run and records what the run did to it.
#include "common/texts.h"
#include "core/plainrunwindow.h"
#include "core/run.h"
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
    void logFailure(std::string_view reason) override { reasons.emplace_back(reason); }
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
    bool ended() const { return !views.empty(); }
};

// The one message of a failed run, as the fake records it.
inline const std::string kRunFailure =
    std::string(linotvor::testing::kRunFailed) + " [error] " + linotvor::testing::kRunFailedTitle;

} // namespace faults
