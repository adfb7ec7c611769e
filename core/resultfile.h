#pragma once
// Where a run writes. The run never writes into an existing file: it fills a new hidden file beside
// the result, which takes the result's name only when the run finishes, so the result's name holds
// a finished result or what stood there before. One run per source at a time.
#include "core/filesystem.h"
#include <string>

namespace linotvor {

// The hidden name beside `result` under which a run writes it: ".NAME.unfinished".
std::string unfinishedNameFor(const std::string& result);

// An exclusive lock on the source, held while it lives. A source that cannot be opened as a
// regular file gets no lock and is not busy: the run's own opening then fails as usual.
class SourceLock {
public:
    explicit SourceLock(const std::string& source) noexcept;
    ~SourceLock();
    SourceLock(const SourceLock&) = delete;
    SourceLock& operator=(const SourceLock&) = delete;
    bool busy() const { return busy_; }   // another run holds it

private:
    int fd_ = -1;
    bool busy_ = false;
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
    // folder) and an unfinished file another run still writes; removes one a dead run left; then
    // creates the new file, with the source's permission bits and, where the process may, its
    // owner and group.
    ResultFile(const std::string& source, const std::string& result);
    // Not finished: the new file is removed and the result's name stays as it was.
    ~ResultFile();
    // As the destructor, for a program that ends at once and runs no destructor; harmless twice.
    // A later finish fails.
    void abandon() noexcept;
    ResultFile(const ResultFile&) = delete;
    ResultFile& operator=(const ResultFile&) = delete;

    // The descriptor to write on; whoever takes it closes it.
    int takeWriter();
    // Once everything is written and closed: the new file takes the result's name in one atomic
    // step, replacing whatever stood there without following it.
    FinishedRun finish();

private:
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
