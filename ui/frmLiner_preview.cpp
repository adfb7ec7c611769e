// The five-line preview of the source or the result, paged with the scroll bar.
#include "ui/frmLiner.h"
#include "core/failure.h"
#include "files/previewpage.h"
#include "ui/codec.h"
#include "ui/platform.h"
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStringList>

namespace linotvor {
namespace {

const QString kShowSource = QStringLiteral("Показать исходный файл");
// A line feed alone stays inside its line, so the box shows it as a sign, not as a break: a page
// is five lines of the file, as the line count says. So does a lone CR where LF ends the lines.
constexpr QChar kLineFeedSign = QChar(0x240A);   // ␊
constexpr QChar kCarriageReturnSign = QChar(0x240D);   // ␍
constexpr QChar kGoesOnSign = QChar(0x2026);     // …, after a line cut to what the box can lay out

} // namespace

void frmLiner::ShowPage()
{
    lblNameFile->setText(QStringLiteral("Текущее содержимое файла ") + ViewFileName + QStringLiteral(" :"));
    vsOutFileReadPos->setEnabled(false);
    cmdTxtView->setEnabled(false);
    withFailureExit(
        [this] {
            if (OutFileReadPos == 0)
                OutFileReadPos = 1;
            readPage(*files_, ViewFileName, OutFileReadPos, platform_, pacing_,
                     [this](const Page& page) { showPageText(page); }, textChoice_.convention());
            vsOutFileReadPos->setEnabled(true);
            cmdTxtView->setEnabled(true);
        },
        [this] {
            // The scroll bar stays disabled until the periodic refresh looks at the result file.
            cmdTxtView->setEnabled(true);
        });
}

void frmLiner::showPageText(const std::vector<PageLine>& page)
{
    QStringList lines;
    for (const PageLine& line : page) {
        QString shown = codec::toWidgetText(textChoice_.codePage, line.bytes)
                            .replace(QLatin1Char('\n'), kLineFeedSign)
                            .replace(QLatin1Char('\r'), kCarriageReturnSign);
        if (line.cut)
            shown += kGoesOnSign;
        lines.append(shown);
    }
    txtOut->setPlainText(lines.join(QLatin1Char('\n')));
}

void frmLiner::View(PreviewFile F)
{
    if (F == PreviewFile::Source) {
        ViewFileName = cldFileName.FileName;
        ShowPage();
        cmdTxtView->setText(QStringLiteral("Показать преобразованный файл"));
        cmdTxtView->setToolTip(QStringLiteral("Показать получившийся ltv-файл"));
    } else {
        ViewFileName = NewFileName;
        ShowPage();
        cmdTxtView->setText(kShowSource);
        cmdTxtView->setToolTip(QStringLiteral("Показать подопытный txt-файл"));
    }
}

void frmLiner::cmdTxtView_Click()
{
    View(cmdTxtView->text() == kShowSource ? PreviewFile::Source : PreviewFile::Result);
}

void frmLiner::vsOutFileReadPos_Change()
{
    OutFileReadPos = vsOutFileReadPos->value();
    ShowPage();
}

} // namespace linotvor
