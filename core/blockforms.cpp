// Many short lines at once, for the operations that keep a line's bytes, drop some of them or
// append to them: 64 bytes at a time are looked at for both the line ends and the search text's
// first byte, and the places found are handled in order. Lines written unchanged are copied in
// runs, and a replacement of single characters is made in the copy itself, where the
// line-by-line way reads each line, copies it into a buffer of its own and then into the write
// buffer.
// The benchmark's 500 MB run, line by line and in blocks (best of three, same load): replacing
// 0.71 s and 0.40 s, deleting lines containing 0.36 and 0.26, deleting empty lines 0.34 and 0.27,
// cutting to the end 0.49 and 0.27, cutting at a text of three characters 0.50 and 0.25.
#include "core/bytescan.h"
#include "core/forms.h"
#include <algorithm>
#include <cstdint>
#include <cstring>

namespace linotvor {

namespace {

constexpr std::size_t npos = std::string_view::npos;
constexpr std::size_t kPiece = 64;
static_assert(kBlockSlack >= kPiece, "a piece read or copied whole stays inside the slack");

// Bit i set where p[i] == c, for the first `count` bytes (1 to 64); reads 64 bytes.
[[gnu::always_inline]] inline std::uint64_t maskOf(const char* p, char c, std::size_t count)
{
    const std::uint64_t mask = matchMask64(p, c);
    return count < kPiece ? mask & ((std::uint64_t{1} << count) - 1) : mask;
}

struct Masks {
    std::uint64_t ends = 0;    // CR
    std::uint64_t found = 0;   // the byte looked for
};

[[gnu::always_inline]] inline Masks masksOf(const char* p, char c, std::size_t count)
{
    return {maskOf(p, '\r', count), maskOf(p, c, count)};
}

// A copy of the short runs a block makes: whole sixteen-byte pieces, which may read and write up
// to 15 bytes past the ends, inside the slack. Lines of ~30 bytes make most runs that short.
// Returns the bytes copied.
inline std::size_t copyRun(char* to, const char* from, std::size_t size)
{
    if (size > kPiece) {
        std::memcpy(to, from, size);
        return size;
    }
    for (std::size_t i = 0; i < size; i += 16)
        std::memcpy(to + i, from + i, 16);
    return size;
}

std::size_t lowestBit(std::uint64_t mask)
{
    return static_cast<std::size_t>(__builtin_ctzll(mask));
}

// The bits set, counted in the register: without POPCNT in the target, __builtin_popcountll is
// a call.
std::size_t bitCount(std::uint64_t x)
{
    x -= x >> 1 & 0x5555555555555555;
    x = (x & 0x3333333333333333) + (x >> 2 & 0x3333333333333333);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0F;
    return static_cast<std::size_t>(x * 0x0101010101010101 >> 56);
}

// The forms that keep a line, drop it or cut it short: lines kept whole are copied in runs, and
// each line end is taken here. A local of the form, so that its fields live in registers.
template <bool cutting>
struct KeptRuns {
    const char* const data;
    const std::size_t n;
    char* const out;
    const std::size_t lineLimit;
    const std::size_t maxLines;
    std::size_t lines = 0, lineBytes = 0, written = 0, increment = 0;
    std::size_t lineStart = 0;
    std::size_t runStart = 0;   // the first byte not yet put in out

    // The line ends with the CR at `at`; `changed` is where it is cut (the line itself is dropped
    // when not cutting), npos to keep it. False when the block ends before the line (it does not
    // end in CR LF inside the input, or it is too long) or with it (the block is full).
    [[gnu::always_inline]] bool endLine(std::size_t at, std::size_t changed)
    {
        if (at + 1 >= n || data[at + 1] != '\n' || at - lineStart > lineLimit)
            return false;
        if (changed != npos) {
            written += copyRun(out + written, data + runStart, (cutting ? changed : lineStart) - runStart);
            if constexpr (cutting) {
                out[written] = '\r';
                out[written + 1] = '\n';
                written += 2;
            }
            runStart = at + 2;
            ++increment;
        }
        ++lines;
        lineBytes += at - lineStart;
        lineStart = at + 2;
        return lines < maxLines;
    }

    BlockResult finish()
    {
        written += copyRun(out + written, data + runStart, lineStart - runStart);
        return {lines, lineStart, lineBytes, written, static_cast<std::int64_t>(increment)};
    }
};

// Lines with S are left out (deleting) or cut before it. Each place of S's first byte is looked at
// in turn: few where S is longer than one character.
template <bool cutting>
BlockResult keepOrCut(const Prepared& p, std::string_view in, std::size_t maxLines, char* out, std::size_t room)
{
    in = in.substr(0, room); // no line grows
    KeptRuns<cutting> runs{in.data(), in.size(), out, p.blockLineLimit, maxLines};
    const char* const data = in.data();
    const std::size_t n = in.size();
    const std::string_view S = p.settings.searchText;
    const std::size_t windowLast = p.windowStart + p.windowWidth;
    std::size_t found = npos;   // where S is in this line
    for (std::size_t piece = 0; piece < n; piece += kPiece) {
        const Masks m = masksOf(data + piece, S[0], std::min(kPiece, n - piece));
        for (std::uint64_t events = m.ends | m.found; events != 0; events &= events - 1) {
            const std::size_t at = piece + lowestBit(events);
            if (m.ends >> (at - piece) & 1) {
                if (!runs.endLine(at, found))
                    return runs.finish();
                found = npos;
            } else if (found == npos && at >= runs.lineStart) { // not the LF of the last line end
                const std::size_t column = at - runs.lineStart;
                if (column < p.windowStart || column + S.size() > windowLast)
                    continue;
                // S has no CR: one running past `in` would hold the line's CR, or the line does
                // not end inside `in`.
                if (at + S.size() > n || std::memcmp(data + at + 1, S.data() + 1, S.size() - 1) != 0)
                    continue;
                found = at;
            }
        }
    }
    return runs.finish();
}

// As keepOrCut for one character, line by line: the first place of S in a line's window is the
// lowest bit of the places between the window's start and the line's end. 10 ns a line of the
// benchmark's data in memory, where looking at every place in turn, as keepOrCut does, took 17.
template <bool cutting>
BlockResult keepOrCutAtCharacter(const Prepared& p, std::string_view in, std::size_t maxLines, char* out,
                                 std::size_t room)
{
    in = in.substr(0, room); // no line grows
    KeptRuns<cutting> runs{in.data(), in.size(), out, p.blockLineLimit, maxLines};
    const char* const data = in.data();
    const std::size_t n = in.size();
    const std::size_t windowStart = p.windowStart;
    const std::size_t windowLast = p.windowStart + p.windowWidth;
    const char S = p.settings.searchText[0];
    std::size_t found = npos;   // where S is in this line
    for (std::size_t piece = 0; piece < n; piece += kPiece) {
        const Masks m = masksOf(data + piece, S, std::min(kPiece, n - piece));
        std::uint64_t ends = m.ends;
        std::uint64_t places = m.found;
        for (;;) {
            const std::uint64_t end = ends & (~ends + 1); // the lowest CR, or none
            if (found == npos) {
                std::uint64_t inWindow = end ? places & (end - 1) : places;
                const std::size_t first = runs.lineStart + windowStart; // the window's first byte
                if (first > piece)
                    inWindow &= first - piece >= kPiece ? 0 : ~std::uint64_t{0} << (first - piece);
                if (inWindow != 0) {
                    const std::size_t at = piece + lowestBit(inWindow);
                    if (at - runs.lineStart < windowLast)
                        found = at;
                }
            }
            if (!end)
                break;
            if (!runs.endLine(piece + lowestBit(end), found))
                return runs.finish();
            found = npos;
            ends ^= end;
            places &= ~((end << 1) - 1) << 1; // what is left after the CR and its LF
        }
    }
    return runs.finish();
}

// Runs of lines that are not empty are copied as they are.
BlockResult deleteEmptyInBlock(const Prepared&, std::string_view in, std::size_t maxLines, char* out, std::size_t room)
{
    in = in.substr(0, room); // no line grows
    KeptRuns<false> runs{in.data(), in.size(), out, npos, maxLines};
    const std::size_t n = in.size();
    for (std::size_t piece = 0; piece < n; piece += kPiece) {
        for (std::uint64_t ends = maskOf(in.data() + piece, '\r', std::min(kPiece, n - piece)); ends != 0; ends &= ends - 1) {
            const std::size_t at = piece + lowestBit(ends);
            if (!runs.endLine(at, at == runs.lineStart ? at : npos))
                return runs.finish();
        }
    }
    return runs.finish();
}

// Replacing single characters: what stays the same for the whole block, in locals of the form (a
// store through `out` could otherwise change any of them), and what goes from piece to piece.
struct CharacterEntries {
    const char* data;
    std::size_t n;
    const char* entries;
    std::size_t entryCount;
    std::size_t windowStart;
    std::size_t windowLast;
    std::size_t lineLimit;
    std::size_t maxLines;
    char S;
};

struct ReplacedLines {
    std::size_t lines = 0, lineBytes = 0, taken = 0, increment = 0;
    std::size_t lineStart = 0;
    std::size_t used = 0;   // entries taken in this line

    BlockResult result() const
    {
        return {lines, taken, lineBytes, taken, static_cast<std::int64_t>(increment)};
    }
};

// 64 bytes whose lines all end inside them in CR LF, the first one's columns within the window and
// the line limit, without filling the block: one walk over their places, each place's rank in its
// line carried from the last and reset past a CR without a branch, the character it takes looked
// up in `next` (the entries, then S itself for a place past them). False, with nothing done, for
// 64 bytes that are not so. Against taking these 64 bytes line by line, the benchmark's run of
// four entries 1499 and 1304 MB/s (two runs of best of five) where line by line made 1254 and
// 1296, and the run's own thread 0.34 to 0.37 s where it took 0.41.
[[gnu::always_inline]] inline bool replaceInWholePiece(const CharacterEntries& e, const char* next, std::size_t piece,
                                                       std::size_t columnLimit, char* out, ReplacedLines& r)
{
    const char* const data = e.data;
    const Masks m = masksOf(data + piece, e.S, kPiece);
    const std::uint64_t lfs = maskOf(data + piece, '\n', kPiece);
    const std::size_t endCount = bitCount(m.ends);
    // A CR at the last byte has its LF in the next 64 bytes, inside the input: piece + kPiece < n.
    if ((m.ends << 1 & ~lfs) != 0 || (m.ends >> 63 != 0 && data[piece + kPiece] != '\n')
        || r.lines + endCount >= e.maxLines || piece + kPiece - r.lineStart > columnLimit)
        return false;
    std::memcpy(out + piece, data + piece, kPiece);
    std::uint64_t endsAhead = m.ends;
    std::size_t rank = r.used;   // entries the place's line took before it
    std::size_t replaced = 0;
    for (std::uint64_t places = m.found; places != 0; places &= places - 1) {
        const std::uint64_t place = places & (~places + 1);
        const std::uint64_t passed = endsAhead & (place - 1);
        endsAhead ^= passed;
        rank &= static_cast<std::size_t>(passed != 0) - 1; // not a branch: a CR comes unforeseen
        out[piece + lowestBit(place)] = next[rank];
        replaced += rank < e.entryCount;
        rank += rank < e.entryCount;
    }
    const std::size_t usedAfter = endsAhead ? 0 : rank;
    r.increment += r.used + replaced - usedAfter;
    r.used = usedAfter;
    if (m.ends != 0) {
        r.lines += endCount;
        r.taken = r.lineStart = piece + (63 - static_cast<std::size_t>(__builtin_clzll(m.ends))) + 2;
        r.lineBytes = r.taken - 2 * r.lines;
    }
    return true;
}

// Up to 64 bytes line by line: each place of S in a line's window takes the next entry until the
// entries run out, as the line form does. 14 ns a line of the benchmark's data in memory; taking
// every place and line end in turn costs the same, and forms without a branch per place (a rank
// counted per place, the first four unrolled) 21 to 27 ns. False when the block ends.
[[gnu::always_inline]] inline bool replaceLineByLine(const CharacterEntries& e, std::size_t piece, char* out,
                                                     ReplacedLines& r)
{
    const char* const data = e.data;
    std::memcpy(out + piece, data + piece, kPiece);
    const Masks m = masksOf(data + piece, e.S, std::min(kPiece, e.n - piece));
    std::uint64_t ends = m.ends;
    std::uint64_t found = m.found;
    for (;;) {
        const std::uint64_t end = ends & (~ends + 1); // the lowest CR, or none
        std::uint64_t inLine = end ? found & (end - 1) : found;
        found ^= inLine;
        // The window's bytes in the line; the LF of the last line end, an S when S is an LF, lies
        // before the line.
        const std::size_t first = r.lineStart + e.windowStart;
        const std::size_t last = r.lineStart + e.windowLast;
        for (; inLine != 0 && r.used < e.entryCount; inLine &= inLine - 1) {
            if (const std::size_t at = piece + lowestBit(inLine); at >= first && at < last)
                out[at] = e.entries[r.used++];
        }
        if (!end)
            return true;
        const std::size_t at = piece + lowestBit(end);
        if (at + 1 >= e.n || data[at + 1] != '\n' || at - r.lineStart > e.lineLimit)
            return false;
        out[at + 1] = '\n'; // in the next piece, which may not be copied yet
        ++r.lines;
        r.lineBytes += at - r.lineStart;
        r.increment += r.used;
        r.taken = r.lineStart = at + 2;
        r.used = 0;
        if (r.lines == e.maxLines)
            return false;
        ends ^= end;
    }
}

// The block is copied as it is looked at, and each place of S in a line's window takes the next
// entry until the entries run out, as the line form does.
BlockResult replaceCharactersInBlock(const Prepared& p, std::string_view in, std::size_t maxLines, char* out,
                                     std::size_t room)
{
    in = in.substr(0, room); // no line grows
    const CharacterEntries e{in.data(),     in.size(),        p.replacementCharacters.data(), p.replacementCharacters.size(),
                             p.windowStart, p.windowStart + p.windowWidth, p.blockLineLimit,  maxLines,
                             p.settings.searchText[0]};
    ReplacedLines r;
    // Whole pieces serve a window from the first column; an LF searched is left to the line by
    // line way, which tells the line end's LF apart. Their first line's columns are checked per
    // piece: those of the lines after it are fewer than 64 and less than that first line's.
    const std::size_t columnLimit = std::min(e.lineLimit, e.windowLast);
    const bool wholePieces = e.windowStart == 0 && e.S != '\n' && e.entryCount < kPiece;
    char next[kPiece + 1];
    if (wholePieces) {
        std::memcpy(next, e.entries, e.entryCount);
        next[e.entryCount] = e.S;
    }
    for (std::size_t piece = 0; piece < e.n; piece += kPiece) {
        if (wholePieces && piece + kPiece < e.n && replaceInWholePiece(e, next, piece, columnLimit, out, r))
            continue;
        if (!replaceLineByLine(e, piece, out, r))
            break;
    }
    return r.result();
}

// Each line copied with as much of the append text as the cut length leaves, as the line form
// does. The benchmark's 500 MB run, one run each: 1269 MB/s line by line, 1960 in blocks (0.48 and
// 0.72 of cat in the same runs); cut to 25, 1380 and 1970.
BlockResult appendInBlock(const Prepared& p, std::string_view in, std::size_t maxLines, char* out, std::size_t room)
{
    BlockResult r;
    const char* const data = in.data();
    const std::size_t n = in.size();
    const char* const tail = p.paddedAppendText.data();
    const std::size_t tailSize = p.settings.appendText.size();
    const std::size_t cut = p.cutLength;
    std::size_t lineStart = 0;
    for (std::size_t piece = 0; piece < n; piece += kPiece) {
        for (std::uint64_t ends = maskOf(data + piece, '\r', std::min(kPiece, n - piece)); ends != 0; ends &= ends - 1) {
            const std::size_t at = piece + lowestBit(ends);
            if (at + 1 >= n || data[at + 1] != '\n')
                return r;
            const std::size_t length = at - lineStart;
            const std::size_t kept = std::min(length, cut);
            const std::size_t added = std::min(tailSize, cut - kept);
            if (kept + added + 2 > room - r.written)
                return r;
            r.written += copyRun(out + r.written, data + lineStart, kept);
            r.written += copyRun(out + r.written, tail, added);
            out[r.written] = '\r';
            out[r.written + 1] = '\n';
            r.written += 2;
            ++r.increment;
            ++r.lines;
            r.lineBytes += length;
            lineStart = at + 2;
            r.taken = lineStart;
            if (r.lines == maxLines)
                return r;
        }
    }
    return r;
}

// The forms that find S serve a search by bytes alone.
template <bool cutting>
BlockForm keepOrCutFor(const Prepared& p)
{
    if (!p.blocks || !p.searchByBytes())
        return nullptr;
    return p.search == Prepared::Search::OneCharacter ? keepOrCutAtCharacter<cutting> : keepOrCut<cutting>;
}

} // namespace

namespace inBlocks {

BlockForm replace(const Prepared& p)
{
    const bool served = p.blocks && p.searchByBytes() && p.singleCharacters && !p.replacementCharacters.empty();
    return served ? replaceCharactersInBlock : nullptr;
}

BlockForm deleteContaining(const Prepared& p)
{
    return keepOrCutFor<false>(p);
}

BlockForm deleteEmpty(const Prepared& p)
{
    return p.blocks ? deleteEmptyInBlock : nullptr;
}

BlockForm append(const Prepared& p)
{
    return p.blocks ? appendInBlock : nullptr;
}

BlockForm cutToEnd(const Prepared& p)
{
    return keepOrCutFor<true>(p);
}

} // namespace inBlocks

} // namespace linotvor
