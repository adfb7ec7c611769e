// A refused replace tells the user in plain words and keeps the system's account for the log,
// which stays silent until a logging rule turns it on.
#include "common/texts.h"
#include "core/failure.h"
#include "files/replacesource.h"
#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A Qt message handler is a plain function that can capture nothing, so the messages it keeps are
// shared with the test here. The test clears them before each refusal.
QStringList logged;

void keep(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    // A message without a category gives an empty QByteArray here and is dropped like any other
    // foreign one.
    if (QByteArray(context.category) == "linotvor.files")
        logged << message;
}

std::string refusalReason(const QString& source, const QString& result)
{
    try {
        linotvor::replaceSourceByResult(source, result, std::nullopt);
    } catch (const linotvor::Failure& failure) {
        return failure.what();
    }
    return "not refused";
}

TEST(ReplaceLog, TheSystemsTextGoesToTheLogOnlyWhenAsked)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("a.txt"));
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QtMessageHandler previous = qInstallMessageHandler(keep);

    logged.clear();
    // No run is given, yet the reason is that both paths are one file, so that check comes before
    // the one for a finished run.
    EXPECT_EQ(refusalReason(source, source), "файл результата и есть исходный файл");
    EXPECT_TRUE(logged.isEmpty()) << "off by default";

    QLoggingCategory::setFilterRules(QStringLiteral("linotvor.files.warning=true"));
    logged.clear();
    EXPECT_EQ(refusalReason(source, dir.filePath(QStringLiteral("a.ltv"))),
              linotvor::testing::kNotThisWindowsResult);
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].contains(source)) << logged[0].toStdString();
    EXPECT_TRUE(logged[0].contains(QStringLiteral("refused"))) << logged[0].toStdString();

    // Filter rules and handler belong to the whole process, so both are put back for the tests
    // that follow.
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous);
}

} // namespace
