#include "core/casesearch.h"
#include "core/characters.h"

namespace linotvor {

namespace {

// The cases of the single byte c: every byte that folds as it does. None when there are more
// than an opening set holds, or, in UTF-8, when one of them is not ASCII and could stand
// inside a character.
Openings byteCases(unsigned char c, const CaseFold& fold, Characters characters)
{
    Openings openings;
    for (unsigned b = 0; b < 256; ++b) {
        if (fold.bytes[b] != fold.bytes[c])
            continue;
        if ((characters == Characters::Utf8 && b >= 0x80) || !openings.add(static_cast<char>(b), 0, false))
            return {};
    }
    return openings;
}

// The cases of the two-byte UTF-8 character at p: both bytes of every one that folds as it does.
Openings twoByteCases(const char* p, const CaseFold& fold)
{
    auto codeOf = [](const char* q) {
        return (static_cast<unsigned char>(q[0]) & 0x1Fu) << 6 | (static_cast<unsigned char>(q[1]) & 0x3Fu);
    };
    const char16_t folded = fold.twoBytes[codeOf(p)];
    Openings openings;
    for (unsigned code = 0x80; code < 0x800; ++code) {
        if (fold.twoBytes[code] != folded)
            continue;
        if (!openings.add(static_cast<char>(0xC0 | code >> 6), static_cast<char>(0x80 | (code & 0x3F)), true))
            return {};
    }
    return openings;
}

} // namespace

bool CaseSearch::casesOf(std::string_view text, const CaseFold& fold)
{
    for (std::size_t at = 0, size = 0; at < text.size(); at += size) {
        size = utf8CharacterSize(text, at);
        Cases c{static_cast<std::uint8_t>(at), static_cast<std::uint8_t>(size), bytesOf(text.data() + at, size), 0};
        c.other = c.one;
        std::size_t found = 0;
        auto note = [&](std::uint32_t value) {
            if (value != c.one && value != c.other)
                c.other = found++ == 0 ? value : c.other;
            return found <= 1;
        };
        if (size == 1) {
            // Every byte that folds as this one; a byte past ASCII could stand alone, or begin a
            // longer character, which the case rules tell apart and a comparison of bytes does not.
            for (unsigned b = 0; b < 256; ++b)
                if (fold.bytes[b] == fold.bytes[static_cast<unsigned char>(text[at])] && (b >= 0x80 || !note(b)))
                    return false;
        } else if (size == 2) {
            const char16_t folded = fold.twoBytes[(static_cast<unsigned char>(text[at]) & 0x1Fu) << 6
                                                  | (static_cast<unsigned char>(text[at + 1]) & 0x3Fu)];
            for (unsigned code = 0x80; code < 0x800; ++code) {
                const char bytes[2] = {static_cast<char>(0xC0 | code >> 6), static_cast<char>(0x80 | (code & 0x3F))};
                if (fold.twoBytes[code] == folded && !note(bytesOf(bytes, 2)))
                    return false;
            }
        }
        cases_.push_back(c);
    }
    return true;
}

CaseSearch::CaseSearch(std::string_view text, const CaseFold& fold, Characters characters)
    : text_(text), fold_(&fold), characters_(characters)
{
    if (text.empty())
        return;
    if (characters == Characters::SingleByte) {
        for (const char c : text)
            folded_ += static_cast<char>(fold.bytes[static_cast<unsigned char>(c)]);
        openings_ = byteCases(static_cast<unsigned char>(text[0]), fold, characters);
        return;
    }
    // A text that is not UTF-8 may begin inside a character: left to the plain search.
    if (!isValidUtf8(text))
        return;
    switch (utf8CharacterSize(text, 0)) {
    case 1: openings_ = byteCases(static_cast<unsigned char>(text[0]), fold, characters); break;
    case 2: openings_ = twoByteCases(text.data(), fold); break;
    default: openings_.add(text[0], 0, false); break; // longer characters are compared as they are
    }
    if (!casesOf(text, fold))
        cases_.clear();
}

bool CaseSearch::matchesByRules(std::string_view s, std::size_t at) const
{
    if (characters_ == Characters::Utf8)
        return matchesUtf8At(s, at, text_, *fold_);
    const auto& bytes = fold_->bytes;
    for (std::size_t j = 1; j < folded_.size(); ++j)
        if (static_cast<char>(bytes[static_cast<unsigned char>(s[at + j])]) != folded_[j])
            return false;
    return true;
}

std::size_t CaseSearch::find(std::string_view s) const
{
    if (!fast())
        return findIgnoringCase(s, text_, *fold_, characters_);
    if (s.empty() || text_.size() > s.size())
        return std::string_view::npos;
    return findAtOpenings(s.data(), 0, s.size() - text_.size(), s.size(), openings_,
                          [&](std::size_t at) { return matchesAt(s, at); });
}

} // namespace linotvor
