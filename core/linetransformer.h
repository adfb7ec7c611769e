#pragma once
// A line operation prepared once for a whole run: TransformLine without allocating per line.
#include "core/bytescan.h"
#include "core/transform.h"
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace linotvor {

// Lets the run give way to the window inside a line whose transformation takes long.
class LineYield {
public:
    // Called now and then with the bytes worked on since the last call; true when the run is to
    // stop, and the line is then dropped.
    virtual bool yieldInside(std::size_t bytesWorked) = 0;

protected:
    ~LineYield() = default;
};

// What transformBlock took and made.
struct BlockResult {
    std::size_t lines = 0;       // whole lines taken
    std::size_t taken = 0;       // their bytes, ends included
    std::size_t lineBytes = 0;   // their bytes without the ends
    std::size_t written = 0;     // bytes made, ends included
    std::int64_t increment = 0;
};

class LineTransformer {
public:
    // transformBlock may read and write this many bytes past the ends of its input and output.
    static constexpr std::size_t kBlockSlack = 64;

    LineTransformer(OperationType operationType, const LineSettings& settings);

    // Puts the whole text to write into `out` (its previous content is replaced); no tail.
    LineResult apply(std::string_view line, std::string& out) const;
    // As apply, without copying a line that is written unchanged, cut short or appended to: the
    // text is the line itself or in `work`, and the tail the append text.
    LineResult transform(std::string_view line, std::string& work) const;
    // Where a long line gives way; none by default.
    void yieldInside(LineYield* yield) { yield_ = yield; }
    // Whether transformBlock serves this operation; it serves lines that end in CR LF.
    bool takesBlocks() const { return block_ != Block::None; }
    // Up to maxLines whole lines from the start of `in`, each ending in CR LF inside it, put one
    // after another into `out` as transform gives them and each with its CR LF. Ends before a line
    // that ends otherwise, that this form does not take, or that would make more than `room`
    // bytes in all; only appending makes more bytes than it takes.
    BlockResult transformBlock(std::string_view in, std::size_t maxLines, char* out, std::size_t room) const;

private:
    using Step = LineResult (LineTransformer::*)(std::string_view line, std::string& work) const;
    enum class Search { Empty, OneCharacter, Exact, IgnoringCase };
    enum class Kind { DeleteContaining, DeleteEmpty, Append, CutToEnd, Other }; // all but Other inline

    LineResult unprepared(std::string_view line, std::string& work) const;
    LineResult replace(std::string_view line, std::string& work) const;
    LineResult spliceEach(std::string_view line, std::string& work) const;
    LineResult replaceKeepingTheRest(std::string_view line, std::string& work) const;
    LineResult replaceCharacters(std::string_view line, std::string& work) const;
    LineResult nothing(std::string_view line, std::string& work) const;

    // The operations transformBlock serves, for a whole FirstSim and a search without CR.
    enum class Block { None, ReplaceCharacters, DeleteEmpty, DeleteContaining, CutToEnd, Append };
    void prepareBlocks();
    BlockResult keepOrCut(std::string_view in, std::size_t maxLines, char* out) const;
    BlockResult keepOrCutAtCharacter(std::string_view in, std::size_t maxLines, char* out) const;
    BlockResult replaceCharactersInBlock(std::string_view in, std::size_t maxLines, char* out) const;
    BlockResult deleteEmptyInBlock(std::string_view in, std::size_t maxLines, char* out) const;
    BlockResult appendInBlock(std::string_view in, std::size_t maxLines, char* out, std::size_t room) const;

    // UTF-8 lines in which columns or the cut length do not fall on the same bytes as characters.
    enum class CharacterCheck { None, Window, Cut, Always, Plain }; // Plain: TransformLine on every line
    bool bytesServe(std::string_view line) const;
    void prepareCharacters();
    LineResult inCharacters(std::string_view line, std::string& work) const;
    std::size_t findInCharacters(std::string_view text) const;

    // Index of the first S in text's search window; npos if none.
    std::size_t findFirst(std::string_view text) const;
    // Index of the first S in text's search window at or after index `from`; npos if none.
    std::size_t find(std::string_view text, std::size_t from) const;
    // The same in text[from, end), the window already applied; S not empty unless the window is.
    std::size_t findBefore(std::string_view text, std::size_t from, std::size_t end) const;
    // End of the search window in a text of `size` characters; windowStart_ or less when empty.
    std::size_t windowEnd(std::size_t size) const;
    std::size_t beforeLength(std::size_t q, std::size_t length) const;
    std::size_t afterLength(std::size_t q, std::size_t length) const;

    OperationType operationType_;
    LineSettings settings_;
    Step step_ = &LineTransformer::unprepared;
    Kind kind_ = Kind::Other;
    Search search_ = Search::Empty;
    std::size_t windowStart_ = 0;           // W - 1
    std::size_t windowWidth_ = 0;           // N
    bool wholeFirstSim_ = true;
    std::string replacementCharacters_;     // the entries, when each is one character
    std::size_t cutLength_ = std::numeric_limits<std::size_t>::max();
    mutable std::string spare_;             // second buffer for replacements that cannot be in place
    LineYield* yield_ = nullptr;
    const CaseFold* caseFold_ = nullptr;
    CharacterCheck characterCheck_ = CharacterCheck::None;
    std::size_t characterGrowth_ = 0;       // how much longer, in bytes, the replacements can make a line
    Block block_ = Block::None;
    std::size_t blockLineLimit_ = 0;        // the longest line transformBlock takes
    std::string paddedAppendText_;          // the append text and slack, for copies in whole pieces
};

// The operations that cost little per line are inline: a call would cost as much as they do.

inline std::size_t LineTransformer::windowEnd(std::size_t size) const
{
    if (size <= windowStart_)
        return windowStart_;
    return size - windowStart_ > windowWidth_ ? windowStart_ + windowWidth_ : size;
}

inline std::size_t LineTransformer::findFirst(std::string_view text) const
{
    if (search_ != Search::OneCharacter)
        return find(text, windowStart_);
    const std::size_t end = windowEnd(text.size());
    if (end <= windowStart_)
        return std::string_view::npos;
    std::size_t first = std::string_view::npos;
    forEachByte(text.data(), windowStart_, end, settings_.searchText[0], [&](std::size_t at) {
        first = at;
        return false;
    });
    return first;
}

// A line whose characters are its bytes as far as the operation looks: the whole line lies in the
// search window, or the cut falls after the end of what is written.
inline bool LineTransformer::bytesServe(std::string_view line) const
{
    switch (characterCheck_) {
    case CharacterCheck::None: return true;
    case CharacterCheck::Window: return line.size() + characterGrowth_ <= windowWidth_;
    case CharacterCheck::Cut: return line.size() + settings_.appendText.size() <= cutLength_;
    case CharacterCheck::Always:
    case CharacterCheck::Plain: return false;
    }
    return false;
}

inline LineResult LineTransformer::transform(std::string_view line, std::string& work) const
{
    if (characterCheck_ != CharacterCheck::None && !bytesServe(line)) [[unlikely]]
        return inCharacters(line, work);
    switch (kind_) {
    case Kind::DeleteContaining:
        if (findFirst(line) != std::string_view::npos)
            return {false, 1, {}, {}};
        return {true, 0, line, {}};
    case Kind::DeleteEmpty:
        return {!line.empty(), line.empty() ? 1 : 0, line, {}};
    case Kind::Append: // the line and as much of the append text as the cut length leaves
        if (cutLength_ <= line.size())
            return {true, 1, line.substr(0, cutLength_), {}};
        return {true, 1, line, std::string_view(settings_.appendText).substr(0, cutLength_ - line.size())};
    case Kind::CutToEnd: // inline and scanning as DeleteContaining: a 500 MB run 0.44 s, against 0.51 s
        if (const std::size_t q = findFirst(line); q != std::string_view::npos)
            return {true, 1, line.substr(0, wholeFirstSim_ ? q : beforeLength(q, line.size()))};
        return {true, 0, line};
    case Kind::Other:
        break;
    }
    return (this->*step_)(line, work);
}

} // namespace linotvor
