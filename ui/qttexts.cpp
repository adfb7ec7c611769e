/*
 * Switches the default locale to Russian, then loads Qt's base translation into a translator the
 * application owns.
 */
#include "ui/qttexts.h"
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace linotvor {

bool installRussianQtTexts(QCoreApplication& app)
{
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    // Stays in force even when the load below fails.
    QLocale::setDefault(russian);
    auto* translator = new QTranslator(&app);
    // Tries names from specific to general, such as qtbase_ru_RU.qm before qtbase_ru.qm.
    if (!translator->load(russian, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace linotvor
