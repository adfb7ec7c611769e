#include "core/longline.h"
#include "core/channels.h"
#include "core/characters.h"
#include "core/failure.h"
#include "core/numbers.h"
#include "core/text.h"
#include <cmath>
#include <optional>

namespace linotvor {

namespace {

// Deciding parts longer than this are not worth it: the line is then gathered whole.
constexpr std::size_t kMostDecidingCharacters = std::size_t{1} << 22;
// The longest character: a deciding part of n characters lies in 4 n bytes.
constexpr std::size_t kCharacterBytes = 4;
// Bytes the head holds past the deciding part's last character, so that it is seen whole.
constexpr std::size_t kLookAhead = 8;

// Characters from the line's start to the end of the search window.
std::optional<std::size_t> windowReach(const LineSettings& settings)
{
    std::optional<std::size_t> reach;
    if (!resumeStep([&] {
            const auto W = RoundToWhole<std::int32_t>(settings.FirstSim);
            const auto N = RoundToWhole<std::int32_t>(settings.LenLine);
            reach = static_cast<std::size_t>(std::max(W, 1)) + static_cast<std::size_t>(std::max(N, 0));
        }))
        return 1; // settings the operation fails on: it fails on any part of the line alike
    return reach;
}

// Characters that decide the whole line for the operation, or none.
std::optional<std::size_t> decidingCharacters(OperationType operationType, const LineSettings& settings)
{
    switch (operationType) {
    case opDeleteContaining:
    case opCutToEnd:
        return windowReach(settings);
    case opReplace: {
        // Each replacement may draw up to the search text and one character more into the
        // window, where a rounded piece drops one; a pattern's match, up to the whole window.
        // Every further occurrence lies in the window the list left.
        const std::optional<std::size_t> reach = windowReach(settings);
        const std::size_t drawn = (settings.regex ? *reach : settings.searchText.size()) + 1;
        if (settings.replacements.size() > kMostDecidingCharacters / drawn)
            return std::nullopt;
        return *reach + settings.replacements.size() * drawn + 1;
    }
    case opAppend: {
        if (!settings.cutEnabled || settings.cutLength.empty())
            return 0;
        std::optional<std::size_t> cut;
        if (!resumeStep([&] {
                cut = static_cast<std::size_t>(std::max<std::int64_t>(RoundToWhole(TextToNumber(settings.cutLength)), 0));
            }))
            return 1;
        return *cut + 1;
    }
    case opDeleteEmpty: // only whether the line is empty, and a long one never is
    case opNone:
        break;
    }
    return 0;
}

} // namespace

LongLine::LongLine(OperationType operationType, const LineSettings& settings)
    : operationType_(operationType),
      cuts_(settings.cutEnabled && !settings.cutLength.empty()),
      replaces_(!settings.replacements.empty()),
      characters_(settings.convention.characters != Characters::SingleByte)
{
    const std::optional<std::size_t> characters = decidingCharacters(operationType, settings);
    if (characters && *characters <= kMostDecidingCharacters)
        headBytes_ = *characters * (characters_ ? kCharacterBytes : 1) + kLookAhead;
    // The text after an occurrence is counted back from the line's end and rounded, halves to
    // even: for a FirstSim of some half its length depends on whether the line's length is even.
    evenRest_ = operationType == opReplace
             && static_cast<double>(settings.FirstSim) - std::floor(settings.FirstSim) == 0.5;
    lineEnds_ = settings.convention.lineEnds;
}

namespace {

// Counts the characters of a text given in pieces: a character that may go on in the next piece
// waits for it.
class CharacterCounter {
public:
    explicit CharacterCounter(Characters characters) : characters_(characters) {}

    void add(std::string_view piece)
    {
        if (characters_ == Characters::SingleByte) {
            count_ += static_cast<std::int64_t>(piece.size());
            return;
        }
        std::string_view text = piece;
        if (!waiting_.empty()) {
            joined_.assign(waiting_).append(piece);
            text = joined_;
        }
        std::size_t at = 0;
        for (; at + kCharacterBytes <= text.size(); ++count_)
            at += utf8CharacterSize(text, at);
        waiting_.assign(text.substr(at));
    }

    // The count once the text has ended.
    std::int64_t total() const { return count_ + TextLength(waiting_, characters_); }

private:
    Characters characters_;
    std::int64_t count_ = 0;
    std::string waiting_;   // UTF-8: the last bytes, fewer than a whole character may take
    std::string joined_;
};

} // namespace

std::string_view LongLine::decidingPart(std::string_view head, OpenFiles& files) const
{
    if ((!characters_ && !evenRest_) || head.size() <= kLookAhead)
        return head;
    // Characters are found from the line's start, each with all the bytes it could take.
    const std::size_t last = head.size() - kLookAhead;
    std::size_t at = 0;
    while (at < last)
        at += characters_ ? utf8CharacterSize(head, at) : 1;
    if (!evenRest_)
        return head.substr(0, at);
    const Characters characters = characters_ ? Characters::Utf8 : Characters::SingleByte;
    CharacterCounter rest(characters);
    rest.add(head.substr(at));
    files.lookThroughLineRest(kReadChannel, lineEnds_, [&](std::string_view piece) { rest.add(piece); });
    if (rest.total() % 2 != 0)
        at += characters_ ? utf8CharacterSize(head, at) : 1;
    return head.substr(0, at);
}

bool LongLine::keepsRest(const LineResult& piece) const
{
    switch (operationType_) {
    case opReplace: return replaces_; // without entries an empty line is written
    case opDeleteContaining:
    case opDeleteEmpty: return piece.write;
    case opAppend: return !cuts_;
    case opCutToEnd: return piece.increment == 0;
    case opNone: break;
    }
    return false;
}

} // namespace linotvor
