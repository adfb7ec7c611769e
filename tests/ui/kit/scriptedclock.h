#pragma once
// The About banner's clock as a script: every stand of the banner is recorded with the images it
// showed, and the test acts during the stand it chooses (clicks Ok, presses keys).
#include "ui/bannerclock.h"
#include <QApplication>
#include <QLabel>
#include <QList>
#include <QTest>
#include <QWidget>
#include <chrono>
#include <functional>
#include <vector>

namespace linotvor::testing {

class ScriptedClock final : public BannerClock {
public:
    struct Stand {
        std::chrono::milliseconds span;
        QList<int> shown;
    };
    static constexpr std::size_t kMostStands = 100;

    std::vector<Stand> stands;
    // Runs during every stand, with its number (0 for the empty start) and the About window.
    std::function<void(std::size_t, QWidget&)> onStand;

    void wait(std::chrono::milliseconds span, const std::function<bool()>& keepWaiting) override
    {
        QWidget* about = aboutWindow();
        QVERIFY(about && keepWaiting());
        if (stands.size() == kMostStands) {   // a test that failed before its Ok: end the banner
            about->hide();
            QFAIL("the banner went on past its stands");
        }
        stands.push_back({span, shownImages(*about)});
        if (onStand)
            onStand(stands.size() - 1, *about);
        QCoreApplication::processEvents();
    }

    // The images the window shows, or would show if it were shown itself.
    static QList<int> shownImages(const QWidget& about)
    {
        QList<int> shown;
        for (int index = 0; index < 8; ++index)
            if (!about.findChild<QLabel*>(QStringLiteral("ban1_%1").arg(index))->isHidden())
                shown.append(index);
        return shown;
    }

    static QWidget* aboutWindow()
    {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->objectName() == QLatin1String("frmAbout") && window->isVisible())
                return window;
        return nullptr;
    }
};

} // namespace linotvor::testing
