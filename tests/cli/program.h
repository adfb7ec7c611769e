#pragma once
// The built program, run as a script runs it: arguments, standard input, and what it left.
#include <QByteArray>
#include <QDir>
#include <QProcess>
#include <QStringList>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>
#include <pwd.h>
#include <unistd.h>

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

// Another user of this machine, in the group "users", for what permissions forbid. Made once, by
// root only; empty where it cannot be had, with the reason in `whyNot`.
inline QString secondUser(QString& whyNot)
{
    const char* const name = "linotvor-peer";
    if (::geteuid() != 0) {
        whyNot = QStringLiteral("a second user is made by root only");
        return {};
    }
    const passwd* user = ::getpwnam(name);
    if (!user || user->pw_gid != 100)   // another test may make it meanwhile: both commands then fail harmlessly
        QProcess::execute(user ? QStringLiteral("usermod") : QStringLiteral("useradd"),
                          user ? QStringList{"-g", "users", name}
                               : QStringList{"--system", "--no-create-home", "-g", "users", "-s", "/usr/sbin/nologin", name});
    user = ::getpwnam(name);
    if (!user || user->pw_gid != 100) {
        whyNot = QStringLiteral("useradd made no second user in the group \"users\" here");
        return {};
    }
    return QLatin1String(name);
}

// A copy of the program that the second user may run: a clone under a private home folder (0700,
// Debian's default) keeps the build's own copy out of another user's reach.
inline QString programForSecondUser()
{
    static const QTemporaryDir folder;
    static const QString copy = [] {
        const QString path = folder.filePath(QStringLiteral("linotvor"));
        QFile::copy(QStringLiteral(LINOTVOR_PROGRAM), path);
        QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                                 | QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
        return path;
    }();
    return copy;
}

// The program run by the second user in `folder`, with `environment` ("NAME=value") added.
inline Ran runAsSecondUser(const QString& user, const QStringList& arguments, const QString& folder,
                           const QStringList& environment = {})
{
    QProcess process;
    prepare(process, folder);
    // The sanitizers' suppression list lies in the clone, out of the second user's reach; a run
    // of the command line needs none of it.
    QProcessEnvironment own = process.processEnvironment();
    own.remove(QStringLiteral("LSAN_OPTIONS"));
    process.setProcessEnvironment(own);
    process.setProgram(QStringLiteral("runuser"));
    process.setArguments(QStringList{"-u", user, "--", "env"} + environment + QStringList{programForSecondUser()} + arguments);
    process.start();
    process.closeWriteChannel();
    return finished(process);
}

// A file's bytes; "<missing>" where it cannot be read.
inline QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

inline void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// For a test class whose every function starts in an empty folder of its own: its init() calls
// newFolder().
class InOwnFolder {
protected:
    void newFolder()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }
    QString path(const QString& name) const { return dir_->filePath(name); }

    std::unique_ptr<QTemporaryDir> dir_;
};

inline QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace clitest
