#pragma once
// The built program, run as a script runs it: arguments, standard input, and what it left.
#include <QByteArray>
#include <QDir>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

namespace clitest {

struct Ran {
    int exitCode = -1;
    bool killedByInterrupt = false;
    QByteArray out;
    QByteArray err;
};

// The desktop's data folder for the program's runs, so that a Rename's trash stays in the test.
inline QString dataHome()
{
    static const QTemporaryDir folder;
    return folder.path();
}

// Without a display, in a UTF-8 locale, with temporary files in `tmp` when it is given.
inline void prepare(QProcess& process, const QString& folder, const QString& tmp = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANGUAGE"})
        environment.remove(QLatin1String(name));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    if (!environment.contains(QStringLiteral("XDG_DATA_HOME")))   // one a test chose stays
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
    if (!tmp.isEmpty())
        environment.insert(QStringLiteral("TMPDIR"), tmp);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    process.setProgram(QStringLiteral(LINOTVOR_PROGRAM));
}

inline Ran finished(QProcess& process)
{
    if (!process.waitForFinished(120000))
        qWarning("the program did not end");
    Ran ran;
    ran.killedByInterrupt = process.exitStatus() == QProcess::CrashExit && process.exitCode() == SIGINT;
    ran.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    ran.out = process.readAllStandardOutput();
    ran.err = process.readAllStandardError();
    return ran;
}

inline Ran run(const QStringList& arguments, const QString& folder, const QByteArray& input = {}, const QString& tmp = {})
{
    QProcess process;
    prepare(process, folder, tmp);
    process.setArguments(arguments);
    process.start();
    process.write(input);
    process.closeWriteChannel();
    return finished(process);
}

inline QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace clitest
