#pragma once
// Fixtures of the window tests: a folder of files, and the real main window over a script.
#include "common/scratch.h"
#include "core/pacing.h"
#include "kit/scriptedplatform.h"
#include "ui/frmLiner.h"
#include <QByteArray>
#include <memory>

namespace linotvor::testing {

// The scratch folder by the window's paths.
class Folder {
public:
    QString path(const QString& name) const;
    QString write(const QString& name, const QByteArray& bytes) const;   // gives the path
    static QByteArray read(const QString& path);                         // empty when missing
    static bool exists(const QString& path);

private:
    ScratchFolder scratch_;
};

// The real frmLiner on the offscreen screen, active, over a scripted platform. Every line of a
// run or a count yields to the script unless a pacing says otherwise.
class Window {
public:
    explicit Window(RunPacing pacing = RunPacing::everyLine());
    ~Window();

    ScriptedPlatform platform;

    frmLiner& operator*() const { return *window_; }
    frmLiner* operator->() const { return window_.get(); }

    template <class Control>
    Control* control(const char* name) const
    {
        return window_->findChild<Control*>(QString::fromLatin1(name));
    }
    // A mouse click, as a user could make it: false when the button is hidden or disabled.
    [[nodiscard]] bool click(const char* buttonName) const;
    // The dialog chooses `path` (or is cancelled), then cmdOpen is clicked.
    [[nodiscard]] bool open(const QString& path);
    [[nodiscard]] bool cancelOpen();
    // The preview's text box, lines joined by LF.
    QString preview() const;

private:
    std::unique_ptr<frmLiner> window_;
};

// Types the text into the widget, one key per character, as a keyboard of any language would
// (QTest::keyClicks knows Latin letters only).
void typeText(QWidget* widget, const QString& text);

// Lines joined by CR LF, each one ended by it.
QByteArray crlfLines(std::initializer_list<const char*> lines);

} // namespace linotvor::testing
