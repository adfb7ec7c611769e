#pragma once
// The search by pattern and replacing every occurrence, read the plain way on UTF-8 text: PCRE2
// matching the pattern on a copy of each search window, pcre2_substitute reading the entries' $1,
// ${name} and $$, and the line rebuilt from pieces for every replacement. For whole first
// columns; the yardstick the program's search is held to.
// PCRE2 matches by its JIT where the machine has one, as the program's search does (core/pattern.h).
// Debian's PCRE2 10.42 interprets invalid UTF-8 otherwise than its JIT in a few places, and there
// the JIT reads it as the user would: $, \z and \Z hold at the true end past stray bytes, and ^ or
// an empty match holds at a window that begins with a stray continuation byte (the interpreter
// skips such bytes there, as if a character began before the window, yet not other stray bytes).
// On valid text the two agree.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace linotvor::testing {

struct ModelSettings {
    int operation = 0;           // 0 replace, 1 delete containing, 4 cut to the end
    std::string pattern;         // UTF-8
    bool literal = false;        // the pattern is a plain text
    std::vector<std::string> entries;
    int first = 1;               // first column of the window
    int width = 65535;           // its width in characters
    bool ignoreCase = false;
    bool every = false;
    bool unicode = true;         // false: bytes, as the single-byte code pages are matched
};

struct ModelResult {
    bool write = true;
    std::int64_t increment = 0;
    std::string text;
};

// Bytes of the character at s[at]: a well-formed UTF-8 sequence, or one byte outside any.
inline std::size_t modelCharacterSize(std::string_view s, std::size_t at)
{
    const auto b = [&](std::size_t i) { return at + i < s.size() ? static_cast<unsigned char>(s[at + i]) : 0u; };
    const unsigned c = b(0);
    const auto tail = [&](std::size_t i) { return (b(i) & 0xC0u) == 0x80u; };
    std::size_t size = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 1;
    if (size == 1 || at + size > s.size())
        return 1;
    for (std::size_t i = 1; i < size; ++i)
        if (!tail(i))
            return 1;
    std::uint32_t code = c & (size == 2 ? 0x1Fu : size == 3 ? 0x0Fu : 0x07u);
    for (std::size_t i = 1; i < size; ++i)
        code = code << 6 | (b(i) & 0x3Fu);
    const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[size] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 1;
    return size;
}

// The byte where the character `count` characters after byte `from` begins.
inline std::size_t modelAdvance(std::string_view s, std::size_t from, std::int64_t count)
{
    for (; count > 0 && from < s.size(); --count)
        from += modelCharacterSize(s, from);
    return std::min(from, s.size());
}

class PatternModel {
public:
    explicit PatternModel(const ModelSettings& settings) : s_(settings)
    {
        std::string text = settings.literal ? "\\Q" + settings.pattern + "\\E" : settings.pattern;
        int error = 0;
        PCRE2_SIZE offset = 0;
        // On bytes the classes differ from Unicode's even for ASCII: ignoring case, [[:upper:]] takes
        // every letter there, while with Unicode properties it stays \p{Lu}.
        const std::uint32_t unicode = settings.unicode ? PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF : 0;
        const std::uint32_t options = unicode | (settings.ignoreCase ? PCRE2_CASELESS : 0);
        code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), options, &error, &offset, nullptr);
        if (code_) {
            pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE); // without a JIT, PCRE2 interprets
            data_ = pcre2_match_data_create_from_pattern(code_, nullptr);
        }
    }
    ~PatternModel()
    {
        pcre2_match_data_free(data_);
        pcre2_code_free(code_);
    }
    PatternModel(const PatternModel&) = delete;
    PatternModel& operator=(const PatternModel&) = delete;

    bool compiled() const { return code_ != nullptr; }

    ModelResult transform(const std::string& line)
    {
        if (s_.operation != 0) {
            const auto [start, end] = window(line);
            const std::string subject = line.substr(start, end - start);
            if (!match(subject, 0, 0))
                return {true, 0, line};
            if (s_.operation == 1)
                return {false, 1, {}};
            return {true, 1, line.substr(0, start + ovector()[0])};
        }
        if (s_.entries.empty())
            return {true, 0, {}};
        const std::uint32_t notEmpty = s_.literal ? 0 : PCRE2_NOTEMPTY;
        std::string current = line;
        ModelResult result;
        std::size_t resume = 0;
        for (const std::string& entry : s_.entries) {
            const auto [start, end] = window(current);
            const std::string subject = current.substr(start, end - start);
            if (!match(subject, 0, notEmpty)) {
                result.text = current;
                return result;
            }
            ++result.increment;
            const std::string replacement = substitute(subject, entry);
            const std::size_t matchStart = start + ovector()[0], matchEnd = start + ovector()[1];
            current = current.substr(0, matchStart) + replacement + current.substr(matchEnd);
            resume = matchStart + replacement.size();
        }
        if (s_.every) {
            const auto [start, end] = window(current);
            const std::string subject = current.substr(start, end - start);
            std::size_t from = std::clamp(resume, start, end) - start;
            std::string rebuilt = current.substr(0, start + from);
            while (match(subject, from, PCRE2_NOTEMPTY)) {
                rebuilt += subject.substr(from, ovector()[0] - from) + substitute(subject, s_.entries.back());
                from = ovector()[1];
                ++result.increment;
            }
            current = rebuilt + current.substr(start + from);
        }
        result.text = current;
        return result;
    }

private:
    std::pair<std::size_t, std::size_t> window(const std::string& text) const
    {
        const std::size_t start = modelAdvance(text, 0, s_.first - 1);
        return {start, modelAdvance(text, start, s_.width)};
    }

    bool match(const std::string& subject, std::size_t from, std::uint32_t options)
    {
        if (from > subject.size())
            return false;
        const int found = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(subject.c_str()), subject.size(), from, options,
                                      data_, nullptr);
        return found > 0;
    }

    const PCRE2_SIZE* ovector() const { return pcre2_get_ovector_pointer(data_); }

    // The entry for the match just found, as pcre2_substitute reads it; a plain text stays as it is.
    std::string substitute(const std::string& subject, const std::string& entry)
    {
        if (s_.literal)
            return entry;
        std::vector<PCRE2_UCHAR> out(entry.size() * 8 + subject.size() * 10 + 64);
        PCRE2_SIZE length = out.size();
        const int rc = pcre2_substitute(code_, reinterpret_cast<PCRE2_SPTR>(subject.c_str()), subject.size(), 0,
                                        PCRE2_SUBSTITUTE_MATCHED | PCRE2_SUBSTITUTE_REPLACEMENT_ONLY
                                            | PCRE2_SUBSTITUTE_UNSET_EMPTY,
                                        data_, nullptr, reinterpret_cast<PCRE2_SPTR>(entry.c_str()), entry.size(),
                                        out.data(), &length);
        if (rc < 0)
            return "<entry not read: " + std::to_string(rc) + ">";
        return std::string(reinterpret_cast<const char*>(out.data()), length);
    }

    ModelSettings s_;
    pcre2_code* code_ = nullptr;
    pcre2_match_data* data_ = nullptr;
};

} // namespace linotvor::testing
