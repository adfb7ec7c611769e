#pragma once
// The run's window on a console: the settings come from the command line, the two captions feed
// the progress bar, a message is kept as the file's failure, and Ctrl+C ends the run at its next
// yield through the run's own failure path. There is no Stop: the tag stays "0". A failed run's
// reason stands in for the window's message, which names no file.
#include "cli/options.h"
#include "cli/progressbar.h"
#include "core/plainrunwindow.h"
#include <QString>
#include <optional>
#include <string>

namespace linotvor::cli {

class ConsoleWindow final : public PlainRunWindow {
public:
    ConsoleWindow(OperationType operationType, const LineSettings& lineSettings, std::string sourceFile, std::string resultFile,
                  ProgressBar& progress);

    // After the run: why it failed, or what it said when it refused to start; nothing when it ran
    // to the end.
    const std::optional<QString>& failure() const { return failure_; }
    double linesRead() const { return OutNumLine; }

    void YieldToEvents() override;
    void setCaption(RunLabel label, std::string_view utf8) override;
    void ShowMessage(std::string_view utf8, MessageIcon icon, std::string_view utf8Title) override;
    void runFailed(const Failure& failure) override;
    void logNote(std::string_view utf8Note) override;

private:
    ProgressBar& progress_;
    QString percent_ = QStringLiteral("0%");
    QString count_ = QStringLiteral("0 раз");
    std::optional<QString> failure_;
};

} // namespace linotvor::cli
