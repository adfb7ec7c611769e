#pragma once
// The run's window for a window that names its files as Qt does: the file system's bytes are
// made here, never in the window.
#include "core/runwindow.h"
#include <QString>
#include <string>

namespace linotvor {

class QtPathsRunWindow : public RunWindow {
public:
    virtual QString sourceFileName() const = 0;   // the file dialog's FileName
    virtual QString resultFileName() const = 0;   // NewFileName

    std::string sourcePath() const final;
    std::string resultPath() const final;
};

} // namespace linotvor
