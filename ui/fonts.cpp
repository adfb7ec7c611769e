#include "ui/fonts.h"
#include <QApplication>
#include <QFont>

namespace linotvor {

void installProgramFonts()
{
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Comic Sans MS"), QStringLiteral("Comic Neue"));
    // Like the classic 8-point dialog font, but with Cyrillic letters.
    QApplication::setFont(QFont(QStringLiteral("Liberation Sans"), 8));
}

} // namespace linotvor
