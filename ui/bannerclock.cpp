#include "ui/bannerclock.h"
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace linotvor {

void EventLoopClock::wait(std::chrono::milliseconds span, const std::function<bool()>& keepWaiting)
{
    const QDeadlineTimer deadline(span, Qt::PreciseTimer);
    QTimer wake; // only wakes the loop below at the deadline
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    while (keepWaiting()) {
        const auto remaining = deadline.remainingTimeAsDuration();
        if (remaining <= std::chrono::nanoseconds::zero())
            return;
        // A timer may fire a little early: start it again for what is left.
        wake.start(std::chrono::ceil<std::chrono::milliseconds>(remaining));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

} // namespace linotvor
