/*
 * Stands between a transformation run and the terminal. Captions are stored as they arrive and
 * drawn at the next yield, while a failure is split in two: one text for the user, kept until the
 * caller asks, and a reason for the log.
 */
#include "cli/consolewindow.h"
#include "cli/interrupt.h"
#include "core/failure.h"
#include "files/log.h"
#include <QFile>

namespace linotvor::cli {
namespace {

QString fromUtf8(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

} // namespace

ConsoleWindow::ConsoleWindow(OperationType operationType, const LineSettings& lineSettings, std::string sourceFile,
                             std::string resultFile, ProgressBar& progress)
    : progress_(progress)
{
    source = std::move(sourceFile);
    result = std::move(resultFile);
    type = operationType;
    settings = lineSettings;
}

void ConsoleWindow::YieldToEvents()
{
    // Tested before drawing, so an interrupted run draws no further progress from here.
    if (interrupted())
        throw Failure(Cause::Interrupted, "interrupted");
    progress_.update(percent_, count_);
}

void ConsoleWindow::setCaption(RunLabel label, std::string_view utf8)
{
    (label == RunLabel::lblOst ? percent_ : count_) = fromUtf8(utf8);
    // The last percentage is drawn at once instead of waiting for another yield, with whatever
    // count was stored before it.
    if (label == RunLabel::lblOst && utf8 == "100%")
        progress_.update(percent_, count_, true);
}

void ConsoleWindow::ShowMessage(std::string_view utf8, MessageIcon, std::string_view)
{
    failure_ = fromUtf8(utf8);
}

void ConsoleWindow::runFailed(const Failure& failure)
{
    // Replaces any message kept earlier.
    failure_ = QString::fromUtf8(failure.what());
    qCWarning(lcRun).noquote() << "run of" << QFile::decodeName(QByteArray::fromStdString(source)) << "failed:"
                               << QString::fromStdString(reasonOf(failure));
}

void ConsoleWindow::logNote(std::string_view utf8Note)
{
    qCWarning(lcRun).noquote() << "run of" << QFile::decodeName(QByteArray::fromStdString(source)) << ":" << fromUtf8(utf8Note);
}

} // namespace linotvor::cli
