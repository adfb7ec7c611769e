// The program's real desktop services: Qt's file dialog, message box and input box, answered as
// a user would answer them, and the end of the program in a child process.
#include "common/openforwriting.h"
#include "common/texts.h"
#include "core/channels.h"
#include "kit/fixture.h"
#include "ui/qtplatform.h"
#include "ui/qttexts.h"
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <functional>

using namespace linotvor;
using namespace linotvor::testing;

namespace {

// Runs `answer` on the modal dialog once it is up.
void whenModal(std::function<void(QWidget*)> answer)
{
    // The zero timer is only queued here and fires once an event loop runs, which happens inside
    // the blocking call that shows the dialog. So whenModal has to come before that call. The
    // answer may capture the caller's locals by reference, since it runs before that call returns.
    QTimer::singleShot(0, qApp, [answer = std::move(answer)] {
        QWidget* modal = QApplication::activeModalWidget();
        // Without a dialog the answer is skipped, as it would work on a null pointer. The test's
        // captured variables then keep their initial values, and its comparisons report the
        // failure.
        if (!modal) {
            qWarning("no modal dialog");
            return;
        }
        answer(modal);
    });
}

// The child: writes a line to a result it never closes, then ends the program.
int endWithAnOpenFile(const QString& path)
{
    OpenFiles files;
    openForWriting(files, QFile::encodeName(path).toStdString());
    // The line stays unclosed on purpose: the parent finds it on disk only if the callback given
    // to EndProgram closes the files.
    files.WriteLine(kWriteChannel, "written before the end");
    // No return follows, so the function counts on EndProgram not coming back. The exit code the
    // parent checks is the one EndProgram sets.
    QtPlatform().EndProgram([&] { files.closeAllFilesQuietly(); });
}

// The texts a user reads on the dialog: captions, labels, tooltips and menu entries.
QStringList textsOn(QWidget* dialog)
{
    QStringList texts;
    // findChildren searches all levels below the dialog, so it also finds buttons the dialog keeps
    // hidden. Those are skipped, as no user reads them.
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
        if (button->isVisible())
            texts << button->text() << button->toolTip();
    for (QLabel* label : dialog->findChildren<QLabel*>())
        if (label->isVisible())
            texts << label->text();
    // Buttons with only an icon and those without a tooltip give empty strings. Without them the
    // list's size counts real texts, which the callers' minimum checks rely on.
    texts.removeAll(QString());
    return texts;
}

// The texts that hold a letter but no Cyrillic one. Qt's Russian translation keeps "OK" as it is,
// as Russian programs often write it.
QStringList notRussian(const QStringList& texts)
{
    QStringList foreign;
    for (const QString& text : texts) {
        if (text == QLatin1String("OK"))
            continue;
        const bool letters = std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
        const bool cyrillic = std::any_of(text.begin(), text.end(), [](QChar c) { return c.script() == QChar::Script_Cyrillic; });
        // One Cyrillic letter is enough: "Cancel" is reported, while "..." has no letter and
        // passes. A menu entry with a Latin shortcut behind its Russian name passes too.
        if (letters && !cyrillic)
            foreign << text;
    }
    return foreign;
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data only fills the table for the
// slot of the same name without that ending, which then runs once per row.
class QtPlatformTest : public QObject {
    Q_OBJECT

private slots:
    void fileDialogReturnsATypedNameOfNoFile();
    void fileDialogCancelGivesNothing();
    void messageBoxShowsTheProgramsTitleAndLineBreaks_data();
    void messageBoxShowsTheProgramsTitleAndLineBreaks();
    void inputBoxGivesTheTextOrNothing_data();
    void inputBoxGivesTheTextOrNothing();
    void qtOwnTextsAreRussian_data();
    void qtOwnTextsAreRussian();
    void editFieldsContextMenuIsRussian();
    void endProgramFlushesAndEndsAtOnce();
};

void QtPlatformTest::fileDialogReturnsATypedNameOfNoFile()
{
    Folder folder;
    // The file is never created: the dialog has to accept a name that does not exist. One that
    // insisted on an existing file would refuse Return and stay open, and the call would not come
    // back.
    const QString typed = folder.path(QStringLiteral("not-there.txt"));
    QString title;
    QStringList filters;
    QString shownFirst;
    whenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        // What the dialog shows is copied while it is up and compared after the call, when the
        // dialog may be gone.
        title = dialog->windowTitle();
        filters = dialog->nameFilters();
        shownFirst = dialog->selectedNameFilter();
        // This is the object name Qt gives the name field of its own widget dialog, so the test
        // depends on that dialog being used rather than a native one.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        name->setText(typed);
        QTest::keyClick(name, Qt::Key_Return);
    });
    const std::optional<QString> chosen =
        QtPlatform().chooseFileToOpen(nullptr, QStringLiteral("Файл для чтения"),
                                      QStringLiteral("Текстовые (*.txt);;Все файлы (*)"));
    QCOMPARE(title, QStringLiteral("Файл для чтения"));
    QCOMPARE(filters, (QStringList{QStringLiteral("Текстовые (*.txt)"), QStringLiteral("Все файлы (*)")}));
    QCOMPARE(shownFirst, QStringLiteral("Текстовые (*.txt)"));
    QVERIFY(chosen.has_value());
    QCOMPARE(*chosen, typed);
}

void QtPlatformTest::fileDialogCancelGivesNothing()
{
    whenModal([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    // The optional itself has to be empty. One that held an empty string would count as a choice
    // and fail here.
    QVERIFY(!QtPlatform().chooseFileToOpen(nullptr, QStringLiteral("t"), QStringLiteral("Текстовые (*.txt)")));
}

void QtPlatformTest::messageBoxShowsTheProgramsTitleAndLineBreaks_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("shownTitle");
    QTest::addColumn<int>("shownIcon");
    // A null title has to be replaced by the program's name. Icons travel as int and are cast back
    // in the call to ShowMessage.
    QTest::newRow("no title, no icon") << QString() << int(MessageIcon::None) << QStringLiteral("Линотвор")
                                       << int(QMessageBox::NoIcon);
    const QString ownTitle = QString::fromUtf8(linotvor::testing::kRunFailedTitle);
    QTest::newRow("own title, error icon") << ownTitle << int(MessageIcon::Error) << ownTitle
                                           << int(QMessageBox::Critical);
}

void QtPlatformTest::messageBoxShowsTheProgramsTitleAndLineBreaks()
{
    QFETCH(QString, title);
    QFETCH(int, icon);
    QFETCH(QString, shownTitle);
    QFETCH(int, shownIcon);
    QString seenTitle, seenText;
    // -1 is no icon's value. NoIcon is 0, so a start at 0 would let the first row pass without the
    // box having been seen.
    int seenIcon = -1;
    int buttons = 0;
    whenModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        seenTitle = box->windowTitle();
        seenText = box->text();
        seenIcon = box->icon();
        buttons = int(box->buttons().size());
        box->button(QMessageBox::Ok)->click();
    });
    // The lone carriage return has to reach the box as a line feed, and the tag-like ending
    // unaltered, neither escaped nor removed.
    QtPlatform().ShowMessage(QStringLiteral("первая\rвторая <b>"), MessageIcon(icon), title);
    QCOMPARE(seenTitle, shownTitle);
    QCOMPARE(seenIcon, shownIcon);
    QCOMPARE(seenText, QStringLiteral("первая\nвторая <b>"));
    QCOMPARE(buttons, 1);
}

void QtPlatformTest::inputBoxGivesTheTextOrNothing_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("answer");
    QTest::newRow("OK") << true << QStringLiteral("12abc");
    // QCOMPARE holds null and empty strings equal, so this row asks only for an empty text. To the
    // caller, Cancel looks the same as OK on an empty field.
    QTest::newRow("Cancel") << false << QString();
}

void QtPlatformTest::inputBoxGivesTheTextOrNothing()
{
    QFETCH(bool, accept);
    QFETCH(QString, answer);
    QString prompt, defaultText, title;
    whenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QInputDialog*>(modal);
        title = dialog->windowTitle();
        prompt = dialog->labelText();
        auto* edit = dialog->findChild<QLineEdit*>();
        defaultText = edit->text();
        // The text is typed in the Cancel row as well, which shows that Cancel drops what was
        // entered. The default is read first, since this overwrites it.
        edit->setText(QStringLiteral("12abc"));
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        buttons->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    });
    const QString given = QtPlatform().AskText(QStringLiteral("С какого символа?\rДопустимые: 1"),
                                               QStringLiteral("Критерии"), QStringLiteral("1"));
    QCOMPARE(title, QStringLiteral("Критерии"));
    QCOMPARE(prompt, QStringLiteral("С какого символа?\nДопустимые: 1"));
    QCOMPARE(defaultText, QStringLiteral("1"));
    QCOMPARE(given, answer);
}

void QtPlatformTest::qtOwnTextsAreRussian_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::newRow("file dialog") << "file";
    QTest::newRow("message box") << "message";
    QTest::newRow("input box") << "input";
}

// The system's locale here is English; Qt's texts are Russian all the same.
void QtPlatformTest::qtOwnTextsAreRussian()
{
    QFETCH(QString, dialog);
    QStringList texts;
    whenModal([&](QWidget* modal) {
        // The texts are gathered before Escape, because a closed dialog has no visible children.
        // Escape ends all three kinds: a message box with a single button takes it as that button.
        texts = textsOn(modal);
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    if (dialog == QLatin1String("file"))
        QtPlatform().chooseFileToOpen(nullptr, QStringLiteral("Файл для чтения"), QStringLiteral("Текстовые (*.txt)"));
    else if (dialog == QLatin1String("message"))
        QtPlatform().ShowMessage(QStringLiteral("текст"), MessageIcon::None, QString());
    else
        QtPlatform().AskText(QStringLiteral("вопрос"), QStringLiteral("заголовок"), QString());
    // An empty list would pass the next check without proving anything. The message box has just
    // two texts to offer, its message and "OK".
    QVERIFY(texts.size() >= 2);
    QCOMPARE(notRussian(texts), QStringList());
}

void QtPlatformTest::editFieldsContextMenuIsRussian()
{
    QLineEdit field;
    field.setText(QStringLiteral("abc"));
    // The menu belongs to the caller, hence the unique_ptr. The field itself need not be shown for
    // it.
    std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << action->text();
    // Separators are actions with an empty text.
    texts.removeAll(QString());
    QVERIFY(texts.size() >= 5);
    QCOMPARE(notRussian(texts), QStringList());
}

void QtPlatformTest::endProgramFlushesAndEndsAtOnce()
{
    Folder folder;
    const QString path = folder.path(QStringLiteral("open.ltv"));
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The test program starts itself, and the option sends main into endWithAnOpenFile instead of
    // the tests. Ending the program in this process would end the test run with it.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--end-with-open-file"), path});
    QVERIFY(child.waitForFinished(60000));   // a safety net against a hang, not a measure of speed
    // Checked before the exit code, which means something only after a normal exit.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), EXIT_SUCCESS);
    QCOMPARE(Folder::read(path), QByteArray("written before the end\r\n"));
}

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Set before the translation is installed, so an installation that followed the default locale
    // would bring English texts and fail the tests.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));   // an English system
    if (!installRussianQtTexts(app))
        qFatal("Qt's Russian translation is not installed");
    // This has to come before qExec, which would reject the option as unknown. The count of 3 is
    // the program name, the option and the path.
    if (argc == 3 && qstrcmp(argv[1], "--end-with-open-file") == 0)
        return endWithAnOpenFile(QString::fromLocal8Bit(argv[2]));
    QtPlatformTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_qtplatform.moc"
