#pragma once
// "-" as the file: standard input is read into a temporary file for the run, and the run's
// result is copied to standard output once the run has succeeded.
#include <QString>
#include <memory>
#include <string>

class QTemporaryFile;

namespace linotvor::cli {

class SpooledInput {
public:
    // All of standard input; nothing when a read fails or Ctrl+C came first.
    static std::unique_ptr<SpooledInput> fromStandardInput();
    ~SpooledInput();

    bool empty() const { return size_ == 0; }
    std::string nativePath() const;
    QString resultPath() const;   // where the window would put its result: beside it, removed with it

private:
    explicit SpooledInput(std::unique_ptr<QTemporaryFile> file, qint64 size);
    std::unique_ptr<QTemporaryFile> file_;
    qint64 size_;
};

// False when a read or a write fails.
bool copyToStandardOutput(const std::string& path);

} // namespace linotvor::cli
