#pragma once
// Operation settings as the tests write them: what a case sets, the rest as the window starts.
#include "core/transform.h"
#include <utility>
#include <vector>

namespace linotvor::testing {

inline LineSettings search(Text S, std::vector<Text> entries = {}, float FirstSim = 1, float LenLine = 65535)
{
    LineSettings settings;
    settings.searchText = std::move(S);
    settings.replacements = std::move(entries);
    settings.FirstSim = FirstSim;
    settings.LenLine = LenLine;
    return settings;
}

inline LineSettings appending(Text text, bool cutEnabled = false, Text cutLength = {})
{
    LineSettings settings;
    settings.appendText = std::move(text);
    settings.cutEnabled = cutEnabled;
    settings.cutLength = std::move(cutLength);
    return settings;
}

} // namespace linotvor::testing
