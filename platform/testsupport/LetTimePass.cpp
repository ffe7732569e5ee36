#include "platform/testsupport/LetTimePass.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>
#include <thread>

namespace testsupport {

void letTimePass(std::chrono::milliseconds duration)
{
    const QDeadlineTimer deadline(duration);
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread()) {
        std::this_thread::sleep_for(duration);
        return;
    }
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(
            QEventLoop::AllEvents, static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1)));
        // processEvents returns at once when nothing is pending.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace testsupport
