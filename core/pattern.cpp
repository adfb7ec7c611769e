#define PCRE2_CODE_UNIT_WIDTH 8
#include "core/pattern.h"
#include "core/casefold.h"
#include "core/characters.h"
#include "core/failure.h"
#include "core/text.h"
#include <pcre2.h>
#include <array>
#include <clocale>
#include <cstring>
#include <locale.h>
#include <mutex>
#include <vector>

namespace linotvor {

namespace {

// PCRE2's limits on one match: a pattern that backtracks without end fails its line in a fraction
// of a second (about 0.1 s for the match limit at 2 GHz) instead of freezing the run.
constexpr std::uint32_t kMatchLimit = 10'000'000;
constexpr std::uint32_t kDepthLimit = 100'000;
constexpr std::size_t kJitStack = std::size_t{1} << 20;   // deep enough for nested groups on long lines

// The layout of PCRE2's character tables, as pcre2_maketables writes them (pcre2api, "Locale support").
constexpr std::size_t kLowerCase = 0, kFlipCase = 256, kClassBits = 512, kTypes = 832, kTablesLength = 1088;
constexpr std::size_t kUpperBits = 96, kLowerBits = 128, kWordBits = 160, kGraphBits = 192, kPrintBits = 224;
constexpr unsigned char kLetterType = 0x02, kLowerLetterType = 0x04, kWordType = 0x10;

// PCRE2's own tables for ASCII (made in the "C" locale whatever the program's locale is), with
// the letters of the code page's upper half added from the program's case table: a byte that
// folds to another, or that another folds to, is a letter.
std::vector<std::uint8_t> singleByteTables(const CaseFold& fold)
{
    const locale_t c = ::newlocale(LC_CTYPE_MASK, "C", nullptr);
    const locale_t previous = ::uselocale(c);
    const std::uint8_t* made = pcre2_maketables(nullptr);
    ::uselocale(previous);
    ::freelocale(c);
    if (!made)
        throw Failure(Cause::OutOfMemory, "out of memory");
    std::vector<std::uint8_t> tables(made, made + kTablesLength);
    pcre2_maketables_free(nullptr, made);

    std::array<bool, 256> upper{}, lower{};
    for (int byte = 0x80; byte < 256; ++byte) {
        const unsigned char folded = fold.bytes[static_cast<std::size_t>(byte)];
        if (folded != byte && folded >= 0x80) {
            upper[static_cast<std::size_t>(byte)] = true;
            lower[folded] = true;
            tables[kLowerCase + static_cast<std::size_t>(byte)] = folded;
            tables[kFlipCase + static_cast<std::size_t>(byte)] = folded;
            tables[kFlipCase + folded] = static_cast<std::uint8_t>(byte);
        }
    }
    auto setBit = [&](std::size_t bits, int byte) { tables[kClassBits + bits + static_cast<std::size_t>(byte) / 8] |= static_cast<std::uint8_t>(1u << (byte % 8)); };
    for (int byte = 0x80; byte < 256; ++byte) {
        const auto b = static_cast<std::size_t>(byte);
        if (!upper[b] && !lower[b])
            continue;
        setBit(upper[b] ? kUpperBits : kLowerBits, byte);
        for (const std::size_t bits : {kWordBits, kGraphBits, kPrintBits})
            setBit(bits, byte);
        tables[kTypes + b] |= static_cast<std::uint8_t>(kLetterType | kWordType | (lower[b] ? kLowerLetterType : 0));
    }
    return tables;
}

// Tables live as long as the program: a compiled pattern points to them.
const std::uint8_t* tablesFor(const CaseFold& fold)
{
    static std::mutex guard;
    static std::vector<std::pair<const CaseFold*, std::vector<std::uint8_t>>> made;
    const std::lock_guard lock(guard);
    for (const auto& [of, tables] : made)
        if (of == &fold || of->bytes == fold.bytes)
            return tables.data();
    made.emplace_back(&fold, singleByteTables(fold));
    return made.back().second.data();
}

std::string pcre2Message(int code)
{
    std::array<PCRE2_UCHAR, 256> text{};
    if (pcre2_get_error_message(code, text.data(), text.size()) < 0)
        return "error " + std::to_string(code);
    return reinterpret_cast<const char*>(text.data());
}

} // namespace

struct Pattern::Code {
    pcre2_code* code = nullptr;
    pcre2_match_data* data = nullptr;
    pcre2_match_context* context = nullptr;
    pcre2_jit_stack* stack = nullptr;
    bool compiled = false; // by the JIT
    ~Code()
    {
        pcre2_jit_stack_free(stack);
        pcre2_match_context_free(context);
        pcre2_match_data_free(data);
        pcre2_code_free(code);
    }
};

std::string_view PatternMatch::group(std::string_view subject, std::uint32_t n) const
{
    if (n >= groupCount || groups[2 * n] == PCRE2_UNSET)
        return {};
    return subject.substr(groups[2 * n], groups[2 * n + 1] - groups[2 * n]);
}

Pattern::Pattern(std::string_view text, const TextConvention& convention, bool ignoreCase)
    : code_(std::make_unique<Code>())
{
    std::uint32_t options = ignoreCase ? PCRE2_CASELESS : 0;
    pcre2_compile_context* compileContext = pcre2_compile_context_create(nullptr);
    if (!compileContext)
        throw Failure(Cause::OutOfMemory, "out of memory");
    if (convention.characters == Characters::Utf8)
        options |= PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
    else
        pcre2_set_character_tables(compileContext, tablesFor(caseFoldOf(convention)));
    int error = 0;
    PCRE2_SIZE offset = 0;
    code_->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), options, &error, &offset,
                                compileContext);
    pcre2_compile_context_free(compileContext);
    if (!code_->code) {
        const std::int64_t column = TextLength(text.substr(0, std::min<std::size_t>(offset, text.size())),
                                                   convention.characters);
        const std::string where = column == 0 ? "в самом начале" : "после знака " + std::to_string(column);
        throw Failure("в регулярном выражении ошибка " + where + ": " + pcre2Message(error), "pcre2_compile");
    }
    // Where the machine has no JIT, PCRE2 interprets.
    code_->compiled = pcre2_jit_compile(code_->code, PCRE2_JIT_COMPLETE) == 0;
    pcre2_pattern_info(code_->code, PCRE2_INFO_CAPTURECOUNT, &groups_);
    code_->data = pcre2_match_data_create_from_pattern(code_->code, nullptr);
    code_->context = pcre2_match_context_create(nullptr);
    code_->stack = pcre2_jit_stack_create(32 * 1024, kJitStack, nullptr);
    if (!code_->data || !code_->context)
        throw Failure(Cause::OutOfMemory, "out of memory");
    pcre2_set_match_limit(code_->context, kMatchLimit);
    pcre2_set_depth_limit(code_->context, kDepthLimit);
    if (code_->stack)
        pcre2_jit_stack_assign(code_->context, nullptr, code_->stack);
}

Pattern::~Pattern() = default;

std::optional<std::uint32_t> Pattern::groupNamed(std::string_view name) const
{
    const std::string terminated(name);
    const int number = pcre2_substring_number_from_name(code_->code, reinterpret_cast<PCRE2_SPTR>(terminated.c_str()));
    if (number <= 0)
        return std::nullopt;   // also a name that stands for several groups
    return static_cast<std::uint32_t>(number);
}

std::optional<PatternMatch> Pattern::find(std::string_view subject, std::size_t from, bool notEmpty) const
{
    if (from > subject.size())
        return std::nullopt;
    // A zero-length subject of a view without data still needs a pointer PCRE2 accepts.
    const auto* bytes = reinterpret_cast<PCRE2_SPTR>(subject.data() ? subject.data() : "");
    // The JIT's own entry skips pcre2_match's checks of what this call already ensures (an offset
    // inside the subject, options the JIT takes; with PCRE2_MATCH_INVALID_UTF no UTF check is
    // made anyway): pcre2_match was 6% of a run deleting by a pattern, its JIT entry 5%.
    const std::uint32_t options = notEmpty ? PCRE2_NOTEMPTY : 0;
    const int result = code_->compiled
                           ? pcre2_jit_match(code_->code, bytes, subject.size(), from, options, code_->data, code_->context)
                           : pcre2_match(code_->code, bytes, subject.size(), from, options, code_->data, code_->context);
    if (result == PCRE2_ERROR_NOMATCH)
        return std::nullopt;
    if (result < 0) {
        if (result == PCRE2_ERROR_MATCHLIMIT || result == PCRE2_ERROR_DEPTHLIMIT || result == PCRE2_ERROR_HEAPLIMIT
            || result == PCRE2_ERROR_JIT_STACKLIMIT)
            throw Failure("поиск по регулярному выражению превысил пределы PCRE2 (" + pcre2Message(result) + ")",
                          "pcre2_match");
        throw Failure("поиск по регулярному выражению не удался: " + pcre2Message(result), "pcre2_match");
    }
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(code_->data);
    PatternMatch match;
    match.start = ovector[0];
    match.end = ovector[1];
    match.groups = ovector;
    match.groupCount = static_cast<std::uint32_t>(result);
    if (match.end < match.start)   // \K in a lookahead can put the start after the end
        match.end = match.start;
    return match;
}

bool isLiteralPattern(std::string_view text) noexcept
{
    return text.find_first_of("\\^$.|?*+()[]{}") == std::string_view::npos;
}

} // namespace linotvor
