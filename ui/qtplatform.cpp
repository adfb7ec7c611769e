#include "ui/qtplatform.h"
#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>

namespace linotvor {
namespace {

// The program breaks lines with a CR alone; Qt's boxes break them at LF.
QString withLineBreaks(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

QString titleOrProgram(const QString& title)
{
    return title.isEmpty() ? QString::fromUtf8(kProgramTitle) : title;
}

// A box as wide as its title needs, the title bar's buttons included: the window manager cuts a
// title that is wider than the box. Its title face is not known here; a bold, larger cut of the
// box's own face is wider than the usual ones.
int roomForTitle(const QWidget& box)
{
    QFont titleFont = box.font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    const QFontMetrics metrics(titleFont);
    constexpr int kTitleButtons = 5;   // icon, minimise, maximise, close and room about them
    return metrics.horizontalAdvance(box.windowTitle()) + kTitleButtons * (metrics.height() + 8);
}

} // namespace

void QtPlatform::YieldToEvents()
{
    QCoreApplication::processEvents();
}

void QtPlatform::ShowMessage(const QString& text, MessageIcon icon, const QString& title)
{
    QMessageBox box(icon == MessageIcon::Error ? QMessageBox::Critical : QMessageBox::NoIcon,
                    titleOrProgram(title), withLineBreaks(text), QMessageBox::Ok, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

QString QtPlatform::AskText(const QString& prompt, const QString& title, const QString& defaultText)
{
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(titleOrProgram(title));
    dialog.setLabelText(withLineBreaks(prompt));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(defaultText);
    // The box's layout sets its size from its controls: the input field makes the room.
    if (auto* field = dialog.findChild<QLineEdit*>()) {
        const QMargins margins = dialog.layout() ? dialog.layout()->contentsMargins() : QMargins();
        field->setMinimumWidth(roomForTitle(dialog) - margins.left() - margins.right());
    }
    return dialog.exec() == QDialog::Accepted ? dialog.textValue() : QString();
}

void QtPlatform::Beep()
{
    QApplication::beep();
}

void QtPlatform::EndProgram(const std::function<void()>& tidyUp)
{
    // At once: no handler may run again, not even the one that is yielding below us.
    tidyUp();   // a run ended this way leaves the result's name as it was
    std::fflush(nullptr);
    std::_Exit(EXIT_SUCCESS);
}

std::optional<QString> QtPlatform::chooseFileToOpen(QWidget* parent, const QString& title, const QString& filter)
{
    QFileDialog dialog(parent, title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);   // a typed name comes back even when no such file exists
    dialog.setNameFilter(filter);
    // Qt's own dialog: the desktop's native one may insist that the file exists.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace linotvor
