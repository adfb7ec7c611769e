#pragma once
// The plain reading of a source and what a whole run must write, from the line rule and the
// per-line operation alone: the yardstick the run is measured against.
#include "common/lines.h"
#include "core/transform.h"
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace faults {

// Calls `line` for each line of the file, at most `limit` times; returns how many lines it passed.
inline std::int64_t forEachLine(const std::string& path, const std::function<void(const std::string&)>& line,
                                std::int64_t limit = INT64_MAX)
{
    std::ifstream in(path, std::ios::binary);
    return linotvor::testing::forEachLine(in, line, limit);
}

inline std::vector<std::string> linesOf(const std::string& path)
{
    std::vector<std::string> lines;
    forEachLine(path, [&](const std::string& l) { lines.push_back(l); });
    return lines;
}

struct Expected {
    std::string written;
    std::int64_t count = 0;
    std::int64_t sourceChars = 0;   // characters of the lines handled, line ends not counted
};

// What a run over the first `limit` lines of the file writes and counts.
inline Expected expectedRun(const std::string& path, linotvor::OperationType operation, const linotvor::LineSettings& settings,
                            std::int64_t limit = INT64_MAX)
{
    Expected e;
    std::string work;
    forEachLine(path, [&](const std::string& l) {
        const linotvor::LineResult r = linotvor::TransformLine(operation, l, settings, work);
        if (r.write) {
            e.written += r.text;
            e.written += "\r\n";
        }
        e.count += r.increment;
        e.sourceChars += static_cast<std::int64_t>(l.size());
    }, limit);
    return e;
}

} // namespace faults
