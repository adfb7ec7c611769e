#pragma once
// The hidden files under which runs write a result before they finish.
#include "core/resultfile.h"
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace faults {

// Their whole paths, sorted.
inline std::vector<std::string> unfinishedFilesFor(const std::string& result)
{
    const std::filesystem::path path(result);
    std::vector<std::string> files;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path(), ignored))
        if (linotvor::isUnfinishedNameFor(entry.path().filename().string(), path.filename().string()))
            files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace faults
