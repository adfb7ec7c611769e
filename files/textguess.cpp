#include "files/textguess.h"
#include "core/characters.h"
#include "core/failure.h"
#include "core/filesystem.h"
#include "files/nativepath.h"
#include <array>
#include <cmath>
#include <string>

namespace linotvor {

namespace {

// Enough for hundreds of lines, read in one call before the line count reads the whole file.
constexpr std::size_t kSampleBytes = std::size_t{64} << 10;

constexpr std::array<CodePage, 3> kSingleBytePages{CodePage::Windows1251, CodePage::Koi8R, CodePage::Ibm866};

// How often each letter comes in Russian prose, per 10,000 letters: а to я, then ё.
constexpr std::array<int, 33> kLetterShare{801, 159, 454, 170, 298, 845, 94,  165, 735, 121, 349,
                                           440, 321, 670, 1097, 281, 473, 547, 626, 262, 26,  97,
                                           48,  144, 73,  36,  4,   190, 174, 32,  64,  201, 4};
// A character beyond ASCII that is no Cyrillic letter (a dash, a quote, a frame) is rare in text;
// a capital letter right after a small one is rarer still: misread code pages make both.
const double kOtherCharacter = std::log(3.0 / 10000);
const double kCapitalInsideWord = std::log(1.0 / 100);
// How much likelier one reading must be to count as told apart: e^6, some 400 times, which a few
// words of real text give (measured on Russian manual pages cut into pieces of 64 bytes).
constexpr double kDecidingMargin = 6.0;

bool isRussianLetter(QChar c)
{
    const char16_t code = c.unicode();
    return (code >= 0x410 && code <= 0x44F) || code == 0x401 || code == 0x451;
}

double letterWeight(QChar lower)
{
    const char16_t code = lower.unicode();
    const int share = code == 0x451 ? kLetterShare[32] : kLetterShare[static_cast<std::size_t>(code - 0x430)];
    return std::log(share / 10000.0);
}

// How likely the bytes read as Russian text in the code page, as a log of the odds.
double russianScore(CodePage codePage, std::string_view sample)
{
    const QString text = decodeText(codePage, sample);
    double score = 0;
    QChar previous;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            if (!isRussianLetter(c)) {
                score += kOtherCharacter;
            } else {
                score += letterWeight(c.toLower());
                if (c.isUpper() && isRussianLetter(previous) && previous.isLower())
                    score += kCapitalInsideWord;
            }
        }
        previous = c;
    }
    return score;
}

// The single-byte code page the sample reads best in: Windows-1251 unless another one is clearly
// likelier. `decided`: the best one is clearly likelier than each of the others.
CodePage likeliestSingleBytePage(std::string_view sample, bool& decided)
{
    std::array<double, kSingleBytePages.size()> scores{};
    for (std::size_t page = 0; page < kSingleBytePages.size(); ++page)
        scores[page] = russianScore(kSingleBytePages[page], sample);
    std::size_t best = 0;
    for (std::size_t page = 1; page < scores.size(); ++page)
        if (scores[page] > scores[best])
            best = page;
    if (scores[best] <= scores[0] + kDecidingMargin)
        best = 0;
    decided = true;
    for (std::size_t page = 0; page < scores.size(); ++page)
        if (page != best && scores[best] <= scores[page] + kDecidingMargin)
            decided = false;
    return kSingleBytePages[best];
}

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

std::optional<LineEnds> lineEndsOf(std::string_view sample)
{
    bool crLf = false;
    bool loneCr = false;
    bool loneLf = false;
    for (std::size_t at = sample.find_first_of("\r\n"); at != std::string_view::npos; at = sample.find_first_of("\r\n", at + 1)) {
        if (sample[at] == '\n') {
            loneLf = loneLf || at == 0 || sample[at - 1] != '\r';
        } else if (at + 1 < sample.size() && sample[at + 1] == '\n') {
            crLf = true;
        } else if (at + 1 < sample.size()) {   // a CR that ends the sample may be followed by its LF
            loneCr = true;
        }
    }
    if (loneLf && !loneCr)
        return LineEnds::Lf;
    if ((crLf || loneCr) && !loneLf)
        return LineEnds::CrLf;
    return std::nullopt;
}

} // namespace

TextLook lookOfText(std::string_view sample)
{
    TextLook look;
    const std::string_view whole = withoutCutCharacter(sample);
    if (!isAscii(whole))
        look.codePage = isValidUtf8(whole) ? CodePage::Utf8 : likeliestSingleBytePage(sample, look.lettersDecided);
    look.lineEnds = lineEndsOf(sample);
    return look;
}

TextLook lookOfFile(const QString& path)
{
    std::string bytes;
    try {
        bytes = nativePath(path);
    } catch (const Failure&) {   // a name with no bytes in the system's encoding: nothing to read
        return {};
    }
    return lookOfFile(bytes);
}

TextLook lookOfFile(const std::string& path)
{
    const OpenedRegularFile file = openRegularFile(path);
    std::string sample;
    if (file.fd.isOpen()) {
        sample.resize(kSampleBytes);
        std::size_t got = 0;
        readAll(file.fd.get(), sample.data(), sample.size(), got);   // what a failed read left is all there is
        sample.resize(got);
    }
    return lookOfText(sample);
}

TextOffer offerFor(const TextLook& look, const TextChoice& chosen)
{
    TextOffer offer;
    if (look.codePage && *look.codePage != chosen.codePage
        && (*look.codePage == CodePage::Utf8 || chosen.codePage == CodePage::Utf8 || look.lettersDecided))
        offer.codePage = look.codePage;
    if (look.lineEnds && *look.lineEnds != chosen.lineEnds)
        offer.lineEnds = look.lineEnds;
    return offer;
}

TextChoice choiceFor(const TextLook& look)
{
    return {look.codePage.value_or(CodePage::Utf8), look.lineEnds.value_or(LineEnds::Lf)};
}

QString codePageTitle(CodePage codePage)
{
    switch (codePage) {
    case CodePage::Windows1251: return QStringLiteral("Windows-1251");
    case CodePage::Utf8: return QStringLiteral("UTF-8");
    case CodePage::Koi8R: return QStringLiteral("KOI8-R");
    case CodePage::Ibm866: return QStringLiteral("IBM866");
    }
    return {};
}

QString lineEndsTitle(LineEnds lineEnds)
{
    return lineEnds == LineEnds::Lf ? QStringLiteral("LF") : QStringLiteral("CR LF");
}

} // namespace linotvor
