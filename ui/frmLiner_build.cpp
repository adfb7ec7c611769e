// Construction and start-up: every control with its place, texts and initial state, the menu,
// the tab order, the event wiring and Form_Load.
#include "ui/frmLiner.h"
#include "core/channels.h"
#include "core/run.h"
#include "ui/accessibility.h"
#include "ui/codepagevalidator.h"
#include "ui/platform.h"
#include "ui/scrollboxstyle.h"
#include "ui/twips.h"
#include "ui/typelist.h"
#include "ui/wrappingcaptions.h"
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <utility>
#include <vector>

namespace linotvor {
namespace {

// Brings the main window from nothing to ready for input in one pass of the constructor. The small
// helpers below make named, placed controls, and buildControls uses them to fill the window's
// pointer members, which the later steps read without checking for null. Signals and event filters
// are attached only once every control has its initial state, so setting up starts no handler of
// this window through them. The run object comes after that, because it works through the window
// adapter and the shared set of open files. The window's default search range is set near the end.
constexpr QSize kClientArea(702, 373);

// Returns the pointer with its own type, so a control can be made, named, placed and stored in one
// expression. The rectangle counts from the parent's top left corner, and the parent is the one
// given to the control's constructor; place sets none.
template <class Control>
Control* place(Control* control, const char* name, QRect rect)
{
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(rect);
    return control;
}

// Text too wide for the rectangle wraps onto further lines, and what does not fit the height is
// cut off, since the geometry is fixed.
QLabel* label(QWidget* container, const char* name, QRect rect, const QString& caption)
{
    auto* control = place(new QLabel(caption, container), name, rect);
    control->setTextFormat(Qt::PlainText);   // paths may hold "<"
    control->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    control->setWordWrap(true);
    return control;
}

QPushButton* button(QWidget* container, const char* name, QRect rect, const QString& caption,
                    const QString& toolTip)
{
    auto* control = place(new WrappingButton(caption, container), name, rect);
    control->setToolTip(toolTip);
    control->setAutoDefault(false);
    return control;
}

// The style sheet is set only for a frame with a caption; frmAll passes an empty one and keeps the
// style's own look. Child controls use coordinates of the frame, not of the window.
QGroupBox* frame(QWidget* container, const char* name, QRect rect, const QString& caption)
{
    auto* control = place(new QGroupBox(caption, container), name, rect);
    control->setAutoFillBackground(true);   // a frame in front hides what lies behind it
    // The caption stands on the frame's top line and the controls are placed from the frame's own
    // top left corner, below the caption, as the layout's coordinates expect.
    if (!caption.isEmpty())
        control->setStyleSheet(QStringLiteral(
            "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 6px; }"
            "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
            " left: 6px; padding: 0 2px; }"));
    return control;
}

QLineEdit* edit(QWidget* container, const char* name, QRect rect, const QString& toolTip)
{
    auto* control = place(new QLineEdit(container), name, rect);
    control->setToolTip(toolTip);
    return control;
}

// Changes a copy of the label's palette and sets it back, so only the text role differs and the
// other colours stay. The role is set for all colour groups, so a disabled label keeps this colour
// too.
void colour(QLabel* control, QColor textColour)
{
    QPalette palette = control->palette();
    palette.setColor(QPalette::WindowText, textColour);
    control->setPalette(palette);
}

// Shared by the two red figures, lblOst and lblZameny, so that they stay alike. Where the named
// face is not installed, Qt picks a substitute.
QFont counterFont()
{
    QFont font(QStringLiteral("MS Sans Serif"), 12);
    font.setBold(true);
    return font;
}

} // namespace

// The hints leave a title bar with a system menu and a close button, but no minimise or maximise
// button. textChoice_ has to be set in the initialiser list, because buildControls takes the
// validators' code page from it.
frmLiner::frmLiner(Platform& platform, RunPacing pacing)
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                               | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      platform_(platform), textChoice_(rememberedTextChoice()), searchChoice_(rememberedSearchChoice()), pacing_(pacing), files_(std::make_unique<OpenFiles>())
{
    setObjectName(QStringLiteral("frmLiner"));
    setWindowTitle(QStringLiteral("Линотвор"));
    QIcon icon(QStringLiteral(":/pictures/linotvor32.png"));
    icon.addFile(QStringLiteral(":/pictures/linotvor128.png"));   // the same design, crisp on dense screens
    setWindowIcon(icon);

    // Must be the central widget before buildControls runs, which asks centralWidget() for the
    // parent of its controls. Their coordinates thus start below the menu bar, whatever its
    // height.
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(kClientArea);
    setCentralWidget(client);
    buildControls();
    buildMenu();
    chkDel->setAccessibleName(chkDel->toolTip());   // only its box shows, not its caption
    // Needs the labels and controls to exist already, so it has to stay after buildControls.
    nameControls(*this, {{txtOut, lblNameFile}, {vsOutFileReadPos, lblNameFile}, {txtSmooth, chkCut}, {frmAll, Label3}});
    layout()->setSizeConstraint(QLayout::SetFixedSize);   // the user cannot resize the window
    chainTabOrder();
    wireEvents();
    installFileDrop();

    runWindow_ = makeRunWindow();
    // Refers to both *runWindow_ and *files_, so these are made first. The members are declared in
    // the order files_, runWindow_, run_, and destruction goes the other way: the run disappears
    // before what it uses.
    run_ = std::make_unique<TransformationRun>(*runWindow_, *files_, pacing_);
    Timer1->start();   // counts from creation, not from the first show
    Form_Load();
    // The window is not shown yet; Qt remembers the choice and gives Start the focus when the
    // window becomes active.
    cmdStart->setFocus();
}

void frmLiner::buildControls()
{
    QWidget* client = centralWidget();
    // Each validator gets its own copy of this callback, which holds the window's pointer. The
    // validators belong to controls inside the window, so they do not outlive it.
    const auto refuseWithBeep = [this] { platform_.Beep(); };
    const CodePage codePage = textChoice_.codePage;

    cmdTxtView = button(client, "cmdTxtView", twipsRect(8010, 3330, 2355, 510),
                        QStringLiteral("Показать исходный файл"), QStringLiteral("Показать подопытный txt-файл"));
    cmdTxtView->setEnabled(false);

    vsOutFileReadPos = place(new QScrollBar(Qt::Vertical, client), "vsOutFileReadPos",
                             twipsRect(10125, 3870, 240, 1365));
    // Raising the minimum to 1 already moves the value from 0 to 1. The change signal is not
    // connected yet, so no page is read here.
    vsOutFileReadPos->setRange(1, 100);
    vsOutFileReadPos->setValue(1);
    vsOutFileReadPos->setPageStep(6);
    vsOutFileReadPos->setSingleStep(1);
    // A scroll bar takes no focus by default; without this the tab order would pass it by.
    vsOutFileReadPos->setFocusPolicy(Qt::StrongFocus);
    vsOutFileReadPos->setEnabled(false);
    vsOutFileReadPos->setStyle(new ClassicScrollBoxStyle);   // the application's style, with a small box
    // setStyle does not take ownership, so the scroll bar is made the style's parent and deletes
    // it with itself.
    vsOutFileReadPos->style()->setParent(vsOutFileReadPos);

    txtOut = place(new QPlainTextEdit(client), "txtOut", twipsRect(90, 3915, 10050, 1590));
    txtOut->setReadOnly(true);
    txtOut->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Vertical movement belongs to vsOutFileReadPos, which stands at the right edge. The preview
    // ends at 90 + 10050 = 10140 and the scroller begins at 10125, so they overlap by 15 twips
    // with the scroller in front.
    txtOut->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that came and went with the line length would change the height left for the text from
    // page to page.
    txtOut->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtOut->setTabChangesFocus(true);
    txtOut->setFocusPolicy(Qt::StrongFocus);
    QFont previewFont(QStringLiteral("Courier New"));
    previewFont.setPointSizeF(8.25);
    txtOut->setFont(previewFont);

    cmdStop = button(client, "cmdStop", twipsRect(810, 2970, 1680, 375), QStringLiteral("Стоп"), QStringLiteral("Стоп"));
    // Stop has the same rectangle as Start and lies in front of it, so showing it covers Start.
    cmdStop->setVisible(false);

    cmdOpen = button(client, "cmdOpen", twipsRect(90, 2880, 510, 510), QString(), QStringLiteral("Открыть файл"));
    cmdOpen->setIcon(QIcon(QStringLiteral(":/pictures/open.png")));
    cmdOpen->setIconSize(QSize(18, 16));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);

    cmdStart = button(client, "cmdStart", twipsRect(810, 2970, 1680, 375), QStringLiteral("Старт"), QStringLiteral("Старт"));
    // The stop flag is kept on the button as a dynamic property that holds text, not a bool or a
    // number.
    cmdStart->setProperty("Tag", QStringLiteral("0"));

    // While this frame is hidden, everything inside it is hidden too, whatever the visibility of
    // the single controls.
    frmAll = frame(client, "frmAll", twipsRect(0, 0, 10455, 2445), QString());
    frmAll->setVisible(false);

    frmIn1 = frame(frmAll, "frmIn1", twipsRect(2655, 180, 4110, 2085), QStringLiteral("Входные данные"));
    // frmIn1 and frmIn share one rectangle. frmIn1 is in front and fills its background, so
    // showing it is enough to cover the search panel.
    frmIn1->setVisible(false);
    chkCut = place(new WrappingCheckBox(QStringLiteral("Усечь строки после добавления до длины :"), frmIn1), "chkCut",
                   twipsRect(360, 990, 2310, 420));
    chkCut->setToolTip(QStringLiteral("Опция выравнивания добавленного по заданной позиции"));
    txtSmooth = edit(frmIn1, "txtSmooth", twipsRect(2745, 1080, 825, 330), QString());
    txtSmooth->setText(QStringLiteral("10"));
    // Five characters, so a length typed in digits reaches 99999 at most.
    txtSmooth->setMaxLength(5);
    txtSmooth->setValidator(new CodePageValidator(codePage, refuseWithBeep, txtSmooth));
    cboInParam1 = edit(frmIn1, "cboInParam1", twipsRect(225, 540, 3660, 315), QStringLiteral("Над чем извращаемся ?"));
    cboInParam1->setValidator(new CodePageValidator(codePage, refuseWithBeep, cboInParam1));
    Label9 = label(frmIn1, "Label9", twipsRect(225, 225, 2895, 195), QStringLiteral("Исходная подстрока   :"));

    cmdReName = button(frmAll, "cmdReName", twipsRect(405, 1710, 1680, 375), QStringLiteral("Переименовать"),
                       QStringLiteral("Переименовать выходной файл *.ltv в исходный *.txt"));
    cmdReName->setVisible(false);

    cboType = place(new QComboBox(frmAll), "cboType", twipsRect(135, 405, 2445, 315));
    cboType->setToolTip(QStringLiteral("Тип преобразования файла"));
    // An entry's index in the list is its position in kTypeList, so reordering that table changes
    // what each index stands for.
    for (const TypeEntry& entry : kTypeList)
        cboType->addItem(QString::fromUtf8(entry.caption));
    // Adding the first entry to an empty list selects it; -1 takes that back, so no operation is
    // chosen at the start.
    cboType->setCurrentIndex(-1);
    {   // the longest entry is wider than the field in the default face; a narrower cut of it fits
        QFont narrower = cboType->font();
        narrower.setStretch(QFont::SemiCondensed);
        cboType->setFont(narrower);
    }

    frmOut = frame(frmAll, "frmOut", twipsRect(6840, 180, 3525, 2085), QStringLiteral("Выходные данные"));
    chkDel = place(new QCheckBox(QStringLiteral("Check1"), frmOut), "chkDel", twipsRect(360, 1080, 195, 240));
    chkDel->setToolTip(QStringLiteral("Нажми - и увидишь !"));
    chkDel->setStyleSheet(QStringLiteral("QCheckBox::indicator { width: 13px; height: 13px; }"));   // the style's box is wider than the control
    cmdDelLast = button(frmOut, "cmdDelLast", twipsRect(810, 990, 2400, 375), QStringLiteral("Удалить выбранную строку"),
                        QStringLiteral("Удалить  строку(и)"));
    cboOutParam = place(new QComboBox(frmOut), "cboOutParam", twipsRect(135, 585, 3255, 315));
    // Has to come before the completer and the validator, which a combo box accepts only while it
    // is editable. wireEvents also relies on the line edit this creates.
    cboOutParam->setEditable(true);
    cboOutParam->setInsertPolicy(QComboBox::NoInsert);   // Enter's handler adds the entries
    cboOutParam->setCompleter(nullptr);                  // no completion: the typed text stays as typed
    cboOutParam->setToolTip(QStringLiteral("Результирующая строка + Enter"));
    cboOutParam->setValidator(new CodePageValidator(codePage, refuseWithBeep, cboOutParam));
    Label5 = label(frmOut, "Label5", twipsRect(180, 315, 2895, 195), QStringLiteral("Результирующая подстрока  :"));

    frmIn = frame(frmAll, "frmIn", twipsRect(2655, 180, 4110, 2085), QStringLiteral("Входные данные"));
    cboInParam = edit(frmIn, "cboInParam", twipsRect(135, 495, 3570, 315), QStringLiteral("Над чем извращаемся ?"));
    cboInParam->setValidator(new CodePageValidator(codePage, refuseWithBeep, cboInParam));
    lstInIni = place(new QListWidget(frmIn), "lstInIni", twipsRect(135, 1125, 3885, 735));
    lstInIni->setToolTip(QStringLiteral("Параметры (фильтры) входных данных"));
    // The order of the texts must match SearchOptionRow: row 0 is the first column, row 1 the
    // width, row 2 ignoring case.
    for (const QString& text : {QStringLiteral("Начиная с ...  символа строки"), QStringLiteral("Искать в строке из ...  символов"),
                                QStringLiteral("Не учитывать регистр")}) {
        auto* item = new QListWidgetItem(text, lstInIni);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // An item shows a check box only once it has a check state; the checkable flag alone draws
        // none.
        item->setCheckState(Qt::Unchecked);
        // Starts equal to the real check state, so the record of what was last reported is right
        // before the first tick.
        item->setData(kReportedCheckRole, static_cast<int>(Qt::Unchecked));
    }
    Label4 = label(frmIn, "Label4", twipsRect(225, 225, 2895, 195), QStringLiteral("Исходная подстрока   :"));
    Label2 = label(frmIn, "Label2", twipsRect(225, 855, 2895, 195), QStringLiteral("Параметры поиска"));

    cldFileName.DialogTitle = QStringLiteral("Файл для чтения");
    // Beside text files, any file: a Linux user's .csv, .conf, .log and names without an extension.
    cldFileName.Filter = QStringLiteral("Текстовые (*.txt)|*.txt|Все файлы (*)|*");
    Label3 = label(frmAll, "Label3", twipsRect(720, 180, 2130, 195), QStringLiteral("Тип обработки :"));

    lblNameFile = label(client, "lblNameFile", twipsRect(180, 3645, 7710, 240), QStringLiteral("И вот что получилось :"));
    colour(lblNameFile, QColor(0, 0, 255));
    Label7 = label(client, "Label7", twipsRect(135, 2565, 9915, 195), QStringLiteral(" "));
    Label6 = label(client, "Label6", twipsRect(2655, 2970, 960, 195), QStringLiteral("Выполнено :"));
    lblOst = label(client, "lblOst", twipsRect(3780, 2925, 735, 375), QStringLiteral("0%"));
    colour(lblOst, QColor(255, 0, 0));
    lblOst->setFont(counterFont());
    Label1 = label(client, "Label1", twipsRect(4635, 2970, 150, 195), QStringLiteral("и"));
    lblZameny = label(client, "lblZameny", twipsRect(4905, 2925, 4470, 375), QStringLiteral("0 раз"));
    colour(lblZameny, QColor(255, 0, 0));
    lblZameny->setFont(counterFont());

    // Earlier in the window's order lies in front: raise from the last control to the first.
    const std::vector<QWidget*> windowOrder{
        cmdTxtView, vsOutFileReadPos, txtOut, cmdStop, cmdOpen, cmdStart, frmAll, frmIn1, chkCut, txtSmooth,
        cboInParam1, Label9, cmdReName, cboType, frmOut, chkDel, cmdDelLast, cboOutParam, Label5, frmIn,
        cboInParam, lstInIni, Label4, Label2, Label3, lblNameFile, Label7, Label6, lblOst, Label1, lblZameny};
    // raise() orders a control only among those with the same parent. Going backwards, cmdStart is
    // raised before cmdStop and frmIn before frmIn1, so the later ones end on top. A new control
    // that overlaps a sibling needs its place in this list.
    std::for_each(windowOrder.rbegin(), windowOrder.rend(), [](QWidget* control) { control->raise(); });
}

void frmLiner::buildMenu()
{
    buildTextMenu();
    buildSearchMenu();
    mnuHelp = menuBar()->addMenu(QStringLiteral("&Помощь"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuOrder = mnuHelp->addAction(QStringLiteral("&Порядок работы"));
    mnuOrder->setObjectName(QStringLiteral("mnuOrder"));
    mnuOrder->setShortcut(QKeySequence(Qt::Key_F1));
    // F1 works wherever the focus is in this window, with the menu closed, but not from another
    // active window.
    mnuOrder->setShortcutContext(Qt::WindowShortcut);
    mnuAbout = mnuHelp->addAction(QStringLiteral("&О программе..."));
    mnuAbout->setObjectName(QStringLiteral("mnuAbout"));
}

void frmLiner::chainTabOrder()
{
    // Labels and frames never take the focus.
    for (QWidget* passive : std::initializer_list<QWidget*>{frmAll, frmIn1, frmIn, frmOut, Label9, Label5, Label4,
                                                              Label2, Label3, lblNameFile, Label7, Label6, lblOst,
                                                              Label1, lblZameny})
        passive->setFocusPolicy(Qt::NoFocus);

    // The numbers give only the order, and gaps do no harm: 1, 3, 4, 8 lead from cmdStart to
    // lstInIni, cboInParam and cboOutParam, and 30 puts cmdTxtView last. Keep them distinct, as
    // equal numbers would be sorted by pointer.
    std::vector<std::pair<int, QWidget*>> byTabIndex{
        {30, cmdTxtView}, {24, vsOutFileReadPos}, {23, txtOut}, {19, cmdStop}, {18, cmdOpen}, {1, cmdStart},
        {29, chkCut}, {28, txtSmooth}, {26, cboInParam1}, {21, cmdReName}, {12, cboType}, {10, chkDel},
        {9, cmdDelLast}, {8, cboOutParam}, {4, cboInParam}, {3, lstInIni}};
    // setTabOrder places its second control directly after its first, so the pairs must be joined
    // from the lowest number upwards to form one chain.
    std::sort(byTabIndex.begin(), byTabIndex.end());
    for (std::size_t i = 1; i < byTabIndex.size(); ++i)
        QWidget::setTabOrder(byTabIndex[i - 1].second, byTabIndex[i].second);
}

// Runs once, after the controls and the menu exist; a second call would connect each handler
// twice. An event filter sees only the object it is installed on, which is why cboOutParam and its
// inner line edit are both listed.
void frmLiner::wireEvents()
{
    connect(cmdTxtView, &QPushButton::clicked, this, &frmLiner::cmdTxtView_Click);
    connect(vsOutFileReadPos, &QScrollBar::valueChanged, this, &frmLiner::vsOutFileReadPos_Change);
    connect(cmdStop, &QPushButton::clicked, this, &frmLiner::cmdStop_Click);
    connect(cmdOpen, &QPushButton::clicked, this, &frmLiner::cmdOpen_Click);
    connect(Timer1, &QTimer::timeout, this, &frmLiner::Timer1_Timer);
    connect(cmdStart, &QPushButton::clicked, this, &frmLiner::cmdStart_Click);
    connect(cmdReName, &QPushButton::clicked, this, &frmLiner::cmdReName_Click);
    // toggled also fires when code changes the box, not just on a user's click.
    connect(chkDel, &QCheckBox::toggled, this, &frmLiner::chkDel_Click);
    connect(cmdDelLast, &QPushButton::clicked, this, &frmLiner::cmdDelLast_Click);
    // itemChanged fires for a change of any item data and does not say which, so each item carries
    // its last reported check state. Writing that role raises the signal as well.
    connect(lstInIni, &QListWidget::itemChanged, this, &frmLiner::reportCheckChange);
    connect(mnuOrder, &QAction::triggered, this, &frmLiner::mnuOrder_Click);
    connect(mnuAbout, &QAction::triggered, this, &frmLiner::mnuAbout_Click);
    // Key presses, focus changes and the key preview: frmLiner_events.cpp.
    for (QObject* watched :
         std::initializer_list<QObject*>{txtSmooth, cboOutParam, cboOutParam->lineEdit(), cboInParam, cmdStart, cmdStop})
        watched->installEventFilter(this);
    installKeyPreview();
}

// Replaces the zeros the header gives these two: the search window begins at column 1 and is
// kColumnLimit wide. Calling it again would discard values set since.
void frmLiner::Form_Load()
{
    FirstSim = 1;
    LenLine = kColumnLimit;
}

} // namespace linotvor
