// Why something failed reaches the log, and only when a logging rule asks for it: the run's
// reason, a file the window could not read, a settings step skipped. The user still sees the
// program's fixed message.
#include "common/texts.h"
#include "kit/fixture.h"
#include <QComboBox>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QTest>

using namespace linotvor;
using namespace linotvor::testing;

namespace {

// Makes the window fail in several ways and collects what is logged under categories beginning
// with linotvor. For each data row, init empties the list and installs keep as Qt's message
// handler, and cleanup clears the rules and restores the former handler. The same failures run
// once without rules and once with them: the user's message is checked both times, the log either
// for being empty or, through anyLogged, for each reason.
QStringList logged;   // "category: message"

void keep(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    // Messages of other categories are dropped, not passed on. A null category becomes an empty
    // QByteArray and does not match.
    if (QByteArray(context.category).startsWith("linotvor."))
        logged << QString::fromUtf8(context.category) + QStringLiteral(": ") + message;
}

bool anyLogged(const QString& start, const QString& part)
{
    // Both texts have to be in the same line; a start in one message and a reason in another do
    // not count.
    for (const QString& line : logged)
        if (line.startsWith(start) && line.contains(part))
            return true;
    return false;
}

} // namespace

class LogTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void reasonsGoToTheLogWhenAsked_data();
    void reasonsGoToTheLogWhenAsked();

private:
    QtMessageHandler previous_ = nullptr;
};

void LogTest::init()
{
    logged.clear();
    previous_ = qInstallMessageHandler(keep);
}

void LogTest::cleanup()
{
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous_);
}

void LogTest::reasonsGoToTheLogWhenAsked_data()
{
    QTest::addColumn<QString>("rules");
    QTest::addColumn<bool>("shown");
    QTest::newRow("off by default") << QString() << false;
    QTest::newRow("linotvor.*=true") << QStringLiteral("linotvor.*=true") << true;
}

void LogTest::reasonsGoToTheLogWhenAsked()
{
    QFETCH(QString, rules);
    QFETCH(bool, shown);
    QLoggingCategory::setFilterRules(rules);
    Folder folder;
    const QString empty = folder.write(QStringLiteral("пусто.txt"), {});
    Window window;
    QVERIFY(window.open(empty));   // the count and the page fail on the first read
    window.control<QComboBox>("cboType")->setCurrentIndex(2);
    QVERIFY(window.click("cmdStart"));
    // 漢 has no code in Windows-1251, so reading the number fails. setText does not move the focus,
    // hence the direct call of the handler.
    window.control<QLineEdit>("txtSmooth")->setText(QStringLiteral("5漢"));
    window->txtSmooth_LostFocus();

    // Four failures, one message: only the run tells the user, while the count, the page and the
    // number stay silent.
    QCOMPARE(window.platform.messages.size(), 1);
    QCOMPARE(window.platform.messages[0].text, QString::fromStdString(runFailedBecause("файл пуст")));
    if (!shown) {
        QCOMPARE(logged, QStringList());
        return;
    }
    QVERIFY2(anyLogged(QStringLiteral("linotvor.files: counting the lines of ") + empty, QStringLiteral("past the end")),
             qPrintable(logged.join(QLatin1Char('\n'))));
    QVERIFY2(anyLogged(QStringLiteral("linotvor.files: reading the page of ") + empty, QStringLiteral("past the end")),
             qPrintable(logged.join(QLatin1Char('\n'))));
    QVERIFY2(anyLogged(QStringLiteral("linotvor.run: run of ") + empty + QStringLiteral(" failed: "),
                       QStringLiteral("past the end")),
             qPrintable(logged.join(QLatin1Char('\n'))));
    QVERIFY2(anyLogged(QStringLiteral("linotvor.window: reading the number 5漢 failed: "), QStringLiteral("1251")),
             qPrintable(logged.join(QLatin1Char('\n'))));
}

QTEST_MAIN(LogTest)
#include "test_log.moc"
