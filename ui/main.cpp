#include "ui/fonts.h"
#include "ui/frmLiner.h"
#include "ui/qtplatform.h"
#include "ui/qttexts.h"
#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(linotvor::kProgramTitle));
    QGuiApplication::setDesktopFileName(QStringLiteral("linotvor"));   // the desktop finds the menu entry and icon by it
    linotvor::installProgramFonts();
    linotvor::installRussianQtTexts(app);   // without the translation Qt's texts stay English
    linotvor::QtPlatform platform;
    linotvor::frmLiner window(platform);
    window.show();
    return QApplication::exec();
}
