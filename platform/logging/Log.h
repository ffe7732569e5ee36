#pragma once
// The central log call and the registry of installed loggers.
//
// Every message is handed to each installed logger whose level mask shares a
// bit with the message's flag, on one serial logging queue, so all loggers see
// all messages in the order they were logged. An asynchronous call returns at
// once; a synchronous call returns after its message (and every message
// logged before it) has been written. Adding and removing loggers is ordered
// with the messages: a message logged before removeLogger() still reaches the
// removed logger.

#include "platform_logging_export.h"
#include "platform/logging/Logger.h"

#include <QString>

#include <memory>
#include <vector>

namespace platform {

inline constexpr unsigned long kLogAllFlags = ~0UL;

// The longest message text, in UTF-16 units, that reaches a logger. A
// message is outside input as often as not (a name a caller sent, a reply's
// body); a longer one is cut there, never inside a surrogate pair, and ends
// with the marker that says how much was left out, so a line stays a few
// kilobytes long in every log.
inline constexpr qsizetype kLogMessageMaximumLength = 4096;
// `text` as a logger gets it.
PLATFORM_LOGGING_EXPORT QString boundedLogMessage(const QString& text);

class PLATFORM_LOGGING_EXPORT Log {
public:
    // Both bound the message's text (boundedLogMessage).
    static void log(bool asynchronous, unsigned long level, unsigned long flag, long context, const char* file,
        const char* function, unsigned line, const QString& tag, const QString& message);
    // Delivers an already captured message (its call-site facts are kept).
    static void logMessage(bool asynchronous, LogMessage message);

    static void addLogger(std::shared_ptr<Logger> logger, unsigned long levelMask = kLogAllFlags);
    static void removeLogger(const std::shared_ptr<Logger>& logger);
    static void removeAllLoggers();
    static std::vector<std::shared_ptr<Logger>> allLoggers();

    // Waits until every message logged before the call has been written and
    // each logger has been asked to flush.
    static void flush();

    // True while a logger runs (on the logging queue's thread). Code that
    // would log from there, such as a bridge of Qt's messages, writes
    // elsewhere instead, so a logger's own warning never loops back into it.
    static bool isLoggingThread();
};

} // namespace platform
