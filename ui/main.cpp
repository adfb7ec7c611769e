#include "cli/commandline.h"
#include "ui/fonts.h"
#include "ui/frmLiner.h"
#include "ui/qtplatform.h"
#include "ui/qttexts.h"
#include <QApplication>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

QtMessageHandler qtHandler = nullptr;
struct HeldMessage {
    QtMsgType type;
    QString message;
};
QList<HeldMessage> held;   // Qt's words while it looks for a screen: said only if it finds one

// Qt ends a program it cannot show on any screen with an abort and English advice; this program
// says so in Russian and ends as a wrong command line does.
void noScreenIsFatal(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtFatalMsg) {
        held.append({type, message});
        return;
    }
    const QByteArray text = QStringLiteral("linotvor: окну не на чем открыться: нет экрана (DISPLAY или WAYLAND_DISPLAY) "
                                           "или к нему не подключиться.\nБез окна: linotvor -o ОПЕРАЦИЯ ... ФАЙЛ, "
                                           "справка: linotvor --help\n")
                                .toLocal8Bit();
    if (::write(STDERR_FILENO, text.constData(), static_cast<std::size_t>(text.size())) < 0) {
        // nothing more to say it on
    }
    _exit(2);
}

} // namespace

int main(int argc, char* argv[])
{
    std::signal(SIGPIPE, SIG_IGN);   // a write to a closed pipe fails as a write, never ends the program
    if (linotvor::cli::isCommandLineRun(argc, argv))   // before QApplication: no display needed
        return linotvor::cli::runCommandLine(argc, argv);
    qtHandler = qInstallMessageHandler(noScreenIsFatal);
    QApplication app(argc, argv);
    qInstallMessageHandler(qtHandler);
    for (const HeldMessage& message : held)
        qtHandler(message.type, QMessageLogContext(), message.message);
    QApplication::setApplicationName(QString::fromUtf8(linotvor::kProgramTitle));
    QGuiApplication::setDesktopFileName(QStringLiteral("linotvor"));   // the desktop finds the menu entry and icon by it
    linotvor::installProgramFonts();
    linotvor::installRussianQtTexts(app);   // without the translation Qt's texts stay English
    linotvor::QtPlatform platform;
    linotvor::frmLiner window(platform);
    window.show();
    // `linotvor FILE`: opened once the window is up, as if chosen in the dialog. The bytes as they
    // came: QApplication has taken its own options out of argv.
    if (argc > 1)
        QTimer::singleShot(0, &window, [&window, file = std::string(argv[1])] { window.openFileNamed(file); });
    return QApplication::exec();
}
