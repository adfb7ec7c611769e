#pragma once
// The desktop services as a script: answers given in advance, every call recorded.
#include "ui/platform.h"
#include <QList>
#include <QStringList>
#include <deque>
#include <functional>

namespace linotvor::testing {

class ScriptedPlatform : public Platform {
public:
    struct Message {
        QString text;
        MessageIcon icon;
        QString title;
    };
    struct Question {
        QString prompt;
        QString title;
        QString defaultText;
    };
    struct Choice {
        QString title;
        QString filter;
    };

    void YieldToEvents() override;
    void ShowMessage(const QString& text, MessageIcon icon, const QString& title) override;
    QString AskText(const QString& prompt, const QString& title, const QString& defaultText) override;
    void Beep() override;
    void EndProgram(const std::function<void()>& tidyUp) override;
    std::optional<QString> chooseFileToOpen(QWidget* parent, const QString& title, const QString& filter) override;

    // Script: the answers, taken first to last; none left answers Cancel.
    QStringList answers;
    std::deque<std::optional<QString>> chosenFiles;
    // Runs inside every yield, with the number of that yield (1 for the first).
    std::function<void(int)> onYield;

    // Record.
    QList<Message> messages;
    QList<Question> questions;
    QList<Choice> choices;
    int beeps = 0;
    int endProgramCalls = 0;
    int yields = 0;
};

} // namespace linotvor::testing
