#include "ui/qtplatform.h"
#include "files/disk.h"
#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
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
    bool accepted = false;
    const QString answer = QInputDialog::getText(QApplication::activeWindow(), titleOrProgram(title),
                                                 withLineBreaks(prompt), QLineEdit::Normal, defaultText, &accepted);
    return accepted ? answer : QString();
}

void QtPlatform::Beep()
{
    QApplication::beep();
}

void QtPlatform::EndProgram()
{
    // At once: no handler may run again, not even the one that is yielding below us.
    abandonFileWork();   // a run ended this way leaves the result's name as it was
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
