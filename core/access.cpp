#include "core/access.h"
#include "core/failure.h"
#include "core/filesystem.h"
#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>
#include <acl/libacl.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <vector>

namespace linotvor {

namespace {

constexpr mode_t kPermissionBits = 0777;
constexpr mode_t kOwnerBits = 0700;

// The ACL is copied as an ACL: its attribute in the "system." namespace is the same ACL again,
// and the others there belong to the file system.
bool copiedAsAttribute(std::string_view name)
{
    return name.substr(0, 7) != "system.";
}

// The names of the extended attributes of `fd`; none where the file system keeps none.
std::vector<std::string> attributeNames(int fd)
{
    std::vector<char> list;
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size <= 0)
            return {};
        list.resize(static_cast<std::size_t>(size));
        const ssize_t got = ::flistxattr(fd, list.data(), list.size());
        if (got >= 0) {
            list.resize(static_cast<std::size_t>(got));
            break;
        }
        if (errno != ERANGE)   // grown meanwhile: ask again
            return {};
    }
    std::vector<std::string> names;
    for (std::size_t at = 0; at < list.size();) {
        const std::string name(list.data() + at);
        at += name.size() + 1;
        if (!name.empty())
            names.push_back(name);
    }
    return names;
}

// "" when copied, else why not.
std::string copyAttribute(int from, int to, const std::string& name)
{
    std::vector<char> value;
    for (;;) {
        const ssize_t size = ::fgetxattr(from, name.c_str(), nullptr, 0);
        if (size < 0)
            return errno == ENODATA ? std::string() : name + ": " + std::strerror(errno);   // gone meanwhile
        value.resize(static_cast<std::size_t>(size));
        const ssize_t got = ::fgetxattr(from, name.c_str(), value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<std::size_t>(got));
            break;
        }
        if (errno != ERANGE)
            return name + ": " + std::strerror(errno);
    }
    if (::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0)
        return name + ": " + std::strerror(errno);
    return {};
}

// "" when copied, or when neither file system keeps ACLs beyond the bits; else why not. Set even
// when the source's ACL says no more than its bits: it replaces whatever the result's folder
// passed on to it by default.
std::string copyAcl(int from, int to, mode_t permissions)
{
    using Acl = std::unique_ptr<void, int (*)(void*)>;
    Acl acl(::acl_get_fd(from), ::acl_free);
    if (!acl && (errno == ENOTSUP || errno == ENOSYS))
        acl = Acl(::acl_from_mode(permissions), ::acl_free);
    if (!acl)
        return std::string("ACL: ") + std::strerror(errno);
    if (::acl_set_fd(to, static_cast<acl_t>(acl.get())) == 0)
        return {};
    const int error = errno;
    if ((error == ENOTSUP || error == ENOSYS) && ::acl_equiv_mode(static_cast<acl_t>(acl.get()), nullptr) == 0)
        return {};   // no ACLs here, and the bits say it all
    return std::string("ACL: ") + std::strerror(error);
}

} // namespace

std::string copyAccess(int from, int to)
{
    struct stat source {};
    if (::fstat(from, &source) != 0)
        throw systemFailure("fstat source", errno);
    if (::fchmod(to, source.st_mode & kPermissionBits) != 0)
        throw systemFailure("fchmod result", errno);
    std::string why = copyAcl(from, to, source.st_mode & kPermissionBits);
    for (const std::string& name : attributeNames(from)) {
        if (!why.empty())
            break;
        if (copiedAsAttribute(name))
            why = copyAttribute(from, to, name);
    }
    if (why.empty())
        return {};
    // The owner's bits alone; an ACL set already loses its mask, so its named entries grant nothing.
    if (::fchmod(to, source.st_mode & kOwnerBits) != 0)
        throw systemFailure("fchmod result", errno);
    return "the result has its owner's permissions alone: " + why;
}

} // namespace linotvor
