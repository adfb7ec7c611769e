#pragma once
// Until the run itself writes its result aside: the command line lets the run write a hidden file
// beside the result and puts it under the result's name only once the run has succeeded, so a
// failed or interrupted run leaves the result's name as it was.
#include <QString>
#include <memory>
#include <optional>
#include <string>

class QTemporaryFile;

namespace linotvor::cli {

class InterimResult {
public:
    // A new empty hidden file in the result's folder; nothing, with the reason, when it cannot be made.
    static std::unique_ptr<InterimResult> beside(const QString& resultPath, QString& reason);
    ~InterimResult();   // removed unless committed

    std::string nativePath() const;
    // Renames it to the result's name, over a file that stands there.
    bool commit(QString& reason);

private:
    InterimResult(QString path, QString resultPath);
    QString path_;
    QString resultPath_;
    bool committed_ = false;
};

} // namespace linotvor::cli
