#pragma once
// The line operations' settings and results. TransformLine reads one line and the settings,
// writes only the caller's buffer and keeps nothing between lines; it fails where a number of the
// settings lies out of range (the cut length, the search window). The run uses LineTransformer
// (core/linetransformer.h), which is checked against it.
#include "core/convention.h"
#include "core/operation.h"
#include "core/text.h"
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace linotvor {

struct LineSettings {
    Text searchText;
    std::vector<Text> replacements;   // entry 0 first
    Text appendText;
    bool cutEnabled = false;
    Text cutLength;                   // converted with TextToNumber when used
    float FirstSim = 1;               // first column of the search window
    float LenLine = kColumnLimit;     // width of the search window
    bool ignoreCase = false;          // find the search text by the convention's case rules
    bool regex = false;               // the search text is a regular expression, the entries may name its groups
    bool everyOccurrence = false;     // once the list is used up, its last entry replaces every further occurrence
    TextConvention convention;        // columns and lengths count its characters
};

// One transformed line: whether it is written, the text to write (text, then tail), and the
// operations it counts. The views point into the line, the settings or the caller's buffer.
struct LineResult {
    bool write = false;
    std::int64_t increment = 0;
    std::string_view text;
    std::string_view tail = {};
    bool stopped = false;   // the run is to stop inside the line: nothing to write
};

// What a block form took and made.
struct BlockResult {
    std::size_t lines = 0;       // whole lines taken
    std::size_t taken = 0;       // their bytes, ends included
    std::size_t lineBytes = 0;   // their bytes without the ends
    std::size_t written = 0;     // bytes made, ends included
    std::int64_t increment = 0;
};

// The operation's plain form; an operation past the list writes nothing. The text it makes is
// put in `work` (its previous content is replaced).
LineResult TransformLine(OperationType operationType, std::string_view line, const LineSettings& settings,
                         std::string& work);

} // namespace linotvor
