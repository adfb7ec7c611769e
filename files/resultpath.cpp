#include "files/resultpath.h"

namespace linotvor {

QString resultPathFor(const QString& sourcePath)
{
    qsizetype cut = sourcePath.size();
    for (int characters = 0; characters < 3; ++characters) {
        if (cut == 0)
            return {};
        --cut;
        if (cut > 0 && sourcePath[cut].isLowSurrogate() && sourcePath[cut - 1].isHighSurrogate())
            --cut;   // a character outside the BMP is two UTF-16 units
    }
    return sourcePath.left(cut) + QStringLiteral("ltv");
}

} // namespace linotvor
