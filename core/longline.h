#pragma once
// A line longer than the read buffer, in flat memory. No operation looks further into a line than
// its search window, the entries' reach and the cut: that beginning (the deciding part) is all
// the operation is given, and the rest of the line is either written as it is, right after what
// the operation made of the deciding part, or dropped with it.
#include "core/transform.h"
#include <cstddef>
#include <string_view>

namespace linotvor {

class OpenFiles; // core/channels.h

class LongLine {
public:
    LongLine(OperationType operationType, const LineSettings& settings);

    // Bytes of a line's head that hold its deciding part; kWholeLine when only the whole line
    // decides, as for settings that look too far into it.
    static constexpr std::size_t kWholeLine = static_cast<std::size_t>(-1);
    std::size_t headBytes() const { return headBytes_; }
    // The deciding part of a head of headBytes() or more, read on channel 1 of `files` in the
    // convention of the settings: in UTF-8 it ends where a character ends that the head holds
    // whole, seen with the bytes after it. Where the pieces of a replacement are rounded by the
    // line's length, the rest of the line is looked through first: its characters past the part
    // are made even, the part taking one more where they are not.
    std::string_view decidingPart(std::string_view head, OpenFiles& files) const;
    // Whether the rest of the line follows the text the operation made of the deciding part.
    bool keepsRest(const LineResult& piece) const;

private:
    OperationType operationType_;
    bool cuts_ = false;          // appending cuts the line to a length
    bool replaces_ = false;      // the replacement list has entries
    bool characters_ = false;    // UTF-8: a character may take more than one byte
    bool evenRest_ = false;      // the rest's length rounds what is made of the part
    LineEnds lineEnds_ = LineEnds::CrLf;
    std::size_t headBytes_ = kWholeLine;
};

} // namespace linotvor
