#pragma once
// A line operation prepared once for a whole run: the plain operation without allocating per
// line. Its forms are chosen once, from the operation's description and the settings.
#include "core/prepared.h"
#include "core/transform.h"
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace linotvor {

class OccurrenceSearch;   // core/occurrences.h

class LineTransformer {
public:
    // transformBlock may read and write this many bytes past the ends of its input and output.
    static constexpr std::size_t kBlockSlack = linotvor::kBlockSlack;

    LineTransformer(OperationType operationType, const LineSettings& settings);

    // As TransformLine, without copying a line that is written unchanged, cut short or appended
    // to: the text is the line itself or in `work`, and the tail the append text.
    LineResult transform(std::string_view line, std::string& work) const;
    // Where a long line gives way; none by default.
    void yieldInside(LineYield* yield) { prepared_.yield = yield; }
    // Whether transformBlock serves this operation.
    bool takesBlocks() const { return block_ != nullptr || occurrenceBlocks_; }
    // Up to maxLines whole lines from the start of `in`, each ending inside it as the convention's
    // lines end (CR LF; LF, with or without a CR before it), put one after another into `out` as
    // transform gives them and each with its own end. Ends before a line that ends otherwise, that
    // this form does not take, or that would make more than `room` bytes in all; only appending and
    // replacing every occurrence make more bytes than they take.
    BlockResult transformBlock(std::string_view in, std::size_t maxLines, char* out, std::size_t room) const;

private:
    LineResult searchOccurrences(std::string_view line, std::string& work) const;

    Prepared prepared_;
    std::shared_ptr<const OccurrenceSearch> occurrences_;   // by pattern, or every occurrence replaced
    std::size_t occurrencesFrom_ = 0;                       // the shortest line occurrences_ takes
    LineForm line_;                   // every line, but those that take the character form
    LineForm characters_ = nullptr;   // UTF-8 lines whose columns the byte form would miscount
    BlockForm block_ = nullptr;
    bool occurrenceBlocks_ = false; // occurrences_ takes the blocks
};

inline LineResult LineTransformer::transform(std::string_view line, std::string& work) const
{
    if (occurrences_ && line.size() >= occurrencesFrom_) [[unlikely]]
        return searchOccurrences(line, work);
    if (characters_ && prepared_.takesCharacters(line)) [[unlikely]]
        return characters_(prepared_, line, work);
    return line_(prepared_, line, work);
}

} // namespace linotvor
