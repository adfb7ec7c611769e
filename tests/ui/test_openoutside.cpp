// Opening a file from outside the window, by a drop or by `linotvor FILE`: the same steps and the
// same window as when the file dialog chose it, and no opening while a run holds the files.
#include "kit/fixture.h"
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QUrl>

using namespace linotvor;
using namespace linotvor::testing;

namespace {

// What an open shows: everything its steps set.
struct Shown {
    QString title, info, preview, result, counters;
    bool settingsShown = false, viewToggleEnabled = false;
    bool operator==(const Shown&) const = default;
};

Shown shown(const Window& window)
{
    return {window->windowTitle(),
            window.control<QLabel>("Label7")->text(),
            window.preview(),
            window->NewFileName,
            window.control<QLabel>("lblOst")->text() + window.control<QLabel>("lblZameny")->text(),
            !window.control<QGroupBox>("frmAll")->isHidden(),
            window.control<QPushButton>("cmdTxtView")->isEnabled()};
}

char* toString(const Shown& s)
{
    return QTest::toString(QStringList{s.title, s.info, s.preview, s.result, s.counters}.join(QStringLiteral(" | ")));
}

std::unique_ptr<QMimeData> filesDragged(const QList<QUrl>& urls)
{
    auto data = std::make_unique<QMimeData>();
    data->setUrls(urls);
    data->setText(urls.isEmpty() ? QString() : urls.first().toString());   // as file managers offer it too
    return data;
}

// A drag that enters the widget and is let go there; whether the widget took it.
bool drop(QWidget* target, const QMimeData& data)
{
    const QPointF at(5, 5);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
    QCoreApplication::processEvents();   // the open follows the drop
    return dropped.isAccepted();
}

} // namespace

class OpenOutsideTest : public QObject {
    Q_OBJECT

private slots:
    void sameAsTheDialogsChoice_data();
    void sameAsTheDialogsChoice();
    void dropOntoATextBoxOpensTheFile();
    void dropsThatOpenNothing();
};

void OpenOutsideTest::sameAsTheDialogsChoice_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");   // a null array: no such file
    QTest::addColumn<bool>("byDrop");
    for (const bool byDrop : {false, true}) {
        const char* way = byDrop ? "drop: " : "argument: ";
        QTest::addRow("%sa text file", way) << QStringLiteral("письмо.txt") << crlfLines({"один", "два", "три"}) << byDrop;
        QTest::addRow("%san empty file", way) << QStringLiteral("empty.txt") << QByteArray("") << byDrop;
        QTest::addRow("%sno such file", way) << QStringLiteral("gone.txt") << QByteArray() << byDrop;
    }
}

void OpenOutsideTest::sameAsTheDialogsChoice()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, byDrop);
    Folder folder;
    const QString path = bytes.isNull() ? folder.path(name) : folder.write(name, bytes);

    Window byDialog;
    QVERIFY(byDialog.open(path));
    Window fromOutside;
    if (byDrop) {
        QVERIFY(drop(&*fromOutside, *filesDragged({QUrl::fromLocalFile(path)})));
    } else {
        // A path as a shell passes it, relative to where the program started.
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(QFileInfo(path).absolutePath()));
        fromOutside->openFile(name);
        QDir::setCurrent(before);
    }
    QCOMPARE(shown(fromOutside), shown(byDialog));
    QVERIFY(fromOutside->windowTitle().contains(path));
    QVERIFY(fromOutside.platform.choices.isEmpty());   // no dialog was shown
}

void OpenOutsideTest::dropOntoATextBoxOpensTheFile()
{
    Folder folder;
    const QString path = folder.write(QStringLiteral("a.txt"), crlfLines({"x"}));
    Window window;
    auto* search = window.control<QLineEdit>("cboInParam");
    QVERIFY(search->acceptDrops());   // it takes dropped text itself
    QVERIFY(drop(search, *filesDragged({QUrl(QStringLiteral("https://example.org/x")), QUrl::fromLocalFile(path)})));
    QCOMPARE(window->cldFileName.FileName, path);   // the first local file of the drop
    QCOMPARE(search->text(), QString());
}

void OpenOutsideTest::dropsThatOpenNothing()
{
    Folder folder;
    const QString first = folder.write(QStringLiteral("first.txt"), crlfLines({"1/", "2/", "3/"}));
    const QString second = folder.write(QStringLiteral("second.txt"), crlfLines({"другой"}));
    Window window;
    QVERIFY(!drop(&*window, *filesDragged({QUrl(QStringLiteral("https://example.org/a.txt"))})));
    QMimeData text;
    text.setText(second);
    QVERIFY(!drop(&*window, text));
    QCOMPARE(window->cldFileName.FileName, QString());

    // During a run the files are the run's: a drop is refused and the run ends as it would.
    QVERIFY(window.open(first));
    window.control<QComboBox>("cboType")->setCurrentIndex(2);
    window->Timer1_Timer();
    bool refused = false;
    window.platform.onYield = [&](int) {
        if (!refused)
            refused = !drop(&*window, *filesDragged({QUrl::fromLocalFile(second)}));
    };
    QVERIFY(window.click("cmdStart"));
    QVERIFY(refused);
    QVERIFY(window.platform.messages.isEmpty());
    QCOMPARE(window->cldFileName.FileName, first);
    QCOMPARE(Folder::read(folder.path(QStringLiteral("first.ltv"))), crlfLines({"1/", "2/", "3/"}));
}

QTEST_MAIN(OpenOutsideTest)
#include "test_openoutside.moc"
