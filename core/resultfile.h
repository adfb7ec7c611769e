#pragma once
// Where a run reads and writes. The run opens its source once, and never writes into an existing
// file: it fills a new hidden file beside the result, which takes the result's name only when the
// run finishes, so the result's name holds a finished result or what stood there before. One run
// per source at a time.
#include "core/filesystem.h"
#include <string>

namespace linotvor {

// Whether `name` (a name alone, no folder) is one under which a run writes a result named
// `resultName` before it finishes: "." + the result's name (cut to fit) + "." + a random part of
// letters and digits + ".unfinished", at most NAME_MAX bytes whatever the result's name.
bool isUnfinishedNameFor(const std::string& name, const std::string& resultName);

// The source as one run reads it: opened once, so that its lock, its size, its lines and its
// identity all come from the one file, whatever is put at its name meanwhile. The lock is
// exclusive and held while this lives.
class SourceFile {
public:
    // Opens without blocking (a FIFO opens at once, and is let go). Never fails here: a source
    // that cannot be opened as a regular file is not busy, and fails at its first use below.
    explicit SourceFile(const std::string& path) noexcept;
    ~SourceFile();
    SourceFile(const SourceFile&) = delete;
    SourceFile& operator=(const SourceFile&) = delete;
    bool busy() const { return lockError_ == EWOULDBLOCK; }   // another run holds it
    const std::string& path() const { return path_; }

    // Each of these fails, as opening it did, for a source that could not be opened.
    std::int64_t size() const;            // bytes, now
    FileIdentity identity() const;        // as it was when opened
    int descriptor() const;               // owned here
    int newReader() const;                // another descriptor of the same open file, for its taker to close

private:
    void check() const;

    std::string path_;
    int fd_ = -1;
    int openError_ = 0;       // errno of the failed open; 0 with fd_ < 0 when it is no regular file
    int lockError_ = 0;       // errno of the lock not taken: EWOULDBLOCK while another run holds it
    mode_t kind_ = 0;         // what stood there instead of a regular file
    FileIdentity identity_;
};

// What a finished run made: the result it renamed into place and the source as it read it.
struct FinishedRun {
    std::string source;
    std::string result;
    FileIdentity sourceIdentity;
    FileIdentity resultIdentity;
};

class ResultFile {
public:
    // Refuses a result place holding anything but a regular file or a link (a FIFO, a device, a
    // folder); removes what a dead run of this user left for the same result (anything it may not
    // remove, or that another run still writes, stays and is passed over); then creates the new
    // file under a fresh hidden name, with the source's owner and group where the process may, and
    // its access (copyAccess) before the first byte. `accessNote` gets why the access could not be
    // copied whole, or "".
    ResultFile(const SourceFile& source, const std::string& result, std::string& accessNote);
    // Not finished: the new file is removed and the result's name stays as it was.
    ~ResultFile();
    // As the destructor, for a program that ends at once and runs no destructor; harmless twice.
    // A later finish fails.
    void abandon() noexcept;
    ResultFile(const ResultFile&) = delete;
    ResultFile& operator=(const ResultFile&) = delete;

    // The descriptor to write on; whoever takes it closes it.
    int takeWriter();
    // Once everything is written and closed: the new file's data reach the disk, then it takes
    // the result's name in one atomic step, replacing whatever stood there without following it,
    // and the folder reaches the disk too: after a power cut the name holds the old file or the
    // whole new one.
    FinishedRun finish();

private:
    void openFolder();
    void refuseUnfitPlace();
    void removeDeadRunsFiles() noexcept;
    void createHidden();
    void takeSourcesOwnerAndAccess(const SourceFile& source, std::string& accessNote);

    std::string source_;
    std::string result_;
    std::string resultName_;
    std::string unfinishedName_;
    FileIdentity sourceIdentity_;
    int folder_ = -1;
    int writer_ = -1;   // until taken
    int held_ = -1;     // the same open file: keeps its lock and tells its identity
    bool unfinished_ = false;   // made here and not yet renamed into place: removed when abandoned
};

} // namespace linotvor
