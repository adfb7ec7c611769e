/*
 * Converts between widget texts and bytes of the code page. Encoding is exact or fails, and each
 * function reports failure in its own way: an exception, false or -1.
 */
#include "ui/codec.h"
#include "core/failure.h"
#include <QList>
#include <optional>

namespace linotvor::codec {

QString toWidgetText(CodePage codePage, std::string_view bytes)
{
    return decodeText(codePage, bytes);
}

std::string fromWidgetText(CodePage codePage, const QString& text)
{
    std::optional<std::string> bytes = encodeExactly(codePage, text);
    if (!bytes)
        throw Failure(Cause::NoCodeForCharacter, std::string("text has a character without a code in ") + converterName(codePage));
    return std::move(*bytes);
}

bool canHold(CodePage codePage, const QString& text)
{
    return encodeExactly(codePage, text).has_value();
}

int characterCode(CodePage codePage, const QString& character)
{
    const std::optional<std::string> bytes = encodeExactly(codePage, character);
    if (!bytes || bytes->empty())
        return -1;
    if (codePage == CodePage::Utf8)
        return static_cast<int>(character.toUcs4().value(0));
    // Without the cast, a signed char would turn "я", 0xFF in Windows-1251, into -1, the answer
    // for no code.
    return bytes->size() == 1 ? static_cast<unsigned char>((*bytes)[0]) : -1;
}

} // namespace linotvor::codec
