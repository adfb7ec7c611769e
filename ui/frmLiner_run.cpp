// The run: Start and Stop hand over to the core's run, which sees the window through RunAdapter.
#include "ui/frmLiner.h"
#include "core/failure.h"
#include "core/run.h"
#include "files/log.h"
#include "files/qtpathsrunwindow.h"
#include "ui/codec.h"
#include "ui/platform.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

namespace linotvor {

// Lets the core's run drive the main window through an abstract interface, so that the run needs
// no widget of its own. Start passes the pattern check and then hands over to the run, which reads
// file names, operation type and line settings from the adapter and sends captions, control
// states, previews and messages back. The adapter keeps no copies: each call reads or changes the
// window as it is at that moment, so it must not outlive the window. Text crosses in the chosen
// code page for settings and the Start tag, and as UTF-8 for captions, messages and notes.
class frmLiner::RunAdapter : public QtPathsRunWindow {
public:
    explicit RunAdapter(frmLiner& window) : window_(window) {}

    void YieldToEvents() override { window_.platform_.YieldToEvents(); }
    QString sourceFileName() const override { return window_.cldFileName.FileName; }
    QString resultFileName() const override { return window_.NewFileName; }
    // The rows of cboType have to stand in the order of OperationType, as the index is cast
    // unchecked; with no row selected it is -1.
    OperationType operationType() const override { return static_cast<OperationType>(window_.cboType->currentIndex()); }

    // Encoding a text fails when it holds a character the code page lacks, so a caller must be
    // ready for a Failure; refusesPattern and refusesEntry read the settings inside resumeStep for
    // that.
    LineSettings lineSettings() const override
    {
        const CodePage codePage = window_.textChoice_.codePage;
        LineSettings settings;
        settings.searchText = codec::fromWidgetText(codePage, window_.cboInParam->text());
        // List order is kept, repeats included, because the position of an entry decides which
        // occurrence it replaces: (,),(,) turns a/b/cde/f/ into a(b)cde(f).
        for (int entry = 0; entry < window_.cboOutParam->count(); ++entry)
            settings.replacements.push_back(codec::fromWidgetText(codePage, window_.cboOutParam->itemText(entry)));
        settings.appendText = codec::fromWidgetText(codePage, window_.cboInParam1->text());
        settings.cutEnabled = window_.chkCut->isChecked();
        settings.cutLength = codec::fromWidgetText(codePage, window_.txtSmooth->text());
        settings.convention = window_.textChoice_.convention();
        // Both numbers come from lstInIni_ItemCheck, which puts back 1 and the column limit when a
        // box is unchecked or its question is cancelled.
        settings.FirstSim = window_.FirstSim;
        settings.LenLine = window_.LenLine;
        // Read straight from the check box, since lstInIni_ItemCheck stores nothing for this row.
        settings.ignoreCase = window_.lstInIni->item(rowIgnoreCase)->checkState() == Qt::Checked;
        settings.regex = window_.searchChoice_.regex;
        settings.everyOccurrence = window_.searchChoice_.everyOccurrence;
        return settings;
    }

    double outNumLine() const override { return window_.OutNumLine; }
    void setOutNumLine(double lines) override { window_.OutNumLine = lines; }
    std::string startTag() const override
    {
        return codec::fromWidgetText(window_.textChoice_.codePage, window_.cmdStart->property("Tag").toString());
    }
    void setStartTag(std::string_view tag) override
    {
        window_.cmdStart->setProperty("Tag", codec::toWidgetText(window_.textChoice_.codePage, tag));
    }

    void setCaption(RunLabel label, std::string_view utf8) override
    {
        QLabel* target = label == RunLabel::lblOst ? window_.lblOst : window_.lblZameny;
        target->setText(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
    }

    void setControlVisible(Control control, bool visible) override
    {
        // Timer1 has no widget, so a request to show or hide it does nothing.
        if (QWidget* widget = widgetOf(control))
            widget->setVisible(visible);
    }

    void setControlEnabled(Control control, bool enabled) override
    {
        // Disabling frmAll also silences cboInParam_CheckPattern, which tests whether it is
        // enabled.
        if (control == Control::frmAll) {   // the run keeps the convention and the search it started with
            window_.mnuText->setEnabled(enabled);
            window_.mnuSearch->setEnabled(enabled);
        }
        // Timer1 has to be told apart before widgetOf is used, as its null result would be
        // dereferenced here.
        if (control != Control::Timer1) {
            widgetOf(control)->setEnabled(enabled);
        } else if (enabled) {
            window_.Timer1->start();   // an enabled timer counts its interval afresh
        } else {
            window_.Timer1->stop();
        }
    }

    void focusStop() override { window_.cmdStop->setFocus(); }

    void setScrollMaximum(int maximum) override
    {
        // A maximum below the minimum of 1 (a run stopped before its first line) takes the
        // minimum down with it; the next run's maximum restores it.
        window_.vsOutFileReadPos->setRange(std::min(1, maximum), maximum);
    }

    void View(PreviewFile file) override { window_.View(file); }
    void ShowPage() override { window_.ShowPage(); }

    void ShowMessage(std::string_view utf8, MessageIcon icon, std::string_view utf8Title) override
    {
        window_.platform_.ShowMessage(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())), icon,
                                 QString::fromUtf8(utf8Title.data(), static_cast<qsizetype>(utf8Title.size())));
    }

    void runFailed(const Failure& failure) override
    {
        qCWarning(lcRun).noquote() << "run of" << window_.cldFileName.FileName << "failed:"
                                   << QString::fromStdString(reasonOf(failure));
    }

    void logNote(std::string_view utf8Note) override
    {
        qCWarning(lcRun).noquote() << "run of" << window_.cldFileName.FileName << ":"
                                   << QString::fromUtf8(utf8Note.data(), static_cast<qsizetype>(utf8Note.size()));
    }

private:
    QWidget* widgetOf(Control control) const
    {
        switch (control) {
        case Control::frmAll: return window_.frmAll;
        case Control::vsOutFileReadPos: return window_.vsOutFileReadPos;
        case Control::cmdOpen: return window_.cmdOpen;
        case Control::cmdReName: return window_.cmdReName;
        case Control::cmdTxtView: return window_.cmdTxtView;
        case Control::cmdStart: return window_.cmdStart;
        case Control::cmdStop: return window_.cmdStop;
        case Control::Timer1: return nullptr;
        }
        return nullptr;
    }

    frmLiner& window_;
};

std::unique_ptr<RunWindow> frmLiner::makeRunWindow()
{
    return std::make_unique<RunAdapter>(*this);
}

void frmLiner::cmdStart_Click()
{
    // A press during a run skips the check and goes straight to the run. If the settings cannot be
    // read, refusesPattern finds no problem and the run is started all the same.
    if (!run_->running() && refusesPattern())
        return;
    run_->cmdStart_Click();
}

// The second click of a double click on Start does not get this far: watchMouseButton swallows it.
void frmLiner::cmdStop_Click()
{
    run_->cmdStop_Click();
}

} // namespace linotvor
