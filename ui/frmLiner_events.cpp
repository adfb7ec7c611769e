// The window's own events: the key preview (Esc), character keys and focus changes of the
// controls that have handlers for them, and closing.
#include "ui/frmLiner.h"
#include "core/run.h"
#include "ui/codec.h"
#include "ui/platform.h"
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <utility>

namespace linotvor {
namespace {

constexpr int kEscape = 27;

// The key codes the handlers compare with: the classic virtual-key numbers.
int windowsKeyCode(const QKeyEvent& key)
{
    const int qtKey = key.key();
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey;   // the same numbers as the letters' and digits' codes
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 112 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Escape: return kEscape;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    default: return 0;
    }
}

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

// Sees every key of the window before the control with the focus does. An application-wide
// filter, because a key goes to whichever control has the focus; it keeps to this window's
// controls, so a key in a dialog belongs to the dialog, and a key in an open menu, context menu
// or drop-down list belongs to that popup: Esc there closes the popup and nothing else.
class frmLiner::KeyPreview : public QObject {
public:
    explicit KeyPreview(frmLiner& window) : QObject(&window), window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && inWindow(watched) && !climbing(watched, event)) {
            auto* key = static_cast<QKeyEvent*>(event);
            previewed_ = {event, key->key(), static_cast<QWidget*>(watched)};
            int KeyCode = windowsKeyCode(*key);
            window_.Form_KeyDown(KeyCode, shiftState(key->modifiers()));
        }
        return false;
    }

private:
    bool inWindow(QObject* watched) const
    {
        if (!watched->isWidgetType() || !window_.isEnabled() || QApplication::activePopupWidget())
            return false;
        return static_cast<QWidget*>(watched)->window() == &window_;   // not a dialog, even one it owns
    }

    // A key that its control ignores climbs to the parents: the same event, to an ancestor.
    bool climbing(QObject* watched, QEvent* event) const
    {
        return event == previewed_.event && static_cast<QKeyEvent*>(event)->key() == previewed_.key
               && previewed_.receiver && static_cast<QWidget*>(watched)->isAncestorOf(previewed_.receiver);
    }

    struct Previewed {
        const QEvent* event = nullptr;
        int key = 0;
        QPointer<QWidget> receiver;
    };

    frmLiner& window_;
    Previewed previewed_;
};

void frmLiner::installKeyPreview()
{
    keyPreview_ = new KeyPreview(*this);
    qApp->installEventFilter(keyPreview_);
}

frmLiner::~frmLiner()
{
    qApp->removeEventFilter(keyPreview_);
}

void frmLiner::Form_KeyDown(int& KeyCode, int)
{
    if (KeyCode == kEscape)
        platform_.EndProgram();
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
        return dropMouseButton(watched, static_cast<QMouseEvent*>(event));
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
    int KeyAscii = codec::characterCode(key->text());
    if (KeyAscii < 0) {
        platform_.Beep();   // no Windows-1251 code: the character would turn into another one
        return true;
    }
    if (inCutLength)
        txtSmooth_KeyPress(KeyAscii);
    else
        cboOutParam_KeyPress(KeyAscii);
    return KeyAscii == 0;
}

bool frmLiner::dropMouseButton(QObject* watched, QMouseEvent* mouse)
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
    if (!gotFocus && watched == cboInParam)
        QMetaObject::invokeMethod(this, &frmLiner::cboInParam_LostFocus, Qt::QueuedConnection);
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
    platform_.EndProgram();
    event->accept();
}

} // namespace linotvor
