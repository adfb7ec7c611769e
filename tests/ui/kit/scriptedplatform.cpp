/*
 * Calls meant for the desktop are recorded here and answered at once from queues the test fills,
 * so nothing waits for a user.
 */
#include "kit/scriptedplatform.h"

namespace linotvor::testing {

void ScriptedPlatform::YieldToEvents()
{
    ++yields;
    if (onYield)
        onYield(yields);
}

void ScriptedPlatform::ShowMessage(const QString& text, MessageIcon icon, const QString& title)
{
    messages.append({text, icon, title});
}

QString ScriptedPlatform::AskText(const QString& prompt, const QString& title, const QString& defaultText)
{
    questions.append({prompt, title, defaultText});
    return answers.isEmpty() ? QString() : answers.takeFirst();
}

void ScriptedPlatform::Beep()
{
    ++beeps;
}

void ScriptedPlatform::EndProgram(const std::function<void()>&)
{
    // The tidy-up passed in is not run and the call returns, so the caller goes on.
    ++endProgramCalls;
}

std::optional<QString> ScriptedPlatform::chooseFileToOpen(QWidget*, const QString& title, const QString& filter)
{
    choices.append({title, filter});
    // A queued nullopt means Cancel and is used up like a path, so later answers keep their turn.
    if (chosenFiles.empty() || !chosenFiles.front()) {
        if (!chosenFiles.empty())
            chosenFiles.pop_front();
        return std::nullopt;
    }
    const QString chosen = *chosenFiles.front();
    chosenFiles.pop_front();
    return chosen;
}

} // namespace linotvor::testing
