#include "ui/codec.h"
#include "core/failure.h"
#include <QStringDecoder>
#include <QStringEncoder>
#include <optional>

namespace linotvor::codec {
namespace {

constexpr const char* kCodePage = "windows-1251";

// Encodes, or gives nothing when some character would come back as another one.
std::optional<QByteArray> encodeExactly(const QString& text)
{
    QStringEncoder encoder(kCodePage);
    QByteArray bytes = encoder.encode(text);
    // The converter puts a substitute byte for a character it cannot hold; the way back shows it.
    if (encoder.hasError() || toWidgetText(std::string_view(bytes.constData(), bytes.size())) != text)
        return std::nullopt;
    return bytes;
}

} // namespace

QString toWidgetText(std::string_view bytes)
{
    QStringDecoder decoder(kCodePage);
    return decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

std::string fromWidgetText(const QString& text)
{
    const std::optional<QByteArray> bytes = encodeExactly(text);
    if (!bytes)
        throw Failure("text has a character without a Windows-1251 code");
    return bytes->toStdString();
}

bool canHold(const QString& text)
{
    return encodeExactly(text).has_value();
}

int characterCode(const QString& character)
{
    const std::optional<QByteArray> bytes = encodeExactly(character);
    if (!bytes || bytes->size() != 1)
        return -1;
    return static_cast<unsigned char>(bytes->at(0));
}

} // namespace linotvor::codec
