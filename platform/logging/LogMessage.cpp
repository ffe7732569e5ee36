// Capturing a log call's text and call-site facts on the calling thread.
#include "platform/logging/LogMessage.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/WallClock.h"

#include <QFile>

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

namespace {

// The name every thread starts with: Linux threads inherit their creator's
// name, which for an unnamed thread is the program's own short name.
// Never destroyed: threads still log while the static objects are
// destroyed at exit.
const QByteArray& inheritedThreadName()
{
    static const QByteArray& name = *new QByteArray([] {
        QFile comm(QStringLiteral("/proc/self/comm"));
        if (!comm.open(QIODevice::ReadOnly))
            return QByteArray();
        return comm.readAll().trimmed();
    }());
    return name;
}

} // namespace

QString currentThreadName()
{
    char buffer[64] = {};
    if (pthread_getname_np(pthread_self(), buffer, sizeof buffer) != 0)
        return {};
    const QByteArray name(buffer);
    if (name.isEmpty() || name == inheritedThreadName())
        return QString(QLatin1String(""));
    return QString::fromUtf8(name);
}

QString currentThreadID()
{
    return QString::number(static_cast<long>(syscall(SYS_gettid)));
}

void LogMessage::captureCallSite()
{
    timestamp = platform::WallClock::nowUtc();
    const QString label = DispatchQueue::currentLabel();
    queueLabel = label.isEmpty() ? QString() : label;
    threadName = currentThreadName();
    threadID = currentThreadID();
}

} // namespace platform
