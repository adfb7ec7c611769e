#include "files/codepage.h"
#include <QStringDecoder>
#include <QStringEncoder>
#include <array>
#include <utility>

namespace linotvor {

const char* converterName(CodePage codePage)
{
    switch (codePage) {
    case CodePage::Windows1251: return "windows-1251";
    case CodePage::Utf8: return "UTF-8";
    case CodePage::Koi8R: return "KOI8-R";
    case CodePage::Ibm866: return "IBM866";
    }
    return "windows-1251";
}

std::optional<CodePage> codePageNamed(const QString& name)
{
    static const std::array<std::pair<const char*, CodePage>, 8> names{{
        {"windows-1251", CodePage::Windows1251},
        {"cp1251", CodePage::Windows1251},
        {"utf-8", CodePage::Utf8},
        {"utf8", CodePage::Utf8},
        {"koi8-r", CodePage::Koi8R},
        {"koi8r", CodePage::Koi8R},
        {"ibm866", CodePage::Ibm866},
        {"cp866", CodePage::Ibm866},
    }};
    for (const auto& [known, codePage] : names)
        if (name.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
            return codePage;
    return std::nullopt;
}

std::optional<std::string> encodeExactly(CodePage codePage, const QString& text)
{
    QStringEncoder encoder(converterName(codePage));
    const QByteArray bytes = encoder.encode(text);
    // A converter puts a substitute for a character it cannot hold; the way back shows it.
    QStringDecoder decoder(converterName(codePage));
    const QString back = decoder.decode(bytes);
    if (!encoder.isValid() || encoder.hasError() || decoder.hasError() || back != text)
        return std::nullopt;
    return bytes.toStdString();
}

} // namespace linotvor
