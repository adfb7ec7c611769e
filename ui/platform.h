#pragma once
// The desktop services the window's handlers call: modal boxes, the beep, the file chooser, the
// event-loop yield and the end of the program. The program uses the real Qt ones; tests script them.
#include "core/events.h"
#include "core/runwindow.h"
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace linotvor {

class Platform : public EventPump {
public:
    // Modal box with OK; an empty title shows the application's title.
    virtual void ShowMessage(const QString& text, MessageIcon icon, const QString& title) = 0;
    // Modal input box with OK and Cancel; a CR in the prompt breaks the line. "" on Cancel.
    virtual QString AskText(const QString& prompt, const QString& title, const QString& defaultText) = 0;
    virtual void Beep() = 0;
    // Ends the program at once: `tidyUp` first (the window's files flushed and closed, a run's
    // unfinished result removed), then windows gone, no further handler runs.
    // The real one never returns; a test fake may record the call, and its caller then returns.
    virtual void EndProgram(const std::function<void()>& tidyUp) = 0;
    // The file-open dialog: the chosen path, or nothing when the user cancels.
    virtual std::optional<QString> chooseFileToOpen(QWidget* parent, const QString& title,
                                                    const QString& filter) = 0;
};

} // namespace linotvor
