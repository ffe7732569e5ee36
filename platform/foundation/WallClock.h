#pragma once
// The wall clock of every process: the one place that reads the system's
// date and time. Code that is handed no clock reads it here (the core
// through QMClock), so a test sets the time with an Override instead of
// waiting for it. Any thread.

#include "platform_foundation_export.h"
#include <QDate>
#include <QDateTime>

#include <functional>

namespace platform {

class PLATFORM_FOUNDATION_EXPORT WallClock {
public:
    // Now, in UTC.
    static QDateTime nowUtc();
    // Now, in the system's time zone.
    static QDateTime nowLocal();
    // The date in the system's time zone.
    static QDate today();
    static qint64 nowMSecsSinceEpoch();

    // Puts `source` (giving dates in any time spec) in place of the system's
    // time until the override goes; overrides nest, the newest wins. Tests
    // only: make and end it while no other thread reads the clock.
    class Override {
    public:
        explicit Override(std::function<QDateTime()> source);
        ~Override();
        Override(const Override&) = delete;
        Override& operator=(const Override&) = delete;

        QDateTime read() const { return m_source(); }

    private:
        std::function<QDateTime()> m_source;
        Override* m_previous;
    };
};

} // namespace platform
