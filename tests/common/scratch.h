/*
 * Creates a uniquely named directory when a ScratchFolder is constructed and deletes the tree when
 * it is destroyed, so the object must outlive any use of the paths it hands out. The free
 * functions read a file back whole and tell whether the process runs as root, whom permission bits
 * do not stop.
 */
#pragma once
// A temporary folder per test, removed with everything in it afterwards, even folders a test left
// without permissions. Anyone may enter it, so that a test can act as another user inside.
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
        // mkdtemp() overwrites the six X's in place, so the string must be modifiable.
        std::string pattern = (std::filesystem::temp_directory_path() / "linotvor-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
        // mkdtemp() gives access to the owner alone.
        std::filesystem::permissions(path_, std::filesystem::perms::all);
    }
    ~ScratchFolder()
    {
        namespace fs = std::filesystem;
        std::error_code ignored;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
        // The iterator enters a directory only when it advances, so the rights given here come in
        // time to list it.
        for (const auto& entry : fs::recursive_directory_iterator(path_, ignored))
            if (entry.is_directory(ignored))
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(path_, ignored);
    }
    // A copy would remove the same folder a second time.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string path(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& root() const { return path_; }

    std::string write(const std::string& name, const std::string& bytes) const
    {
        const std::string where = path(name);
        // The temporary stream closes at the end of the statement, so the bytes are written out
        // before the path is returned.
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

inline bool runningAsRoot() { return ::geteuid() == 0; }

} // namespace linotvor::testing
