#pragma once
// The line operations as the whole program knows them: one description each, in the order of the
// window's type list. The transformer, the window's refresh, the command line and the tests read
// what an operation needs and how it is done from here; a new operation is a new row of
// operations() and its forms, and the window's list.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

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
inline constexpr std::size_t kOperationCount = 5;

// The column settings' reach: the search window's default and widest width, one past its last
// start column, and the longest cut.
inline constexpr int kColumnLimit = 65535;

// What an operation reads of the settings; it ignores the rest.
struct OperationNeeds {
    bool searchText = false;     // the search text, its window of columns and ignoring case
    bool replacements = false;   // the replacement list, at least one entry
    bool appendText = false;     // the append text and the cut
};

struct LineSettings;
struct LineResult;
struct BlockResult;
struct Prepared;   // core/prepared.h: the settings worked out once for a run

// The plain reading of an operation, primitive by primitive: the reference the other forms are
// checked against. The text it makes is put in `work`.
using PlainForm = LineResult (*)(std::string_view line, const LineSettings& settings, std::string& work);
// A form on settings prepared once, without allocating per line.
using LineForm = LineResult (*)(const Prepared& prepared, std::string_view line, std::string& work);
// Many lines at once (LineTransformer::transformBlock says how).
using BlockForm = BlockResult (*)(const Prepared& prepared, std::string_view in, std::size_t maxLines, char* out,
                                  std::size_t room);

struct Operation {
    OperationType type;
    std::string_view name;       // on the command line
    std::string_view help;       // what it does, for the command line's help and manual page (UTF-8)
    OperationNeeds needs;
    PlainForm plain;
    LineForm bytes;              // the line's bytes as its characters
    LineForm characters;         // UTF-8 lines whose columns or cut fall elsewhere than their bytes
    BlockForm (*block)(const Prepared& prepared);   // the block form that serves the settings; none, none at all
};

const std::array<Operation, kOperationCount>& operations() noexcept;
// None for opNone and for a type past the list.
const Operation* operationOf(OperationType type) noexcept;

} // namespace linotvor
