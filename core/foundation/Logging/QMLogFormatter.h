#pragma once
// The one line format of every log output of the system:
//
//   <date> [<queue or thread label>] <level letter> <context label> <message>
//
// date: "y-MM-dd HH:mm:ss:SSS" (Gregorian, local time), e.g. 2024-03-07 09:05:02:041;
// label: the dispatch-queue rule, always 16 characters (see DispatchQueueLogFormatter);
// level letter: E W I D V for the flags 1 2 4 8 16 (lowest set bit), "?" otherwise;
// context label: the registered name (or the number) in angle brackets, cut
// to 7 characters or padded with blanks to 9 characters in all.
//
// A message whose flag shares no bit with logLevel() yields no line. One
// formatter may serve several loggers at once; it changes no state of its
// own while formatting.

#include "qmcorefoundation_export.h"
#include "platform/logging/DispatchQueueLogFormatter.h"
#include "platform/logging/LogFormatter.h"

#include <QHash>
#include <QTimeZone>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

class QMCOREFOUNDATION_EXPORT QMLogFormatter : public platform::LogFormatter {
public:
    // Time stamps in the process's local time zone.
    QMLogFormatter();
    // Time stamps in `zone` (for output that must not depend on the machine).
    explicit QMLogFormatter(const QTimeZone& zone);

    // The formatter every logger of the process shares; created on first use
    // with the default level, never replaced or destroyed.
    static const std::shared_ptr<QMLogFormatter>& defaultFormatter();
    static constexpr unsigned long defaultLevel() { return 7; }

    // Names of log contexts. "Core" (100), "Sync" (101), "Sync2" (102) and
    // "Location" (104) are registered before first use; a later registration
    // replaces an earlier name. Meant for start-up.
    static void registerName(const QString& name, int32_t context);
    static std::optional<QHash<int32_t, QString>> registeredNames();
    // The registered name, else the context number in decimal.
    static QString registeredNameForContext(long context);

    static QString contextLabelForLogMessage(const platform::LogMessage& message);
    static QString levelStringForLogMessage(const platform::LogMessage& message);

    unsigned long logLevel() const { return m_logLevel.load(std::memory_order_relaxed); }
    void setLogLevel(unsigned long level) { m_logLevel.store(level, std::memory_order_relaxed); }

    bool shouldLogMessage(const platform::LogMessage& message) const;
    std::optional<QString> formatLogMessage(const platform::LogMessage& message) const override;

    const platform::DispatchQueueLogFormatter& dispatchFormatter() const { return m_dispatchFormatter; }
    QString formattedDate(const QDateTime& timestamp) const;

private:
    std::atomic<unsigned long> m_logLevel { defaultLevel() };
    platform::DispatchQueueLogFormatter m_dispatchFormatter;
    std::optional<QTimeZone> m_timeZone; // absent: local time
};
