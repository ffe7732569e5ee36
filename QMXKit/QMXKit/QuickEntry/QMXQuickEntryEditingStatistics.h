#pragma once
// One editing period of a quick entry: whether a reminder opened it and
// how long it has lasted.

#include "qmxkit_export.h"
#include <QDateTime>

#include <functional>

class QMXKIT_TESTING_EXPORT QMXQuickEntryEditingStatistics {
public:
    // Starts now; `now` is the clock (the system clock when empty).
    explicit QMXQuickEntryEditingStatistics(bool createdFromReminder, std::function<QDateTime()> now = {});

    bool fromReminder;
    QDateTime startDate;
    // Seconds from the start to now.
    double editingDuration() const;

private:
    std::function<QDateTime()> m_now;
};
