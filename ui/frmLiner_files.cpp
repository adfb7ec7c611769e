// The source and result files: choosing the source, its size and line count, and replacing it
// by the result.
#include "ui/frmLiner.h"
#include "core/failure.h"
#include "core/numbers.h"
#include "core/run.h"
#include "files/disk.h"
#include "files/linecount.h"
#include "files/nativepath.h"
#include "files/replacesource.h"
#include "files/resultpath.h"
#include "ui/platform.h"
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

namespace linotvor {
namespace {

QString numberText(std::int64_t n)
{
    return QString::fromStdString(NumberToText(n));
}

// The dialog's filter is stored as description|pattern pairs; Qt takes the descriptions, which
// name their patterns, one after another between ";;".
QString qtFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList descriptions;
    for (qsizetype i = 0; i < parts.size(); i += 2)
        descriptions.append(parts[i]);
    return descriptions.join(QStringLiteral(";;"));
}

// Qt reads "[*]" in a window title as the place of the modified mark; "[*][*]" shows "[*]".
QString literalTitle(const QString& text)
{
    QString escaped = text;
    return escaped.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}

} // namespace

void frmLiner::cmdOpen_Click()
{
    openSource([this]() -> std::optional<QString> {
        const std::optional<QString> chosen = platform_.chooseFileToOpen(this, cldFileName.DialogTitle, qtFilter(cldFileName.Filter));
        if (!chosen)
            return std::nullopt;
        // Refused as if cancelled: the dialog may show another file's name for this one.
        const std::optional<QString> trusted = trustedChoice(*chosen);
        if (!trusted)
            refuseUnreadableName(*chosen);
        return trusted;
    });
}

void frmLiner::openFile(const QString& path)
{
    // A dialog gives a whole path; so does a drop or a command line, whatever folder we started in.
    const QString chosen = QFileInfo(path).absoluteFilePath();
    openSource([&chosen] { return std::optional<QString>(chosen); });
}

void frmLiner::openFileNamed(const std::string& path)
{
    const std::string whole = absolutePath(path);
    if (const std::optional<QString> text = windowPath(whole))
        openFile(*text);
    else
        refuseUnreadableName(displayedPath(whole));
}

void frmLiner::refuseUnreadableName(const QString& shown)
{
    platform_.ShowMessage(QStringLiteral("Не удалось открыть файл\r") + shown + QStringLiteral("\r\rПричина: ")
                              + QString::fromUtf8(kUnreadableName),
                          MessageIcon::Error, QStringLiteral("Ошибка открытия файла:"));
}

void frmLiner::openSource(const std::function<std::optional<QString>()>& choose)
{
    endFileWork(*files_);
    NewFileName.clear();
    vsOutFileReadPos->setEnabled(false);
    cmdTxtView->setEnabled(false);

    // Resume mode from here on: a failing step is skipped, the next one runs.
    frmAll->setVisible(false);
    if (const std::optional<QString> chosen = choose())
        cldFileName.FileName = *chosen;
    NewFileName = resultPathFor(cldFileName.FileName);   // "" for a path of fewer than three characters
    setWindowTitle(literalTitle(QStringLiteral("Линотвор: извращаем из ") + cldFileName.FileName + QStringLiteral(" в ") + NewFileName));
    Label7->setText(QStringLiteral("Минуточку..."));
    showTextGuess(lookOfFile(cldFileName.FileName));
    showSourceFigures();
    frmAll->setVisible(true);
    lblOst->setText(QStringLiteral("0%"));
    lblZameny->setText(QStringLiteral("0 раз"));
    View(PreviewFile::Source);
    cmdTxtView->setEnabled(true);
}

void frmLiner::showSourceFigures()
{
    resumeStep([this] {
        const std::int64_t size = fileSizeInCharacters(cldFileName.FileName, textChoice_.convention().characters);
        const std::int64_t lines = NumLines();
        Label7->setText(QStringLiteral("Файл ") + cldFileName.FileName + QStringLiteral(": ") + numberText(size)
                        + QStringLiteral(" символов, ") + numberText(lines) + QStringLiteral(" строк."));
    });
}

std::int64_t frmLiner::NumLines()
{
    return countLines(*files_, cldFileName.FileName, platform_, pacing_, textChoice_.lineEnds);
}

void frmLiner::cmdReName_Click()
{
    // One rename over the source: on any failure both files stay as they were and the user is told.
    const QString source = cldFileName.FileName;
    const QString result = NewFileName;
    withFailureExit(
        [&] {
            replaceSourceByResult(source, result, run_->lastFinished());
            lblOst->setText(QStringLiteral("0%"));
            lblZameny->setText(QStringLiteral("0 раз"));
            endFileWork(*files_);
            // The source now holds the result: its figures, not the ones measured at the open.
            showSourceFigures();
        },
        [&](const Failure& failure) {
            platform_.ShowMessage(QStringLiteral("Не удалось заменить исходный файл\r") + source
                                      + QStringLiteral("\rфайлом результата\r") + result
                                      + QStringLiteral("\r\rПричина: ") + QString::fromUtf8(failure.what()),
                                  MessageIcon::Error, QStringLiteral("Ошибка переименования файла:"));
        });
}

} // namespace linotvor
