#pragma once
// A transformer's line as one text, for comparing it with the plain operation's.
#include "core/linetransformer.h"
#include <string>
#include <string_view>

namespace linotvor::testing {

// Puts the whole text to write into `out` (its previous content replaced): the text, then the tail.
inline LineResult wholeLine(const LineTransformer& transformer, std::string_view line, std::string& out)
{
    const LineResult piece = transformer.transform(line, out);
    if (!piece.write)
        out.clear();
    else if (piece.text.data() == out.data())
        out.resize(piece.text.size()); // the text is out's beginning
    else
        out.assign(piece.text);
    out += piece.tail;
    return {piece.write, piece.increment, out};
}

} // namespace linotvor::testing
