#include "files/textguess.h"
#include "core/characters.h"
#include <QFile>

namespace linotvor {

namespace {

// Enough for hundreds of lines, read in one call before the line count reads the whole file.
constexpr qint64 kSampleBytes = qint64{64} << 10;

// The sample's end may cut the last character: its first bytes are all there is of it.
std::string_view withoutCutCharacter(std::string_view sample)
{
    std::size_t start = sample.size();
    for (int back = 0; back < 3 && start > 0; ++back) {
        const auto c = static_cast<unsigned char>(sample[start - 1]);
        --start;
        if (c < 0x80 || c >= 0xC0)
            break;
    }
    if (start == sample.size())
        return sample;
    const auto lead = static_cast<unsigned char>(sample[start]);
    const std::size_t needed = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return sample.size() - start < needed ? sample.substr(0, start) : sample;
}

} // namespace

TextGuess guessText(std::string_view sample)
{
    TextGuess guess;
    const std::string_view whole = withoutCutCharacter(sample);
    guess.utf8 = !isAscii(whole) && isValidUtf8(whole);
    guess.lfOnly = sample.find('\n') != std::string_view::npos && sample.find('\r') == std::string_view::npos;
    return guess;
}

TextGuess guessFileText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray sample = file.read(kSampleBytes);
    return guessText(std::string_view(sample.constData(), static_cast<std::size_t>(sample.size())));
}

} // namespace linotvor
