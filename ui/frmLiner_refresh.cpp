// The once-a-second refresh: keeps the panels and buttons in step with the source and result
// files on disk and with the chosen operation type. The only place that shows the input panels
// and enables Start.
#include "core/run.h"
#include "files/disk.h"
#include "files/replacesource.h"
#include "ui/frmLiner.h"
#include "ui/platform.h"
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QCheckBox>
#include <QPushButton>
#include <QScrollBar>

namespace linotvor {

void frmLiner::Timer1_Timer()
{
    const QString source = cldFileName.FileName;
    if (source.isEmpty() || !regularFileThere(source)) {
        // Only opening a file shows the settings again.
        frmAll->hide();
        Label7->setText(QStringLiteral("Файл ") + source + QStringLiteral(" не найден..."));
    }

    // Rename only for the result this window's last run finished, while neither file has changed;
    // the preview of the result follows any file there.
    const bool result = regularFileThere(NewFileName);
    cmdReName->setVisible(result && resultStillAsMade(source, NewFileName, run_->lastFinished()));
    vsOutFileReadPos->setEnabled(result);

    // A text counts as present when it is not exactly empty: blanks are a text.
    const bool searchText = !cboInParam->text().isEmpty();
    bool start = false;
    switch (static_cast<OperationType>(cboType->currentIndex())) {
    case opReplace:
        frmIn1->hide();
        frmIn->show();
        frmOut->show();
        start = searchText && cboOutParam->count() > 0;
        break;
    case opDeleteContaining:   // no replacements
        frmIn1->hide();
        frmIn->show();
        frmOut->hide();
        cboOutParam->clear();
        start = searchText;
        break;
    case opDeleteEmpty:
        frmIn1->hide();
        frmIn->hide();
        frmOut->hide();
        start = true;
        break;
    case opAppend:   // its panel lies over frmIn, hidden so that Tab cannot reach the search box
        frmIn1->show();
        frmIn->hide();
        frmOut->hide();
        txtSmooth->setVisible(chkCut->isChecked());
        start = !cboInParam1->text().isEmpty();
        break;
    case opCutToEnd:
        frmIn1->hide();
        frmIn->show();
        frmOut->hide();
        start = searchText;
        break;
    case opNone:
        frmIn->hide();
        frmIn1->hide();
        frmOut->hide();
        break;
    }
    cmdStart->setEnabled(start);

    platform_.YieldToEvents();
}

} // namespace linotvor
