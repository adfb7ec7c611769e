// The once-a-second refresh: keeps the panels and buttons in step with the source and result
// files on disk and with the chosen operation type. The only place that shows the input panels
// and enables Start.
#include "core/operation.h"
#include "core/run.h"
#include "files/disk.h"
#include "files/replacesource.h"
#include "ui/frmLiner.h"
#include "ui/platform.h"
#include "ui/typelist.h"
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
    // The frames an operation needs are shown in the order frmIn1, frmIn, frmOut; the append
    // panel lies over frmIn, which is hidden so that Tab cannot reach the search box.
    bool start = false;
    const auto type = static_cast<OperationType>(cboType->currentIndex());
    if (const Operation* operation = operationOf(type)) {
        const OperationNeeds needs = operation->needs;
        frmIn1->setVisible(needs.appendText);
        frmIn->setVisible(needs.searchText);
        frmOut->setVisible(needs.replacements);
        if (kTypeList[type].emptiesReplacements)
            cboOutParam->clear();
        if (needs.appendText)
            txtSmooth->setVisible(chkCut->isChecked());
        start = (!needs.searchText || searchText) && (!needs.replacements || cboOutParam->count() > 0)
             && (!needs.appendText || !cboInParam1->text().isEmpty());
    } else {
        frmIn->hide();
        frmIn1->hide();
        frmOut->hide();
    }
    cmdStart->setEnabled(start);

    platform_.YieldToEvents();
}

} // namespace linotvor
