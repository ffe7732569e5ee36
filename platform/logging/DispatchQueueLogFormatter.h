#pragma once
// A formatter that names where a message was logged: the dispatch queue's
// label, or the thread when the message came from no queue or from one of the
// shared root queues, whose label says nothing about the caller.
//
// Label rule (queueThreadLabelForLogMessage):
//   1. the queue label, unless absent or a root-queue label;
//   2. else the thread name when not empty, else the thread id;
//   3. a queue label or thread name with a registered replacement is replaced
//      ("com.apple.main-thread" -> "main" is registered from the start);
//   4. cut to maximumQueueLength and padded with blanks to minimumQueueLength
//      (0 switches either off).
// formatLogMessage gives "yyyy-MM-dd HH:mm:ss:SSS [label] message" in local time.
//
// Thread-safe: configuration may change while other threads format.

#include "platform_logging_export.h"
#include "platform/logging/LogFormatter.h"

#include <QHash>

#include <mutex>

namespace platform {

inline const QString kMainQueueLabel = QStringLiteral("com.apple.main-thread");

class PLATFORM_LOGGING_EXPORT DispatchQueueLogFormatter : public LogFormatter {
public:
    DispatchQueueLogFormatter();

    unsigned minimumQueueLength() const;
    void setMinimumQueueLength(unsigned length);
    unsigned maximumQueueLength() const;
    void setMaximumQueueLength(unsigned length);

    QString replacementStringForQueueLabel(const QString& label) const;
    // An empty replacement removes the entry.
    void setReplacementString(const QString& replacement, const QString& label);

    QString queueThreadLabelForLogMessage(const LogMessage& message) const;
    std::optional<QString> formatLogMessage(const LogMessage& message) const override;

    // The labels of the shared global root queues.
    static bool isRootQueueLabel(const QString& label);

private:
    mutable std::mutex m_mutex;
    unsigned m_minimumQueueLength = 0;
    unsigned m_maximumQueueLength = 0;
    QHash<QString, QString> m_replacements;
};

} // namespace platform
