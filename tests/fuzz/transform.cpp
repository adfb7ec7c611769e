// Every line operation with arbitrary lines and any settings the editors allow: the prepared
// LineTransformer, both ways it gives its text, must give exactly what TransformLine gives, and
// all must keep the operations' plain properties. The same bytes taken as a block of lines must
// give what TransformLine gives line by line.
#include "common/wholeline.h"
#include "core/failure.h"
#include "core/linetransformer.h"
#include "core/transform.h"
#include "fuzzinput.h"
#include <cmath>
#include <optional>

namespace {

using namespace linotvor;
using linotvor::testing::wholeLine;

// The editors keep the first column in [1, 65535) and the width in [1, 65535 - first column].
float firstColumn(fuzz::Input& in)
{
    const std::uint8_t mode = in.byte();
    switch (mode % 4) {
    case 0: return 1.0f + static_cast<float>(mode / 4 % 16);            // small whole columns
    case 1: return 1.0f + static_cast<float>(in.byte() % 40) / 4.0f;     // quarters, halves
    case 2: return std::nextafter(1.5f + static_cast<float>(in.byte() % 16), mode & 4 ? 0.0f : 99.0f);
    default: return std::fmin(1.0f + static_cast<float>(in.u32() % 6553400) / 100.0f, 65534.0f);
    }
}

float windowWidth(fuzz::Input& in, float first)
{
    const float widest = 65535.0f - first;
    const std::uint8_t mode = in.byte();
    switch (mode % 4) {
    case 0: return widest;
    case 1: return std::fmin(1.0f + static_cast<float>(mode / 4 % 16), widest);
    case 2: return std::fmin(1.0f + static_cast<float>(in.byte() % 40) / 4.0f, widest);
    default: return std::fmin(1.0f + static_cast<float>(in.u32() % 6553400) / 100.0f, widest);
    }
}

LineSettings settingsFrom(fuzz::Input& in)
{
    LineSettings s;
    const std::uint8_t flags = in.byte();
    s.ignoreCase = flags & 1;
    s.cutEnabled = flags & 2;
    s.convention.characters = flags & 8 ? Characters::Utf8 : Characters::SingleByte;
    s.convention.lineEnds = flags & 16 ? LineEnds::Lf : LineEnds::CrLf;
    s.everyOccurrence = flags & 32;
    s.FirstSim = firstColumn(in);
    s.LenLine = windowWidth(in, s.FirstSim);
    s.searchText = in.piece(6);
    s.appendText = in.piece(6);
    s.cutLength = in.piece(12);
    std::size_t count = in.byte() % 8;
    // A huge list, its entries cycled from a few pieces; shorter in UTF-8, where the plain form
    // walks the line's characters for every entry.
    if (flags & 4)
        count = in.u16() % (s.convention.characters == Characters::Utf8 ? 500 : 5000);
    std::vector<Text> pieces;
    for (int i = 0, n = in.byte() % 4 + 1; i < n; ++i)
        pieces.emplace_back(in.piece(4));
    for (std::size_t i = 0; i < count; ++i)
        s.replacements.push_back(pieces[i % pieces.size()]);
    return s;
}

// What one form made of the line, copied out of the buffers it used.
struct Written {
    bool write;
    std::int64_t increment;
    std::string text;
};

std::optional<Written> plain(OperationType op, std::string_view line, const LineSettings& s)
{
    try {
        std::string work = "stale text of an earlier line";
        const LineResult r = TransformLine(op, line, s, work);
        return Written{r.write, r.increment, std::string(r.text)};
    } catch (const Failure&) {
        return std::nullopt;
    }
}

std::optional<Written> prepared(OperationType op, std::string_view line, const LineSettings& s)
{
    try {
        const LineTransformer transformer(op, s);
        std::string out = "stale text of an earlier line";
        const LineResult r = wholeLine(transformer, line, out);
        return Written{r.write, r.increment, out};
    } catch (const Failure&) {
        return std::nullopt;
    }
}

// The run's way: the written text in two pieces, either of them possibly the line itself.
std::optional<Written> pieces(OperationType op, std::string_view line, const LineSettings& s)
{
    try {
        const LineTransformer transformer(op, s);
        std::string work = "stale text of an earlier line";
        const LineResult piece = transformer.transform(line, work);
        return Written{piece.write, piece.increment, std::string(piece.text) + std::string(piece.tail)};
    } catch (const Failure&) {
        return std::nullopt;
    }
}

void checkSame(const std::optional<Written>& expected, const std::optional<Written>& actual)
{
    FUZZ_CHECK(expected.has_value() == actual.has_value());
    if (!expected)
        return;
    FUZZ_CHECK(expected->write == actual->write);
    FUZZ_CHECK(expected->increment == actual->increment);
    if (expected->write)
        FUZZ_CHECK(expected->text == actual->text);
}

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Where the exact search finds its text, by the window rule, for a whole first column.
bool foundExactly(std::string_view line, const LineSettings& s)
{
    const auto first = static_cast<std::size_t>(s.FirstSim);
    const auto width = static_cast<std::size_t>(std::nearbyint(s.LenLine));
    if (first > line.size())
        return false;
    const std::string_view window = line.substr(first - 1, width);
    return !window.empty() && window.find(s.searchText) != std::string_view::npos;
}

void checkProperties(OperationType op, std::string_view line, const LineSettings& s, const Written& r)
{
    FUZZ_CHECK(r.increment >= 0);
    // The window rule below counts bytes: columns of UTF-8 lines count characters.
    const bool exactWholeColumn = !s.ignoreCase && s.FirstSim == std::floor(s.FirstSim)
                               && s.convention.characters == Characters::SingleByte;
    switch (op) {
    case opReplace:
        FUZZ_CHECK(r.write);
        if (!s.everyOccurrence)
            FUZZ_CHECK(r.increment <= static_cast<std::int64_t>(s.replacements.size()));
        if (r.increment == 0)
            FUZZ_CHECK(r.text == (s.replacements.empty() ? std::string_view() : line));
        if (exactWholeColumn && !s.replacements.empty())
            FUZZ_CHECK((r.increment > 0) == foundExactly(line, s));
        break;
    case opDeleteContaining:
        FUZZ_CHECK(r.write == (r.increment == 0));
        if (r.write)
            FUZZ_CHECK(r.text == line);
        if (exactWholeColumn)
            FUZZ_CHECK(r.write != foundExactly(line, s));
        break;
    case opDeleteEmpty:
        FUZZ_CHECK(r.write == !line.empty());
        FUZZ_CHECK(r.increment == (line.empty() ? 1 : 0));
        if (r.write)
            FUZZ_CHECK(r.text == line);
        break;
    case opAppend: {
        const std::string whole = std::string(line) + s.appendText;
        FUZZ_CHECK(r.write && r.increment == 1);
        FUZZ_CHECK(startsWith(whole, r.text));
        if (!s.cutEnabled || s.cutLength.empty())
            FUZZ_CHECK(r.text == whole);
        break;
    }
    case opCutToEnd:
        FUZZ_CHECK(r.write);
        FUZZ_CHECK(r.increment == 0 || r.increment == 1);
        FUZZ_CHECK(r.increment == 1 ? startsWith(line, r.text) : r.text == line);
        if (exactWholeColumn) {
            FUZZ_CHECK((r.increment == 1) == foundExactly(line, s));
            if (r.increment == 1) {
                const std::size_t from = static_cast<std::size_t>(s.FirstSim) - 1;
                const std::size_t at = line.substr(from).find(s.searchText) + from;
                FUZZ_CHECK(r.text == line.substr(0, at));
            }
        }
        break;
    case opNone: // never drawn
        break;
    }
}

// The same bytes as a block of lines, when the operation takes blocks: the leading lines that end
// as the convention's lines end (CR LF; LF, with the CR before it, each written with its own end),
// each as TransformLine makes it, UTF-8 columns and cuts counted in the block.
void checkBlock(OperationType op, std::string_view bytes, const LineSettings& s, std::size_t maxLines)
{
    std::optional<LineTransformer> transformer;
    try {
        transformer.emplace(op, s);
    } catch (const Failure&) {
        return;
    }
    if (!transformer->takesBlocks())
        return;
    // Past the ends, bytes the block must not take for data.
    std::string in(bytes);
    in.append(LineTransformer::kBlockSlack, bytes.empty() ? '\r' : bytes.back());
    // Room for every line, appended to or not, every byte of it replaced by the longest entry.
    std::size_t longest = 1;
    for (const Text& entry : s.replacements)
        longest = std::max(longest, entry.size());
    const std::size_t room = bytes.size() * longest + (bytes.size() / 2 + 1) * s.appendText.size();
    std::string out(room + LineTransformer::kBlockSlack, '\r');
    const BlockResult block = transformer->transformBlock(std::string_view(in).substr(0, bytes.size()), maxLines, out.data(), room);
    std::string expected;
    std::string work;
    std::size_t at = 0, lines = 0, lineBytes = 0;
    std::int64_t increment = 0;
    // Every occurrence by one entry: a line is taken only while it stays in the window with its
    // first replacement, and the block may end before one that does not.
    const auto width = static_cast<std::size_t>(std::nearbyint(s.LenLine));
    const std::size_t everyLimit = s.everyOccurrence && !s.replacements.empty()
                                       ? width - std::min(s.replacements.front().size(), width)
                                       : std::string_view::npos;
    while (lines < maxLines && (!s.everyOccurrence || lines < block.lines)) {
        std::size_t textEnd = 0, next = 0;
        if (s.convention.lineEnds == LineEnds::Lf) {
            const std::size_t lf = bytes.find('\n', at);
            if (lf == std::string_view::npos)
                break;
            textEnd = lf > at && bytes[lf - 1] == '\r' ? lf - 1 : lf;
            next = lf + 1;
        } else {
            const std::size_t cr = bytes.find('\r', at);
            if (cr == std::string_view::npos || cr + 1 >= bytes.size() || bytes[cr + 1] != '\n')
                break;
            textEnd = cr;
            next = cr + 2;
        }
        const std::string_view line = bytes.substr(at, textEnd - at);
        const LineResult r = TransformLine(op, line, s, work);
        if (r.write)
            expected += std::string(r.text) + std::string(r.tail) + std::string(bytes.substr(textEnd, next - textEnd));
        increment += r.increment;
        lineBytes += line.size();
        at = next;
        ++lines;
    }
    if (s.everyOccurrence && lines == block.lines && lines < maxLines) {
        const std::size_t end = std::min(bytes.find(s.convention.lineEnds == LineEnds::Lf ? '\n' : '\r', at), bytes.size());
        const bool lastLine = end == bytes.size() || (s.convention.lineEnds == LineEnds::CrLf && (end + 1 >= bytes.size() || bytes[end + 1] != '\n'));
        FUZZ_CHECK(lastLine || end - at > everyLimit);
    }
    FUZZ_CHECK(block.lines == lines && block.taken == at && block.lineBytes == lineBytes);
    FUZZ_CHECK(block.increment == increment);
    FUZZ_CHECK(std::string_view(out).substr(0, block.written) == expected);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input in(data, size);
    const auto op = static_cast<OperationType>(in.byte() % kOperationCount);
    const LineSettings settings = settingsFrom(in);
    const std::string_view line = in.rest();
    const std::size_t maxLines = 1 + line.size() % 16;

    const std::optional<Written> expected = plain(op, line, settings);
    checkSame(expected, prepared(op, line, settings));
    checkSame(expected, pieces(op, line, settings));
    if (expected)
        checkProperties(op, line, settings, *expected);
    checkBlock(op, line, settings, maxLines);
    return 0;
}
