// Many short lines at once, for the operations that keep a line's bytes, drop some of them or
// append to them: 64 bytes at a time are looked at for both the line ends (CR LF; or LF, with or
// without a CR before it) and the places where the search text may begin, and the places found
// are handled in order. LF files took the line forms until these took their ends too: bench_text
// (one run, load 30) cutting to the end 349 MB/s before, 706 after; deleting lines containing 593
// and 761. Lines written unchanged are copied in
// runs, and a replacement of single characters is made in the copy itself, where the
// line-by-line way reads each line, copies it into a buffer of its own and then into the write
// buffer.
// The benchmark's 500 MB run, line by line and in blocks (best of three, same load): replacing
// 0.71 s and 0.40 s, deleting lines containing 0.36 and 0.26, deleting empty lines 0.34 and 0.27,
// cutting to the end 0.49 and 0.27, cutting at a text of three characters 0.50 and 0.25.
#include "core/blockcolumns.h"
#include "core/blockentries.h"
#include "core/bytescan.h"
#include "core/bytesearch.h"
#include "core/forms.h"
#include "core/utf8scan.h"
#include <algorithm>
#include <cstdint>
#include <cstring>

namespace linotvor {
inline namespace LINOTVOR_INSTRUCTIONS {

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

// How a block's lines end. CR LF: a CR followed by its LF inside the input, a lone CR ending the
// block. LF: every LF, with the CR before it when there is one; a lone CR stays in its line.
template <LineEnds E>
struct Ends {
    static constexpr char byte = E == LineEnds::CrLf ? '\r' : '\n'; // the byte the masks look for
    // Whether the end found at `at` is one the block takes.
    static bool whole(const char* data, std::size_t at, std::size_t n)
    {
        if constexpr (E == LineEnds::CrLf)
            return at + 1 < n && data[at + 1] == '\n';
        (void)data, (void)at, (void)n;
        return true;
    }
    // Where the text of the line from lineStart ends, for the end found at `at`.
    static std::size_t textEnd(const char* data, std::size_t lineStart, std::size_t at)
    {
        if constexpr (E == LineEnds::CrLf)
            return at;
        return at - static_cast<std::size_t>(at > lineStart && data[at - 1] == '\r');
    }
    // The first byte after the end found at `at`.
    static std::size_t next(std::size_t at) { return E == LineEnds::CrLf ? at + 2 : at + 1; }
};

// The line's own end, data[textEnd, next), after what was written: one or two bytes, two always
// copied, the second inside the slack when the end is one.
[[gnu::always_inline]] inline std::size_t copyEnd(char* to, const char* data, std::size_t textEnd, std::size_t next)
{
    to[0] = data[textEnd];
    to[1] = data[textEnd + 1];
    return next - textEnd;
}

struct Masks {
    std::uint64_t ends = 0;    // CR, or LF
    std::uint64_t found = 0;   // the places looked for
};

template <LineEnds E>
[[gnu::always_inline]] inline Masks masksOf(const char* p, char c, std::size_t count)
{
    return {maskOf(p, Ends<E>::byte, count), maskOf(p, c, count)};
}

// The places of the openings among the first `count` bytes (1 to 64).
[[gnu::always_inline]] inline std::uint64_t openingsOf(const Openings& openings, const char* p, std::size_t count)
{
    const std::uint64_t mask = openings.mask64(p);
    return count < kPiece ? mask & ((std::uint64_t{1} << count) - 1) : mask;
}

// How the places where the search text may begin are found.
enum class Places {
    Byte,     // every place of its one byte
    Pair,     // those of its first two bytes
    Openings, // those of the openings of a search regardless of case
};

// The line ends and the places among the first `count` bytes (1 to 64). For a pair, the masks of
// both bytes come from the same loads as the ends', and the second's is moved down by one: the
// byte after the 64 is read, inside the slack, where the openings' own mask loads the bytes
// again for each opening. The form alone on 100 MB of the benchmark's data in memory, " //"
// never found (best of seven, one core, load 13-17): deleting 4177 MB/s by the openings, 5252
// by the pair, cutting 4334 and 5077; in LF deleting 4536 and 5244, cutting 4399 and 5156.
template <LineEnds E, Places P>
[[gnu::always_inline]] inline Masks placesOf(const char* p, std::size_t count, char first, char second,
                                             const Openings& openings)
{
    std::uint64_t ends = 0, places = 0;
    if constexpr (P == Places::Pair) {
        std::uint64_t firsts = 0, seconds = 0;
#if defined(__AVX2__)
        const __m256i endBytes = _mm256_set1_epi8(Ends<E>::byte), firstBytes = _mm256_set1_epi8(first),
                      secondBytes = _mm256_set1_epi8(second);
        for (unsigned i = 0; i < kPiece; i += 32) {
            ends |= matchMask32(p + i, endBytes) << i;
            firsts |= matchMask32(p + i, firstBytes) << i;
            seconds |= matchMask32(p + i, secondBytes) << i;
        }
#else
        for (unsigned i = 0; i < kPiece; i += 16) {
            ends |= static_cast<std::uint64_t>(matchMask16(p + i, Ends<E>::byte)) << i;
            firsts |= static_cast<std::uint64_t>(matchMask16(p + i, first)) << i;
            seconds |= static_cast<std::uint64_t>(matchMask16(p + i, second)) << i;
        }
#endif
        places = firsts & (seconds >> 1 | static_cast<std::uint64_t>(p[kPiece] == second) << 63);
    } else {
        ends = matchMask64(p, Ends<E>::byte);
        places = P == Places::Byte ? matchMask64(p, first) : openings.mask64(p);
    }
    if (count < kPiece) {
        const std::uint64_t within = (std::uint64_t{1} << count) - 1;
        ends &= within;
        places &= within;
    }
    return {ends, places};
}

// A copy of the short runs a block makes: whole sixteen-byte pieces, which may read and write up
// to 15 bytes past the ends, inside the slack. Lines of ~30 bytes make most runs that short.
// Returns the bytes copied.
[[gnu::always_inline]] inline std::size_t copyRun(char* to, const char* from, std::size_t size)
{
    if (size > kPiece) {
        std::memcpy(to, from, size);
        return size;
    }
    for (std::size_t i = 0; i < size; i += 16)
        std::memcpy(to + i, from + i, 16);
    return size;
}

[[gnu::always_inline]] inline std::size_t lowestBit(std::uint64_t mask)
{
    return static_cast<std::size_t>(__builtin_ctzll(mask));
}

// The forms that keep a line, drop it or cut it short: lines kept whole are copied in runs, and
// each line end is taken here. A local of the form, so that its fields live in registers.
template <LineEnds E, bool cutting>
struct KeptRuns {
    using End = Ends<E>;
    const char* const data;
    const std::size_t n;
    char* const out;
    const std::size_t lineLimit;
    const std::size_t maxLines;
    std::size_t lines = 0, lineBytes = 0, written = 0, increment = 0;
    std::size_t lineStart = 0;
    std::size_t runStart = 0;   // the first byte not yet put in out

    // The line ends at `at`; `changed` is where it is cut (the line itself is dropped when not
    // cutting), npos to keep it. False when the block ends before the line (it does not end
    // inside the input as the convention's lines end, or it is too long) or with it (the block is
    // full).
    [[gnu::always_inline]] bool endLine(std::size_t at, std::size_t changed)
    {
        if (!End::whole(data, at, n) || at - lineStart > lineLimit)
            return false;
        const std::size_t textEnd = End::textEnd(data, lineStart, at);
        const std::size_t next = End::next(at);
        if (changed != npos) {
            written += copyRun(out + written, data + runStart, (cutting ? changed : lineStart) - runStart);
            if constexpr (cutting)
                written += copyEnd(out + written, data, textEnd, next);
            runStart = next;
            ++increment;
        }
        ++lines;
        lineBytes += textEnd - lineStart;
        lineStart = next;
        return lines < maxLines;
    }

    // The lines that end at the `ends` of the 64 bytes from `piece`, none of them changed, taken
    // at once: their count, bytes and end from the masks. False, with nothing done, where one of
    // them would end the block (see endLine); the line-by-line way then takes them. Beside the
    // pair's figures (see placesOf), the same runs with it: deleting 9211 MB/s, cutting 9051; in
    // LF 7338 and 6976. In the whole run (perf) the form is then 7% of the reading thread's time.
    [[gnu::always_inline]] bool keepAll(std::size_t piece, std::uint64_t ends)
    {
        const std::size_t count = bitCount64(ends);
        const std::size_t last = piece + 63 - static_cast<std::size_t>(__builtin_clzll(ends));
        // Every line here is at most as long as the one from lineStart to the last end.
        if (lines + count >= maxLines || last - lineStart > lineLimit)
            return false;
        std::size_t endBytes = 2 * count;
        if constexpr (E == LineEnds::CrLf) { // each CR followed by its LF, the last one's inside the input
            if ((ends & ~matchMask64(data + piece + 1, '\n')) != 0 || last + 1 >= n)
                return false;
        } else { // the LFs with a CR before them, the CR before these 64 bytes included
            const std::uint64_t crsBefore = matchMask64(data + piece, '\r') << 1
                                            | static_cast<std::uint64_t>(piece > 0 && data[piece - 1] == '\r');
            endBytes = count + bitCount64(crsBefore & ends);
        }
        const std::size_t next = End::next(last);
        lines += count;
        lineBytes += next - lineStart - endBytes;
        lineStart = next;
        return true;
    }

    // Whether the line that ends at `at` is empty.
    bool empty(std::size_t at) const { return End::textEnd(data, lineStart, at) == lineStart; }

    BlockResult finish()
    {
        written += copyRun(out + written, data + runStart, lineStart - runStart);
        return {lines, lineStart, lineBytes, written, static_cast<std::int64_t>(increment)};
    }
};

// Lines with S are left out (deleting) or cut before it, line by line: the places where S may
// begin between the window's start and the line's end are confirmed in turn, and the first
// confirmed is S's. For one character every place of its byte is S: 10 ns a line of the
// benchmark's data in memory, where looking at every place and line end in turn took 17. Longer
// texts took that way until they were looked for at their openings (core/bytesearch.h), their
// first two bytes, or each case of the first character regardless of case; the places of the
// first byte alone are many in Cyrillic UTF-8, where every other byte is D0 or D1.
template <LineEnds E, bool cutting, bool characters, Places P, class Confirm>
BlockResult keepOrCut(const Prepared& p, std::string_view in, std::size_t maxLines, char* out, std::size_t room,
                      Confirm&& confirm)
{
    using End = Ends<E>;
    in = in.substr(0, room); // no line grows
    KeptRuns<E, cutting> runs{in.data(), in.size(), out, p.blockLineLimit, maxLines};
    const char* const data = in.data();
    const std::size_t n = in.size();
    const std::size_t windowStart = p.windowStart;
    const std::size_t windowLast = p.windowStart + p.windowWidth;
    const std::string_view S = p.settings.searchText;
    const std::size_t size = S.size();
    const char firstByte = S[0], secondByte = size > 1 ? S[1] : '\0';
    const Openings& openings = p.caseSearch ? p.caseSearch->openings() : p.openings;
    BlockColumns columns{in, static_cast<std::int64_t>(p.windowStart), static_cast<std::int64_t>(p.windowWidth)};
    RankedColumns& ranks = columns.ranks;
    const auto windowFirst = static_cast<std::int64_t>(p.windowStart);
    const auto windowWidth = static_cast<std::int64_t>(p.windowWidth);
    std::size_t found = npos;   // where S is in this line
    for (std::size_t piece = 0; piece < n; piece += kPiece) {
        const Masks m = placesOf<E, P>(data + piece, std::min(kPiece, n - piece), firstByte, secondByte, openings);
        std::uint64_t ends = m.ends;
        std::uint64_t places = m.found;
        if constexpr (characters)
            ranks.enter(piece);
        // No place here, none before in the line: every line that ends here is kept as it is.
        if (places == 0 && found == npos && ends != 0 && runs.keepAll(piece, ends)) {
            if constexpr (characters)
                ranks.lineBeginsAt(runs.lineStart);
            continue;
        }
        for (;;) {
            const std::uint64_t end = ends & (~ends + 1); // the lowest end, or none
            if (found == npos) {
                std::uint64_t inWindow = end ? places & (end - 1) : places;
                // The window's first byte; in UTF-8 the first it may be, as no character is
                // shorter than a byte, the window's counted per place.
                const std::size_t first = runs.lineStart + windowStart;
                if (first > piece)
                    inWindow &= first - piece >= kPiece ? 0 : ~std::uint64_t{0} << (first - piece);
                for (; inWindow != 0; inWindow &= inWindow - 1) {
                    const std::size_t at = piece + lowestBit(inWindow);
                    if constexpr (characters) {
                        if (ranks.serves(runs.lineStart)) {
                            if (ranks.columnOf(at) < windowFirst || !confirm(at))
                                continue;
                            const std::size_t textEnd = at + size;
                            if (textEnd - runs.lineStart > windowLast) {
                                const bool holds = textEnd <= piece + kPiece
                                                       ? ranks.columnOf(textEnd) - windowFirst <= windowWidth
                                                       : columns.of(runs.lineStart).holds(at, textEnd);
                                if (!holds)
                                    break;
                            }
                        } else {
                            LineColumns& line = columns.of(runs.lineStart);
                            if (!line.begunBy(at) || !confirm(at))
                                continue;
                            if (!line.holds(at, at + size))
                                break;
                        }
                        found = at;
                        break;
                    } else {
                        if (at - runs.lineStart + size > windowLast)
                            break;
                        if (confirm(at)) {
                            found = at;
                            break;
                        }
                    }
                }
            }
            if (!end)
                break;
            const std::size_t at = piece + lowestBit(end);
            if (!runs.endLine(at, found))
                return runs.finish();
            found = npos;
            if constexpr (characters)
                ranks.lineBeginsAt(runs.lineStart);
            ends ^= end;
            places &= ~((end << 1) - 1) << (End::next(at) - at - 1); // what is left after the end
        }
    }
    return runs.finish();
}

// The confirmation of a place for the search: none for one character, the rest of S for an exact
// text (its openings are its first two bytes), the case rules regardless of case.
template <LineEnds E, bool cutting, bool characters>
BlockResult keepOrCutFound(const Prepared& p, std::string_view in, std::size_t maxLines, char* out, std::size_t room)
{
    const std::string_view S = p.settings.searchText;
    const std::size_t n = std::min(in.size(), room);
    if (p.search == Prepared::Search::OneCharacter)
        return keepOrCut<E, cutting, characters, Places::Byte>(p, in, maxLines, out, room, [](std::size_t) { return true; });
    if (p.search == Prepared::Search::IgnoringCase)
        return keepOrCut<E, cutting, characters, Places::Openings>(p, in, maxLines, out, room, [&](std::size_t at) {
            return at + S.size() <= n && p.caseSearch->matchesAt(in.substr(0, n), at);
        });
    return keepOrCut<E, cutting, characters, Places::Pair>(p, in, maxLines, out, room, [&](std::size_t at) {
        return at + S.size() <= n && std::memcmp(in.data() + at + 2, S.data() + 2, S.size() - 2) == 0;
    });
}

// Runs of lines that are not empty are copied as they are.
template <LineEnds E>
BlockResult deleteEmptyInBlock(const Prepared&, std::string_view in, std::size_t maxLines, char* out, std::size_t room)
{
    in = in.substr(0, room); // no line grows
    KeptRuns<E, false> runs{in.data(), in.size(), out, npos, maxLines};
    const std::size_t n = in.size();
    for (std::size_t piece = 0; piece < n; piece += kPiece) {
        for (std::uint64_t ends = maskOf(in.data() + piece, Ends<E>::byte, std::min(kPiece, n - piece)); ends != 0;
             ends &= ends - 1) {
            const std::size_t at = piece + lowestBit(ends);
            if (!runs.endLine(at, runs.empty(at) ? at : npos))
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
    std::size_t lines = 0, taken = 0, endBytes = 0, increment = 0;
    std::size_t lineStart = 0;
    std::size_t used = 0;   // entries taken in this line

    BlockResult result() const
    {
        return {lines, taken, taken - endBytes, taken, static_cast<std::int64_t>(increment)};
    }
};

// 64 bytes whose lines all end inside them, the first one's columns within the window and the
// line limit, without filling the block: one walk over their places, each place's rank in its
// line carried from the last and reset past a line end without a branch, the character it takes
// looked up in `next` (the entries, then S itself for a place past them). False, with nothing
// done, for 64 bytes that are not so. Against taking these 64 bytes line by line, the benchmark's
// run of four entries 1499 and 1304 MB/s (two runs of best of five) where line by line made 1254
// and 1296, and the run's own thread 0.34 to 0.37 s where it took 0.41.
template <LineEnds E>
[[gnu::always_inline]] inline bool replaceInWholePiece(const CharacterEntries& e, const char* next, std::size_t piece,
                                                       std::size_t columnLimit, char* out, ReplacedLines& r)
{
    const char* const data = e.data;
    const Masks m = masksOf<E>(data + piece, e.S, kPiece);
    const std::size_t endCount = bitCount64(m.ends);
    std::size_t endBytes = 2 * endCount;
    if constexpr (E == LineEnds::CrLf) {
        // A CR at the last byte has its LF in the next 64 bytes, inside the input: piece + kPiece < n.
        const std::uint64_t lfs = maskOf(data + piece, '\n', kPiece);
        if ((m.ends << 1 & ~lfs) != 0 || (m.ends >> 63 != 0 && data[piece + kPiece] != '\n'))
            return false;
    } else { // the ends with a CR before their LF, the CR before these 64 bytes included
        const std::uint64_t crs = maskOf(data + piece, '\r', kPiece);
        endBytes = endCount + bitCount64((crs << 1 | static_cast<std::uint64_t>(piece > 0 && data[piece - 1] == '\r')) & m.ends);
    }
    if (r.lines + endCount >= e.maxLines || piece + kPiece - r.lineStart > columnLimit)
        return false;
    std::memcpy(out + piece, data + piece, kPiece);
    std::uint64_t endsAhead = m.ends;
    std::size_t rank = r.used;   // entries the place's line took before it
    std::size_t replaced = 0;
    for (std::uint64_t places = m.found; places != 0; places &= places - 1) {
        const std::uint64_t place = places & (~places + 1);
        const std::uint64_t passed = endsAhead & (place - 1);
        endsAhead ^= passed;
        rank &= static_cast<std::size_t>(passed != 0) - 1; // not a branch: a line end comes unforeseen
        out[piece + lowestBit(place)] = next[rank];
        replaced += rank < e.entryCount;
        rank += rank < e.entryCount;
    }
    const std::size_t usedAfter = endsAhead ? 0 : rank;
    r.increment += r.used + replaced - usedAfter;
    r.used = usedAfter;
    if (m.ends != 0) {
        r.lines += endCount;
        r.endBytes += endBytes;
        r.taken = r.lineStart = Ends<E>::next(piece + (63 - static_cast<std::size_t>(__builtin_clzll(m.ends))));
    }
    return true;
}

// Up to 64 bytes line by line: each place of S in a line's window takes the next entry until the
// entries run out, as the line form does. 14 ns a line of the benchmark's data in memory; taking
// every place and line end in turn costs the same, and forms without a branch per place (a rank
// counted per place, the first four unrolled) 21 to 27 ns. False when the block ends.
template <LineEnds E, bool characters>
[[gnu::always_inline]] inline bool replaceLineByLine(const CharacterEntries& e, std::size_t piece, char* out,
                                                     ReplacedLines& r, BlockColumns& columns)
{
    using End = Ends<E>;
    const char* const data = e.data;
    std::memcpy(out + piece, data + piece, kPiece);
    const Masks m = masksOf<E>(data + piece, e.S, std::min(kPiece, e.n - piece));
    std::uint64_t ends = m.ends;
    std::uint64_t found = m.found;
    for (;;) {
        const std::uint64_t end = ends & (~ends + 1); // the lowest end, or none
        std::uint64_t inLine = end ? found & (end - 1) : found;
        found ^= inLine;
        // The window's bytes in the line; the LF of the last line end, an S when S is an LF, lies
        // before the line.
        const std::size_t first = r.lineStart + e.windowStart;
        const std::size_t last = r.lineStart + e.windowLast;
        const auto windowFirst = static_cast<std::int64_t>(e.windowStart);
        const auto windowEnd = static_cast<std::int64_t>(e.windowLast); // S is one character
        for (; inLine != 0 && r.used < e.entryCount; inLine &= inLine - 1) {
            const std::size_t at = piece + lowestBit(inLine);
            if constexpr (characters) {
                if (at < first) // no character is shorter than a byte
                    continue;
                if (columns.ranks.serves(r.lineStart)) {
                    const std::int64_t column = columns.ranks.columnOf(at);
                    if (column < windowFirst)
                        continue;
                    if (column >= windowEnd)
                        break;
                } else {
                    LineColumns& line = columns.of(r.lineStart);
                    if (!line.begunBy(at))
                        continue;
                    if (!line.holds(at, at + 1))
                        break;
                }
                out[at] = e.entries[r.used++];
            } else if (at >= first && at < last) {
                out[at] = e.entries[r.used++];
            }
        }
        if (!end)
            return true;
        const std::size_t at = piece + lowestBit(end);
        if (!End::whole(data, at, e.n) || at - r.lineStart > e.lineLimit)
            return false;
        if constexpr (E == LineEnds::CrLf)
            out[at + 1] = '\n'; // in the next piece, which may not be copied yet
        const std::size_t after = End::next(at);
        ++r.lines;
        r.endBytes += after - End::textEnd(data, r.lineStart, at);
        r.increment += r.used;
        r.taken = r.lineStart = after;
        r.used = 0;
        if constexpr (characters)
            columns.ranks.lineBeginsAt(after);
        if (r.lines == e.maxLines)
            return false;
        ends ^= end;
    }
}

// The block is copied as it is looked at, and each place of S in a line's window takes the next
// entry until the entries run out, as the line form does.
template <LineEnds E, bool characters>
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
    // UTF-8 lines count their window's characters; whole pieces, whose bytes lie inside the
    // window, hold no more characters than bytes.
    BlockColumns columns{in, static_cast<std::int64_t>(p.windowStart), static_cast<std::int64_t>(p.windowWidth)};
    for (std::size_t piece = 0; piece < e.n; piece += kPiece) {
        if constexpr (characters)
            columns.ranks.enter(piece);
        if (wholePieces && piece + kPiece < e.n && replaceInWholePiece<E>(e, next, piece, columnLimit, out, r)) {
            if (characters && r.lineStart > piece) // a line ended here
                columns.ranks.lineBeginsAt(r.lineStart);
            continue;
        }
        if (!replaceLineByLine<E, characters>(e, piece, out, r, columns))
            break;
    }
    return r.result();
}

// Each line copied with as much of the append text as the cut length leaves, as the line form
// does, before its own end. The benchmark's 500 MB run, one run each: 1269 MB/s line by line, 1960
// in blocks (0.48 and 0.72 of cat in the same runs); cut to 25, 1380 and 1970.
template <LineEnds E, bool characters>
BlockResult appendInBlock(const Prepared& p, std::string_view in, std::size_t maxLines, char* out, std::size_t room)
{
    using End = Ends<E>;
    BlockResult r;
    const char* const data = in.data();
    const std::size_t n = in.size();
    const char* const tail = p.paddedAppendText.data();
    const std::size_t tailSize = p.settings.appendText.size();
    const std::size_t cut = p.cutLength;
    std::size_t lineStart = 0;
    CharacterCut characterCut{static_cast<std::int64_t>(cut), {data, n}, {data, n}};
    for (std::size_t piece = 0; piece < n; piece += kPiece) {
        if constexpr (characters)
            characterCut.ranks.enter(piece);
        for (std::uint64_t ends = maskOf(data + piece, End::byte, std::min(kPiece, n - piece)); ends != 0; ends &= ends - 1) {
            const std::size_t at = piece + lowestBit(ends);
            if (!End::whole(data, at, n))
                return r;
            const std::size_t textEnd = End::textEnd(data, lineStart, at);
            const std::size_t after = End::next(at);
            const std::size_t length = textEnd - lineStart;
            std::size_t kept = std::min(length, cut);
            std::size_t added = std::min(tailSize, cut - kept);
            // The cut counts UTF-8 characters, of the line and then of the text, where the bytes
            // could pass it.
            if (characters && length + tailSize > cut) {
                std::int64_t counted = 0;
                kept = characterCut.place(lineStart, textEnd, at, counted) - lineStart;
                added = kept < length ? 0
                                      : advanceUtf8(p.settings.appendText, 0, static_cast<std::int64_t>(cut) - counted, counted);
            }
            if (kept + added + (after - textEnd) > room - r.written)
                return r;
            r.written += copyRun(out + r.written, data + lineStart, kept);
            r.written += copyRun(out + r.written, tail, added);
            r.written += copyEnd(out + r.written, data, textEnd, after);
            ++r.increment;
            ++r.lines;
            r.lineBytes += length;
            lineStart = after;
            if constexpr (characters)
                characterCut.ranks.lineBeginsAt(after);
            r.taken = lineStart;
            if (r.lines == maxLines)
                return r;
        }
    }
    return r;
}

// Every occurrence of a text replaced by one entry, sed's s/S/R/g: each line's occurrences left to
// right, none inside the one before it, all of them in the window (the line limit keeps the line
// with its first replacement inside it). The places where S may begin and the line ends are
// looked at 64 bytes at a time; the bytes between replacements are copied in runs that may span
// lines, and the entry put in between. A line whose replacements would pass the room ends the
// block before it, as does one the block does not take. Against the search of occurrences line by
// line, the benchmark's 500 MB run (taskset -c 12-14, best of three, the two builds one after the
// other, load 15 to 6): "/" by ", " 319 MB/s line by line, 855 in blocks (sed s///g 68 and 78);
// by nothing 368 and 1019; "lib" by "LIBRARY" 264 and 1024.
template <LineEnds E, bool oneCharacter>
BlockResult replaceEveryInBlock(const Prepared& p, std::string_view in, std::size_t maxLines, char* out, std::size_t room)
{
    using End = Ends<E>;
    const char* const data = in.data();
    const std::size_t n = in.size();
    const std::string_view S = p.settings.searchText;
    const char* const entry = p.paddedEntry.data(); // copied in whole pieces, as runs are
    const std::size_t entrySize = p.settings.replacements.front().size();
    const std::size_t size = S.size();
    const std::size_t lineLimit = p.windowWidth - entrySize;
    BlockResult r;
    std::size_t lineStart = 0;
    std::size_t runStart = 0; // the first byte not yet put in out: before it, all is written
    // Where this line's replacements began: a line that would pass the room is undone from here.
    std::size_t lineWritten = 0, lineRunStart = 0;
    std::int64_t lineIncrement = 0;
    auto fits = [&](std::size_t bytes) { return bytes <= room - r.written; };
    auto finish = [&]() {
        r.written += copyRun(out + r.written, data + runStart, lineStart - runStart);
        r.taken = lineStart;
        return r;
    };
    auto undoLine = [&]() {
        r.written = lineWritten;
        runStart = lineRunStart;
        r.increment = lineIncrement;
        return finish();
    };
    for (std::size_t piece = 0; piece < n; piece += kPiece) {
        const std::size_t count = std::min(kPiece, n - piece);
        std::uint64_t ends = maskOf(data + piece, End::byte, count);
        std::uint64_t places = oneCharacter ? maskOf(data + piece, S[0], count) : openingsOf(p.openings, data + piece, count);
        for (;;) {
            const std::uint64_t end = ends & (~ends + 1); // the lowest end, or none
            for (std::uint64_t inLine = end ? places & (end - 1) : places; inLine != 0; inLine &= inLine - 1) {
                const std::size_t at = piece + lowestBit(inLine);
                if (at < runStart) // inside the occurrence just replaced
                    continue;
                if constexpr (!oneCharacter) // S holds no line end's byte: a match ends in its line
                    if (at + size > n || std::memcmp(data + at + 2, S.data() + 2, size - 2) != 0)
                        continue;
                if (!fits(at - runStart + entrySize) || at - lineStart > lineLimit)
                    return undoLine();
                r.written += copyRun(out + r.written, data + runStart, at - runStart);
                r.written += copyRun(out + r.written, entry, entrySize);
                runStart = at + size;
                ++r.increment;
            }
            if (!end)
                break;
            const std::size_t at = piece + lowestBit(end);
            const std::size_t next = End::next(at);
            if (!End::whole(data, at, n) || at - lineStart > lineLimit || !fits(next - runStart))
                return undoLine();
            ++r.lines;
            r.lineBytes += End::textEnd(data, lineStart, at) - lineStart;
            lineStart = next;
            lineWritten = r.written;
            lineRunStart = runStart;
            lineIncrement = r.increment;
            if (r.lines == maxLines)
                return finish();
            ends ^= end;
            places &= ~((end << 1) - 1); // what is left after the end
        }
    }
    return undoLine(); // the last line does not end inside the input
}

// The form for the run's line ends, and for whether it counts UTF-8 characters.
template <template <LineEnds, bool> class Form>
BlockForm formFor(const Prepared& p)
{
    const bool lf = p.settings.convention.lineEnds == LineEnds::Lf;
    if (p.blockCounts)
        return lf ? Form<LineEnds::Lf, true>::form : Form<LineEnds::CrLf, true>::form;
    return lf ? Form<LineEnds::Lf, false>::form : Form<LineEnds::CrLf, false>::form;
}

template <LineEnds E, bool characters>
struct Deleting {
    static constexpr BlockForm form = keepOrCutFound<E, false, characters>;
};
template <LineEnds E, bool characters>
struct Cutting {
    static constexpr BlockForm form = keepOrCutFound<E, true, characters>;
};
template <LineEnds E, bool>
struct DeletingEmpty {
    static constexpr BlockForm form = deleteEmptyInBlock<E>;
};
template <LineEnds E, bool characters>
struct Replacing {
    static constexpr BlockForm form = replaceCharactersInBlock<E, characters>;
};
template <LineEnds E, bool characters>
struct Appending {
    static constexpr BlockForm form = appendInBlock<E, characters>;
};

// The form for the settings, or none.
namespace entry {

BlockForm replace(const Prepared& p)
{
    const bool served = p.blocks && p.searchByBytes() && p.singleCharacters && !p.replacementCharacters.empty();
    return served ? formFor<Replacing>(p) : nullptr;
}

BlockForm replaceEvery(const Prepared& p)
{
    const std::string_view S = p.settings.searchText;
    const bool served = !p.plainOnly && !p.settings.regex && p.settings.everyOccurrence && p.settings.replacements.size() == 1
                        && p.windowStart == 0 && p.wholeFirstSim && (p.search == Prepared::Search::OneCharacter || p.search == Prepared::Search::Exact)
                        && S.find_first_of("\r\n") == std::string_view::npos && p.windowWidth > p.settings.replacements.front().size();
    if (!served)
        return nullptr;
    const bool lf = p.settings.convention.lineEnds == LineEnds::Lf;
    if (p.search == Prepared::Search::OneCharacter)
        return lf ? replaceEveryInBlock<LineEnds::Lf, true> : replaceEveryInBlock<LineEnds::CrLf, true>;
    return lf ? replaceEveryInBlock<LineEnds::Lf, false> : replaceEveryInBlock<LineEnds::CrLf, false>;
}

BlockForm deleteContaining(const Prepared& p)
{
    return p.blocks && p.searchByBytes() ? formFor<Deleting>(p) : nullptr;
}

BlockForm deleteEmpty(const Prepared& p)
{
    return p.blocks ? formFor<DeletingEmpty>(p) : nullptr;
}

BlockForm append(const Prepared& p)
{
    return p.blocks ? formFor<Appending>(p) : nullptr;
}

BlockForm cutToEnd(const Prepared& p)
{
    return p.blocks && p.searchByBytes() ? formFor<Cutting>(p) : nullptr;
}

} // namespace entry

} // namespace
} // namespace LINOTVOR_INSTRUCTIONS

#if LINOTVOR_WIDE_INSTRUCTIONS
extern const BlockEntries wideBlockEntries
#else
extern const BlockEntries portableBlockEntries
#endif
    = {.replace = entry::replace,
       .replaceEvery = entry::replaceEvery,
       .deleteContaining = entry::deleteContaining,
       .deleteEmpty = entry::deleteEmpty,
       .append = entry::append,
       .cutToEnd = entry::cutToEnd};

} // namespace linotvor
