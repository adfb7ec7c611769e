// Files dropped from a file manager: the first local file is opened as if chosen in the file
// dialog, wherever on the window it lands, while the open button could be clicked.
#include "ui/frmLiner.h"
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

namespace linotvor {
namespace {

// The path's bytes as the link carries them: a name that is no valid text stays percent-encoded
// in the link, where toLocalFile would read it with U+FFFD.
std::optional<std::string> firstLocalFile(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return std::nullopt;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        const QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
        const QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        return (host.isEmpty() ? path : "//" + host + path).toStdString();
    }
    return std::nullopt;
}

} // namespace

// The text boxes take dropped text themselves; a dropped file is the window's, not their text.
class frmLiner::FileDropFilter final : public QObject {
public:
    explicit FileDropFilter(frmLiner& window) : QObject(&window), window_(window) {}

    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (!firstLocalFile(drop->mimeData()))
                return false;
            if (event->type() == QEvent::Drop)
                window_.dropEvent(drop);
            else
                window_.dragMoveEvent(static_cast<QDragMoveEvent*>(drop));
            return true;
        }
        default:
            return false;
        }
    }

private:
    frmLiner& window_;
};

void frmLiner::installFileDrop()
{
    setAcceptDrops(true);
    auto* filter = new FileDropFilter(*this);
    for (QWidget* child : findChildren<QWidget*>())
        if (child->acceptDrops())
            child->installEventFilter(filter);
}

bool frmLiner::acceptsFileDrop(const QDropEvent& event) const
{
    // Not during a run or while another window holds this one: the open button shows when it may open.
    return isEnabled() && cmdOpen->isVisible() && cmdOpen->isEnabled() && firstLocalFile(event.mimeData());
}

void frmLiner::dragEnterEvent(QDragEnterEvent* event)
{
    dragMoveEvent(event);
}

void frmLiner::dragMoveEvent(QDragMoveEvent* event)
{
    if (acceptsFileDrop(*event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void frmLiner::dropEvent(QDropEvent* event)
{
    if (!acceptsFileDrop(*event)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // After the drop has returned: the file manager need not wait for the line count.
    QMetaObject::invokeMethod(this, [this, file = *firstLocalFile(event->mimeData())] { openFileNamed(file); },
                              Qt::QueuedConnection);
}

} // namespace linotvor
