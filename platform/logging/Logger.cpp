// The logger base: its formatter and the line it makes for a message.
#include "platform/logging/Logger.h"

namespace platform {

std::shared_ptr<LogFormatter> Logger::logFormatter() const
{
    std::lock_guard lock(m_formatterMutex);
    return m_formatter;
}

void Logger::setLogFormatter(std::shared_ptr<LogFormatter> formatter)
{
    std::lock_guard lock(m_formatterMutex);
    m_formatter = std::move(formatter);
}

std::optional<QString> Logger::lineForMessage(const LogMessage& message) const
{
    if (const auto formatter = logFormatter())
        return formatter->formatLogMessage(message);
    return message.message;
}

} // namespace platform
