#pragma once
// The desktop's trash (the freedesktop.org layout that file managers, gio and trash-cli read): a
// folder holding files/ with the trashed contents and info/ with a NAME.trashinfo for each, telling
// where it came from and when. An entry is made by hard link, so the trashed file keeps its name
// until the caller replaces it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace linotvor {

// One entry to make: the trash folder and the text of its .trashinfo.
struct TrashEntry {
    std::string folder;
    std::string info;
};

// What a trash folder must be before it takes a file, as file managers judge one.
enum class TrashFolderKind {
    Own,           // the home trash or a $topdir/.Trash-$uid: made where missing, the caller's alone
    SharedParent,  // $topdir/.Trash, which the administrator makes: a real folder with the sticky bit
};

// The folder made ready (created with mode 0700 where missing and allowed, its parents too when
// `parents`) or, when it cannot serve, the reason in the user's words.
std::optional<std::string> whyTrashFolderUnusable(const std::string& folder, TrashFolderKind kind, bool parents);

// The file system of the nearest existing folder on the way to `path`, as stat tells it.
std::optional<std::uint64_t> deviceOf(const std::string& path) noexcept;

// An entry made in the trash for the open file `fd`: a hard link to the file under files/ and its
// .trashinfo under info/, written and synced before it takes its name, then both folders synced.
// Named after `name`, shortened to fit, with a number added where the trash holds that name
// already. `halfMade` is told once the first of the two names is made (a seam for crash tests).
// Removed again by forget().
class TrashedCopy {
public:
    TrashedCopy(int fd, const std::string& name, const TrashEntry& entry, const std::function<void()>& halfMade = {});
    ~TrashedCopy();
    TrashedCopy(const TrashedCopy&) = delete;
    TrashedCopy& operator=(const TrashedCopy&) = delete;

    // Takes the entry out of the trash again (the file keeps its own name): for a replace that failed.
    void forget() noexcept;
    const std::string& nameInTrash() const { return name_; }

private:
    void claimWithInfoReady(int fd, const std::string& base, int info, const std::function<void()>& halfMade);
    void claimInfoFirst(int fd, const std::string& base, const std::string& text, const std::function<void()>& halfMade);

    int files_ = -1;
    int info_ = -1;
    std::string name_;
};

} // namespace linotvor
