// The Search menu: whether the search text is a regular expression and whether the last entry
// replaces every further occurrence; and the checks that refuse a pattern or an entry PCRE2
// cannot read, with a beep and PCRE2's own account, before a run starts.
#include "core/failure.h"
#include "core/occurrences.h"
#include "core/runwindow.h"
#include "core/transform.h"
#include "ui/codec.h"
#include "ui/frmLiner.h"
#include "ui/platform.h"
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

namespace linotvor {
namespace {

const QString kProblemTitle = QStringLiteral("Регулярное выражение:");

// A reason as a sentence of the message box.
QString sentence(const std::string& reason)
{
    QString text = QString::fromStdString(reason);
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

} // namespace

void frmLiner::buildSearchMenu()
{
    mnuSearch = menuBar()->addMenu(QStringLiteral("По&иск"));
    mnuSearch->setObjectName(QStringLiteral("mnuSearch"));
    mnuSearch->setToolTipsVisible(true);
    auto addChoice = [this](const QString& caption, const QString& name, const QString& toolTip, bool checked) {
        QAction* action = mnuSearch->addAction(caption);
        action->setObjectName(name);
        action->setCheckable(true);
        action->setChecked(checked);
        action->setToolTip(toolTip);
        connect(action, &QAction::triggered, this, &frmLiner::mnuSearchChoice_Click);
        return action;
    };
    mnuRegex = addChoice(QStringLiteral("&Регулярное выражение"), QStringLiteral("mnuRegex"),
                         QStringLiteral("Исходная подстрока - регулярное выражение PCRE2; в результирующей "
                                        "подстроке $1...$9 и ${имя} - его группы, $0 - всё найденное, $$ - знак $"),
                         searchChoice_.regex);
    mnuEveryOccurrence = addChoice(QStringLiteral("Последняя замена — для &всех остальных вхождений"),
                                   QStringLiteral("mnuEveryOccurrence"),
                                   QStringLiteral("Когда список замен исчерпан, последняя замена заменяет и все "
                                                  "следующие вхождения в строке"),
                                   searchChoice_.everyOccurrence);
}

void frmLiner::mnuSearchChoice_Click()
{
    searchChoice_.regex = mnuRegex->isChecked();
    searchChoice_.everyOccurrence = mnuEveryOccurrence->isChecked();
    rememberSearchChoice(searchChoice_);
}

bool frmLiner::refusesPattern()
{
    std::string problem;
    resumeStep([&] { problem = patternProblem(runWindow_->operationType(), runWindow_->lineSettings()); });
    if (problem.empty())
        return false;
    platform_.Beep();
    platform_.ShowMessage(sentence(problem), MessageIcon::Error, kProblemTitle);
    return true;
}

bool frmLiner::refusesEntry(const QString& entry)
{
    if (!searchChoice_.regex || runWindow_->operationType() != opReplace)
        return false;
    std::string problem;
    resumeStep([&] {   // a pattern that does not compile is told of when it is left or at Start
        const LineSettings settings = runWindow_->lineSettings();
        const Pattern pattern(settings.searchText, settings.convention, settings.ignoreCase);
        problem = replacementProblem(codec::fromWidgetText(textChoice_.codePage, entry), pattern);
    });
    if (problem.empty())
        return false;
    platform_.Beep();
    platform_.ShowMessage(sentence(problem), MessageIcon::Error, kProblemTitle);
    return true;
}

void frmLiner::cboInParam_CheckPattern()
{
    if (searchChoice_.regex && !cboInParam->text().isEmpty() && frmAll->isEnabled())
        refusesPattern();
}

} // namespace linotvor
