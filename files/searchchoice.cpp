/*
 * Keeps the two search flags in the user's QSettings, each under its own key. A key never stored
 * reads as false, so a first start has both off, and saving writes both.
 */
#include "files/searchchoice.h"
#include <QSettings>

namespace linotvor {

namespace {

const QString kRegexKey = QStringLiteral("search/regex");
const QString kEveryKey = QStringLiteral("search/every-occurrence");
const QString kOwner = QStringLiteral("linotvor");

} // namespace

SearchChoice rememberedSearchChoice()
{
    const QSettings settings(kOwner, kOwner);
    SearchChoice choice;
    choice.regex = settings.value(kRegexKey, false).toBool();
    choice.everyOccurrence = settings.value(kEveryKey, false).toBool();
    return choice;
}

void rememberSearchChoice(const SearchChoice& choice)
{
    QSettings settings(kOwner, kOwner);
    settings.setValue(kRegexKey, choice.regex);
    settings.setValue(kEveryKey, choice.everyOccurrence);
}

} // namespace linotvor
