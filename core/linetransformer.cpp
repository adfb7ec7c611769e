// The line operations without allocating per line: the search window and the cut length are
// worked out once, the search runs on views, and replacements are made in place.
#include "core/casefold.h"
#include "core/failure.h"
#include "core/numbers.h"
#include "core/transform.h"
#include <algorithm>

namespace linotvor {

LineTransformer::LineTransformer(int operationType, const LineSettings& settings)
    : operationType_(operationType), settings_(settings)
{
    // Settings that make a primitive fail are left to TransformLine, which fails at the same
    // line and step as the plain operation would.
    prepared_ = resumeStep([&] {
        if (operationType_ == opReplace || operationType_ == opDeleteContaining || operationType_ == opCutToEnd) {
            const auto W = RoundToWhole<std::int32_t>(settings_.FirstSim);
            const auto N = RoundToWhole<std::int32_t>(settings_.LenLine);
            if (W < 1 || N < 0)
                throw Failure("search window outside the line");
            windowStart_ = static_cast<std::size_t>(W - 1);
            windowWidth_ = static_cast<std::size_t>(N);
            wholeFirstSim_ = static_cast<double>(settings_.FirstSim) == W;
        }
        if (operationType_ == opAppend && settings_.cutEnabled && !settings_.cutLength.empty()) {
            const std::int64_t length = RoundToWhole(TextToNumber(settings_.cutLength));
            if (length < 0)
                throw Failure("negative cut length");
            cutLength_ = static_cast<std::size_t>(length);
        }
    });
}

std::size_t LineTransformer::find(std::string_view text, std::size_t from) const
{
    if (windowStart_ >= text.size())
        return std::string_view::npos;
    const std::size_t windowEnd = windowStart_ + std::min(windowWidth_, text.size() - windowStart_);
    if (windowEnd == windowStart_)
        return std::string_view::npos;
    const std::string_view S = settings_.searchText;
    if (S.empty())
        return windowStart_;
    if (from >= windowEnd || windowEnd - from < S.size())
        return std::string_view::npos;
    const std::string_view part = text.substr(from, windowEnd - from);
    if (!settings_.ignoreCase) {
        const std::size_t at = part.find(S);
        return at == std::string_view::npos ? at : from + at;
    }
    const std::int64_t column = findTextIgnoringCase(part, S);
    return column == 0 ? std::string_view::npos : from + static_cast<std::size_t>(column - 1);
}

// Characters before the occurrence at index q: exactly q for a whole FirstSim, else as the
// rounded column from the unrounded FirstSim says.
std::size_t LineTransformer::beforeLength(std::size_t q, std::size_t length) const
{
    if (wholeFirstSim_)
        return q;
    const double k = static_cast<double>(settings_.FirstSim) + static_cast<double>(q - windowStart_);
    return static_cast<std::size_t>(std::min<std::int64_t>(RoundToWhole(k - 1), static_cast<std::int64_t>(length)));
}

std::size_t LineTransformer::afterLength(std::size_t q, std::size_t length) const
{
    const std::size_t searchLength = settings_.searchText.size();
    if (wholeFirstSim_)
        return length - q - searchLength;
    const double k = static_cast<double>(settings_.FirstSim) + static_cast<double>(q - windowStart_);
    const std::int64_t count = RoundToWhole(static_cast<double>(length) - static_cast<double>(searchLength) - k + 1);
    return static_cast<std::size_t>(std::clamp<std::int64_t>(count, 0, static_cast<std::int64_t>(length)));
}

LineTransformer::Outcome LineTransformer::replace(std::string_view line, std::string& out) const
{
    if (settings_.replacements.empty()) { // no entry takes an occurrence: the line is written empty
        out.clear();
        return {true, 0};
    }
    out.assign(line);
    std::int64_t increment = 0;
    const std::size_t searchLength = settings_.searchText.size();
    std::size_t from = windowStart_;
    for (const Text& R : settings_.replacements) {
        const std::size_t q = find(out, from);
        if (q == std::string_view::npos)
            break;
        ++increment;
        const std::size_t length = out.size();
        const std::size_t beforeCount = beforeLength(q, length);
        const std::size_t afterCount = afterLength(q, length);
        if (beforeCount + afterCount <= length) {
            out.replace(beforeCount, length - beforeCount - afterCount, R);
        } else { // the rounded pieces overlap: the shared character appears twice
            spare_.assign(out, 0, beforeCount);
            spare_ += R;
            spare_.append(out, length - afterCount, afterCount);
            out.swap(spare_);
        }
        // The text before the changed part is as it was and held no occurrence before q.
        const std::size_t unchanged = std::min(q, beforeCount);
        from = unchanged + 1 > searchLength ? std::max(windowStart_, unchanged + 1 - searchLength) : windowStart_;
    }
    return {true, increment};
}

LineTransformer::Outcome LineTransformer::apply(std::string_view line, std::string& out) const
{
    if (!prepared_) {
        LineResult result = TransformLine(operationType_, line, settings_);
        out = std::move(result.text);
        return {result.write, result.increment};
    }
    switch (operationType_) {
    case opReplace:
        return replace(line, out);
    case opDeleteContaining:
        if (find(line, windowStart_) != std::string_view::npos) {
            out.clear();
            return {false, 1};
        }
        out.assign(line);
        return {true, 0};
    case opDeleteEmpty:
        if (line.empty()) {
            out.clear();
            return {false, 1};
        }
        out.assign(line);
        return {true, 0};
    case opAppend:
        out.assign(line);
        out += settings_.appendText;
        if (out.size() > cutLength_)
            out.resize(cutLength_);
        return {true, 1};
    case opCutToEnd:
        if (const std::size_t q = find(line, windowStart_); q != std::string_view::npos) {
            out.assign(line.substr(0, beforeLength(q, line.size())));
            return {true, 1};
        }
        out.assign(line);
        return {true, 0};
    default:
        out.clear();
        return {false, 0};
    }
}

} // namespace linotvor
