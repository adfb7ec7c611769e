#pragma once
// How a file's text is laid out: where its lines end, how many bytes make a character, and
// which characters pair as upper and lower case. The default is Windows-1251 with CR LF.
#include <array>
#include <memory>

namespace linotvor {

enum class LineEnds {
    CrLf,   // CR or CR LF ends a line, a lone LF stays inside it; every written line ends in CR LF
    Lf,     // LF or CR LF ends a line, a lone CR stays inside it; a line is written with its own end
};

enum class Characters {
    SingleByte,   // one byte is one character
    Utf8,         // a valid UTF-8 sequence is one character, and so is every byte outside one
};

// Each character's lower-case partner, the character itself when it has none. Partners keep the
// length of their character, so a fold never moves a column.
struct CaseFold {
    std::array<unsigned char, 256> bytes{};   // a character of one byte
    std::array<char16_t, 0x800> twoBytes{};   // UTF-8: code points U+0080 to U+07FF, indexed by code point
};

struct TextConvention {
    LineEnds lineEnds = LineEnds::CrLf;
    Characters characters = Characters::SingleByte;
    std::shared_ptr<const CaseFold> caseFold;   // none: the case rules of Windows-1251
};

} // namespace linotvor
