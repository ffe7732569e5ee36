#pragma once
// Records the log messages written while a test runs.

#include "platform/logging/Log.h"
#include "platform/logging/tests/RecordingLogger.h"

#include <QStringList>

#include <memory>

namespace storeside {

class LogCapture {
public:
    LogCapture()
        : m_logger(std::make_shared<testsupport::RecordingLogger>())
    {
        platform::Log::addLogger(m_logger);
    }
    ~LogCapture() { platform::Log::removeLogger(m_logger); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Every message text so far, after the asynchronous ones were written.
    QStringList messages() const
    {
        platform::Log::flush();
        QStringList texts;
        for (const platform::LogMessage& m : m_logger->messages())
            texts.append(m.message);
        return texts;
    }
    std::vector<platform::LogMessage> records() const
    {
        platform::Log::flush();
        return m_logger->messages();
    }

private:
    std::shared_ptr<testsupport::RecordingLogger> m_logger;
};

} // namespace storeside
