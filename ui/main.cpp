#include "ui/fonts.h"
#include "ui/frmLiner.h"
#include "ui/qtplatform.h"
#include <QApplication>
#include <csignal>

int main(int argc, char* argv[])
{
    std::signal(SIGPIPE, SIG_IGN);   // a write to a closed pipe fails as a write, never ends the program
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(linotvor::kProgramTitle));
    QGuiApplication::setDesktopFileName(QStringLiteral("linotvor"));   // the desktop finds the menu entry and icon by it
    linotvor::installProgramFonts();
    linotvor::QtPlatform platform;
    linotvor::frmLiner window(platform);
    window.show();
    return QApplication::exec();
}
