// The once-a-second refresh: keeps the panels and buttons in step with the source and result
// files on disk and with the chosen operation type. The only place that shows the input panels
// and enables Start.
#include "core/failure.h"
#include "files/nativepath.h"
#include "core/filesystem.h"
#include "ui/frmLiner.h"
#include "ui/platform.h"
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QCheckBox>
#include <QPushButton>
#include <QScrollBar>
#include <initializer_list>

namespace linotvor {
namespace {

// Whether an ordinary file is there. A lookup that fails (a drive gone away) counts as missing
// rather than ending the program.
bool found(const QString& path)
{
    bool there = false;
    resumeStep([&] { there = !FindFile(nativePath(path)).empty(); });
    return there;
}

void setShown(bool visible, std::initializer_list<QWidget*> controls)
{
    for (QWidget* control : controls)
        control->setVisible(visible);
}

} // namespace

void frmLiner::Timer1_Timer()
{
    const QString source = cldFileName.FileName;
    if (source.isEmpty() || !found(source)) {
        // Only opening a file shows the settings again.
        frmAll->hide();
        Label7->setText(QStringLiteral("Файл ") + source + QStringLiteral(" не найден..."));
    }

    const bool result = found(NewFileName);
    cmdReName->setVisible(result);
    vsOutFileReadPos->setEnabled(result);

    // A text counts as present when it is not exactly empty: blanks are a text.
    const bool searchText = !cboInParam->text().isEmpty();
    bool start = false;
    switch (cboType->currentIndex()) {
    case 0:   // search and replace
        setShown(false, {frmIn1});
        setShown(true, {frmIn, frmOut});
        start = searchText && cboOutParam->count() > 0;
        break;
    case 1:   // delete the lines that hold the text: no replacements
        setShown(false, {frmIn1});
        setShown(true, {frmIn});
        setShown(false, {frmOut});
        cboOutParam->clear();
        start = searchText;
        break;
    case 2:   // delete empty lines
        setShown(false, {frmIn1, frmIn, frmOut});
        start = true;
        break;
    case 3:   // append: its panel lies over frmIn, hidden so that Tab cannot reach the search box
        setShown(true, {frmIn1});
        setShown(false, {frmIn, frmOut});
        txtSmooth->setVisible(chkCut->isChecked());
        start = !cboInParam1->text().isEmpty();
        break;
    case 4:   // delete to the end of the line
        setShown(false, {frmIn1});
        setShown(true, {frmIn});
        setShown(false, {frmOut});
        start = searchText;
        break;
    default:  // none chosen
        setShown(false, {frmIn, frmIn1, frmOut});
        break;
    }
    cmdStart->setEnabled(start);

    platform_.YieldToEvents();
}

} // namespace linotvor
