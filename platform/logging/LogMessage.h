#pragma once
// One log call as the loggers see it: the formatted text plus the facts of
// the call site, all captured on the calling thread before the message is
// queued, so asynchronous delivery still reports where it was logged from.

#include "platform_logging_export.h"
#include <QDateTime>
#include <QString>

namespace platform {

struct PLATFORM_LOGGING_EXPORT LogMessage {
    QString message;
    unsigned long level = 0; // the mask the caller passed to Log::log
    unsigned long flag = 0; // exactly one level bit in normal use
    long context = 0;
    QString file;
    QString function;
    unsigned line = 0;
    QString tag;
    QDateTime timestamp; // UTC; formatters convert to the zone they show
    QString queueLabel; // null when the caller was not on a dispatch queue
    QString threadName; // may be empty
    QString threadID; // decimal kernel thread id

    // Fills timestamp, queueLabel, threadName and threadID from the current
    // thread and clock.
    void captureCallSite();
};

// Facts of the calling thread, used by captureCallSite().
PLATFORM_LOGGING_EXPORT QString currentThreadName();
PLATFORM_LOGGING_EXPORT QString currentThreadID();

} // namespace platform
