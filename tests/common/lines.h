#pragma once
// The line rule, read the plain way: a line ends at CR or at CR LF, a lone LF stays in its line,
// and a final line end adds no empty line. The yardstick the channels and the runs are held to.
#include <cstdint>
#include <istream>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace linotvor::testing {

// Calls `line` for each line of `in`, at most `limit` times; returns how many lines it passed.
template <class Line>
std::int64_t forEachLine(std::istream& in, Line&& line, std::int64_t limit = std::numeric_limits<std::int64_t>::max())
{
    std::string text;
    std::int64_t count = 0;
    while (count < limit && std::getline(in, text, '\r')) {
        if (in.peek() == '\n')
            in.get();
        line(text);
        ++count;
    }
    return count;
}

inline std::vector<std::string> linesOf(std::string_view bytes)
{
    std::istringstream in{std::string(bytes)};
    std::vector<std::string> lines;
    forEachLine(in, [&](const std::string& text) { lines.push_back(text); });
    return lines;
}

} // namespace linotvor::testing
