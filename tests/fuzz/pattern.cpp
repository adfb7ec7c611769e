// Patterns and every occurrence with arbitrary lines: the run's LineTransformer and the plain
// TransformLine must give what the plain model (PCRE2's own reading, common/patternmodel.h) gives
// for any pattern both read, any entries of its groups and any whole window; a pattern PCRE2
// refuses is refused by the program too. Single-byte lines are ASCII here, which the model reads
// as bytes, as the program reads a single-byte code page.
#include "common/patternmodel.h"
#include "core/characters.h"
#include "core/failure.h"
#include "core/linetransformer.h"
#include "core/occurrences.h"
#include "core/transform.h"
#include "fuzzinput.h"
#include <array>
#include <cctype>
#include <clocale>
#include <cwctype>
#include <locale.h>
#include <memory>

namespace {

using namespace linotvor;
using linotvor::testing::ModelResult;
using linotvor::testing::ModelSettings;
using linotvor::testing::PatternModel;

// Pieces that make patterns PCRE2 mostly reads, of every kind the search meets: anchors, classes,
// groups, alternatives, quantifiers that may match nothing, lookarounds, and a plain text.
constexpr std::array<const char*, 32> kPatternPieces{
    "a", "b", "ж", "/", " ", ".", "^", "$", "\\w", "\\s", "\\d", "\\b", "[ab]", "[^a]", "(", ")", "(?:", "|",
    "*", "+", "?", "{2}", "*?", "(?=a)", "(?<!b)", "(?<n>", "x*", "\\p{L}", "[[:upper:]]", "\\", "ab", "(a)"};
constexpr std::array<const char*, 10> kEntryPieces{"", "-", "$1", "$2", "$0", "$$", "${1}", "ж", "ab", "/"};
constexpr std::array<const char*, 10> kLinePieces{"a", "b", "A", "ж", "Ж", "/", " ", "1", "\xFF", "\xE2\x82"};

// The case rules a run gives UTF-8 text: ASCII, and the two-byte characters whose lower case is
// also two bytes, here by the C library's Unicode tables (the program takes Qt's).
std::shared_ptr<const CaseFold> utf8CaseFold()
{
    auto fold = std::make_shared<CaseFold>();
    const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    FUZZ_CHECK(utf8 != nullptr);
    for (std::size_t byte = 0; byte < fold->bytes.size(); ++byte)
        fold->bytes[byte] = static_cast<unsigned char>(byte < 0x80 ? std::tolower(static_cast<int>(byte)) : static_cast<int>(byte));
    for (std::size_t code = 0; code < fold->twoBytes.size(); ++code) {
        const auto lowered = static_cast<std::size_t>(::towlower_l(static_cast<wint_t>(code), utf8));
        fold->twoBytes[code] = static_cast<char16_t>(code >= 0x80 && lowered >= 0x80 && lowered < fold->twoBytes.size() ? lowered : code);
    }
    ::freelocale(utf8);
    return fold;
}

std::string joined(fuzz::Input& in, const auto& pieces, std::size_t most)
{
    std::string text;
    for (std::size_t n = in.byte() % (most + 1); n > 0; --n)
        text += pieces[in.byte() % pieces.size()];
    return text;
}

struct Written {
    bool write;
    std::int64_t increment;
    std::string text;
};

template <class Transform>
std::optional<Written> written(Transform&& transform)
{
    try {
        std::string work = "stale text of an earlier line";
        const LineResult r = transform(work);
        return Written{r.write, r.increment, std::string(r.text) + std::string(r.tail)};
    } catch (const Failure& failure) {
        // Only PCRE2's limits may fail a line the model reads, and the model's own limits may differ.
        FUZZ_CHECK(std::string_view(failure.what()).find("пределы PCRE2") != std::string_view::npos);
        return std::nullopt;
    }
}

void checkAgainst(const ModelResult& model, const std::optional<Written>& actual)
{
    if (!actual)
        return;
    FUZZ_CHECK(actual->write == model.write);
    FUZZ_CHECK(actual->increment == model.increment);
    if (model.write)
        FUZZ_CHECK(actual->text == model.text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input in(data, size);
    const std::uint8_t flags = in.byte();
    const OperationType op = std::array{opReplace, opReplace, opDeleteContaining, opCutToEnd}[flags % 4];
    LineSettings s;
    s.regex = !(flags & 4);
    s.everyOccurrence = flags & 8;
    s.ignoreCase = flags & 16;
    s.convention.characters = flags & 32 ? Characters::SingleByte : Characters::Utf8;
    static const std::shared_ptr<const CaseFold> utf8Rules = utf8CaseFold();
    if (s.convention.characters == Characters::Utf8)
        s.convention.caseFold = utf8Rules;
    s.FirstSim = static_cast<float>(1 + in.byte() % 6);
    s.LenLine = (flags & 64) ? static_cast<float>(in.byte() % 12) : 65535.0f - s.FirstSim;
    s.searchText = joined(in, kPatternPieces, 6);
    for (std::size_t n = in.byte() % 4; n > 0; --n)
        s.replacements.push_back(s.regex ? joined(in, kEntryPieces, 3) : joined(in, kLinePieces, 2));
    std::string line = joined(in, kLinePieces, 16);
    if (s.convention.characters == Characters::SingleByte) { // ASCII: the same text in UTF-8
        for (std::string* text : {&s.searchText, &line})
            std::erase_if(*text, [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
        for (Text& entry : s.replacements)
            std::erase_if(entry, [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    }
    if (s.searchText.empty() || (!s.regex && !isValidUtf8(s.searchText)))
        return 0;

    ModelSettings m;
    m.operation = op;
    m.pattern = s.searchText;
    m.literal = !s.regex;
    m.entries.assign(s.replacements.begin(), s.replacements.end());
    m.first = static_cast<int>(s.FirstSim);
    m.width = static_cast<int>(s.LenLine);
    m.ignoreCase = s.ignoreCase;
    m.every = s.everyOccurrence;
    m.unicode = s.convention.characters == Characters::Utf8;
    PatternModel model(m);
    const std::string problem = patternProblem(op, s);
    if (!model.compiled()) {
        FUZZ_CHECK(!problem.empty());
        return 0;
    }
    if (!problem.empty())
        return 0; // an entry naming a group the pattern lacks: refused before any run
    const ModelResult expected = model.transform(line);
    checkAgainst(expected, written([&](std::string& work) { return TransformLine(op, line, s, work); }));
    const LineTransformer transformer(op, s);
    checkAgainst(expected, written([&](std::string& work) { return transformer.transform(line, work); }));
    return 0;
}
