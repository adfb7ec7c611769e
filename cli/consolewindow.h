#pragma once
// The run's window on a console: the settings come from the command line, the two captions feed
// the progress bar, a message is kept as the file's failure, and Ctrl+C ends the run at its next
// yield through the run's own failure path.
#include "cli/options.h"
#include "cli/progressbar.h"
#include "core/run.h"
#include <QString>
#include <optional>
#include <string>

namespace linotvor::cli {

class ConsoleWindow final : public RunWindow {
public:
    ConsoleWindow(const RunRequest& request, std::string source, std::string result, ProgressBar& progress);

    // After the run: what it said when it failed, or nothing when it ran to the end.
    const std::optional<QString>& failure() const { return failure_; }
    double linesRead() const { return outNumLine_; }
    QString operationsDone() const;   // the count as the window shows it, without " раз"

    void YieldToEvents() override;
    std::string sourcePath() const override { return source_; }
    std::string resultPath() const override { return result_; }
    int operationType() const override { return request_.operationType; }
    LineSettings lineSettings() const override { return request_.settings; }
    double outNumLine() const override { return outNumLine_; }
    void setOutNumLine(double lines) override { outNumLine_ = lines; }
    std::string startTag() const override { return "0"; }   // no Stop button: Ctrl+C ends a run
    void setStartTag(std::string_view) override {}
    void setCaption(RunLabel label, std::string_view utf8) override;
    void setControlVisible(Control, bool) override {}
    void setControlEnabled(Control, bool) override {}
    void focusStop() override {}
    void setScrollMaximum(int) override {}
    void View(int) override {}
    void ShowPage() override {}
    void ShowMessage(std::string_view utf8, MessageIcon icon, std::string_view utf8Title) override;
    void logFailure(std::string_view utf8Reason) override;

private:
    const RunRequest& request_;
    const std::string source_;
    const std::string result_;
    ProgressBar& progress_;
    double outNumLine_ = 0;
    QString percent_ = QStringLiteral("0%");
    QString count_ = QStringLiteral("0 раз");
    std::optional<QString> failure_;
};

} // namespace linotvor::cli
