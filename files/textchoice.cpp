/*
 * Keeps the code page and the line ends in QSettings as names, not enum numbers, and turns them
 * back through the lookups by name.
 */
#include "files/textchoice.h"
#include <QSettings>

namespace linotvor {

namespace {

const QString kCodePageKey = QStringLiteral("text/codepage");
const QString kLineEndsKey = QStringLiteral("text/line-ends");
const QString kOwner = QStringLiteral("linotvor");

} // namespace

TextChoice rememberedTextChoice()
{
    const QSettings settings(kOwner, kOwner);
    TextChoice choice;
    // Each value is read on its own: a name that gives no code page leaves the default standing
    // and does not touch the line ends.
    if (const auto codePage = codePageNamed(settings.value(kCodePageKey).toString()))
        choice.codePage = *codePage;
    if (const auto lineEnds = lineEndsNamed(settings.value(kLineEndsKey).toString()))
        choice.lineEnds = *lineEnds;
    return choice;
}

void rememberTextChoice(const TextChoice& choice)
{
    QSettings settings(kOwner, kOwner);
    settings.setValue(kCodePageKey, QString::fromLatin1(converterName(choice.codePage)).toLower());
    settings.setValue(kLineEndsKey, QString::fromLatin1(lineEndsName(choice.lineEnds)));
}

} // namespace linotvor
