// The menu "Помощь": the help text (also F1) and the About window.
#include "ui/bannerclock.h"
#include "ui/frmAbout.h"
#include "ui/frmLiner.h"
#include "ui/platform.h"
#include <QStringList>

namespace linotvor {

void frmLiner::mnuOrder_Click()
{
    // The lines are joined by a carriage return alone; the message box breaks them on screen.
    static const QStringList lines{
        QStringLiteral("1) Выбираете текстовый файл для преобразования;"),
        QStringLiteral("2)Выбираете тип преобразования файла;"),
        QStringLiteral("3)Задаете искомую строку;"),
        QStringLiteral("4)Задаете сколько хотите строк для замены, подтверждая ввод нажатием Enter :"),
        QStringLiteral("каждая встреченая искомая подстрока заменяется на"),
        QStringLiteral("соответственно введенное значение для замены."),
        QStringLiteral("Например в строке : a/b/cde/f/, если искать / при введенных"),
        QStringLiteral("значениях для замены: (,),(,) получится :a(b)cde(f)"),
    };
    platform_.ShowMessage(lines.join(QLatin1Char('\r')), MessageIcon::None, QString());
}

void frmLiner::mnuAbout_Click()
{
    static EventLoopClock eventLoop;   // holds no state: one serves every opening
    frmAbout about(*this, bannerClock_ ? *bannerClock_ : eventLoop);
    setEnabled(false);   // no clicks, keys or closing until Ok
    about.showOverOwner();
    about.animateBanner();
}   // the About window is discarded here, once its banner has seen it hidden

} // namespace linotvor
