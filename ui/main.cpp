#include "cli/commandline.h"
#include "ui/fonts.h"
#include "ui/frmLiner.h"
#include "ui/qtplatform.h"
#include "ui/qttexts.h"
#include <QApplication>
#include <QTimer>
#include <csignal>
#include <string>

int main(int argc, char* argv[])
{
    std::signal(SIGPIPE, SIG_IGN);   // a write to a closed pipe fails as a write, never ends the program
    if (linotvor::cli::isCommandLineRun(argc, argv))   // before QApplication: no display needed
        return linotvor::cli::runCommandLine(argc, argv);
    QApplication app(argc, argv);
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
