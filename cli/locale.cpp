/*
 * Converts text to and from a named character set with Qt's converters; localeCodeset() has to
 * adopt the environment's LC_CTYPE before nl_langinfo() can report its codeset.
 */
#include "cli/locale.h"
#include "files/nativepath.h"
#include <QStringDecoder>
#include <QStringEncoder>
#include <clocale>
#include <langinfo.h>

namespace linotvor::cli {

QByteArray localeCodeset()
{
    std::setlocale(LC_CTYPE, "");
    return QByteArray(nl_langinfo(CODESET));
}

std::optional<QString> fromLocale(const QByteArray& bytes, const QByteArray& codeset)
{
    QStringDecoder decoder(converterFor(codeset).constData());
    QString text = decoder.decode(bytes);
    // Undecodable bytes become replacement characters in the text, so only this flag reveals them.
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QByteArray toLocale(const QString& text, const QByteArray& codeset)
{
    QStringEncoder encoder(converterFor(codeset).constData());
    return encoder.encode(text);
}

} // namespace linotvor::cli
