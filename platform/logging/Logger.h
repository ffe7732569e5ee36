#pragma once
// A destination of log lines. Loggers receive messages on the logging queue,
// one at a time and in the order they were logged; they may also be called
// directly (tests), so implementations guard their own state.

#include "platform_logging_export.h"
#include "platform/logging/LogFormatter.h"

#include <memory>
#include <mutex>

namespace platform {

class PLATFORM_LOGGING_EXPORT Logger {
public:
    virtual ~Logger() = default;

    virtual void logMessage(const LogMessage& message) = 0;
    // Writes anything buffered; Log::flush() calls it on the logging queue.
    virtual void flush() { }
    // Called on the logging queue when the logger is added to / removed from Log.
    virtual void didAddLogger() { }
    virtual void willRemoveLogger() { }

    // The formatter slot; empty means "write the message text as it is".
    std::shared_ptr<LogFormatter> logFormatter() const;
    void setLogFormatter(std::shared_ptr<LogFormatter> formatter);

protected:
    // The line for a message: the formatter's result, or the bare text when
    // no formatter is installed.
    std::optional<QString> lineForMessage(const LogMessage& message) const;

private:
    mutable std::mutex m_formatterMutex;
    std::shared_ptr<LogFormatter> m_formatter;
};

} // namespace platform
