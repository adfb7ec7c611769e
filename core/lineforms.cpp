// The line operations on settings prepared once, without allocating per line: searches run on
// views, and replacements are made in a buffer kept from line to line.
#include "core/forms.h"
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

// memcpy, also for an empty text, whose data may be null.
void copyText(char* to, std::string_view from)
{
    if (!from.empty())
        std::memcpy(to, from.data(), from.size());
}

LineResult spliceEach(const Prepared& p, std::string_view line, std::string& work)
{
    if (p.settings.replacements.empty()) // no entry takes an occurrence: the line is written empty
        return {true, 0, line.substr(0, 0)};
    std::size_t q = p.find(line, p.windowStart);
    if (q == npos)
        return {true, 0, line};
    work.assign(line);
    std::int64_t increment = 0;
    const std::size_t searchLength = p.settings.searchText.size();
    std::size_t from = p.windowStart;
    for (const Text& R : p.settings.replacements) {
        if (increment > 0 && (q = p.find(work, from)) == npos)
            break;
        // Each entry moves the rest of the line: thousands of them in a long line take seconds.
        // From here on only work is read, which no handler of the window can touch.
        if (p.yield && p.yield->yieldInside(work.size()))
            return {false, 0, {}, {}, true};
        ++increment;
        const std::size_t length = work.size();
        const std::size_t beforeCount = p.beforeLength(q, length);
        const std::size_t afterCount = p.afterLength(q, length);
        if (beforeCount + afterCount <= length) {
            splice(work, beforeCount, length - beforeCount - afterCount, R);
        } else { // the rounded pieces overlap: the shared character appears twice
            p.spare.assign(work, 0, beforeCount);
            p.spare += R;
            p.spare.append(work, length - afterCount, afterCount);
            work.swap(p.spare);
        }
        // The text before the changed part is as it was and held no occurrence before q.
        const std::size_t unchanged = std::min(q, beforeCount);
        from = unchanged + 1 > searchLength ? std::max(p.windowStart, unchanged + 1 - searchLength) : p.windowStart;
    }
    return {true, increment, work};
}

// For a whole FirstSim the text before an occurrence stays as it is and the text after it is the
// rest of the line as read, so the changed line is work[0, built) followed by line[rest, end):
// each replacement copies the line up to its occurrence, and a replacement inside what is built
// moves only what was built after it. The cost follows the line and the entries' lengths, where
// splicing every entry into the whole line moved the rest of the line for each of them.
LineResult replaceKeepingTheRest(const Prepared& p, std::string_view line, std::string& work)
{
    if (p.settings.replacements.empty())
        return {true, 0, line.substr(0, 0)};
    std::size_t q = p.find(line, p.windowStart);
    if (q == npos)
        return {true, 0, line};
    const std::size_t searchLength = p.settings.searchText.size();
    std::size_t built = 0;
    std::size_t rest = 0;
    auto room = [&](std::size_t size) {
        if (work.size() < size) // work keeps its largest size: filled only when it grows
            work.resize(std::max(size, 2 * work.size()));
    };
    // The first S at or after `from` in the changed line; npos if none.
    auto next = [&](std::size_t from) -> std::size_t {
        const std::size_t length = built + line.size() - rest;
        const std::size_t end = p.windowEnd(length);
        if (end <= p.windowStart)
            return npos;
        if (p.search == Prepared::Search::Empty)
            return p.windowStart;
        if (from < built) { // an occurrence may begin in what is built and end in the rest
            const std::size_t joined = std::min(searchLength - 1, line.size() - rest);
            room(built + joined);
            std::memcpy(work.data() + built, line.data() + rest, joined);
            const std::size_t found = p.findBefore({work.data(), built + joined}, from, std::min(end, built + joined));
            if (found != npos)
                return found;
            from = built;
        }
        if (end <= from)
            return npos;
        const std::size_t found = p.findBefore(line, rest + (from - built), rest + (end - built));
        return found == npos ? npos : built + (found - rest);
    };
    std::int64_t increment = 0;
    for (const Text& R : p.settings.replacements) {
        if (increment > 0 && (q = next(q + 1 > searchLength ? std::max(p.windowStart, q + 1 - searchLength) : p.windowStart)) == npos)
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
LineResult replaceCharacters(const Prepared& p, std::string_view line, std::string& work)
{
    const std::string_view entries = p.replacementCharacters;
    if (entries.empty()) // no entry takes an occurrence: the line is written empty
        return {true, 0, line.substr(0, 0)};
    const std::size_t end = p.windowEnd(line.size());
    if (end <= p.windowStart)
        return {true, 0, line};
    char* out = nullptr;
    std::size_t used = 0;
    forEachByte(line.data(), p.windowStart, end, p.settings.searchText[0], [&](std::size_t at) {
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

} // namespace

namespace onBytes {

// Every search in the line as changed so far; a search resumes where an occurrence could
// begin after the last replacement. One character replaced by single characters keeps the line's
// places as read, and takes them at once.
LineResult replace(const Prepared& p, std::string_view line, std::string& work)
{
    if (p.singleCharacters)
        return replaceCharacters(p, line, work);
    // Splicing each entry into the line moves the rest of the line; keeping the rest where it is
    // costs some bookkeeping instead. With six entries, 8 of them in a line: splicing 109 ns a
    // line of 128 bytes, 163 of 512, 332 of 2048; keeping 186, 211, 267. And a 10 MB line with
    // 30,000 entries: splicing 1.9 s, keeping 0.06 s.
    constexpr std::size_t kSpliceUpTo = 1024;
    if (p.wholeFirstSim && line.size() > kSpliceUpTo)
        return replaceKeepingTheRest(p, line, work);
    return spliceEach(p, line, work);
}

LineResult deleteContaining(const Prepared& p, std::string_view line, std::string&)
{
    if (p.findFirst(line) != npos)
        return {false, 1, {}, {}};
    return {true, 0, line, {}};
}

LineResult deleteEmpty(const Prepared&, std::string_view line, std::string&)
{
    return {!line.empty(), line.empty() ? 1 : 0, line, {}};
}

// The line and as much of the append text as the cut length leaves.
LineResult append(const Prepared& p, std::string_view line, std::string&)
{
    if (p.cutLength <= line.size())
        return {true, 1, line.substr(0, p.cutLength), {}};
    return {true, 1, line, std::string_view(p.settings.appendText).substr(0, p.cutLength - line.size())};
}

LineResult cutToEnd(const Prepared& p, std::string_view line, std::string&)
{
    if (const std::size_t q = p.findFirst(line); q != npos)
        return {true, 1, line.substr(0, p.wholeFirstSim ? q : p.beforeLength(q, line.size())), {}};
    return {true, 0, line, {}};
}

LineResult plainForm(const Prepared& p, std::string_view line, std::string& work)
{
    return p.operation->plain(line, p.settings, work);
}

LineResult nothing(const Prepared&, std::string_view line, std::string&)
{
    return {false, 0, line.substr(0, 0), {}};
}

} // namespace onBytes

} // namespace linotvor
