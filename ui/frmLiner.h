#pragma once
// The main window. One class, because the handlers share the window's variables; one file per
// job: frmLiner_build (controls, start-up), frmLiner_events (keys, focus, closing), frmLiner_run,
// frmLiner_preview, frmLiner_files, frmLiner_drop, frmLiner_settings, frmLiner_refresh, frmLiner_help,
// frmLiner_text (the code page and line ends), frmLiner_search (how the search text is read).
// The controls, the window variables and the capitalised procedures (Form_Load, cmdStart_Click,
// View, ShowPage, NumLines...) keep the names of the old program this one replaces; each control's
// role is written beside it.
#include "core/pacing.h"
#include "files/searchchoice.h"
#include "files/textchoice.h"
#include "files/textguess.h"
#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QActionGroup;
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
class OpenFiles;
class Platform;
class RunWindow;
class TransformationRun;
struct PageLine;

// The invisible file-open control: its FileName is the source path and survives a cancel.
struct FileOpenDialog {
    QString DialogTitle;
    QString Filter;     // description|pattern, pair after pair; the first is the one shown first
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
    // The same for a path's bytes (a drop, `linotvor FILE`): refused with a message when they do not
    // read exactly in the system's encoding, so that no other file is opened in their place.
    void openFileNamed(const std::string& path);

    // The files the run, the line count and the preview's page read; each of them closes them all.
    OpenFiles& openFiles() const { return *files_; }

    // The code page and line ends that every text of the window is read and written in.
    const TextChoice& textChoice() const { return textChoice_; }
    // As the Text menu chooses: refused with a beep when a text typed in the window has no code in
    // the new code page. Remembered, and the open file read again in the new convention.
    bool chooseText(const TextChoice& choice);
    // As the Search menu chooses: a regular expression, the last entry for every occurrence.
    const SearchChoice& searchChoice() const { return searchChoice_; }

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
    void refuseUnreadableName(const QString& shown);
    // The info line's size and line count of the source; left as it was when either fails.
    void showSourceFigures();
    void installFileDrop();
    bool acceptsFileDrop(const QDropEvent& event) const;
    void buildControls();
    void buildMenu();
    void buildTextMenu();
    void buildSearchMenu();
    void mnuSearchChoice_Click();
    // What is wrong with the pattern or an entry, shown with a beep; true when there is something.
    bool refusesPattern();
    bool refusesEntry(const QString& entry);
    void cboInParam_CheckPattern();
    void showTextChoice();
    void showTextGuess(const TextLook& look);
    void mnuTextChoice_Click();
    void mnuTextSwitch_Click();
    void chainTabOrder();
    void wireEvents();
    void installKeyPreview();
    std::unique_ptr<RunWindow> makeRunWindow();
    void endProgram();
    void reportCheckChange(QListWidgetItem* item);
    bool deliverCharacterKey(QObject* watched, QKeyEvent* key);
    // Notes when Start was clicked, and drops the presses and releases that must do nothing.
    bool watchMouseButton(QObject* watched, QMouseEvent* mouse);
    void deliverFocusChange(QObject* watched, QFocusEvent* focus);
    void ShowPage();
    void showPageText(const std::vector<PageLine>& page);

    Platform& platform_;
    TextChoice textChoice_;
    SearchChoice searchChoice_;
    TextOffer textOffer_;                  // what the open file looks like, where the choice differs
    BannerClock* bannerClock_ = nullptr;   // none: the real clock
    RunPacing pacing_;
    std::unique_ptr<OpenFiles> files_;     // the run, the line count and the page read and close them
    std::unique_ptr<RunWindow> runWindow_;
    std::unique_ptr<TransformationRun> run_;
    std::optional<quint64> startClickedAt_;   // input time of the last mouse click on Start
    bool swallowStopRelease_ = false;         // the press on Stop was the end of a double click
    bool cutLengthFocusedByMouse_ = false;    // the press under way brought the focus to txtSmooth

    // Controls, in the window's order.
    QPushButton* cmdTxtView = nullptr;      // switch (a button: source or result in the preview)
    QScrollBar* vsOutFileReadPos = nullptr; // scroller (the preview's first line)
    QPlainTextEdit* txtOut = nullptr;       // preview (five lines of a file)
    QPushButton* cmdStop = nullptr;         // stop (a button)
    QPushButton* cmdOpen = nullptr;         // open (a button: the file dialog)
    QTimer* Timer1 = nullptr;               // refresh (once a second)
    QPushButton* cmdStart = nullptr;        // start (a button; its Tag is the stop flag)
    QGroupBox* frmAll = nullptr;            // settings (the frame of every setting)
    QGroupBox* frmIn1 = nullptr;            // append (the append operation's panel)
    QCheckBox* chkCut = nullptr;            // cut (a check box: cut lines after appending)
    QLineEdit* txtSmooth = nullptr;         // length (the cut length)
    QLineEdit* cboInParam1 = nullptr;       // appended (the text to append, a line edit)
    QLabel* Label9 = nullptr;               // heading (of cboInParam1)
    QPushButton* cmdReName = nullptr;       // rename (a button: the result replaces the source)
    QComboBox* cboType = nullptr;           // operation (a drop-down list: the OperationType)
    QGroupBox* frmOut = nullptr;            // replacements (the replacement list's panel)
    QCheckBox* chkDel = nullptr;            // all (a check box: delete one entry or all)
    QPushButton* cmdDelLast = nullptr;      // delete (a button: replacement entries)
    QComboBox* cboOutParam = nullptr;       // replacements (an editable list; Enter adds)
    QLabel* Label5 = nullptr;               // heading (of cboOutParam)
    QGroupBox* frmIn = nullptr;             // search (the search operations' panel)
    QLineEdit* cboInParam = nullptr;        // searched (the search text, a line edit)
    QListWidget* lstInIni = nullptr;        // options (a list of check boxes: SearchOptionRow)
    QLabel* Label4 = nullptr;               // heading (of cboInParam)
    QLabel* Label2 = nullptr;               // heading (of lstInIni)
    QLabel* Label3 = nullptr;               // heading (of cboType)
    QLabel* lblNameFile = nullptr;          // heading (of the preview)
    QLabel* Label7 = nullptr;               // info (a line about the source)
    QLabel* Label6 = nullptr;               // progress (its first word)
    QLabel* lblOst = nullptr;               // percentage (done)
    QLabel* Label1 = nullptr;               // progress (the word between the numbers)
    QLabel* lblZameny = nullptr;            // count (of operations)
    QMenu* mnuText = nullptr;               // text (the menu: code page and line ends)
    QActionGroup* mnuCodePage = nullptr;    // code pages (its radio items)
    QActionGroup* mnuLineEnds = nullptr;    // line ends (its radio items)
    QAction* mnuTextSwitch = nullptr;       // switch (to what an opened file looks like)
    QMenu* mnuSearch = nullptr;             // search (the menu: how the search text is read)
    QAction* mnuRegex = nullptr;            // pattern (check item: the search text is a regular expression)
    QAction* mnuEveryOccurrence = nullptr;  // every (check item: the last entry for all further occurrences)
    QMenu* mnuHelp = nullptr;               // help (the menu)
    QAction* mnuOrder = nullptr;            // manual (F1: how to work)
    QAction* mnuAbout = nullptr;            // about (the About window)
};

} // namespace linotvor
