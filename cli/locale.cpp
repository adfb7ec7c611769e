#include "cli/locale.h"
#include <QStringDecoder>
#include <QStringEncoder>
#include <clocale>
#include <langinfo.h>

namespace linotvor::cli {
namespace {

QByteArray converterFor(const QByteArray& codeset)
{
    const bool ascii = codeset.isEmpty() || codeset == "ANSI_X3.4-1968" || codeset.compare("ASCII", Qt::CaseInsensitive) == 0
                       || codeset.compare("US-ASCII", Qt::CaseInsensitive) == 0;
    if (ascii || !QStringDecoder(codeset.constData()).isValid())
        return QByteArrayLiteral("UTF-8");
    return codeset;
}

} // namespace

QByteArray localeCodeset()
{
    std::setlocale(LC_CTYPE, "");
    return QByteArray(nl_langinfo(CODESET));
}

std::optional<QString> fromLocale(const QByteArray& bytes, const QByteArray& codeset)
{
    QStringDecoder decoder(converterFor(codeset).constData());
    QString text = decoder.decode(bytes);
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
