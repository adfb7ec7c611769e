// The run: Start and Stop hand over to the core's run, which sees the window through RunAdapter.
#include "ui/frmLiner.h"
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
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

namespace linotvor {

class frmLiner::RunAdapter : public QtPathsRunWindow {
public:
    explicit RunAdapter(frmLiner& window) : w_(window) {}

    void YieldToEvents() override { w_.platform_.YieldToEvents(); }
    QString sourceFileName() const override { return w_.cldFileName.FileName; }
    QString resultFileName() const override { return w_.NewFileName; }
    OperationType operationType() const override { return static_cast<OperationType>(w_.cboType->currentIndex()); }

    LineSettings lineSettings() const override
    {
        LineSettings settings;
        settings.searchText = codec::fromWidgetText(w_.cboInParam->text());
        for (int entry = 0; entry < w_.cboOutParam->count(); ++entry)
            settings.replacements.push_back(codec::fromWidgetText(w_.cboOutParam->itemText(entry)));
        settings.appendText = codec::fromWidgetText(w_.cboInParam1->text());
        settings.cutEnabled = w_.chkCut->isChecked();
        settings.cutLength = codec::fromWidgetText(w_.txtSmooth->text());
        settings.FirstSim = w_.FirstSim;
        settings.LenLine = w_.LenLine;
        settings.ignoreCase = w_.lstInIni->item(2)->checkState() == Qt::Checked;
        return settings;
    }

    double outNumLine() const override { return w_.OutNumLine; }
    void setOutNumLine(double lines) override { w_.OutNumLine = lines; }
    std::string startTag() const override { return codec::fromWidgetText(w_.cmdStart->property("Tag").toString()); }
    void setStartTag(std::string_view tag) override { w_.cmdStart->setProperty("Tag", codec::toWidgetText(tag)); }

    void setCaption(RunLabel label, std::string_view utf8) override
    {
        QLabel* target = label == RunLabel::lblOst ? w_.lblOst : w_.lblZameny;
        target->setText(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
    }

    void setControlVisible(Control control, bool visible) override
    {
        if (QWidget* widget = widgetOf(control))
            widget->setVisible(visible);
    }

    void setControlEnabled(Control control, bool enabled) override
    {
        if (control != Control::Timer1) {
            widgetOf(control)->setEnabled(enabled);
        } else if (enabled) {
            w_.Timer1->start();   // an enabled timer counts its interval afresh
        } else {
            w_.Timer1->stop();
        }
    }

    void focusStop() override { w_.cmdStop->setFocus(); }

    void setScrollMaximum(int maximum) override
    {
        // A maximum below the minimum of 1 (a run stopped before its first line) takes the
        // minimum down with it; the next run's maximum restores it.
        w_.vsOutFileReadPos->setRange(std::min(1, maximum), maximum);
    }

    void View(int file) override { w_.View(file); }
    void ShowPage() override { w_.ShowPage(); }

    void ShowMessage(std::string_view utf8, MessageIcon icon, std::string_view utf8Title) override
    {
        w_.platform_.ShowMessage(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())), icon,
                                 QString::fromUtf8(utf8Title.data(), static_cast<qsizetype>(utf8Title.size())));
    }

    void logFailure(std::string_view utf8Reason) override
    {
        qCWarning(lcRun).noquote() << "run of" << w_.cldFileName.FileName << "failed:"
                                   << QString::fromUtf8(utf8Reason.data(), static_cast<qsizetype>(utf8Reason.size()));
    }

private:
    QWidget* widgetOf(Control control) const
    {
        switch (control) {
        case Control::frmAll: return w_.frmAll;
        case Control::vsOutFileReadPos: return w_.vsOutFileReadPos;
        case Control::cmdOpen: return w_.cmdOpen;
        case Control::cmdReName: return w_.cmdReName;
        case Control::cmdTxtView: return w_.cmdTxtView;
        case Control::cmdStart: return w_.cmdStart;
        case Control::cmdStop: return w_.cmdStop;
        case Control::Timer1: return nullptr;
        }
        return nullptr;
    }

    frmLiner& w_;
};

std::unique_ptr<RunWindow> frmLiner::makeRunWindow()
{
    return std::make_unique<RunAdapter>(*this);
}

void frmLiner::cmdStart_Click()
{
    run_->cmdStart_Click();
}

void frmLiner::cmdStop_Click()
{
    run_->cmdStop_Click();
}

} // namespace linotvor
