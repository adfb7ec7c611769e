/*
 * Converts text between Unicode and the supported code pages, and builds the lower-case tables
 * that go to the core inside a TextConvention. conventionOf takes its table from caseFoldFor,
 * which has makeCaseFold build one on the first request for a code page. A single-byte table is
 * worked out by sending each byte through decodeText and encodeExactly; the UTF-8 table needs only
 * QChar's case rules. Converters are created anew in each call, so no conversion state passes
 * between calls, and the cache of tables is the one changing state, kept under a mutex.
 */
#include "files/codepage.h"
#include <QStringDecoder>
#include <QStringEncoder>
#include <array>
#include <mutex>
#include <utility>

namespace linotvor {

namespace {

// Folds every character of one byte: the byte decoded, lowered, and encoded back when that gives
// one byte that decodes to the lowered character.
void foldSingleBytes(CodePage codePage, CaseFold& fold)
{
    for (int byte = 0; byte < 256; ++byte) {
        // The byte maps to itself first, so the `continue` below and a failed encoding both leave
        // a valid entry.
        fold.bytes[static_cast<std::size_t>(byte)] = static_cast<unsigned char>(byte);
        const std::string original(1, static_cast<char>(byte));
        const QString decoded = decodeText(codePage, original);
        if (decoded.size() != 1 || decoded[0] == QChar::ReplacementCharacter)
            continue;
        // In windows-1251, byte 0xC0 decodes to U+0410, lowers to U+0430 and encodes to 0xE0, so
        // bytes[0xC0] becomes 0xE0.
        const std::optional<std::string> lowered = encodeExactly(codePage, QString(decoded[0].toLower()));
        if (lowered && lowered->size() == 1)
            fold.bytes[static_cast<std::size_t>(byte)] = static_cast<unsigned char>((*lowered)[0]);
    }
}

// UTF-8: ASCII as single bytes, and the two-byte characters whose partner is also two bytes.
void foldUtf8(CaseFold& fold)
{
    // Bytes from 0x80 up are pieces of longer UTF-8 sequences and must stay as they are; 0x41
    // becomes 0x61.
    for (int byte = 0; byte < 256; ++byte)
        fold.bytes[static_cast<std::size_t>(byte)] = static_cast<unsigned char>(
            byte < 0x80 ? QChar(static_cast<char16_t>(byte)).toLower().unicode() : byte);
    // This table is indexed by the character's code, not by its bytes. A partner below 0x80 or
    // past the table's end would change the length in bytes, so such a character keeps its own
    // code.
    for (char16_t code = 0; code < fold.twoBytes.size(); ++code) {
        const char16_t lowered = QChar(code).toLower().unicode();
        fold.twoBytes[code] = code >= 0x80 && lowered >= 0x80 && lowered < fold.twoBytes.size() ? lowered : code;
    }
}

std::shared_ptr<const CaseFold> makeCaseFold(CodePage codePage)
{
    auto fold = std::make_shared<CaseFold>();
    // For a single-byte code page the table stays this identity, since foldSingleBytes writes only
    // `bytes`.
    for (std::size_t code = 0; code < fold->twoBytes.size(); ++code)
        fold->twoBytes[code] = static_cast<char16_t>(code);
    if (codePage == CodePage::Utf8)
        foldUtf8(*fold);
    else
        foldSingleBytes(codePage, *fold);
    return fold;
}

} // namespace

const char* converterName(CodePage codePage)
{
    switch (codePage) {
    case CodePage::Windows1251: return "windows-1251";
    case CodePage::Utf8: return "UTF-8";
    case CodePage::Koi8R: return "KOI8-R";
    case CodePage::Ibm866: return "IBM866";
    }
    // Reached only by a value outside the enumerators; the function must still return a name then.
    return "windows-1251";
}

std::optional<CodePage> codePageNamed(const QString& name)
{
    static const std::pair<const char*, CodePage> names[] = {
        {"windows-1251", CodePage::Windows1251},
        {"cp1251", CodePage::Windows1251},
        {"utf-8", CodePage::Utf8},
        {"utf8", CodePage::Utf8},
        {"koi8-r", CodePage::Koi8R},
        {"koi8r", CodePage::Koi8R},
        {"ibm866", CodePage::Ibm866},
        {"cp866", CodePage::Ibm866},
    };
    for (const auto& [known, codePage] : names)
        if (name.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
            return codePage;
    return std::nullopt;
}

// Empty text gives an empty string, which callers must tell apart from nullopt, the sign of a
// failed conversion.
std::optional<std::string> encodeExactly(CodePage codePage, const QString& text)
{
    QStringEncoder encoder(converterName(codePage));
    const QByteArray bytes = encoder.encode(text);
    // A converter puts a substitute for a character it cannot hold; the way back shows it.
    QStringDecoder decoder(converterName(codePage));
    const QString back = decoder.decode(bytes);
    // The euro sign has no code in KOI8-R, so what comes back differs from `text` and the result
    // is nullopt. isValid is tested too, because with no converter an empty text would still
    // compare equal.
    if (!encoder.isValid() || encoder.hasError() || decoder.hasError() || back != text)
        return std::nullopt;
    return bytes.toStdString();
}

QString decodeText(CodePage codePage, std::string_view bytes)
{
    QStringDecoder decoder(converterName(codePage));
    // decode() returns a lazy result that refers to `decoder`; turning it into a QString here
    // finishes the work while the decoder still exists.
    return decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

std::optional<LineEnds> lineEndsNamed(const QString& name)
{
    // The names come from lineEndsName, so reading and writing a setting cannot drift apart.
    for (const LineEnds lineEnds : {LineEnds::CrLf, LineEnds::Lf})
        if (name.compare(QLatin1String(lineEndsName(lineEnds)), Qt::CaseInsensitive) == 0)
            return lineEnds;
    return std::nullopt;
}

const char* lineEndsName(LineEnds lineEnds)
{
    return lineEnds == LineEnds::Lf ? "lf" : "crlf";
}

std::shared_ptr<const CaseFold> caseFoldFor(CodePage codePage)
{
    // Made once per code page: the tables never change.
    static std::mutex guard;
    static std::array<std::shared_ptr<const CaseFold>, kCodePageCount> made;
    // Held while the table is built, so two threads asking at once get the same one. makeCaseFold
    // must not call back into this function, as the mutex is not recursive.
    const std::lock_guard lock(guard);
    auto& fold = made[static_cast<std::size_t>(codePage)];
    if (!fold)
        fold = makeCaseFold(codePage);
    return fold;
}

TextConvention conventionOf(CodePage codePage, LineEnds lineEnds)
{
    TextConvention convention;
    convention.lineEnds = lineEnds;
    convention.characters = codePage == CodePage::Utf8 ? Characters::Utf8 : Characters::SingleByte;
    convention.caseFold = caseFoldFor(codePage);
    return convention;
}

} // namespace linotvor
