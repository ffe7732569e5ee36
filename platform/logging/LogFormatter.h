#pragma once
// Turns a log message into the line a logger writes. One formatter may serve
// several loggers at once, so formatLogMessage must be safe to call from any
// thread concurrently.

#include "platform_logging_export.h"
#include "platform/logging/LogMessage.h"

#include <optional>

namespace platform {

class PLATFORM_LOGGING_EXPORT LogFormatter {
public:
    virtual ~LogFormatter() = default;
    // The line to write, or nothing when the message must not be written.
    virtual std::optional<QString> formatLogMessage(const LogMessage& message) const = 0;
};

} // namespace platform
