/*
 * Each message is formatted, then stored under one mutex: the record in one list, its formatted
 * line in another. The readers return copies taken under the same mutex, so a test may read while
 * messages are still arriving.
 */
#pragma once
// A logger that keeps every line it is given, optionally slowly, so tests can
// see order and completeness of delivery.

#include "platform/logging/Logger.h"

#include <QStringList>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace testsupport {

class RecordingLogger : public platform::Logger {
public:
    explicit RecordingLogger(std::chrono::microseconds delay = {})
        : m_delay(delay)
    {
    }

    void logMessage(const platform::LogMessage& message) override
    {
        // Sleeping before the lock is taken keeps readers from waiting out the delay.
        if (m_delay.count() > 0)
            std::this_thread::sleep_for(m_delay);
        const std::optional<QString> line = lineForMessage(message);
        std::lock_guard lock(m_mutex);
        m_messages.push_back(message);
        // A message the formatter drops is still kept as a record, so indexes into lines() and
        // messages() can differ.
        if (line)
            m_lines.append(*line);
    }
    void flush() override
    {
        std::lock_guard lock(m_mutex);
        ++m_flushes;
    }

    QStringList lines() const
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    std::vector<platform::LogMessage> messages() const
    {
        std::lock_guard lock(m_mutex);
        return m_messages;
    }
    int flushes() const
    {
        std::lock_guard lock(m_mutex);
        return m_flushes;
    }

private:
    const std::chrono::microseconds m_delay;
    mutable std::mutex m_mutex;
    QStringList m_lines;
    std::vector<platform::LogMessage> m_messages;
    int m_flushes = 0;
};

} // namespace testsupport
