// The editors of an operation's settings: the search window (lstInIni and its two input boxes),
// the replacement list (cboOutParam, cmdDelLast, chkDel) and the cut length (txtSmooth).
#include "core/failure.h"
#include "core/numbers.h"
#include "core/operation.h"
#include "files/log.h"
#include "ui/codec.h"
#include "ui/frmLiner.h"
#include "ui/platform.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <functional>
#include <optional>

namespace linotvor {
namespace {

constexpr float kLastColumn = kColumnLimit;   // one past the last start column; the whole line's length
constexpr int kEnter = 13;
constexpr int kBackspace = 8;

const QString kAskTitle = QStringLiteral("Критерии поиска в строке файла:");
const QString kDeleteSelected = QStringLiteral("Удалить выбранную строку");
const QString kDeleteAll = QStringLiteral("Удалить все строки");

// Numbers are written in ASCII, which every code page of the window holds as it is.
QString shown(float x) { return QString::fromLatin1(NumberToText(x)); }

// A number as an input box's default: no leading blank.
QString plain(float x) { return shown(x).mid(1); }

// Lenient reading of what the user typed: the leading number, 0 if none. Fails only for a
// character that the code page lacks; why goes to the log, as the handlers skip the step.
double number(CodePage codePage, const QString& text)
{
    try {
        return TextToNumber(codec::fromWidgetText(codePage, text));
    } catch (const Failure& failure) {
        logFailed(lcWindow(), QStringLiteral("reading the number ") + text, failure);
        throw;
    }
}

// Asks until the answer is accepted, again and again without a message; nothing on an empty one.
std::optional<double> askUntilAccepted(Platform& platform, CodePage codePage, const QString& prompt,
                                       const QString& defaultText, const std::function<bool(double)>& accepted)
{
    for (;;) {
        const QString answer = platform.AskText(prompt, kAskTitle, defaultText);
        if (answer.isEmpty())
            return std::nullopt;
        double v = 0;   // an answer that cannot be read stays 0, and 0 is refused
        resumeStep([&] { v = number(codePage, answer); });
        if (accepted(v))
            return v;
    }
}

} // namespace

void frmLiner::lstInIni_ItemCheck(int)
{
    // The item whose box was just toggled is the current one: a click or the space bar makes it so.
    const int current = lstInIni->currentRow();
    if (current != rowFirstSim && current != rowLenLine)
        return;   // ignoring case asks nothing: the run reads its box
    const bool startColumn = current == rowFirstSim;
    QListWidgetItem* const item = lstInIni->item(current);
    float& value = startColumn ? FirstSim : LenLine;
    const float unset = startColumn ? 1 : kLastColumn;
    if (item->checkState() == Qt::Unchecked) {
        value = unset;
        return;
    }

    // The length's bound is a single, and so is its default, printed in the shortest digits that
    // read back as that single: compared as a single, the default is always accepted (a fractional
    // start column such as 1.1 gives the bound 65533.8984375, offered as "65533.9").
    const float upper = kLastColumn - FirstSim;
    const std::optional<double> answer = startColumn
        ? askUntilAccepted(platform_, textChoice_.codePage,
                           QStringLiteral("С какого символа в строке начинать поиск ?\rДопустимые значения: 1...%1").arg(kColumnLimit),
                           plain(FirstSim), [](double v) { return v >= 1 && v < kLastColumn; })
        : askUntilAccepted(platform_, textChoice_.codePage,
                           QStringLiteral("Какова длина строки поиска от ") + shown(FirstSim)
                               + QStringLiteral(" символа ?\rДопустимые значения: 1...") + shown(upper),
                           plain(upper), [upper](double v) { return v >= 1 && static_cast<float>(v) <= upper; });
    if (!answer) {
        item->setCheckState(Qt::Unchecked);   // reported again, and the nested call sets the same value
        value = unset;
        return;
    }
    value = static_cast<float>(*answer);
    if (startColumn)
        LenLine = kLastColumn - FirstSim;   // whatever the width row held
    // The texts show the values of the last accepted answer, with two blanks before each number.
    lstInIni->item(rowFirstSim)->setText(QStringLiteral("Искать, начиная с ") + shown(FirstSim) + QStringLiteral(" символа"));
    lstInIni->item(rowLenLine)->setText(QStringLiteral("Искать в строке из ") + shown(LenLine) + QStringLiteral(" символов"));
    item->setCheckState(Qt::Checked);
}

void frmLiner::cboOutParam_KeyPress(int& KeyAscii)
{
    if (KeyAscii != kEnter)
        return;
    if (refusesEntry(cboOutParam->currentText())) {   // the typed text stays to be put right
        KeyAscii = 0;
        return;
    }
    cboOutParam->addItem(cboOutParam->currentText());
    cboOutParam->setCurrentIndex(-1);   // a typed entry is not a selected one
    cboOutParam->setEditText(QString());
    platform_.Beep();
}

void frmLiner::cmdDelLast_Click()
{
    if (chkDel->isChecked() || cboOutParam->currentIndex() == -1) {
        cboOutParam->clear();
    } else {
        cboOutParam->removeItem(cboOutParam->currentIndex());
        cboOutParam->setCurrentIndex(-1);
    }
    platform_.Beep();
}

void frmLiner::chkDel_Click()
{
    // The caption, not the check state, says which way to turn: both start in step.
    cmdDelLast->setText(cmdDelLast->text() == kDeleteSelected ? kDeleteAll : kDeleteSelected);
}

void frmLiner::cboOutParam_LostFocus()
{
    platform_.YieldToEvents();
}

void frmLiner::cboInParam_LostFocus()
{
    if (!cboInParam->text().isEmpty())
        platform_.YieldToEvents();
}

void frmLiner::txtSmooth_GotFocus()
{
    txtSmooth->setSelection(0, static_cast<int>(txtSmooth->text().length()));
}

void frmLiner::txtSmooth_KeyPress(int& KeyAscii)
{
    const bool digit = KeyAscii >= '0' && KeyAscii <= '9';
    if (digit || KeyAscii == kBackspace)
        return;
    KeyAscii = 0;
    platform_.Beep();
}

void frmLiner::txtSmooth_LostFocus()
{
    // The limit itself stays; above it becomes one less. Empty, zero or less becomes the default 10.
    // The box takes code-page text only; should it hold other text, a test is skipped, not thrown.
    resumeStep([this] {
        if (number(textChoice_.codePage, txtSmooth->text()) > kLastColumn)
            txtSmooth->setText(QString::number(kColumnLimit - 1));
    });
    resumeStep([this] {
        if (number(textChoice_.codePage, txtSmooth->text()) <= 0)
            txtSmooth->setText(QStringLiteral("10"));
    });
}

} // namespace linotvor
