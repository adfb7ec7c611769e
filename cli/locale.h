#pragma once
// The terminal's side of the text: arguments arrive and messages leave in the locale's encoding.
#include <QByteArray>
#include <QString>
#include <optional>

namespace linotvor::cli {

// The locale's character set as the C library names it (for example "UTF-8", "KOI8-R").
QByteArray localeCodeset();
// The bytes read in that character set, or nothing when they are not valid there. The C locale's
// ASCII says nothing about other bytes, so there, as in Qt, they are read as UTF-8.
std::optional<QString> fromLocale(const QByteArray& bytes, const QByteArray& codeset);
// The text in that character set; a character it lacks becomes what the converter puts instead.
QByteArray toLocale(const QString& text, const QByteArray& codeset);

} // namespace linotvor::cli
