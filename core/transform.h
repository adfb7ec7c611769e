#pragma once
// The five line operations, pure functions of one line and the operation settings.
#include "core/text.h"
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace linotvor {

// The list index of the operation type box; -1 while none is chosen.
enum OperationType : int {
    opNone = -1,
    opReplace = 0,           // search and replace, one list entry per occurrence
    opDeleteContaining = 1,  // delete lines containing the search text
    opDeleteEmpty = 2,       // delete empty lines
    opAppend = 3,            // append to every line, optionally cut to a length
    opCutToEnd = 4,          // delete from the search text to the end of the line
};

struct LineSettings {
    Text searchText;
    std::vector<Text> replacements;   // entry 0 first
    Text appendText;
    bool cutEnabled = false;
    Text cutLength;                   // converted with TextToNumber when used
    float FirstSim = 1;               // first column of the search window
    float LenLine = 65535;            // width of the search window
    bool ignoreCase = false;          // find the search text by the case rules of Windows-1251
};

struct LineResult {
    bool write = false;
    Text text;
    std::int64_t increment = 0;
};

LineResult TransformLine(int operationType, std::string_view line, const LineSettings& settings);

// The same operation prepared once for a whole run: TransformLine without allocating per line.
class LineTransformer {
public:
    LineTransformer(int operationType, const LineSettings& settings);
    struct Outcome {
        bool write;
        std::int64_t increment;
    };
    // Puts the text to write into `out` (its previous content is replaced).
    Outcome apply(std::string_view line, std::string& out) const;

private:
    // Index of the first S in text's search window at or after index `from`; npos if none.
    std::size_t find(std::string_view text, std::size_t from) const;
    std::size_t beforeLength(std::size_t q, std::size_t length) const;
    std::size_t afterLength(std::size_t q, std::size_t length) const;
    Outcome replace(std::string_view line, std::string& out) const;

    int operationType_;
    LineSettings settings_;
    bool prepared_ = false;                 // false: every line goes through TransformLine
    std::size_t windowStart_ = 0;           // W - 1
    std::size_t windowWidth_ = 0;           // N
    bool wholeFirstSim_ = true;
    std::size_t cutLength_ = std::numeric_limits<std::size_t>::max();
    mutable std::string spare_;             // second buffer for replacements that cannot be in place
};

} // namespace linotvor
