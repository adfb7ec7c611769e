#include "files/resultpath.h"
#include "files/nativepath.h"

namespace linotvor {

namespace {

// Where the last `count` characters of `text` begin, or -1 when it has fewer.
qsizetype lastCharacters(const QString& text, qsizetype from, int count)
{
    qsizetype cut = text.size();
    for (int characters = 0; characters < count; ++characters) {
        if (cut == from)
            return -1;
        --cut;
        if (cut > from && text[cut].isLowSurrogate() && text[cut - 1].isHighSurrogate())
            --cut;   // a character outside the BMP is two UTF-16 units
    }
    return cut;
}

} // namespace

QString resultPathFor(const QString& sourcePath)
{
    if (lastCharacters(sourcePath, 0, 3) < 0)
        return {};
    const qsizetype nameStart = sourcePath.lastIndexOf(QLatin1Char('/')) + 1;
    if (nameStart == sourcePath.size())
        return {};
    const qsizetype cut = lastCharacters(sourcePath, nameStart, 3);
    if (cut < 0)
        return sourcePath + QStringLiteral(".ltv");
    return sourcePath.left(cut) + QStringLiteral("ltv");
}

std::string resultPathFor(const std::string& sourcePath)
{
    const std::size_t nameStart = sourcePath.rfind('/') == std::string::npos ? 0 : sourcePath.rfind('/') + 1;
    std::size_t cut = sourcePath.size();
    int characters = 0;
    for (; characters < 3 && cut > 0; ++characters)
        cut = characterBefore(sourcePath, cut);
    if (characters < 3 || nameStart == sourcePath.size())
        return {};
    if (cut < nameStart)   // the last three reach into the folder: the name is too short
        return sourcePath + ".ltv";
    return sourcePath.substr(0, cut) + "ltv";
}

} // namespace linotvor
