#pragma once
// What a child process does to meet a fault that root would walk through: give up root, or get
// mounts of its own that vanish with it.
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

namespace faults {

// Root bypasses permission bits: as root, become nobody. True when permissions now bind.
inline bool dropRoot()
{
    if (geteuid() != 0)
        return true;
    const passwd* nobody = getpwnam("nobody");
    return nobody && setgroups(0, nullptr) == 0 && setgid(nobody->pw_gid) == 0 && setuid(nobody->pw_uid) == 0
        && geteuid() != 0;
}

// A mount namespace of this process alone; false where mounting is not allowed.
inline bool privateMounts()
{
    return unshare(CLONE_NEWNS) == 0 && mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

inline bool mountSmallFileSystem(const std::string& at, const char* size = "size=1m")
{
    return mount("tmpfs", at.c_str(), "tmpfs", 0, size) == 0;
}

// The folder as it is, but read-only from here on.
inline bool makeReadOnly(const std::string& folder)
{
    return mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0
        && mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

// `file` now shows `from`, from wherever that lies.
inline bool mountFileOver(const std::string& from, const std::string& file)
{
    return mount(from.c_str(), file.c_str(), nullptr, MS_BIND, nullptr) == 0;
}

} // namespace faults
