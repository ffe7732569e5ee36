// Letting real time pass while posted events and the event loop keep running.
#include "platform/testsupport/LetTimePass.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>
#include <thread>

namespace testsupport {

void letTimePass(std::chrono::milliseconds duration)
{
    const QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread()) {
        letTimePassBlocked(duration);
        return;
    }
    const QDeadlineTimer deadline(duration, Qt::PreciseTimer);
    for (;;) {
        // One last round once the time is up, so whatever fell due within it
        // has been delivered when this returns.
        const bool last = deadline.hasExpired();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (last)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::clamp<qint64>(deadline.remainingTime(), 0, 5)));
    }
}

void letTimePassBlocked(std::chrono::milliseconds duration)
{
    std::this_thread::sleep_for(duration);
}

} // namespace testsupport
