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
#include "core/linetransformer.h"
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

namespace linotvor {

namespace {

constexpr std::size_t npos = std::string_view::npos;
constexpr std::size_t kPiece = 64;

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

} // namespace

void LineTransformer::prepareBlocks()
{
    if (characterCheck_ == CharacterCheck::Window) { // lines the window holds whole take the byte ways
        if (windowWidth_ < characterGrowth_)
            return;
        blockLineLimit_ = windowWidth_ - characterGrowth_;
    } else if (characterCheck_ == CharacterCheck::None) {
        blockLineLimit_ = std::numeric_limits<std::size_t>::max();
    } else {
        return;
    }
    const std::string_view S = settings_.searchText;
    // A search text with a CR is never found in a line, but could be found across a line end.
    const bool byBytes = wholeFirstSim_ && (search_ == Search::OneCharacter || search_ == Search::Exact)
                      && S.find('\r') == npos;
    switch (operationType_) {
    case opReplace:
        if (byBytes && step_ == &LineTransformer::replaceCharacters && !replacementCharacters_.empty())
            block_ = Block::ReplaceCharacters;
        break;
    case opDeleteContaining:
        if (byBytes)
            block_ = Block::DeleteContaining;
        break;
    case opCutToEnd:
        if (byBytes)
            block_ = Block::CutToEnd;
        break;
    case opDeleteEmpty: block_ = Block::DeleteEmpty; break;
    case opAppend:
        if (characterCheck_ == CharacterCheck::None) { // the cut, if any, counts bytes
            block_ = Block::Append;
            paddedAppendText_ = settings_.appendText;
            paddedAppendText_.append(kPiece, '\0');
        }
        break;
    default: break;
    }
}

BlockResult LineTransformer::transformBlock(std::string_view in, std::size_t maxLines, char* out, std::size_t room) const
{
    if (maxLines == 0 || in.empty())
        return {};
    if (block_ != Block::Append) // the others make no more bytes than they take
        in = in.substr(0, room);
    switch (block_) {
    case Block::Append: return appendInBlock(in, maxLines, out, room);
    case Block::ReplaceCharacters: return replaceCharactersInBlock(in, maxLines, out);
    case Block::DeleteEmpty: return deleteEmptyInBlock(in, maxLines, out);
    case Block::DeleteContaining:
    case Block::CutToEnd:
        return search_ == Search::OneCharacter ? keepOrCutAtCharacter(in, maxLines, out) : keepOrCut(in, maxLines, out);
    case Block::None: break;
    }
    return {};
}

// The block is copied as it is looked at, and each place of S in a line's window takes the next
// entry until the entries run out, as replaceCharacters does. Line by line in each 64 bytes, 14
// ns a line of the benchmark's data in memory; taking every place and line end in turn costs the
// same, and forms without a branch per place (a rank counted per place, the first four
// unrolled) 21 to 27 ns. 64 bytes whose lines all end inside the window in CR LF are made with
// one walk over their places, each place's rank in its line carried from the last and reset
// past a CR without a branch: the benchmark's run of four entries 1254 and 1296 MB/s before,
// 1499 and 1304 with it (two runs of best of five), all entries alike 1284 and 1159 before, 1468
// and 1292 with it; the run's own thread 0.41 s before, 0.34 to 0.37 with it. Ranks counted for
// all 16 bytes at once (running sums, a blend per run of equal entries) took 18 to 20 ns, also
// with AVX2, and eight places a round without a branch made the run a quarter slower.
BlockResult LineTransformer::replaceCharactersInBlock(std::string_view in, std::size_t maxLines, char* out) const
{
    // Everything in locals: a store through `out` could otherwise change any of them.
    const char* const data = in.data();
    const std::size_t n = in.size();
    const char* const entries = replacementCharacters_.data();
    const std::size_t entryCount = replacementCharacters_.size();
    const std::size_t windowStart = windowStart_;
    const std::size_t windowLast = windowStart_ + windowWidth_;
    const std::size_t lineLimit = blockLineLimit_;
    const char S = settings_.searchText[0];
    std::size_t lines = 0, lineBytes = 0, taken = 0, increment = 0;
    std::size_t lineStart = 0;
    std::size_t used = 0;   // entries taken in this line
    auto result = [&] { return BlockResult{lines, taken, lineBytes, taken, static_cast<std::int64_t>(increment)}; };
    // Every column of those 64 bytes inside the window: of their first line, at most
    // columnLimit; of the others, fewer than 64. An LF searched is left to the line by line loop,
    // which tells the line end's LF apart.
    const std::size_t columnLimit = std::min(lineLimit, windowLast);
    const bool inOneGo = windowStart == 0 && columnLimit >= kPiece && S != '\n' && entryCount < kPiece;
    // The character the next place takes after so many entries of its line: S itself when all
    // are taken.
    char next[kPiece + 1];
    if (inOneGo) {
        std::memcpy(next, entries, entryCount);
        next[entryCount] = S;
    }
    for (std::size_t piece = 0; piece < n; piece += kPiece) {
        if (inOneGo && piece + kPiece < n) {
            const Masks m = masksOf(data + piece, S, kPiece);
            const std::uint64_t lfs = maskOf(data + piece, '\n', kPiece);
            const std::size_t endCount = bitCount(m.ends);
            // Each CR followed by its LF, the block not full among them, the first line's columns
            // within both limits.
            if ((m.ends << 1 & ~lfs) == 0 && (m.ends >> 63 == 0 || data[piece + kPiece] == '\n')
                && lines + endCount < maxLines && piece + kPiece - lineStart <= columnLimit) {
                std::memcpy(out + piece, data + piece, kPiece);
                std::uint64_t endsAhead = m.ends;
                std::size_t rank = used;   // entries the place's line took before it
                std::size_t replaced = 0;
                for (std::uint64_t places = m.found; places != 0; places &= places - 1) {
                    const std::uint64_t place = places & (~places + 1);
                    const std::uint64_t passed = endsAhead & (place - 1);
                    endsAhead ^= passed;
                    rank &= static_cast<std::size_t>(passed != 0) - 1; // not a branch: a CR comes unforeseen
                    out[piece + lowestBit(place)] = next[rank];
                    replaced += rank < entryCount;
                    rank += rank < entryCount;
                }
                const std::size_t usedAfter = endsAhead ? 0 : rank;
                increment += used + replaced - usedAfter;
                used = usedAfter;
                if (m.ends != 0) {
                    lines += endCount;
                    taken = lineStart = piece + (63 - static_cast<std::size_t>(__builtin_clzll(m.ends))) + 2;
                    lineBytes = taken - 2 * lines;
                }
                continue;
            }
        }
        std::memcpy(out + piece, data + piece, kPiece);
        const Masks m = masksOf(data + piece, S, std::min(kPiece, n - piece));
        std::uint64_t ends = m.ends;
        // Not the LF of a line end that closed the last piece, when S is an LF.
        std::uint64_t found = lineStart > piece ? m.found & ~std::uint64_t{1} : m.found;
        for (;;) {
            const std::uint64_t end = ends & (~ends + 1); // the lowest CR, or none
            std::uint64_t inLine = end ? found & (end - 1) : found;
            found ^= inLine;
            for (; inLine != 0 && used < entryCount; inLine &= inLine - 1) {
                const std::size_t at = piece + lowestBit(inLine);
                if (const std::size_t column = at - lineStart; column >= windowStart && column < windowLast)
                    out[at] = entries[used++];
            }
            if (!end)
                break;
            const std::size_t at = piece + lowestBit(end);
            if (at + 1 >= n || data[at + 1] != '\n' || at - lineStart > lineLimit)
                return result();
            out[at + 1] = '\n'; // in the next piece, which may not be copied yet
            ++lines;
            lineBytes += at - lineStart;
            increment += used;
            taken = lineStart = at + 2;
            used = 0;
            if (lines == maxLines)
                return result();
            ends ^= end;
            found &= ~(end << 1); // the LF after the CR
        }
    }
    return result();
}

// Lines without S are copied in runs; a line with S is left out (deleting) or cut before it.
// Each place of S's first byte is looked at in turn: few where S is longer than one character.
BlockResult LineTransformer::keepOrCut(std::string_view in, std::size_t maxLines, char* out) const
{
    BlockResult r;
    const char* const data = in.data();
    const std::size_t n = in.size();
    const std::string_view S = settings_.searchText;
    const std::size_t windowLast = windowStart_ + windowWidth_;
    const bool cutting = block_ == Block::CutToEnd;
    std::size_t lineStart = 0;
    std::size_t runStart = 0;       // the first byte not yet put in out
    std::size_t found = npos;       // where S is in this line
    auto finish = [&] {
        r.written += copyRun(out + r.written, data + runStart, lineStart - runStart);
        r.taken = lineStart;
        return r;
    };
    for (std::size_t piece = 0; piece < n; piece += kPiece) {
        const Masks m = masksOf(data + piece, S[0], std::min(kPiece, n - piece));
        for (std::uint64_t events = m.ends | m.found; events != 0; events &= events - 1) {
            const std::size_t at = piece + lowestBit(events);
            if (m.ends >> (at - piece) & 1) {
                if (at + 1 >= n || data[at + 1] != '\n' || at - lineStart > blockLineLimit_)
                    return finish();
                if (found != npos) {
                    const std::size_t kept = cutting ? found : lineStart;
                    r.written += copyRun(out + r.written, data + runStart, kept - runStart);
                    if (cutting) {
                        out[r.written] = '\r';
                        out[r.written + 1] = '\n';
                        r.written += 2;
                    }
                    runStart = at + 2;
                    ++r.increment;
                    found = npos;
                }
                ++r.lines;
                r.lineBytes += at - lineStart;
                lineStart = at + 2;
                if (r.lines == maxLines)
                    return finish();
            } else if (found == npos && at >= lineStart) { // not the LF of the last line end
                const std::size_t column = at - lineStart;
                if (column < windowStart_ || column + S.size() > windowLast)
                    continue;
                // S has no CR: one running past `in` would hold the line's CR, or the line does
                // not end inside `in`.
                if (at + S.size() > n || std::memcmp(data + at + 1, S.data() + 1, S.size() - 1) != 0)
                    continue;
                found = at;
            }
        }
    }
    return finish();
}

// As keepOrCut for one character, line by line: the first place of S in a line's window is the
// lowest bit of the places between the window's start and the line's end. 10 ns a line of the
// benchmark's data in memory, where looking at every place in turn, as keepOrCut does, took 17.
BlockResult LineTransformer::keepOrCutAtCharacter(std::string_view in, std::size_t maxLines, char* out) const
{
    const char* const data = in.data();
    const std::size_t n = in.size();
    const std::size_t windowStart = windowStart_;
    const std::size_t windowLast = windowStart_ + windowWidth_;
    const std::size_t lineLimit = blockLineLimit_;
    const bool cutting = block_ == Block::CutToEnd;
    const char S = settings_.searchText[0];
    std::size_t lines = 0, lineBytes = 0, written = 0, increment = 0;
    std::size_t lineStart = 0;
    std::size_t runStart = 0;       // the first byte not yet put in out
    std::size_t found = npos;       // where S is in this line
    auto finish = [&] {
        written += copyRun(out + written, data + runStart, lineStart - runStart);
        return BlockResult{lines, lineStart, lineBytes, written, static_cast<std::int64_t>(increment)};
    };
    for (std::size_t piece = 0; piece < n; piece += kPiece) {
        const Masks m = masksOf(data + piece, S, std::min(kPiece, n - piece));
        std::uint64_t ends = m.ends;
        std::uint64_t places = m.found;
        for (;;) {
            const std::uint64_t end = ends & (~ends + 1); // the lowest CR, or none
            if (found == npos) {
                std::uint64_t inWindow = end ? places & (end - 1) : places;
                const std::size_t first = lineStart + windowStart; // the window's first byte
                if (first > piece)
                    inWindow &= first - piece >= kPiece ? 0 : ~std::uint64_t{0} << (first - piece);
                if (inWindow != 0) {
                    const std::size_t at = piece + lowestBit(inWindow);
                    if (at - lineStart < windowLast)
                        found = at;
                }
            }
            if (!end)
                break;
            const std::size_t at = piece + lowestBit(end);
            if (at + 1 >= n || data[at + 1] != '\n' || at - lineStart > lineLimit)
                return finish();
            if (found != npos) {
                const std::size_t kept = cutting ? found : lineStart;
                written += copyRun(out + written, data + runStart, kept - runStart);
                if (cutting) {
                    out[written] = '\r';
                    out[written + 1] = '\n';
                    written += 2;
                }
                runStart = at + 2;
                ++increment;
                found = npos;
            }
            ++lines;
            lineBytes += at - lineStart;
            lineStart = at + 2;
            if (lines == maxLines)
                return finish();
            ends ^= end;
            places &= ~((end << 1) - 1) << 1; // what is left after the CR and its LF
        }
    }
    return finish();
}

// Runs of lines that are not empty are copied as they are.
BlockResult LineTransformer::deleteEmptyInBlock(std::string_view in, std::size_t maxLines, char* out) const
{
    BlockResult r;
    const char* const data = in.data();
    const std::size_t n = in.size();
    std::size_t lineStart = 0;
    std::size_t runStart = 0;
    auto finish = [&] {
        r.written += copyRun(out + r.written, data + runStart, lineStart - runStart);
        r.taken = lineStart;
        return r;
    };
    for (std::size_t piece = 0; piece < n; piece += kPiece) {
        for (std::uint64_t ends = maskOf(data + piece, '\r', std::min(kPiece, n - piece)); ends != 0; ends &= ends - 1) {
            const std::size_t at = piece + lowestBit(ends);
            if (at + 1 >= n || data[at + 1] != '\n')
                return finish();
            if (at == lineStart) {
                r.written += copyRun(out + r.written, data + runStart, lineStart - runStart);
                runStart = at + 2;
                ++r.increment;
            }
            ++r.lines;
            r.lineBytes += at - lineStart;
            lineStart = at + 2;
            if (r.lines == maxLines)
                return finish();
        }
    }
    return finish();
}

// Each line copied with as much of the append text as the cut length leaves, as transform does.
// The benchmark's 500 MB run, one run each: 1269 MB/s line by line, 1960 in blocks (0.48 and
// 0.72 of cat in the same runs); cut to 25, 1380 and 1970.
BlockResult LineTransformer::appendInBlock(std::string_view in, std::size_t maxLines, char* out, std::size_t room) const
{
    BlockResult r;
    const char* const data = in.data();
    const std::size_t n = in.size();
    const char* const tail = paddedAppendText_.data();
    const std::size_t tailSize = settings_.appendText.size();
    const std::size_t cut = cutLength_;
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

} // namespace linotvor
