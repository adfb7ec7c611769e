#pragma once
// "-" as the file: standard input is read into a temporary file for the run, and the run's
// result is copied to standard output once the run has succeeded. The copy of the input has no
// name from the start (or loses it as soon as it is open), so no signal, not even SIGKILL, leaves
// it behind; the run reads it through /proc/self/fd.
#include <QString>
#include <memory>
#include <string>

namespace linotvor::cli {

class SpooledInput {
public:
    // All of standard input; nothing when a read fails or an interrupt came first.
    static std::unique_ptr<SpooledInput> fromStandardInput();
    ~SpooledInput();
    SpooledInput(const SpooledInput&) = delete;
    SpooledInput& operator=(const SpooledInput&) = delete;

    bool empty() const { return size_ == 0; }
    std::string sourcePath() const;                        // the run's source
    const std::string& resultPath() const { return result_; }   // where the run puts its result

    enum class Copied { All, ReaderGone, Failed };
    // The result to standard output; its name goes as soon as it is open.
    Copied copyResultToStandardOutput();

private:
    SpooledInput(int fd, long long size, std::string result);
    int fd_;
    long long size_;
    std::string result_;
};

} // namespace linotvor::cli
