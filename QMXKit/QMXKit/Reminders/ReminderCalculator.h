#pragma once
// The next time of a version-1 reminder interval. Ties go forward: a time
// equal to the asked date is never the answer.

#include "qmxkit_export.h"
#include "QMXKit/Reminders/ReminderInterval.h"

#include <QDateTime>

#include <optional>

class QMXKIT_TESTING_EXPORT ReminderCalculator {
public:
    ReminderCalculator() = delete;

    // After now, in the current calendar.
    static std::optional<QDateTime> firstReminderForInterval(const ReminderInterval& interval);
    // The first reminder strictly after `date` (none: now), computed in
    // `calendar` (none: the current calendar). None for a zero interval, an
    // interval without base date or calendar, or a unit without arithmetic.
    static std::optional<QDateTime> firstReminderForInterval(const ReminderInterval& interval,
        const std::optional<QDateTime>& date, const std::optional<QMCalendar>& calendar);
};
