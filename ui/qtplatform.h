#pragma once
// The program's desktop services, made of Qt's own dialogs and event loop.
#include "ui/platform.h"

namespace linotvor {

inline constexpr const char* kProgramTitle = "Линотвор";

class QtPlatform : public Platform {
public:
    void YieldToEvents() override;
    void ShowMessage(const QString& text, MessageIcon icon, const QString& title) override;
    QString AskText(const QString& prompt, const QString& title, const QString& defaultText) override;
    void Beep() override;
    [[noreturn]] void EndProgram(const std::function<void()>& tidyUp) override;
    std::optional<QString> chooseFileToOpen(QWidget* parent, const QString& title, const QString& filter) override;
};

} // namespace linotvor
