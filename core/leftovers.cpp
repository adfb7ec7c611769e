#include "core/leftovers.h"
#include "core/filesystem.h"
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace linotvor {

namespace {

// The names in the open folder that `isOurs` accepts, read to the end before any is removed.
std::vector<std::string> namesIn(int folder, const std::function<bool(const std::string& name)>& isOurs)
{
    std::vector<std::string> found;
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return found;
    DIR* const dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return found;
    }
    try {
        while (const dirent* entry = ::readdir(dir))
            if (const std::string name = entry->d_name; isOurs(name))
                found.push_back(name);
    } catch (...) {   // no memory for a name: the ones found so far
    }
    ::closedir(dir);
    return found;
}

} // namespace

void removeDeadLeftovers(int folder, const std::function<bool(const std::string& name)>& isOurs,
                         Leftover kind) noexcept
{
    std::vector<std::string> found;
    try {
        found = namesIn(folder, isOurs);
    } catch (...) {   // no memory for the list: nothing removed, nothing lost
        return;
    }
    for (const std::string& name : found) {
        const Descriptor left(
            ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        if (!left.isOpen())
            continue;
        struct stat status {};
        if (::fstat(left.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid()
            || lockExclusive(left.get()) != 0)
            continue;
        // Its names counted again once it is locked: another may have gone since.
        if (kind == Leftover::NamedElsewhereToo && (::fstat(left.get(), &status) != 0 || status.st_nlink < 2))
            continue;
        if (isAt(left.get(), folder, name))
            ::unlinkat(folder, name.c_str(), 0);
    }
}

} // namespace linotvor
