// The Text menu: the code page and the line ends of every text the window reads and writes, and
// the hint, when an opened file looks otherwise, with the one action that switches to it.
#include "ui/frmLiner.h"
#include "ui/codec.h"
#include "ui/codepagevalidator.h"
#include "ui/platform.h"
#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <iterator>

namespace linotvor {
namespace {

const QString kTextTitle = QStringLiteral("&Текст");
const QString kTextTitleMarked = QStringLiteral("&Текст •");

struct CodePageItem {
    CodePage codePage;
    const char* caption;
    const char* name;   // in the hint's sentence
};
// The rows appear in the menu in this order. An ampersand in a caption marks the next character as
// its access key, "Windows-125&1" underlining the 1, so the sentence of the hint takes the
// separate name without one.
constexpr CodePageItem kCodePages[] = {
    {CodePage::Windows1251, "Windows-125&1", "Windows-1251"},
    {CodePage::Utf8, "&UTF-8", "UTF-8"},
    {CodePage::Koi8R, "&KOI8-R", "KOI8-R"},
    {CodePage::Ibm866, "&IBM866 (DOS)", "IBM866"},
};
static_assert(std::size(kCodePages) == kCodePageCount, "one item of the menu per code page");

struct LineEndsItem {
    LineEnds lineEnds;
    const char* caption;
    const char* toolTip;
};
const LineEndsItem kLineEnds[] = {
    {LineEnds::CrLf, "Концы строк &Windows: CR LF",
     "Строку кончает CR или CR LF, одиночный LF остаётся внутри строки; каждая записанная строка кончается CR LF"},
    {LineEnds::Lf, "Концы строк &Linux: LF",
     "Строку кончает LF или CR LF, одиночный CR остаётся внутри строки; каждая записанная строка кончается так же, "
     "как в исходном файле, последняя строка без конца остаётся без него"},
};

// An empty string comes back for a code page with no row; the assertion above checks the number of
// rows, not their values.
QString codePageName(CodePage codePage)
{
    for (const CodePageItem& item : kCodePages)
        if (item.codePage == codePage)
            return QString::fromUtf8(item.name);
    return {};
}

} // namespace

// Creates the menu, both groups and the switch action, which showTextChoice, showTextGuess and the
// click handlers then dereference unchecked, so it must run before any of them.
void frmLiner::buildTextMenu()
{
    mnuText = menuBar()->addMenu(kTextTitle);
    mnuText->setObjectName(QStringLiteral("mnuText"));
    mnuText->setToolTipsVisible(true);

    mnuTextSwitch = mnuText->addAction(QStringLiteral("&Переключить"));
    mnuTextSwitch->setObjectName(QStringLiteral("mnuTextSwitch"));
    // Hidden until showTextGuess has something to offer.
    mnuTextSwitch->setVisible(false);
    connect(mnuTextSwitch, &QAction::triggered, this, &frmLiner::mnuTextSwitch_Click);
    mnuText->addSeparator();

    // A radio item of a group; its data is the choice it stands for.
    auto addChoice = [this](QActionGroup* group, const char* caption, const QString& name, int choice) {
        QAction* action = mnuText->addAction(QString::fromUtf8(caption));
        // The group's object name becomes the prefix, as in "mnuLineEnds_" plus the name, so the
        // group must be named before its first item is added.
        action->setObjectName(group->objectName() + QLatin1Char('_') + name);
        action->setCheckable(true);
        action->setData(choice);
        group->addAction(action);
        connect(action, &QAction::triggered, this, &frmLiner::mnuTextChoice_Click);
        return action;
    };
    // A QActionGroup is exclusive unless told otherwise: checking one item unchecks the others,
    // which is why each group holds one choice.
    mnuCodePage = new QActionGroup(this);
    mnuCodePage->setObjectName(QStringLiteral("mnuCodePage"));
    for (const CodePageItem& item : kCodePages)
        addChoice(mnuCodePage, item.caption, QLatin1String(converterName(item.codePage)), static_cast<int>(item.codePage));
    mnuText->addSeparator();
    mnuLineEnds = new QActionGroup(this);
    mnuLineEnds->setObjectName(QStringLiteral("mnuLineEnds"));
    for (const LineEndsItem& item : kLineEnds)
        addChoice(mnuLineEnds, item.caption, QLatin1String(lineEndsName(item.lineEnds)), static_cast<int>(item.lineEnds))
            ->setToolTip(QString::fromUtf8(item.toolTip));
    showTextChoice();
}

// Sets the marks from textChoice_, the state that counts. setChecked emits toggled but not
// triggered, so mnuTextChoice_Click does not run again from here.
void frmLiner::showTextChoice()
{
    for (QAction* action : mnuCodePage->actions())
        action->setChecked(action->data().toInt() == static_cast<int>(textChoice_.codePage));
    for (QAction* action : mnuLineEnds->actions())
        action->setChecked(action->data().toInt() == static_cast<int>(textChoice_.lineEnds));
}

// Takes the whole choice or none of it. True means the choice is now in force, also when it
// already was; false means a text in the window cannot be held in the new code page and
// textChoice_ is unchanged.
bool frmLiner::chooseText(const TextChoice& choice)
{
    if (choice == textChoice_)
        return true;
    // The current text is added apart from the list entries, since what stands in the box need not
    // be one of them.
    QStringList texts{cboInParam->text(), cboInParam1->text(), txtSmooth->text(), cboOutParam->currentText()};
    for (int entry = 0; entry < cboOutParam->count(); ++entry)
        texts << cboOutParam->itemText(entry);
    for (const QString& text : texts) {
        if (!codec::canHold(choice.codePage, text)) {   // the text would turn into other characters
            platform_.Beep();
            // The click has already moved the radio mark; this puts it back on the choice still in
            // force.
            showTextChoice();
            return false;
        }
    }
    // Stored only after every text has passed, and before the validators, the menu and the hint
    // are brought into line with it.
    textChoice_ = choice;
    for (CodePageValidator* validator : findChildren<CodePageValidator*>())
        validator->setCodePage(textChoice_.codePage);
    rememberTextChoice(textChoice_);
    showTextChoice();
    // With no file name, or with frmAll hidden, nothing is reopened; the empty look then stands
    // for no findings about a file.
    if (!cldFileName.FileName.isEmpty() && frmAll->isVisible())
        openFile(cldFileName.FileName);   // the count and the preview in the new convention
    else
        showTextGuess({});
    return true;
}

// Qt has moved the mark before triggered arrives, so the checked items already show the new
// choice. Both groups are read whichever was clicked; a group with nothing checked keeps its
// current value.
void frmLiner::mnuTextChoice_Click()
{
    TextChoice choice = textChoice_;
    if (const QAction* codePage = mnuCodePage->checkedAction())
        choice.codePage = static_cast<CodePage>(codePage->data().toInt());
    if (const QAction* lineEnds = mnuLineEnds->checkedAction())
        choice.lineEnds = static_cast<LineEnds>(lineEnds->data().toInt());
    chooseText(choice);
}

// Only the offered parts change. With Windows-1251 and CR LF chosen and only UTF-8 offered, the
// result is UTF-8 with CR LF. It goes through the same check of the window's texts as a click on a
// radio item.
void frmLiner::mnuTextSwitch_Click()
{
    TextChoice choice = textChoice_;
    if (textOffer_.codePage)
        choice.codePage = *textOffer_.codePage;
    if (textOffer_.lineEnds)
        choice.lineEnds = *textOffer_.lineEnds;
    chooseText(choice);
}

// Marks the menu's title and offers the switch while the open file looks otherwise than chosen;
// no caption of the window changes, and nothing asks to be answered.
void frmLiner::showTextGuess(const TextLook& look)
{
    // Kept in a member because mnuTextSwitch_Click applies this very offer later; the texts below
    // describe the same one.
    textOffer_ = offerFor(look, textChoice_);
    QStringList looks;
    QStringList switches;
    if (textOffer_.codePage) {
        looks << QStringLiteral("в кодировке ") + codePageTitle(*textOffer_.codePage);
        switches << codePageTitle(*textOffer_.codePage);
    }
    if (textOffer_.lineEnds) {
        const bool lf = *textOffer_.lineEnds == LineEnds::Lf;
        looks << (lf ? QStringLiteral("с концами строк LF (Linux)") : QStringLiteral("с концами строк CR LF (Windows)"));
        switches << (lf ? QStringLiteral("концы строк Linux") : QStringLiteral("концы строк Windows"));
    }
    const bool hint = textOffer_.any();
    // The three-argument form of arg fills all places in one pass, so an inserted text is not
    // searched for further place marks. If both parts are offered, %1 holds the code page phrase,
    // a blank and the line ends phrase.
    const QString explanation = hint ? QStringLiteral("Открытый файл похож на текст %1, а выбраны %2 и концы строк %3.")
                                           .arg(looks.join(QStringLiteral(" ")), codePageName(textChoice_.codePage),
                                                textChoice_.lineEnds == LineEnds::Lf ? QStringLiteral("Linux")
                                                                                     : QStringLiteral("Windows"))
                                     : QString();
    mnuText->setTitle(hint ? kTextTitleMarked : kTextTitle);
    mnuText->menuAction()->setToolTip(explanation);
    // Without an offer the list is empty and the text ends after its preposition, which does not
    // show because the action is hidden below.
    mnuTextSwitch->setText(QStringLiteral("&Переключить на ") + switches.join(QStringLiteral(" и ")));
    mnuTextSwitch->setToolTip(explanation);
    mnuTextSwitch->setVisible(hint);
}

} // namespace linotvor
