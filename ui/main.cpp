#include "cli/commandline.h"
#include "ui/fonts.h"
#include "ui/frmLiner.h"
#include "ui/qtplatform.h"
#include "ui/qttexts.h"
#include <QApplication>
#include <QTimer>
#include <csignal>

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
    const QStringList files = QApplication::arguments().mid(1);   // Qt's own options are taken out
    if (!files.isEmpty())   // `linotvor FILE`: opened once the window is up, as if chosen in the dialog
        QTimer::singleShot(0, &window, [&window, file = files.first()] { window.openFile(file); });
    return QApplication::exec();
}
