// The once-a-second refresh through the real window, one tick at a time: the panels and Start for
// each operation type, the source and result files on disk.
#include "kit/fixture.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

using namespace linotvor;
using namespace linotvor::testing;

namespace {

// The window with its timer stopped: the test ticks it by hand.
struct Refresh {
    // The folder is declared before the window, so it is destroyed after it: the files outlast the
    // window that works on them.
    Folder folder;
    Window window;
    QString source;

    // Otherwise the timer could add ticks of its own whenever a test lets events run, and a check
    // made before a tick would depend on timing.
    Refresh() { window.control<QTimer>("Timer1")->stop(); }

    // A failure ends the program through qFatal, because a failed QVERIFY would only leave this
    // helper and let the test go on without a source.
    void open(const QString& name = QStringLiteral("source.txt"))
    {
        source = folder.write(name, crlfLines({"a/b", ""}));
        if (!window.open(source))
            qFatal("cmdOpen could not be clicked");
    }
    // The handler is called directly, so its whole effect is there when the call returns and no
    // test has to wait.
    void tick() { window->Timer1_Timer(); }

    // Set visible by the refresh, whether or not its frame is seen.
    bool shown(const char* name) const { return !window.control<QWidget>(name)->isHidden(); }
    // Unlike isHidden, which reports the widget's own state, isEnabled is also false when a parent
    // is disabled.
    bool enabled(const char* name) const { return window.control<QWidget>(name)->isEnabled(); }
    QComboBox* type() const { return window.control<QComboBox>("cboType"); }
    QComboBox* replacements() const { return window.control<QComboBox>("cboOutParam"); }
    QString info() const { return window.control<QLabel>("Label7")->text(); }
};

} // namespace

// Each test builds its own Refresh, and panelLooksTheSameWhateverCameBefore even one per sequence
// of types, so no window or folder carries over to the next.
class TestRefresh final : public QObject {
    Q_OBJECT
private slots:
    void panelsAndStartByType_data();
    void panelsAndStartByType();
    void panelLooksTheSameWhateverCameBefore();
    void deleteLinesTypeRemovesEntriesOnEveryTick();
    void startFollowsTheEntriesOfTheList();
    void cutLengthFollowsItsCheckBox();
    void firstTickBeforeAnyFile();
    void vanishedSourceHidesTheSettings_data();
    void vanishedSourceHidesTheSettings();
    void failingLookupCountsAsMissing();
    void aDotFileSourceIsAFile();
    void renameAndScrollFollowTheResult();
    void renameOnlyWhileBothFilesAreAsTheRunLeftThem_data();
    void renameOnlyWhileBothFilesAreAsTheRunLeftThem();
    void tickEndsWithAYield();
};

void TestRefresh::panelsAndStartByType_data()
{
    // The first four columns are set before the tick, the other five have to hold after it.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("append");
    QTest::addColumn<bool>("in1");
    QTest::addColumn<bool>("in");
    QTest::addColumn<bool>("out");
    QTest::addColumn<bool>("start");
    QTest::addColumn<int>("entriesLeft");

    const QStringList none;
    // Index -1 is a combo box without a selection. All fields are filled here, yet no panel shows
    // and Start stays off: the texts alone do not count.
    QTest::newRow("none chosen") << -1 << "x" << QStringList{"y"} << "z" << false << false << false << false << 1;
    QTest::newRow("0: text, no entry") << 0 << "x" << none << "" << false << true << true << false << 0;
    // An empty entry is still an entry, since it replaces the found text by nothing. Start looks
    // at how many entries there are, not at what they hold.
    QTest::newRow("0: text, one empty entry") << 0 << "x" << QStringList{""} << "" << false << true << true << true << 1;
    QTest::newRow("0: entry, no text") << 0 << "" << QStringList{"y"} << "" << false << true << true << false << 1;
    // Type 1 needs a search text alone, and its tick also empties the replacement list: two
    // entries go in, none are left.
    QTest::newRow("1: text, entries go") << 1 << "x" << QStringList{"y", "z"} << "" << false << true << false << true << 0;
    // A blank is a text that can be searched for, so the field must not be trimmed before it is
    // tested for emptiness.
    QTest::newRow("1: one blank is a text") << 1 << " " << none << "" << false << true << false << true << 0;
    QTest::newRow("1: no text") << 1 << "" << none << "" << false << true << false << false << 0;
    QTest::newRow("2: nothing needed") << 2 << "" << QStringList{"y"} << "" << false << false << false << true << 1;
    QTest::newRow("3: append text") << 3 << "" << QStringList{"y"} << "z" << true << false << false << true << 1;
    QTest::newRow("3: one blank to append") << 3 << "" << none << " " << true << false << false << true << 0;
    // The search text is filled but does not help: for type 3 only the text to append decides. The
    // last row has the reverse case, where type 4 ignores the append text.
    QTest::newRow("3: nothing to append") << 3 << "x" << none << "" << true << false << false << false << 0;
    QTest::newRow("4: text") << 4 << "=" << QStringList{"y"} << "" << false << true << false << true << 1;
    QTest::newRow("4: one blank is a text") << 4 << " " << none << "" << false << true << false << true << 0;
    QTest::newRow("4: no text") << 4 << "" << none << "z" << false << true << false << false << 0;
}

void TestRefresh::panelsAndStartByType()
{
    QFETCH(int, type);
    QFETCH(QString, search);
    QFETCH(QStringList, entries);
    QFETCH(QString, append);
    Refresh r;
    r.open();
    r.window.control<QLineEdit>("cboInParam")->setText(search);
    r.replacements()->addItems(entries);
    r.window.control<QLineEdit>("cboInParam1")->setText(append);
    // The type is chosen last, and a single tick then has to settle the panels, Start and the list
    // together.
    r.type()->setCurrentIndex(type);
    r.tick();

    // QTEST compares with the named column of the current row, so the five expected values need no
    // QFETCH.
    QTEST(r.shown("frmIn1"), "in1");
    QTEST(r.shown("frmIn"), "in");
    QTEST(r.shown("frmOut"), "out");
    QTEST(r.enabled("cmdStart"), "start");
    QTEST(r.replacements()->count(), "entriesLeft");
    // The settings as a whole depend on the source file and not on the type, so they show in every
    // row, even with no type chosen.
    QVERIFY(r.shown("frmAll"));
}

// The panel in front hides what lies behind it entirely: each type's settings look the same
// after any other type as when it is the first one chosen.
void TestRefresh::panelLooksTheSameWhateverCameBefore()
{
    constexpr int kTypes = 5;
    // Every call builds a fresh window and walks it through the given types with a tick after
    // each, so the picture depends on that sequence alone.
    const auto settingsAfter = [](std::initializer_list<int> types) {
        Refresh r;
        r.open();
        r.tick();   // as the ticks before any choice do
        for (int type : types) {
            r.type()->setCurrentIndex(type);
            r.tick();
        }
        // grab renders the frame with its children as they overlap, so a panel showing from behind
        // another changes the picture even when every visibility flag is right.
        return r.window.control<QWidget>("frmAll")->grab().toImage();
    };
    // Each type is drawn once alone and once after each of the other four, which makes 25 windows.
    // On failure the message names the pair, such as "1 after 3".
    for (int type = 0; type < kTypes; ++type) {
        const QImage first = settingsAfter({type});
        for (int before = 0; before < kTypes; ++before)
            if (before != type)
                QVERIFY2(settingsAfter({before, type}) == first, qPrintable(QStringLiteral("%1 after %2").arg(type).arg(before)));
    }
}

void TestRefresh::deleteLinesTypeRemovesEntriesOnEveryTick()
{
    Refresh r;
    r.open();
    r.window.control<QLineEdit>("cboInParam")->setText(QStringLiteral("x"));
    r.replacements()->addItems({"a", "b"});
    r.type()->setCurrentIndex(1);
    r.tick();
    QCOMPARE(r.replacements()->count(), 0);
    // The type has not changed since the last tick, so the new entry can go only if the list is
    // emptied on each tick and not just when the type is chosen.
    r.replacements()->addItem(QStringLiteral("c"));
    r.tick();
    QCOMPARE(r.replacements()->count(), 0);
    // Back to search and replace: the list is empty, so Start waits for an entry.
    r.type()->setCurrentIndex(0);
    r.tick();
    QVERIFY(!r.enabled("cmdStart"));
    // A null string adds an empty entry, which is enough to enable Start again.
    r.replacements()->addItem(QString());
    r.tick();
    QVERIFY(r.enabled("cmdStart"));
}

void TestRefresh::startFollowsTheEntriesOfTheList()
{
    Refresh r;
    r.open();
    r.type()->setCurrentIndex(0);
    r.window.control<QLineEdit>("cboInParam")->setText(QStringLiteral("/"));
    // With the search text this one entry is all type 0 needs, so its removal alone has to turn
    // Start off.
    r.replacements()->addItem(QStringLiteral("("));
    r.tick();
    QVERIFY(r.enabled("cmdStart"));
    QVERIFY(r.window.click("cmdDelLast"));   // nothing selected: all entries go
    r.tick();
    QVERIFY(!r.enabled("cmdStart"));
}

void TestRefresh::cutLengthFollowsItsCheckBox()
{
    Refresh r;
    r.open();
    r.type()->setCurrentIndex(3);
    r.tick();
    // The box starts unchecked. The test then goes through both changes, since a length field that
    // only ever appeared would pass half of it.
    QVERIFY(!r.shown("txtSmooth"));
    QVERIFY(r.window.click("chkCut"));
    r.tick();
    QVERIFY(r.shown("txtSmooth"));
    QVERIFY(r.window.click("chkCut"));
    r.tick();
    QVERIFY(!r.shown("txtSmooth"));
}

void TestRefresh::firstTickBeforeAnyFile()
{
    Refresh r;
    r.tick();
    QVERIFY(!r.shown("frmAll"));
    // The message is "Файл ", the file name and " не найден...". With no name yet, the two blanks
    // meet.
    QCOMPARE(r.info(), QStringLiteral("Файл  не найден..."));
    QVERIFY(!r.shown("frmIn") && !r.shown("frmIn1") && !r.shown("frmOut"));
    QVERIFY(!r.enabled("cmdStart"));
    QVERIFY(!r.shown("cmdReName"));
    QVERIFY(!r.enabled("vsOutFileReadPos"));
}

void TestRefresh::vanishedSourceHidesTheSettings_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("deleted") << "delete";
    QTest::newRow("renamed") << "rename";
    // The name still exists in this row but no longer belongs to a file, so a mere check for
    // existence would not do.
    QTest::newRow("a folder now") << "folder";
}

void TestRefresh::vanishedSourceHidesTheSettings()
{
    QFETCH(QString, how);
    Refresh r;
    r.open();
    // Type 2 needs no text, so Start is enabled by the type alone and can show below that the
    // missing source does not turn it off.
    r.type()->setCurrentIndex(2);
    r.tick();
    QVERIFY(r.shown("frmAll"));
    const QString before = r.info();

    if (how == "rename") {
        QVERIFY(QFile::rename(r.source, r.folder.path(QStringLiteral("other.txt"))));
    } else {
        // The folder row needs the file removed as well, since mkdir cannot take a name already in
        // use.
        QVERIFY(QFile::remove(r.source));
        if (how == "folder")
            QVERIFY(QDir().mkdir(r.source));
    }
    r.tick();
    QVERIFY(!r.shown("frmAll"));
    QCOMPARE(r.info(), QStringLiteral("Файл ") + r.source + QStringLiteral(" не найден..."));
    QVERIFY(r.info() != before);
    QVERIFY(r.enabled("cmdStart"));   // operation 2 needs no text, nor a source

    // The file coming back does not bring the settings back; only opening it again does.
    QDir().rmdir(r.source);
    // The folder, if this row made one, has to go first or the file could not be written under its
    // name. In the other rows rmdir finds nothing to remove, so its result is not checked.
    r.folder.write(QStringLiteral("source.txt"), "x\r\n");
    r.tick();
    QVERIFY(!r.shown("frmAll"));
    // No tick follows: opening itself has to bring the settings back.
    QVERIFY(r.window.open(r.source));
    QVERIFY(r.shown("frmAll"));
}

void TestRefresh::aDotFileSourceIsAFile()
{
    Refresh r;
    r.open(QStringLiteral(".profile"));   // no hidden attribute here: a name with a dot is a file
    // Taken straight after opening, so the comparison shows that the tick leaves the line about
    // the file as it was.
    const QString info = r.info();
    r.tick();
    QVERIFY(r.shown("frmAll"));
    QCOMPARE(r.info(), info);
    QVERIFY(!info.contains(QStringLiteral("не найден")));
}

void TestRefresh::failingLookupCountsAsMissing()
{
    Refresh r;
    r.open();
    // A link to itself: looking it up fails rather than finding nothing.
    const QString loop = r.folder.path(QStringLiteral("loop.txt"));
    QVERIFY(QFile::link(loop, loop));
    // The tick looks up the source by the name in this field, so setting it is enough to point the
    // refresh at the link without opening anything.
    r.window->cldFileName.FileName = loop;
    r.tick();
    QVERIFY(!r.shown("frmAll"));
    QCOMPARE(r.info(), QStringLiteral("Файл ") + loop + QStringLiteral(" не найден..."));
    // The same lookup failure, now on the result's side: it must not make Rename appear.
    r.window->NewFileName = loop;
    r.tick();
    QVERIFY(!r.shown("cmdReName"));
}

void TestRefresh::renameAndScrollFollowTheResult()
{
    Refresh r;
    r.open();
    r.tick();
    QVERIFY(!r.shown("cmdReName"));
    QVERIFY(!r.enabled("vsOutFileReadPos"));

    // A file that merely has the result's name: the preview may page it, Rename is not offered.
    const QString result = r.window->NewFileName;
    // The result's name is set by opening the source, before any run: source.txt gives source.ltv
    // in the same folder.
    QVERIFY(result.endsWith(QStringLiteral("source.ltv")));
    r.folder.write(QStringLiteral("source.ltv"), "b\r\n");
    r.tick();
    QVERIFY(!r.shown("cmdReName"));
    // The two controls follow different rules: the scroll bar asks only whether a file of the
    // result's name exists, Rename also whether a run made it.
    QVERIFY(r.enabled("vsOutFileReadPos"));

    r.type()->setCurrentIndex(2);
    // Returns only when the run is over. The tick after it is what offers Rename.
    r.window->cmdStart_Click();
    r.tick();
    QVERIFY(r.shown("cmdReName"));
    QVERIFY(r.enabled("vsOutFileReadPos"));

    // The source gone, the result still there: the settings hide, the scroll bar stays enabled.
    QVERIFY(QFile::remove(r.source));
    r.tick();
    QVERIFY(!r.shown("frmAll"));
    // Rename puts the result in the source's place, so it needs both files; the scroll bar needs
    // only the result.
    QVERIFY(!r.shown("cmdReName"));
    QVERIFY(r.enabled("vsOutFileReadPos"));

    QVERIFY(QFile::remove(result));
    r.tick();
    QVERIFY(!r.shown("cmdReName"));
    QVERIFY(!r.enabled("vsOutFileReadPos"));

    // A dot-file is a file like any other.
    r.folder.write(QStringLiteral(".source.ltv"), "b\r\n");
    r.window->NewFileName = r.folder.path(QStringLiteral(".source.ltv"));
    r.tick();
    QVERIFY(r.enabled("vsOutFileReadPos"));
    QVERIFY(!r.shown("cmdReName"));
}

void TestRefresh::renameOnlyWhileBothFilesAreAsTheRunLeftThem_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("offered");
    // The baseline: without it, the other rows would also pass if Rename were never offered.
    QTest::newRow("nothing") << QStringLiteral("nothing") << true;
    QTest::newRow("source appended to") << QStringLiteral("source appended") << false;
    QTest::newRow("source rewritten, same size") << QStringLiteral("source rewritten") << false;
    // Same name and same bytes but another file, so comparing contents would not notice the
    // change.
    QTest::newRow("source replaced by a copy") << QStringLiteral("source copied") << false;
    QTest::newRow("result rewritten") << QStringLiteral("result rewritten") << false;
    QTest::newRow("result replaced by a copy") << QStringLiteral("result copied") << false;
    QTest::newRow("result only touched") << QStringLiteral("result touched") << false;
    QTest::newRow("result replaced by a link to it") << QStringLiteral("result linked") << false;
    QTest::newRow("a failed run after it") << QStringLiteral("failed run") << false;
}

void TestRefresh::renameOnlyWhileBothFilesAreAsTheRunLeftThem()
{
    QFETCH(QString, change);
    QFETCH(bool, offered);
    Refresh r;
    r.open();
    r.type()->setCurrentIndex(2);
    r.window->cmdStart_Click();
    const QString result = r.window->NewFileName;
    // Writes the bytes to a second file while the first still exists, then moves it over the
    // first, so the name is certain to lead to a different file. A QVERIFY that fails in here
    // leaves only the lambda, but the test still counts as failed.
    const auto replaceBy = [&](const QString& path, const QByteArray& bytes) {
        const QString other = path + QStringLiteral(".new");
        QFile file(other);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        // The system's rename replaces an existing target, which QFile::rename refuses to do.
        QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()) == 0);
    };
    if (change == QLatin1String("source appended")) {
        QFile file(r.source);
        QVERIFY(file.open(QIODevice::Append) && file.write("x") == 1);
    } else if (change == QLatin1String("source rewritten")) {
        ::usleep(20000);   // a later modification time, whatever the file system's clock step
        QFile file(r.source);
        // ReadWrite does not truncate, so one byte is overwritten in place: "a/b" becomes "A/b"
        // and the size stays the same.
        QVERIFY(file.open(QIODevice::ReadWrite) && file.write("A") == 1);
    } else if (change == QLatin1String("source copied")) {
        replaceBy(r.source, Folder::read(r.source));
    } else if (change == QLatin1String("result rewritten")) {
        r.folder.write(QStringLiteral("source.ltv"), "other\r\n");
    } else if (change == QLatin1String("result copied")) {
        replaceBy(result, Folder::read(result));
    } else if (change == QLatin1String("result touched")) {
        QFile file(result);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Contents and size are untouched; only the modification time moves, a minute ahead.
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    } else if (change == QLatin1String("result linked")) {
        const QString moved = r.folder.path(QStringLiteral("moved.ltv"));
        QVERIFY(QFile::rename(result, moved));
        // A lookup that follows links would reach the very file the run wrote, with its size and
        // time unchanged. The name itself is a link now, and that has to be noticed.
        QVERIFY(QFile::link(moved, result));
    } else if (change == QLatin1String("failed run")) {
        QVERIFY(QFile::remove(r.source));
        r.folder.write(QStringLiteral("source.txt"), "");   // empty: the run fails
        // The result of the first run is still on disk, but the failed run has to end the offer
        // the successful one earned.
        r.window->cmdStart_Click();
        QCOMPARE(r.window.platform.messages.size(), 1);
        r.window.control<QWidget>("cmdStop")->hide();
    }
    r.tick();
    QCOMPARE(r.shown("cmdReName"), offered);
    // Holds in every row, as each change leaves something readable under the result's name.
    QVERIFY(r.enabled("vsOutFileReadPos"));
}

void TestRefresh::tickEndsWithAYield()
{
    Refresh r;
    r.open();
    // Opening the file may have yielded already, so the test counts from here and expects exactly
    // one more.
    const int yields = r.window.platform.yields;
    r.tick();
    QCOMPARE(r.window.platform.yields, yields + 1);
}

QTEST_MAIN(TestRefresh)
#include "test_refresh.moc"
