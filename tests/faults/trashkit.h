#pragma once
// The desktop's trash as the fault tests look at it: a home trash of the test's own, what it holds,
// and trash-cli's account of it.
#include "scratch.h"
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace faults {

// XDG_DATA_HOME pointed at `folder` while it lives, as the desktop's programs read it.
class DataHome {
public:
    explicit DataHome(const std::string& folder)
    {
        if (const char* was = std::getenv("XDG_DATA_HOME"))
            was_ = was;
        ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
    }
    ~DataHome()
    {
        if (was_)
            ::setenv("XDG_DATA_HOME", was_->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }
    DataHome(const DataHome&) = delete;
    DataHome& operator=(const DataHome&) = delete;

private:
    std::optional<std::string> was_;
};

// A source and the finished result a run made of it, a.txt and a.ltv in work/ of a scratch folder
// of their own, with `data` beside them to stand for the desktop's data home.
struct RenameScene {
    RenameScene(const std::string& sourceBytes, const std::string& resultBytes)
    {
        std::filesystem::create_directory(scratch.path("work"));
        writeFile(source, sourceBytes);
        writeFile(result, resultBytes);
        made = madeFrom(source, result);
    }

    ScratchFolder scratch;
    const std::string source = scratch.path("work/a.txt");
    const std::string result = scratch.path("work/a.ltv");
    const std::string data = scratch.path("data");
    linotvor::FinishedRun made;
};

// The contents a trash folder holds under files/, in no particular order.
inline std::vector<std::string> trashedContents(const std::string& trash)
{
    std::vector<std::string> contents;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(trash + "/files", ignored))
        contents.push_back(readFile(entry.path().string()));
    return contents;
}

inline bool haveProgram(const char* name)
{
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// What a shell command printed on standard output.
inline std::string outputOf(const std::string& command)
{
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

// A word for the shell that stands for exactly these bytes.
inline std::string quoted(const std::string& text)
{
    std::string word = "'";
    for (char c : text)
        word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

} // namespace faults
