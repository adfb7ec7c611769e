// The window's own events: Esc, character keys and focus changes of the controls that have
// handlers for them, and closing.
#include "ui/frmLiner.h"
#include "core/channels.h"
#include "core/run.h"
#include "files/disk.h"
#include "ui/codec.h"
#include "ui/platform.h"
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <utility>

namespace linotvor {
namespace {

constexpr int kEscape = 27;   // the key code Form_KeyDown compares with

// Bits 1, 2, 4: Shift, Ctrl, Alt.
int shiftState(Qt::KeyboardModifiers modifiers)
{
    return (modifiers.testFlag(Qt::ShiftModifier) ? 1 : 0) | (modifiers.testFlag(Qt::ControlModifier) ? 2 : 0)
           | (modifiers.testFlag(Qt::AltModifier) ? 4 : 0);
}

// A key that types a character: not a navigation or editing key without one.
bool typesCharacter(const QKeyEvent& key)
{
    switch (key.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
        return false;
    default:
        return !key.text().isEmpty();
    }
}

} // namespace

// Sees Esc before the control with the focus does; the only key the window previews. An
// application-wide filter, because a key goes to whichever control has the focus. It keeps to
// this window: a key in a dialog, even one the window owns, belongs to the dialog, and while a
// menu, context menu or drop-down list is open the popup owns the keyboard, so Esc there closes
// the popup and nothing else. Esc ends the program, so it goes no further: it does not climb to
// the control's parents, and each press is seen once.
class frmLiner::EscapePreview : public QObject {
public:
    explicit EscapePreview(frmLiner& window) : QObject(&window), window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape
            || !inWindow(watched))
            return false;
        int KeyCode = kEscape;
        window_.Form_KeyDown(KeyCode, shiftState(static_cast<QKeyEvent*>(event)->modifiers()));
        return true;
    }

private:
    bool inWindow(QObject* watched) const
    {
        return watched->isWidgetType() && window_.isEnabled() && !QApplication::activePopupWidget()
               && window_.isAncestorOf(static_cast<QWidget*>(watched));   // stops at a dialog's edge
    }

    frmLiner& window_;
};

void frmLiner::installKeyPreview()
{
    qApp->installEventFilter(new EscapePreview(*this));   // a child: leaves the application with the window
}

frmLiner::~frmLiner() = default;

void frmLiner::endProgram()
{
    platform_.EndProgram([this] { abandonFileWork(*files_, *run_); });
}

void frmLiner::Form_KeyDown(int& KeyCode, int)
{
    if (KeyCode == kEscape)
        endProgram();
}

bool frmLiner::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        return deliverCharacterKey(watched, static_cast<QKeyEvent*>(event));
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        deliverFocusChange(watched, static_cast<QFocusEvent*>(event));
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
        return watchMouseButton(watched, static_cast<QMouseEvent*>(event));
    default:
        return QMainWindow::eventFilter(watched, event);
    }
}

bool frmLiner::deliverCharacterKey(QObject* watched, QKeyEvent* key)
{
    const bool inCutLength = watched == txtSmooth;
    const bool inReplacements = watched == cboOutParam || watched == cboOutParam->lineEdit();
    if (!(inCutLength || inReplacements) || !typesCharacter(*key))
        return false;
    int KeyAscii = codec::characterCode(textChoice_.codePage, key->text());
    if (KeyAscii < 0) {
        platform_.Beep();   // no code in the code page: the character would turn into another one
        return true;
    }
    if (inCutLength)
        txtSmooth_KeyPress(KeyAscii);
    else
        cboOutParam_KeyPress(KeyAscii);
    return KeyAscii == 0;
}

bool frmLiner::watchMouseButton(QObject* watched, QMouseEvent* mouse)
{
    const bool press = mouse->type() != QEvent::MouseButtonRelease;
    if (watched == txtSmooth) {
        // The press that brought the focus into the cut length box would put the cursor where it
        // landed and so undo the selection of the whole text: it only brings the focus.
        return press && std::exchange(cutLengthFocusedByMouse_, false);
    }
    if (watched == cmdStart && !press) {
        startClickedAt_ = mouse->timestamp();   // before the click starts the run
        return false;
    }
    if (watched == cmdStop) {
        // Stop takes Start's place under the pointer, so the second click of a double click on
        // Start lands on Stop: within the double-click time of Start's click it stops nothing.
        if (press) {
            swallowStopRelease_ = startClickedAt_
                && mouse->timestamp() - *startClickedAt_ < static_cast<quint64>(QApplication::doubleClickInterval());
            return swallowStopRelease_;
        }
        return std::exchange(swallowStopRelease_, false);
    }
    return false;
}

void frmLiner::deliverFocusChange(QObject* watched, QFocusEvent* focus)
{
    // Switching to another window or opening a popup leaves the focus where it was.
    if (focus->reason() == Qt::ActiveWindowFocusReason || focus->reason() == Qt::PopupFocusReason)
        return;
    const bool gotFocus = focus->type() == QEvent::FocusIn;
    if (watched == txtSmooth) {
        cutLengthFocusedByMouse_ = gotFocus && focus->reason() == Qt::MouseFocusReason;
        gotFocus ? txtSmooth_GotFocus() : txtSmooth_LostFocus();
        return;
    }
    // These two yield to the event loop. In the middle of a focus change a yield would hand the
    // click or the key that moved the focus to a control that has not yet got it, so they run
    // once the change is complete.
    if (!gotFocus && watched == cboInParam) {
        QMetaObject::invokeMethod(this, &frmLiner::cboInParam_LostFocus, Qt::QueuedConnection);
        QMetaObject::invokeMethod(this, &frmLiner::cboInParam_CheckPattern, Qt::QueuedConnection);
    }
    else if (!gotFocus && (watched == cboOutParam || watched == cboOutParam->lineEdit()))
        QMetaObject::invokeMethod(this, &frmLiner::cboOutParam_LostFocus, Qt::QueuedConnection);
}

void frmLiner::reportCheckChange(QListWidgetItem* item)
{
    // itemChanged also reports new texts: only a changed check box is an ItemCheck.
    if (item->data(kReportedCheckRole).toInt() == item->checkState())
        return;
    item->setData(kReportedCheckRole, static_cast<int>(item->checkState()));
    // Qt leaves the current item where it was when a box is clicked; the handler works on the
    // current item, which is the one whose box has just changed.
    if (lstInIni->currentItem() != item)
        lstInIni->setCurrentItem(item);
    lstInIni_ItemCheck(lstInIni->row(item));
}

void frmLiner::closeEvent(QCloseEvent* event)
{
    if (!isEnabled()) {
        event->ignore();   // while the About window is shown the main window cannot be closed
        return;
    }
    endProgram();
    event->accept();
}

} // namespace linotvor
