#pragma once
// The main window. One class, because the handlers share the window's variables; one file per
// job: frmLiner_build (controls, start-up), frmLiner_events (keys, focus, closing), frmLiner_run,
// frmLiner_preview, frmLiner_files, frmLiner_drop, frmLiner_settings, frmLiner_refresh, frmLiner_help.
#include "core/pacing.h"
#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QFocusEvent;
class QKeyEvent;
class QMouseEvent;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class QTimer;

namespace linotvor {

enum class PreviewFile;   // core/runwindow.h
class BannerClock;
class Platform;
class RunWindow;
class TransformationRun;
struct PageLine;

// The invisible file-open control: its FileName is the source path and survives a cancel.
struct FileOpenDialog {
    QString DialogTitle;
    QString Filter;     // description|pattern
    QString FileName;   // "" until the first choice
};

class frmLiner : public QMainWindow {
    Q_OBJECT
public:
    explicit frmLiner(Platform& platform, RunPacing pacing = RunPacing::interactive());
    ~frmLiner() override;

    // The clock that paces the About window's banner; tests drive one of their own.
    void setBannerClock(BannerClock& clock) { bannerClock_ = &clock; }

    // Window variables, shared by the handlers of every job.
    QString NewFileName;
    QString ViewFileName;
    double OutFileReadPos = 0;
    double OutNumLine = 0;
    float FirstSim = 0;
    float LenLine = 0;
    FileOpenDialog cldFileName;

    void View(PreviewFile F);
    std::int64_t NumLines();
    // Opens the file as if the user had chosen it in the file dialog (a drop, `linotvor FILE`).
    void openFile(const QString& path);

public slots:
    void Form_Load();
    void Form_KeyDown(int& KeyCode, int Shift);
    void cmdTxtView_Click();
    void vsOutFileReadPos_Change();
    void cmdStop_Click();
    void cmdOpen_Click();
    void Timer1_Timer();
    void cmdStart_Click();
    void txtSmooth_GotFocus();
    void txtSmooth_KeyPress(int& KeyAscii);   // KeyAscii 0 drops the key
    void txtSmooth_LostFocus();
    void cmdReName_Click();
    void chkDel_Click();
    void cmdDelLast_Click();
    void cboOutParam_KeyPress(int& KeyAscii); // KeyAscii 0 drops the key
    void cboOutParam_LostFocus();
    void cboInParam_LostFocus();
    void lstInIni_ItemCheck(int Item);
    void mnuOrder_Click();
    void mnuAbout_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    class EscapePreview;
    class FileDropFilter;
    class RunAdapter;
    static constexpr int kReportedCheckRole = Qt::UserRole + 1;   // lstInIni's last reported check state
    // lstInIni's rows: the search window's first column and width, and ignoring case.
    enum SearchOptionRow : int { rowFirstSim = 0, rowLenLine = 1, rowIgnoreCase = 2 };

    void openSource(const std::function<std::optional<QString>()>& choose);
    void installFileDrop();
    bool acceptsFileDrop(const QDropEvent& event) const;
    void buildControls();
    void buildMenu();
    void chainTabOrder();
    void wireEvents();
    void installKeyPreview();
    std::unique_ptr<RunWindow> makeRunWindow();
    void reportCheckChange(QListWidgetItem* item);
    bool deliverCharacterKey(QObject* watched, QKeyEvent* key);
    bool dropMouseButton(QObject* watched, QMouseEvent* mouse);
    void deliverFocusChange(QObject* watched, QFocusEvent* focus);
    void ShowPage();
    void showPageText(const std::vector<PageLine>& page);

    Platform& platform_;
    BannerClock* bannerClock_ = nullptr;   // none: the real clock
    RunPacing pacing_;
    std::unique_ptr<RunWindow> runWindow_;
    std::unique_ptr<TransformationRun> run_;
    std::optional<quint64> startClickedAt_;   // input time of the last mouse click on Start
    bool swallowStopRelease_ = false;         // the press on Stop was the end of a double click
    bool cutLengthFocusedByMouse_ = false;    // the press under way brought the focus to txtSmooth

    // Controls, in the window's order.
    QPushButton* cmdTxtView = nullptr;
    QScrollBar* vsOutFileReadPos = nullptr;
    QPlainTextEdit* txtOut = nullptr;
    QPushButton* cmdStop = nullptr;
    QPushButton* cmdOpen = nullptr;
    QTimer* Timer1 = nullptr;
    QPushButton* cmdStart = nullptr;
    QGroupBox* frmAll = nullptr;
    QGroupBox* frmIn1 = nullptr;
    QCheckBox* chkCut = nullptr;
    QLineEdit* txtSmooth = nullptr;
    QLineEdit* cboInParam1 = nullptr;
    QLabel* Label9 = nullptr;
    QPushButton* cmdReName = nullptr;
    QComboBox* cboType = nullptr;
    QGroupBox* frmOut = nullptr;
    QCheckBox* chkDel = nullptr;
    QPushButton* cmdDelLast = nullptr;
    QComboBox* cboOutParam = nullptr;
    QLabel* Label5 = nullptr;
    QGroupBox* frmIn = nullptr;
    QLineEdit* cboInParam = nullptr;
    QListWidget* lstInIni = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* lblNameFile = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* lblOst = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lblZameny = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuOrder = nullptr;
    QAction* mnuAbout = nullptr;
};

} // namespace linotvor
