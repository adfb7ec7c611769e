#include "core/occurrences.h"
#include "core/casefold.h"
#include "core/bytescan.h"
#include "core/characters.h"
#include "core/failure.h"
#include "core/linetransformer.h"
#include "core/numbers.h"
#include "core/operation.h"
#include "core/text.h"
#include <algorithm>
#include <cmath>
#include <cstring>

namespace linotvor {

namespace {

constexpr std::size_t npos = std::string_view::npos;

// What the operation reads, by its description: a search text is read as a pattern, a replacement
// list may serve every further occurrence.
OperationNeeds needsOf(OperationType operationType)
{
    const Operation* operation = operationOf(operationType);
    return operation ? operation->needs : OperationNeeds{};
}

bool readsPattern(OperationType operationType, const LineSettings& settings)
{
    return settings.regex && needsOf(operationType).searchText;
}

// PCRE2 folds case by all of Unicode, the plain search of UTF-8 only where partners are as long:
// a plain text ignoring case in UTF-8 stays a pattern.
bool plainInDisguise(const LineSettings& settings)
{
    return isLiteralPattern(settings.searchText)
        && !(settings.ignoreCase && settings.convention.characters == Characters::Utf8);
}

} // namespace

bool searchesOccurrences(OperationType operationType, const LineSettings& settings)
{
    return readsPattern(operationType, settings) || (needsOf(operationType).replacements && settings.everyOccurrence);
}

LineSettings withPlainPattern(OperationType operationType, const LineSettings& settings)
{
    if (!readsPattern(operationType, settings) || !plainInDisguise(settings))
        return settings;
    const Pattern pattern(settings.searchText, settings.convention, settings.ignoreCase);
    LineSettings plain = settings;
    plain.regex = false;
    if (!needsOf(operationType).replacements) // the others keep an earlier operation's list unread
        return plain;
    // The text has no groups, so an entry takes at most the whole match, $0: the search text
    // itself, unless case is ignored and the match may differ from it.
    const std::size_t whole[] = {0, settings.searchText.size()};
    const PatternMatch match{0, settings.searchText.size(), whole, 1};
    for (Text& entry : plain.replacements) {
        const ReplacementTemplate read(entry, pattern);
        if (read.isLiteral()) {
            entry = read.literal();
            continue;
        }
        if (settings.ignoreCase)
            return settings;
        entry.clear();
        read.expand(settings.searchText, match, entry);
    }
    return plain;
}

bool takesLongList(OperationType operationType, const LineSettings& settings)
{
    const std::string_view S = settings.searchText;
    if (operationType != opReplace || settings.regex || !settings.everyOccurrence || settings.ignoreCase
        || S.size() != 1 || settings.replacements.empty() || static_cast<double>(settings.FirstSim) != std::floor(settings.FirstSim))
        return false;
    const bool utf8 = settings.convention.characters == Characters::Utf8;
    if (utf8 && static_cast<unsigned char>(S[0]) >= 0x80)
        return false;
    for (const Text& entry : settings.replacements)
        if (entry.size() != 1 || entry[0] == S[0] || (utf8 && static_cast<unsigned char>(entry[0]) >= 0x80))
            return false;
    return true;
}

std::optional<LineSettings> asLongList(OperationType operationType, const LineSettings& settings)
{
    if (!takesLongList(operationType, settings))
        return std::nullopt;
    LineSettings list = settings;
    list.everyOccurrence = false;
    list.replacements.resize(kEveryPlaceUpTo, settings.replacements.back());
    return list;
}

std::string patternProblem(OperationType operationType, const LineSettings& settings)
{
    if (!readsPattern(operationType, settings))
        return {};
    try {
        const Pattern pattern(settings.searchText, settings.convention, settings.ignoreCase);
        if (operationType == opReplace)
            for (const Text& entry : settings.replacements)
                if (std::string problem = replacementProblem(entry, pattern); !problem.empty())
                    return problem;
    } catch (const Failure& failure) {
        return failure.what();
    }
    return {};
}

OccurrenceSearch::OccurrenceSearch(OperationType operationType, const LineSettings& settings)
    : operationType_(operationType), settings_(settings)
{
    const auto W = RoundToWhole<std::int32_t>(settings_.FirstSim);
    const auto N = RoundToWhole<std::int32_t>(settings_.LenLine);
    if (W < 1)
        throw Failure(Cause::UnfitSettings, "MidText: start before the first column");
    if (N < 0)
        throw Failure(Cause::UnfitSettings, "MidText: negative length");
    windowStart_ = W - 1;
    windowWidth_ = N;
    wholeFirstSim_ = static_cast<double>(settings_.FirstSim) == W;
    if (readsPattern(operationType, settings)) {
        pattern_ = std::make_unique<Pattern>(settings_.searchText, settings_.convention, settings_.ignoreCase);
        if (operationType == opReplace)
            for (const Text& entry : settings_.replacements)
                entries_.emplace_back(entry, *pattern_);
    }
    plainValid_ = settings_.convention.characters != Characters::Utf8 || isValidUtf8(settings_.searchText);
    onePass_ = operationType == opReplace && takesPlacesInOnePass();
    // Every place replaced by the longest entry still ends inside the window.
    onePassLineLimit_ = static_cast<std::size_t>(windowWidth_) / std::max<std::size_t>(longestEntry_, 1);
}

OccurrenceSearch::~OccurrenceSearch() = default;

// One character whose places no entry can make or take: each entry holds no such character, so
// the places of the line as read are all the occurrences there will be, found in one pass.
bool OccurrenceSearch::takesPlacesInOnePass()
{
    const std::string_view S = settings_.searchText;
    if (pattern_ || !wholeFirstSim_ || settings_.ignoreCase || S.size() != 1)
        return false;
    if (settings_.convention.characters == Characters::Utf8 && static_cast<unsigned char>(S[0]) >= 0x80)
        return false;
    for (const Text& entry : settings_.replacements) {
        if (entry.find(S[0]) != std::string::npos)
            return false;
        longestEntry_ = std::max(longestEntry_, entry.size());
        if (entry.size() == 1)
            entryBytes_ += entry[0];
    }
    return true;
}

// For a line that no replacement pushes out of the window: the window always ends with the line.
// Entries of one byte each are stored over the places of a copy of the line; longer or empty
// ones are put between the pieces, byte by byte in a short line, where a memcpy call per piece
// would cost more than the bytes. (Entries of one byte that are not S take the plain list's fast
// forms instead: see asLongList.)
LineResult OccurrenceSearch::replacePlaces(std::string_view line, std::string& work) const
{
    constexpr std::size_t kShortLine = 128;
    const std::vector<Text>& entries = settings_.replacements;
    const char S = settings_.searchText[0];
    const char* const data = line.data();
    const std::size_t last = entries.size() - 1;
    const std::size_t most = settings_.everyOccurrence ? line.size() : entries.size();
    char* out = nullptr;
    std::int64_t increment = 0;
    if (entryBytes_.size() == entries.size()) {   // one byte each
        forEachByte(data, 0, line.size(), S, [&](std::size_t at) {
            if (!out) {
                if (work.size() < line.size())
                    work.resize(line.size());
                out = work.data();
                std::memcpy(out, data, line.size());
            }
            out[at] = entryBytes_[std::min(static_cast<std::size_t>(increment), last)];
            return static_cast<std::size_t>(++increment) < most;
        });
        return out ? LineResult{true, increment, {out, line.size()}} : LineResult{true, 0, line};
    }
    const std::size_t room = line.size() * std::max<std::size_t>(longestEntry_, 1);
    std::size_t written = 0, from = 0;
    auto take = [&](std::size_t at) {   // the piece before the place at `at`, then its entry
        if (!out) {
            if (work.size() < room)
                work.resize(room);
            out = work.data();
        }
        if (line.size() < kShortLine) {
            for (std::size_t i = from; i < at; ++i)
                out[written++] = data[i];
        } else {
            std::memcpy(out + written, data + from, at - from);
            written += at - from;
        }
        const Text& R = entries[std::min(static_cast<std::size_t>(increment), last)];
        std::memcpy(out + written, R.data(), R.size());
        written += R.size();
        from = at + 1;
        return static_cast<std::size_t>(++increment) < most;
    };
    forEachByte(data, 0, line.size(), S, take);
    if (!out)
        return {true, 0, line};
    std::memcpy(out + written, data + from, line.size() - from);
    written += line.size() - from;
    return {true, increment, {out, written}};
}

OccurrenceSearch::Window OccurrenceSearch::windowOf(std::string_view text) const
{
    const Characters characters = settings_.convention.characters;
    // The usual window, from the first column and wider than the line: the whole line.
    if (windowStart_ == 0 && text.size() <= static_cast<std::uint64_t>(windowWidth_))
        return {0, text.size()};
    const std::size_t start = advanceCharacters(text, 0, windowStart_, characters);
    return {start, advanceCharacters(text, start, windowWidth_, characters)};
}

std::size_t OccurrenceSearch::findPlain(std::string_view window, std::size_t from) const
{
    const std::string_view S = settings_.searchText;
    const Characters characters = settings_.convention.characters;
    if (window.empty())
        return npos;   // as FindText: not even an empty S is found in an empty window
    if (settings_.ignoreCase) {
        const std::size_t at = findIgnoringCase(window.substr(from), S, caseFoldOf(settings_.convention), characters);
        return at == npos ? npos : from + at;
    }
    if (plainValid_)   // a valid S found by its bytes begins a character
        return window.find(S, from);
    std::size_t boundary = from;
    for (std::size_t at = window.find(S, from); at != npos; at = window.find(S, at + 1)) {
        while (boundary < at)
            boundary += utf8CharacterSize(window, boundary);
        if (boundary == at)
            return at;
    }
    return npos;
}

std::optional<OccurrenceSearch::Found> OccurrenceSearch::find(std::string_view window, std::size_t from, bool notEmpty) const
{
    if (pattern_) {
        const std::optional<PatternMatch> match = pattern_->find(window, from, notEmpty);
        if (!match)
            return std::nullopt;
        lastMatch_ = *match;
        return Found{match->start, match->end};
    }
    if (notEmpty && settings_.searchText.empty())
        return std::nullopt;
    const std::size_t at = findPlain(window, from);
    if (at == npos)
        return std::nullopt;
    return Found{at, at + settings_.searchText.size()};
}

void OccurrenceSearch::entryText(std::size_t entry, std::string_view window, std::string& out) const
{
    if (pattern_)
        entries_[entry].expand(window, lastMatch_, out);
    else
        out += settings_.replacements[entry];
}

// The characters before an occurrence: exactly the text before it for a whole FirstSim, else as
// the rounded column from the unrounded FirstSim says.
std::size_t OccurrenceSearch::beforeLength(std::string_view text, const Window& window, const Found& found) const
{
    if (wholeFirstSim_)
        return window.start + found.start;
    const Characters characters = settings_.convention.characters;
    const std::int64_t p = TextLength(text.substr(window.start, found.start), characters) + 1;
    const double k = static_cast<double>(settings_.FirstSim) + static_cast<double>(p) - 1;
    return LeftText(text, RoundToWhole(k - 1), characters).size();
}

LineResult OccurrenceSearch::transform(std::string_view line, std::string& work, LineYield* yield) const
{
    if (operationType_ == opReplace)
        return replace(line, work, yield);
    const Window window = windowOf(line);
    const std::string_view subject = line.substr(window.start, window.end - window.start);
    const std::optional<Found> found = find(subject, 0, false);
    if (operationType_ == opDeleteContaining)
        return found ? LineResult{false, 1, {}} : LineResult{true, 0, line};
    if (!found)
        return {true, 0, line};
    return {true, 1, line.substr(0, beforeLength(line, window, *found))};
}

// A pattern's match costs most of a line's time, and the run's work around each line (reading it,
// the pacer, writing it) most of the rest: deleting by (?:дом|жук)/ in the benchmark's UTF-8 file,
// perf put 19% of the run in its line loop against 12% in the JIT's code. In blocks (with the
// JIT's own entry) the run took 0.46 s where it took 0.64, and bench_text made 1078 MB/s where it
// made 856 (medians of three, the two builds taking turns).
BlockResult OccurrenceSearch::transformBlock(std::string_view in, std::size_t maxLines, char* out, std::size_t room) const
{
    const bool lf = settings_.convention.lineEnds == LineEnds::Lf;
    BlockResult block;
    std::size_t lineStart = 0;
    while (block.lines < maxLines) {
        const auto* found = static_cast<const char*>(std::memchr(in.data() + lineStart, lf ? '\n' : '\r', in.size() - lineStart));
        if (!found)
            break;
        const auto at = static_cast<std::size_t>(found - in.data());
        std::size_t textEnd = at, next = at + 1;
        if (lf) {
            textEnd -= static_cast<std::size_t>(at > lineStart && in[at - 1] == '\r');
        } else {
            if (at + 1 == in.size() || in[at + 1] != '\n') // a lone CR, or an LF not yet read
                break;
            ++next;
        }
        LineResult piece;
        try {
            piece = transform(in.substr(lineStart, textEnd - lineStart), spare_, nullptr);
        } catch (const Failure&) {
            break;
        }
        if (piece.write) {
            const std::size_t size = piece.text.size() + piece.tail.size() + (next - textEnd);
            if (size > room - block.written)
                break;
            char* to = out + block.written;
            to = std::copy(piece.text.begin(), piece.text.end(), to);
            to = std::copy(piece.tail.begin(), piece.tail.end(), to);
            std::copy(in.data() + textEnd, in.data() + next, to);
            block.written += size;
        }
        ++block.lines;
        block.lineBytes += textEnd - lineStart;
        block.increment += piece.increment;
        block.taken = lineStart = next;
    }
    return block;
}

LineResult OccurrenceSearch::replace(std::string_view line, std::string& work, LineYield* yield) const
{
    const std::size_t entries = settings_.replacements.size();
    if (entries == 0) // no entry takes an occurrence: the line is written empty
        return {true, 0, line.substr(0, 0)};
    if (onePass_ && windowStart_ == 0 && line.size() <= onePassLineLimit_)
        return replacePlaces(line, work);
    const Characters characters = settings_.convention.characters;
    const bool notEmpty = pattern_ != nullptr;
    std::string_view current = line;
    std::int64_t increment = 0;
    std::size_t resume = 0;   // where the last replacement's text ends
    for (std::size_t entry = 0; entry < entries; ++entry) {
        const Window window = windowOf(current);
        const std::string_view subject = current.substr(window.start, window.end - window.start);
        const std::optional<Found> found = find(subject, 0, notEmpty);
        if (!found)
            return {true, increment, current};
        if (yield && yield->yieldInside(current.size()))
            return {false, 0, {}, {}, true};
        ++increment;
        std::size_t beforeCount = beforeLength(current, window, *found);
        std::size_t afterStart = window.start + found->end;
        if (!wholeFirstSim_) {   // the pieces as the formulas measure them from the unrounded column
            const std::int64_t length = TextLength(current, characters);
            const std::int64_t p = TextLength(subject.substr(0, found->start), characters) + 1;
            const std::int64_t matched = TextLength(subject.substr(found->start, found->end - found->start), characters);
            const double k = static_cast<double>(settings_.FirstSim) + static_cast<double>(p) - 1;
            const double count = static_cast<double>(length) - static_cast<double>(matched) - k + 1;
            afterStart = current.size() - RightText(current, RoundToWhole(count), length, characters).size();
        }
        spare_.assign(current.substr(0, beforeCount));
        entryText(entry, subject, spare_);
        resume = spare_.size();
        spare_.append(current.substr(afterStart));
        work.swap(spare_);
        current = work;
    }
    if (!settings_.everyOccurrence)
        return {true, increment, current};

    // The list is used up: the last entry for every further occurrence after the last replacement.
    const Window window = windowOf(current);
    const std::string_view subject = current.substr(window.start, window.end - window.start);
    std::size_t from = std::clamp(resume, window.start, window.end) - window.start;
    spare_.assign(current.substr(0, window.start + from));
    std::size_t copied = from;
    while (const std::optional<Found> found = find(subject, from, true)) {
        if (yield && yield->yieldInside(found->end - copied))
            return {false, 0, {}, {}, true};
        spare_.append(subject.substr(copied, found->start - copied));
        entryText(entries - 1, subject, spare_);
        ++increment;
        copied = from = found->end;
    }
    spare_.append(current.substr(window.start + copied));
    work.swap(spare_);
    return {true, increment, work};
}

} // namespace linotvor
