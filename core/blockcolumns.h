#pragma once
// The columns of UTF-8 lines in the block forms: where a place of the search stands against the
// window, and where the cut falls. Where the line's bytes already tell (fewer bytes than the
// window's first column, or than its last), nothing is counted. Otherwise a 64-byte piece that
// holds only ASCII and two-byte characters (Cyrillic, Greek, most of Europe) has a mask of the
// bytes that begin its characters, and the characters before it are counted from piece to piece
// (RankedColumns): a place's column is then one bit count. A line that reaches into any other
// piece is left to LineColumns, which counts from its own start, by the same masks as far as they
// serve and by CharacterWindow, sixteen bytes at a time, past them. The block forms alone on
// 100 MB of the benchmark's UTF-8 file in memory (wide build, one core, best of seven, the two
// ways taking turns), MB/s with the masks asked from each line's start and with the carried
// count: deleting at columns 5 to 14 2500 and 3140, cutting there 2350 and 2950, replacing there
// 1130 and 2040, appending cut to 20 3460 and 3950. Walking sixteen bytes at a time alone made
// 1700 to 1730 for the first two and 1515 for the last.
#include "core/bytescan.h"
#include "core/utf8scan.h"
#include "core/isa.h"
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace linotvor {
inline namespace LINOTVOR_INSTRUCTIONS {

// The search window of one UTF-8 line in characters, counted only as far as a place asks and kept
// from place to place (places come in order): where it begins, and whether a text that ends at a
// character's end lies inside it. The counts stop before the place asked about, so they never
// pass the line's end; they read into the slack past the input.
struct CharacterWindow {
    static constexpr std::size_t npos = std::string_view::npos;
    const std::string_view in;
    const std::int64_t windowStart, windowWidth;
    std::size_t pos = 0; // counted from the line's start up to here
    std::int64_t counted = 0;
    std::size_t first = npos; // the window's first byte, once found
    std::size_t endPos = 0;   // counted from `first` up to here
    std::int64_t endCounted = 0;

    void newLine(std::size_t lineStart)
    {
        pos = endPos = lineStart;
        counted = endCounted = 0;
        first = windowStart == 0 ? lineStart : npos;
    }
    // Whether the window has begun by the character that begins at `at`.
    bool begunBy(std::size_t at)
    {
        if (first == npos) {
            std::int64_t passed = 0;
            pos = advanceUtf8Before(in.data(), pos, at, windowStart - counted, passed);
            counted += passed;
            if (counted < windowStart)
                return false;
            first = endPos = pos;
        }
        return at >= first;
    }
    // Whether [first, end) holds at most the window's width of characters; the window has begun.
    bool holds(std::size_t end)
    {
        if (end - first <= static_cast<std::size_t>(windowWidth)) // no more characters than bytes
            return true;
        std::int64_t passed = 0;
        endPos = advanceUtf8Before(in.data(), endPos, end, windowWidth - endCounted + 1, passed);
        endCounted += passed;
        return endCounted <= windowWidth;
    }
};

// The characters of one line counted from the masks of the 64-byte pieces it spans (pieces lie at
// multiples of 64 from the block's start), only when a place asks and only up to it, while every
// piece passed is simple (see simpleStarts64). The last piece's mask is kept: places come in order.
struct PieceColumns {
    static constexpr std::size_t npos = std::string_view::npos;
    const char* const data;
    const std::size_t n;
    std::size_t lineStart = 0;
    std::size_t countedTo = 0; // the line is counted up to here: its start, or where a piece begins
    std::int64_t base = 0;     // the characters of [lineStart, countedTo)
    bool known = true;         // whether every piece counted is simple
    std::size_t maskPiece = npos;
    std::uint64_t starts = 0; // of maskPiece, when simple
    bool simple = false;

    static std::size_t pieceOf(std::size_t at) { return at & ~std::size_t{63}; }

    void newLine(std::size_t start)
    {
        lineStart = countedTo = start;
        base = 0;
        known = true;
    }
    // The mask of the piece from `piece`; whether it is simple.
    bool load(std::size_t piece)
    {
        if (piece != maskPiece) {
            maskPiece = piece;
            const bool leadBefore = piece > 0 && utf8scan::isTwoByteLead(data[piece - 1]);
            simple = utf8scan::simpleStarts64(data + piece, std::min<std::size_t>(64, n - piece), leadBefore, starts);
        }
        return simple;
    }
    // The starts of the line in the piece from `piece`, loaded, before `end` where it lies inside.
    std::uint64_t lineStartsIn(std::size_t piece, std::size_t end) const
    {
        const std::uint64_t fromCounted = ~lowBits64(countedTo - piece);
        return starts & fromCounted & (end - piece < 64 ? lowBits64(end - piece) : ~std::uint64_t{0});
    }
    // The line's characters before `at` (at most n, and in no piece before one asked about
    // earlier in the line), into `column`; false where a piece on the way is not simple.
    bool columnOf(std::size_t at, std::int64_t& column)
    {
        for (;;) {
            const std::size_t piece = pieceOf(countedTo);
            if (!known || !load(piece))
                return known = false;
            if (pieceOf(at) == piece) {
                column = base + static_cast<std::int64_t>(bitCount64(lineStartsIn(piece, at)));
                return true;
            }
            base += static_cast<std::int64_t>(bitCount64(lineStartsIn(piece, npos)));
            countedTo = piece + 64;
        }
    }
    // Where the character of the line's `column` begins before `end` (at most n), else `end`;
    // `passed` gets the characters before that. False where a piece on the way is not simple.
    bool placeOf(std::int64_t column, std::size_t end, std::size_t& place, std::int64_t& passed)
    {
        for (;;) {
            const std::size_t piece = pieceOf(countedTo);
            if (!known || !load(piece))
                return known = false;
            const std::uint64_t here = lineStartsIn(piece, pieceOf(end) == piece ? end : npos);
            const auto count = static_cast<std::int64_t>(bitCount64(here));
            if (base + count > column) {
                place = piece + nthBit64(here, static_cast<std::size_t>(column - base));
                passed = column;
                return true;
            }
            if (pieceOf(end) == piece) {
                place = end;
                passed = base + count;
                return true;
            }
            base += count;
            countedTo = piece + 64;
        }
    }
};

// The characters of a block's UTF-8 lines counted from every 64-byte piece's mask of the bytes
// that begin them, the count carried from piece to piece: a place's column is the count before it
// less the count before its line, one bit count and no branch. A piece that is not simple (see
// simpleStarts64) ends the count: lines that reach into it are left to LineColumns, and the count
// begins again after it.
struct RankedColumns {
    const char* const data;
    const std::size_t n;
    std::size_t piece = 0;
    std::uint64_t starts = 0;   // of the piece
    std::int64_t pieceRank = 0; // the characters of [countsFrom, piece)
    std::size_t countsFrom = 0; // the first byte after the last piece that is not simple
    std::int64_t lineRank = 0;  // the characters of [countsFrom, the line's start)

    // The pieces are entered in order.
    [[gnu::always_inline]] void enter(std::size_t at)
    {
        pieceRank += static_cast<std::int64_t>(bitCount64(starts));
        piece = at;
        const bool leadBefore = at > 0 && utf8scan::isTwoByteLead(data[at - 1]);
        if (!utf8scan::simpleStarts64(data + at, std::min<std::size_t>(64, n - at), leadBefore, starts)) {
            // Each byte taken for a character, counted back from the piece's end, so that a line
            // that begins there has its own count whichever piece its line end lay in.
            starts = ~std::uint64_t{0};
            pieceRank = -64;
            countsFrom = at + 64;
        }
    }
    // The characters of [countsFrom, at), for `at` from the piece's start to its end.
    [[gnu::always_inline]] std::int64_t rankAt(std::size_t at) const
    {
        return pieceRank + static_cast<std::int64_t>(bitCount64(starts & lowBits64(at - piece)));
    }
    // A line begins at `start`, after the LF that ends the one before, in the piece or at its end.
    [[gnu::always_inline]] void lineBeginsAt(std::size_t start) { lineRank = rankAt(start - 1) + 1; }
    // Whether the count serves the line from `lineStart`, in the piece entered last.
    [[gnu::always_inline]] bool serves(std::size_t lineStart) const { return lineStart >= countsFrom; }
    // The column of the character at `at` in its line, where the count serves the line.
    [[gnu::always_inline]] std::int64_t columnOf(std::size_t at) const { return rankAt(at) - lineRank; }
    // Where a cut to `cut` characters falls in the line that ends at textEnd, where the count
    // serves the line and `endAt`, the byte of its end found in the piece, is textEnd or the LF
    // after a CR there (which may be the last piece's last byte): the first character left out, or
    // textEnd; `counted` gets the characters before it. npos where the cut falls in a piece before
    // this one.
    [[gnu::always_inline]] std::size_t cutOf(std::size_t textEnd, std::size_t endAt, std::int64_t cut,
                                             std::int64_t& counted) const
    {
        const std::int64_t length = columnOf(endAt) - static_cast<std::int64_t>(endAt - textEnd);
        if (length <= cut) {
            counted = length;
            return textEnd;
        }
        const std::int64_t rank = lineRank + cut - pieceRank; // of the first character left out, in the piece
        if (rank < 0)
            return std::string_view::npos;
        counted = cut;
        return piece + nthBit64(starts, static_cast<std::size_t>(rank));
    }
};

// A UTF-8 line's search window in the block forms: from the bytes where they tell, by the pieces'
// masks where they serve, by CharacterWindow where they do not. The places of a line are asked
// about in order.
struct LineColumns {
    CharacterWindow window;
    PieceColumns pieces;
    bool windowBegun = false; // whether `window` counts this line: only lines the masks do not serve

    LineColumns(std::string_view in, std::int64_t windowStart, std::int64_t windowWidth)
        : window{in, windowStart, windowWidth}, pieces{in.data(), in.size()}
    {
    }
    void newLine(std::size_t lineStart)
    {
        pieces.newLine(lineStart);
        windowBegun = false;
    }
    CharacterWindow& lineWindow()
    {
        if (!windowBegun) {
            window.newLine(pieces.lineStart);
            windowBegun = true;
        }
        return window;
    }
    // Whether the window has begun by the character that begins at `at`, inside the input. A
    // line has no more characters than bytes.
    [[gnu::always_inline]] bool begunBy(std::size_t at)
    {
        if (window.windowStart == 0)
            return true;
        if (static_cast<std::int64_t>(at - pieces.lineStart) < window.windowStart)
            return false;
        std::int64_t column = 0;
        return pieces.columnOf(at, column) ? column >= window.windowStart : lineWindow().begunBy(at);
    }
    // Whether the window holds [at, end), a text found in the line at a place where it has begun.
    [[gnu::always_inline]] bool holds(std::size_t at, std::size_t end)
    {
        if (static_cast<std::int64_t>(end - pieces.lineStart) <= window.windowStart + window.windowWidth)
            return true;
        std::int64_t column = 0;
        if (pieces.columnOf(end, column))
            return column - window.windowStart <= window.windowWidth;
        return lineWindow().begunBy(at) && window.holds(end);
    }
};

// A UTF-8 block's columns: from the count carried across pieces where it serves a line, from
// LineColumns, begun at the line's first question, where it does not. The forms choose between
// the two themselves, with the window's bounds in their own locals and, for one character, one
// count per place: asked through methods here that choose, the forms alone on 100 MB in memory
// made 2040-2130 MB/s replacing at columns 5 to 14 where they make 2250-2330, cutting there
// 2965-3080 against 3110-3190.
struct BlockColumns {
    RankedColumns ranks;
    LineColumns lines;
    std::size_t linesFrom = std::string_view::npos; // the line `lines` counts

    BlockColumns(std::string_view in, std::int64_t windowStart, std::int64_t windowWidth)
        : ranks{in.data(), in.size()}, lines{in, windowStart, windowWidth}
    {
    }
    LineColumns& of(std::size_t lineStart)
    {
        if (linesFrom != lineStart)
            lines.newLine(linesFrom = lineStart);
        return lines;
    }
};

// Where the cut of a UTF-8 line falls in the block forms: by the count carried across pieces
// where it serves the line and the cut lies in the piece where the line ends, else by the pieces'
// masks from the line's start where they serve, else by counting sixteen bytes at a time. The
// pieces are entered in order (ranks.enter) and each line's start told (ranks.lineBeginsAt).
struct CharacterCut {
    const std::int64_t cut;
    RankedColumns ranks;
    PieceColumns pieces;

    // Where the line [lineStart, textEnd), whose end is found at `endAt` in the piece entered
    // last, is cut: the first character left out, or textEnd; `counted` gets the characters
    // before it.
    std::size_t place(std::size_t lineStart, std::size_t textEnd, std::size_t endAt, std::int64_t& counted)
    {
        if (ranks.serves(lineStart))
            if (const std::size_t at = ranks.cutOf(textEnd, endAt, cut, counted); at != std::string_view::npos)
                return at;
        pieces.newLine(lineStart);
        std::size_t at = textEnd;
        if (!pieces.placeOf(cut, textEnd, at, counted))
            return advanceUtf8Before(pieces.data, lineStart, textEnd, cut, counted);
        return at;
    }
};

} // namespace LINOTVOR_INSTRUCTIONS
} // namespace linotvor
