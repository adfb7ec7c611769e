/*
 * Gives tests files on disk: a uniquely named folder that lives as long as its object, byte-exact
 * writing into it and reading back.
 */
#pragma once
// A temporary folder per test, removed with everything in it afterwards.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace linotvor::testing {

class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "linotvor-XXXXXX").string();
        // mkdtemp replaces the X's in place, so pattern names the folder only after this call.
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        // Removing entries needs write and search rights on the folder, so the owner's are added
        // back first.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy's destructor would delete the folder under the other object.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string path(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& root() const { return path_; }

    std::string write(const std::string& name, const std::string& bytes) const
    {
        const std::string where = path(name);
        // The temporary stream closes with this statement, before the caller gets the path.
        std::ofstream(where, std::ios::binary) << bytes;
        return where;
    }

private:
    std::filesystem::path path_;
};

inline std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Permission bits do not keep root from reading or writing.
inline bool runningAsRoot() { return ::geteuid() == 0; }

} // namespace linotvor::testing
