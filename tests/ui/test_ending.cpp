// The end of the program: Esc anywhere in the main window and closing it, also in the middle of
// a run. The ends during a run are real: a child process (this executable, started again with
// --child) runs the program's own platform and ends for good.
#include "kit/fixture.h"
#include "ui/fonts.h"
#include "ui/qtplatform.h"
#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QScrollBar>
#include <QTest>
#include <cstdlib>

using namespace linotvor;
using namespace linotvor::testing;

namespace {

constexpr int kSourceLines = 3000;
constexpr int kEndAtRunYield = 1200;   // far beyond what one write buffer flushes by itself

QByteArray sourceLine(int number)
{
    return "line " + QByteArray::number(number) + " of the source";
}

QByteArray sourceBytes()
{
    QByteArray bytes;
    for (int line = 1; line <= kSourceLines; ++line)
        bytes += sourceLine(line) + "\r\n";
    return bytes;
}

// The real program's services; the file dialog answers with the source, and at the chosen yield
// of the run the end comes as a user would give it.
class ChildPlatform : public QtPlatform {
public:
    ChildPlatform(QString source, QString how) : source_(std::move(source)), how_(std::move(how)) {}
    frmLiner* window = nullptr;
    bool running = false;

    void YieldToEvents() override
    {
        if (window && (running || how_ == QLatin1String("close-during-count")) && ++yields_ == kEndAtRunYield) {
            if (how_ == QLatin1String("esc")) {
                QWidget* focus = QApplication::focusWidget();
                QCoreApplication::postEvent(focus ? focus : window->findChild<QWidget*>(QStringLiteral("cmdStop")),
                                            new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::ShiftModifier));
            }
            else
                QCoreApplication::postEvent(window, new QCloseEvent);
        }
        QtPlatform::YieldToEvents();
    }
    std::optional<QString> chooseFileToOpen(QWidget*, const QString&, const QString&) override { return source_; }

private:
    QString source_;
    QString how_;
    int yields_ = 0;
};

// Opens the source, appends "+" to every line, and ends as `how` says. Returns only if it did not end.
int runChild(const QString& source, const QString& how)
{
    installProgramFonts();
    ChildPlatform platform(source, how);
    frmLiner window(platform, RunPacing::everyLine());
    platform.window = &window;
    window.show();
    window.findChild<QAbstractButton*>(QStringLiteral("cmdOpen"))->click();
    window.findChild<QComboBox*>(QStringLiteral("cboType"))->setCurrentIndex(3);
    window.findChild<QLineEdit*>(QStringLiteral("cboInParam1"))->setText(QStringLiteral("+"));
    platform.running = true;
    window.findChild<QAbstractButton*>(QStringLiteral("cmdStart"))->click();
    return 3;   // still here: the end did not come
}

struct ChildEnd {
    int exitCode;
    QByteArray result;
};

ChildEnd endInChild(const QString& how, const Folder& folder)
{
    const QString source = folder.write(QStringLiteral("source.txt"), sourceBytes());
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), source, how});
    if (!child.waitForFinished(120000))   // a safety net against a hang, not a measure of speed
        child.kill();
    return {child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1,
            Folder::read(folder.path(QStringLiteral("source.ltv")))};
}

} // namespace

class EndingTest : public QObject {
    Q_OBJECT

private slots:
    void escEndsWhateverHasTheFocus_data();
    void escEndsWhateverHasTheFocus();
    void eachEscIsSeenOnce();
    void escInADialogBelongsToTheDialog_data();
    void escInADialogBelongsToTheDialog();
    void escInAPopupClosesOnlyThePopup_data();
    void escInAPopupClosesOnlyThePopup();
    void escInAMenuDuringARunLeavesTheRunGoing();
    void otherKeysDoNotEnd();
    void closingEnds();
    void disabledWindowNeitherEndsNorCloses();
    void endDuringARunLeavesTheResultsNameAsItWas_data();
    void endDuringARunLeavesTheResultsNameAsItWas();
    void closingDuringACountEnds();
};

void EndingTest::escEndsWhateverHasTheFocus_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("modifiers");
    for (const char* control : {"cmdStart", "cmdOpen", "txtOut", "vsOutFileReadPos", "cboInParam", "lstInIni",
                                "cboType", "cboOutParam", "cmdDelLast", "cmdTxtView"}) {
        QTest::addRow("%s", control) << QString::fromLatin1(control) << int(Qt::NoModifier);
        QTest::addRow("%s with Shift", control) << QString::fromLatin1(control) << int(Qt::ShiftModifier);
    }
    QTest::addRow("cmdStart with Ctrl and Alt") << QStringLiteral("cmdStart") << int(Qt::ControlModifier | Qt::AltModifier);
}

void EndingTest::escEndsWhateverHasTheFocus()
{
    QFETCH(QString, control);
    QFETCH(int, modifiers);
    Folder folder;
    Window window;
    QVERIFY(window.open(folder.write(QStringLiteral("a.txt"), "abc\r\n")));   // shows the settings
    auto* target = window->findChild<QWidget*>(control);
    target->setFocus();
    QCOMPARE(QApplication::focusWidget(), target);

    QTest::keyClick(target, Qt::Key_Escape, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(window.platform.endProgramCalls, 1);
}

// Presses that follow one another, each one ignored by its control and so climbing to the parents.
void EndingTest::eachEscIsSeenOnce()
{
    Folder folder;
    Window window;
    QVERIFY(window.open(folder.write(QStringLiteral("a.txt"), "abc\r\n")));
    const QList<const char*> controls{"cmdStart", "cmdStart", "lstInIni", "cmdStart", "cboInParam", "cboInParam"};
    for (int press = 0; press < controls.size(); ++press) {
        auto* target = window->findChild<QWidget*>(QString::fromLatin1(controls[press]));
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Escape);
        QCOMPARE(window.platform.endProgramCalls, press + 1);
    }
}

void EndingTest::escInADialogBelongsToTheDialog_data()
{
    QTest::addColumn<bool>("input");
    QTest::newRow("message box") << false;
    QTest::newRow("input box") << true;
}

void EndingTest::escInADialogBelongsToTheDialog()
{
    QFETCH(bool, input);
    Window window;
    std::unique_ptr<QDialog> dialog;
    if (input)
        dialog = std::make_unique<QInputDialog>(&*window);
    else
        dialog = std::make_unique<QMessageBox>(QMessageBox::NoIcon, QStringLiteral("t"), QStringLiteral("x"),
                                               QMessageBox::Ok, &*window);
    dialog->show();
    QWidget* inDialog = dialog->focusWidget() ? dialog->focusWidget() : dialog.get();
    QTest::keyClick(inDialog, Qt::Key_Escape);
    QCOMPARE(window.platform.endProgramCalls, 0);
    QVERIFY(!dialog->isVisible());   // the dialog took the key and closed
}

void EndingTest::escInAPopupClosesOnlyThePopup_data()
{
    QTest::addColumn<QString>("popup");
    for (const char* popup : {"mnuHelp", "cboType", "cboOutParam", "cboInParam", "cboInParam1", "txtSmooth",
                              "cboOutParam edit field", "txtOut"})
        QTest::addRow("%s", popup) << QString::fromLatin1(popup);
}

// Opens the popup a user opens on the control: the menu, the drop-down list or the context menu.
void openPopup(const Window& window, const QString& name)
{
    if (name == QLatin1String("mnuHelp")) {
        window.control<QMenu>("mnuHelp")->popup(window->mapToGlobal(QPoint(10, 10)));
        return;
    }
    if (auto* list = window.control<QComboBox>(name.toLatin1().constData()); list && !name.contains(QLatin1Char(' '))) {
        list->addItem(QStringLiteral("entry"));
        list->showPopup();
        return;
    }
    QWidget* field = name == QLatin1String("cboOutParam edit field")
        ? window.control<QComboBox>("cboOutParam")->lineEdit()
        : window->findChild<QWidget*>(name);
    QWidget* receiver = qobject_cast<QAbstractScrollArea*>(field) ? static_cast<QAbstractScrollArea*>(field)->viewport() : field;
    field->setFocus();
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), receiver->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(receiver, &menu);
}

// A popup that is open owns the keyboard: Esc closes it, and only Esc elsewhere ends the program.
void EndingTest::escInAPopupClosesOnlyThePopup()
{
    QFETCH(QString, popup);
    Folder folder;
    Window window;
    QVERIFY(window.open(folder.write(QStringLiteral("a.txt"), "abc\r\n")));
    window.control<QComboBox>("cboType")->setCurrentIndex(3);
    window->Timer1_Timer();
    window.control<QCheckBox>("chkCut")->setChecked(true);
    window.control<QComboBox>("cboType")->setCurrentIndex(popup == QLatin1String("cboInParam1") || popup == QLatin1String("txtSmooth") ? 3 : 0);
    window->Timer1_Timer();

    openPopup(window, popup);
    QWidget* open = QApplication::activePopupWidget();
    QVERIFY(open);
    QTest::keyClick(open, Qt::Key_Escape);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QCOMPARE(window.platform.endProgramCalls, 0);

    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : &*window, Qt::Key_Escape);
    QCOMPARE(window.platform.endProgramCalls, 1);
}

void EndingTest::escInAMenuDuringARunLeavesTheRunGoing()
{
    Folder folder;
    Window window;
    QVERIFY(window.open(folder.write(QStringLiteral("a.txt"), sourceBytes())));
    window.control<QComboBox>("cboType")->setCurrentIndex(2);   // delete empty lines: needs no text
    bool closed = false;
    const int before = window.platform.yields;
    window.platform.onYield = [&](int yield) {
        if (yield - before != 100)
            return;
        window.control<QMenu>("mnuHelp")->popup(window->mapToGlobal(QPoint(10, 10)));
        QWidget* open = QApplication::activePopupWidget();
        if (!open)
            return;
        QTest::keyClick(open, Qt::Key_Escape);
        closed = QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }, 1000);
    };
    window->cmdStart_Click();
    QVERIFY(closed);
    QCOMPARE(window.platform.endProgramCalls, 0);
    QCOMPARE(window->OutNumLine, double(kSourceLines));
    QCOMPARE(Folder::read(folder.path(QStringLiteral("a.ltv"))), sourceBytes());
}

void EndingTest::otherKeysDoNotEnd()
{
    Window window;
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Space, Qt::Key_A, Qt::Key_Backspace, Qt::Key_Delete})
        QTest::keyClick(QApplication::focusWidget(), key);
    QCOMPARE(window.platform.endProgramCalls, 0);
}

void EndingTest::closingEnds()
{
    Window window;
    QVERIFY(window->close());
    QCOMPARE(window.platform.endProgramCalls, 1);
}

void EndingTest::disabledWindowNeitherEndsNorCloses()
{
    Window window;
    window->setEnabled(false);   // as while the About window is shown
    QTest::keyClick(&*window, Qt::Key_Escape);
    QVERIFY(!window->close());
    QCOMPARE(window.platform.endProgramCalls, 0);
    QVERIFY(window->isVisible());
}

void EndingTest::endDuringARunLeavesTheResultsNameAsItWas_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Esc with Shift") << QStringLiteral("esc");
    QTest::newRow("closing the window") << QStringLiteral("close");
}

void EndingTest::endDuringARunLeavesTheResultsNameAsItWas()
{
    QFETCH(QString, how);
    Folder folder;
    const QByteArray earlier = "an earlier result\r\n";
    folder.write(QStringLiteral("source.ltv"), earlier);
    const ChildEnd end = endInChild(how, folder);
    QCOMPARE(end.exitCode, EXIT_SUCCESS);
    // The end came in the middle of the run: no partial result under the result's name, and no
    // unfinished file left beside it.
    QCOMPARE(end.result, earlier);
    QCOMPARE(QDir(folder.path(QString())).entryList(QDir::Files | QDir::Hidden | QDir::System),
             (QStringList{QStringLiteral("source.ltv"), QStringLiteral("source.txt")}));
}

void EndingTest::closingDuringACountEnds()
{
    Folder folder;
    const ChildEnd end = endInChild(QStringLiteral("close-during-count"), folder);
    QCOMPARE(end.exitCode, EXIT_SUCCESS);   // ended at once: no run followed the interrupted open
    QVERIFY(end.result.isEmpty());
    QCOMPARE(Folder::read(folder.path(QStringLiteral("source.txt"))), sourceBytes());
}

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--child") == 0)
        return runChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    EndingTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_ending.moc"
