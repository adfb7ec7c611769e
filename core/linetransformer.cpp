// The line operations without allocating per line: the search window and the cut length are
// worked out once, one step per operation is chosen, searches run on views, and replacements
// are made in a buffer kept from line to line.
#include "core/linetransformer.h"
#include "core/bytescan.h"
#include "core/casefold.h"
#include "core/failure.h"
#include "core/numbers.h"
#include <algorithm>
#include <cstring>

namespace linotvor {

namespace {

constexpr std::size_t npos = std::string_view::npos;

// Replaces out[at, at + count) by r, in place while the capacity allows; r is not part of out.
void splice(std::string& out, std::size_t at, std::size_t count, std::string_view r)
{
    const std::size_t size = out.size();
    const std::size_t tail = size - at - count;
    if (r.size() <= count) {
        char* data = out.data();
        std::memcpy(data + at, r.data(), r.size());
        if (r.size() < count) {
            std::memmove(data + at + r.size(), data + at + count, tail);
            out.resize(size - (count - r.size()));
        }
        return;
    }
    out.resize(size + (r.size() - count));
    char* data = out.data();
    std::memmove(data + at + r.size(), data + at + count, tail);
    std::memcpy(data + at, r.data(), r.size());
}

// Index of the first S (not empty) in data[from, end), or npos: memchr finds the first
// character, and only there is the rest compared.
std::size_t findExact(const char* data, std::size_t from, std::size_t end, std::string_view S)
{
    if (end < from + S.size())
        return npos;
    const char* p = data + from;
    const char* const last = data + end - S.size(); // the last place S can start
    for (;;) {
        p = static_cast<const char*>(std::memchr(p, S[0], static_cast<std::size_t>(last - p) + 1));
        if (!p)
            return npos;
        if (S.size() == 1 || std::memcmp(p + 1, S.data() + 1, S.size() - 1) == 0)
            return static_cast<std::size_t>(p - data);
        if (p++ == last)
            return npos;
    }
}

// memcpy, also for an empty text, whose data may be null.
void copyText(char* to, std::string_view from)
{
    if (!from.empty())
        std::memcpy(to, from.data(), from.size());
}

} // namespace

LineTransformer::LineTransformer(OperationType operationType, const LineSettings& settings)
    : operationType_(operationType), settings_(settings)
{
    const std::string_view S = settings_.searchText;
    // Settings that make a primitive fail stay with TransformLine, which fails at the same line
    // and step as the plain operation.
    const bool prepared = resumeStep([&] {
        if (operationType_ == opReplace || operationType_ == opDeleteContaining || operationType_ == opCutToEnd) {
            const auto W = RoundToWhole<std::int32_t>(settings_.FirstSim);
            const auto N = RoundToWhole<std::int32_t>(settings_.LenLine);
            if (W < 1 || N < 0)
                throw Failure("search window outside the line");
            windowStart_ = static_cast<std::size_t>(W - 1);
            windowWidth_ = static_cast<std::size_t>(N);
            wholeFirstSim_ = static_cast<double>(settings_.FirstSim) == W;
        }
        if (operationType_ == opAppend && settings_.cutEnabled && !settings_.cutLength.empty()) {
            const std::int64_t length = RoundToWhole(TextToNumber(settings_.cutLength));
            if (length < 0)
                throw Failure("negative cut length");
            cutLength_ = static_cast<std::size_t>(length);
        }
    });
    search_ = S.empty()                ? Search::Empty
            : settings_.ignoreCase     ? Search::IgnoringCase
            : S.size() == 1            ? Search::OneCharacter
                                       : Search::Exact;
    // One character replaced by other single characters: no replacement makes or takes an
    // occurrence, so the occurrences are those of the line as read.
    bool characters = wholeFirstSim_ && search_ == Search::OneCharacter;
    for (const Text& R : settings_.replacements) {
        characters = characters && R.size() == 1 && R[0] != S[0];
        if (R.size() == 1)
            replacementCharacters_ += R[0];
    }
    caseFold_ = &caseFoldOf(settings_.convention);
    if (!prepared)
        return;
    prepareCharacters();
    switch (operationType_) {
    case opReplace:
        step_ = characters ? &LineTransformer::replaceCharacters : &LineTransformer::replace;
        break;
    case opDeleteContaining: kind_ = Kind::DeleteContaining; break;
    case opDeleteEmpty: kind_ = Kind::DeleteEmpty; break;
    case opAppend: kind_ = Kind::Append; break;
    case opCutToEnd: kind_ = Kind::CutToEnd; break;
    default: step_ = &LineTransformer::nothing; break;
    }
    prepareBlocks();
}

std::size_t LineTransformer::find(std::string_view text, std::size_t from) const
{
    const std::size_t end = windowEnd(text.size());
    if (end <= windowStart_)
        return npos; // an empty window: not even an empty S is found
    return findBefore(text, from, end);
}

inline std::size_t LineTransformer::findBefore(std::string_view text, std::size_t from, std::size_t end) const
{
    switch (search_) {
    case Search::OneCharacter: {
        if (from >= end)
            return npos;
        const auto* p = static_cast<const char*>(std::memchr(text.data() + from, settings_.searchText[0], end - from));
        return p ? static_cast<std::size_t>(p - text.data()) : npos;
    }
    case Search::Exact:
        return findExact(text.data(), from, end, settings_.searchText);
    case Search::Empty:
        return windowStart_;
    case Search::IgnoringCase:
        if (from >= end)
            return npos;
        if (const std::size_t at = findIgnoringCase(text.substr(from, end - from), settings_.searchText, *caseFold_,
                                                     settings_.convention.characters); at != npos)
            return from + at;
        return npos;
    }
    return npos;
}

// Characters before the occurrence at index q: exactly q for a whole FirstSim, else as the
// rounded column from the unrounded FirstSim says.
std::size_t LineTransformer::beforeLength(std::size_t q, std::size_t length) const
{
    if (wholeFirstSim_)
        return q;
    const double k = static_cast<double>(settings_.FirstSim) + static_cast<double>(q - windowStart_);
    return static_cast<std::size_t>(std::min<std::int64_t>(RoundToWhole(k - 1), static_cast<std::int64_t>(length)));
}

std::size_t LineTransformer::afterLength(std::size_t q, std::size_t length) const
{
    const std::size_t searchLength = settings_.searchText.size();
    if (wholeFirstSim_)
        return length - q - searchLength;
    const double k = static_cast<double>(settings_.FirstSim) + static_cast<double>(q - windowStart_);
    const std::int64_t count = RoundToWhole(static_cast<double>(length) - static_cast<double>(searchLength) - k + 1);
    return static_cast<std::size_t>(std::clamp<std::int64_t>(count, 0, static_cast<std::int64_t>(length)));
}

LineResult LineTransformer::unprepared(std::string_view line, std::string& work) const
{
    return TransformLine(operationType_, line, settings_, work);
}

// Every search in the line as changed so far; a search resumes where an occurrence could
// begin after the last replacement.
LineResult LineTransformer::replace(std::string_view line, std::string& work) const
{
    // Splicing each entry into the line moves the rest of the line; keeping the rest where it is
    // costs some bookkeeping instead. With six entries, 8 of them in a line: splicing 109 ns a
    // line of 128 bytes, 163 of 512, 332 of 2048; keeping 186, 211, 267. And a 10 MB line with
    // 30,000 entries: splicing 1.9 s, keeping 0.06 s.
    constexpr std::size_t kSpliceUpTo = 1024;
    if (wholeFirstSim_ && line.size() > kSpliceUpTo)
        return replaceKeepingTheRest(line, work);
    return spliceEach(line, work);
}

LineResult LineTransformer::spliceEach(std::string_view line, std::string& work) const
{
    if (settings_.replacements.empty()) // no entry takes an occurrence: the line is written empty
        return {true, 0, line.substr(0, 0)};
    std::size_t q = find(line, windowStart_);
    if (q == npos)
        return {true, 0, line};
    work.assign(line);
    std::int64_t increment = 0;
    const std::size_t searchLength = settings_.searchText.size();
    std::size_t from = windowStart_;
    for (const Text& R : settings_.replacements) {
        if (increment > 0 && (q = find(work, from)) == npos)
            break;
        // Each entry moves the rest of the line: thousands of them in a long line take seconds.
        // From here on only work is read, which no handler of the window can touch.
        if (yield_ && yield_->yieldInside(work.size()))
            return {false, 0, {}, {}, true};
        ++increment;
        const std::size_t length = work.size();
        const std::size_t beforeCount = beforeLength(q, length);
        const std::size_t afterCount = afterLength(q, length);
        if (beforeCount + afterCount <= length) {
            splice(work, beforeCount, length - beforeCount - afterCount, R);
        } else { // the rounded pieces overlap: the shared character appears twice
            spare_.assign(work, 0, beforeCount);
            spare_ += R;
            spare_.append(work, length - afterCount, afterCount);
            work.swap(spare_);
        }
        // The text before the changed part is as it was and held no occurrence before q.
        const std::size_t unchanged = std::min(q, beforeCount);
        from = unchanged + 1 > searchLength ? std::max(windowStart_, unchanged + 1 - searchLength) : windowStart_;
    }
    return {true, increment, work};
}

// For a whole FirstSim the text before an occurrence stays as it is and the text after it is the
// rest of the line as read, so the changed line is work[0, built) followed by line[rest, end):
// each replacement copies the line up to its occurrence, and a replacement inside what is built
// moves only what was built after it. The cost follows the line and the entries' lengths, where
// splicing every entry into the whole line moved the rest of the line for each of them.
LineResult LineTransformer::replaceKeepingTheRest(std::string_view line, std::string& work) const
{
    if (settings_.replacements.empty())
        return {true, 0, line.substr(0, 0)};
    std::size_t q = find(line, windowStart_);
    if (q == npos)
        return {true, 0, line};
    const std::size_t searchLength = settings_.searchText.size();
    std::size_t built = 0;
    std::size_t rest = 0;
    auto room = [&](std::size_t size) {
        if (work.size() < size) // work keeps its largest size: filled only when it grows
            work.resize(std::max(size, 2 * work.size()));
    };
    // The first S at or after `from` in the changed line; npos if none.
    auto next = [&](std::size_t from) -> std::size_t {
        const std::size_t length = built + line.size() - rest;
        const std::size_t end = windowEnd(length);
        if (end <= windowStart_)
            return npos;
        if (search_ == Search::Empty)
            return windowStart_;
        if (from < built) { // an occurrence may begin in what is built and end in the rest
            const std::size_t joined = std::min(searchLength - 1, line.size() - rest);
            room(built + joined);
            std::memcpy(work.data() + built, line.data() + rest, joined);
            const std::size_t found = findBefore({work.data(), built + joined}, from, std::min(end, built + joined));
            if (found != npos)
                return found;
            from = built;
        }
        if (end <= from)
            return npos;
        const std::size_t found = findBefore(line, rest + (from - built), rest + (end - built));
        return found == npos ? npos : built + (found - rest);
    };
    std::int64_t increment = 0;
    for (const Text& R : settings_.replacements) {
        if (increment > 0 && (q = next(q + 1 > searchLength ? std::max(windowStart_, q + 1 - searchLength) : windowStart_)) == npos)
            break;
        ++increment;
        if (q >= built) { // in the rest: the line up to the occurrence, then R
            const std::size_t at = rest + (q - built);
            room(q + R.size());
            std::memcpy(work.data() + built, line.data() + rest, at - rest);
            copyText(work.data() + q, R);
            built = q + R.size();
            rest = at + searchLength;
        } else { // begins in what is built: what was built after it moves behind R
            const std::size_t inBuilt = std::min(searchLength, built - q);
            const std::size_t kept = built - q - inBuilt;
            rest += searchLength - inBuilt;
            room(q + R.size() + kept);
            std::memmove(work.data() + q + R.size(), work.data() + q + inBuilt, kept);
            copyText(work.data() + q, R);
            built = q + R.size() + kept;
        }
    }
    const std::size_t length = built + line.size() - rest;
    room(length);
    std::memcpy(work.data() + built, line.data() + rest, line.size() - rest);
    return {true, increment, {work.data(), length}};
}

// One character replaced by one character each time, none of them S, the most common
// replacement: the line keeps its length and its positions, so the places of S in the line as
// read, found at once, take the entries. 25 ns a line of the benchmark's data, where the
// general form takes 50.
LineResult LineTransformer::replaceCharacters(std::string_view line, std::string& work) const
{
    const std::string_view entries = replacementCharacters_;
    if (entries.empty()) // no entry takes an occurrence: the line is written empty
        return {true, 0, line.substr(0, 0)};
    const std::size_t end = windowEnd(line.size());
    if (end <= windowStart_)
        return {true, 0, line};
    char* out = nullptr;
    std::size_t used = 0;
    forEachByte(line.data(), windowStart_, end, settings_.searchText[0], [&](std::size_t at) {
        if (!out) {
            // work keeps the largest size it had: filling it costs no more than the copy
            if (work.size() < line.size())
                work.resize(line.size());
            out = work.data();
            std::memcpy(out, line.data(), line.size());
        }
        out[at] = entries[used];
        return ++used < entries.size();
    });
    if (!out)
        return {true, 0, line};
    return {true, static_cast<std::int64_t>(used), std::string_view(out, line.size())};
}

LineResult LineTransformer::nothing(std::string_view line, std::string&) const
{
    return {false, 0, line.substr(0, 0)};
}

LineResult LineTransformer::apply(std::string_view line, std::string& out) const
{
    const LineResult piece = transform(line, out);
    if (!piece.write)
        out.clear();
    else if (piece.text.data() == out.data())
        out.resize(piece.text.size()); // the text is out's beginning
    else
        out.assign(piece.text);
    out += piece.tail;
    return {piece.write, piece.increment, out};
}

} // namespace linotvor
