#pragma once
// Steps shared by the window's fault scenarios: settings put on the controls as the editors
// would, Start pressed, and the window's state written to the child's report.
#include "common/texts.h"
#include "kit/fixture.h"
#include "windowchild.h"
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace faults {

inline void chooseOperation(const linotvor::testing::Window& window, int operation, const QString& search = {},
                            const QStringList& replacements = {})
{
    window.control<QComboBox>("cboType")->setCurrentIndex(operation);
    window.control<QLineEdit>("cboInParam")->setText(search);
    window.control<QComboBox>("cboOutParam")->addItems(replacements);
}

// The files the user picked, as the window saw them, and what it shows.
inline void describe(const linotvor::testing::Window& window, Report& report)
{
    report.put("Label7", window.control<QLabel>("Label7")->text());
    report.put("caption", window->windowTitle());
    report.put("NewFileName", window->NewFileName);
    report.put("preview", window.preview());
    report.put("lblOst", window.control<QLabel>("lblOst")->text());
    report.put("lblZameny", window.control<QLabel>("lblZameny")->text());
    report.put("toggle enabled", window.control<QWidget>("cmdTxtView")->isEnabled());
    report.put("messages", static_cast<long long>(window.platform.messages.size()));
    for (qsizetype i = 0; i < window.platform.messages.size(); ++i) {
        const auto& m = window.platform.messages[i];
        report.put("message " + std::to_string(i), m.title + QStringLiteral(" | ") + m.text);
    }
}

// A failed run's message as a scenario reports it, for the reason the user reads.
inline std::string runFailureMessage(const std::string& reason)
{
    return std::string(linotvor::testing::kRunFailedTitle) + " | " + linotvor::testing::runFailedBecause(reason);
}

// What a scenario's child reported; {"skipped": "yes"} when it could not run here, and a failure
// of the test when it did not end cleanly.
inline std::map<std::string, std::string> reportOf(const ChildEnd& end)
{
    if (end.exitCode == kSkipped)
        return {{"skipped", "yes"}};
    EXPECT_TRUE(end.cleanExit()) << "signal " << end.signal << ", exit " << end.exitCode << ": " << end.report;
    return Report::parse(end.report);
}

} // namespace faults
