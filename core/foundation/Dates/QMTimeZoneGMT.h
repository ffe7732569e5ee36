#pragma once
// A process-wide GMT zone for date arithmetic that must not depend on the
// user's zone (GMT calendar days).

#include "qmcorefoundation_export.h"
#include <QTimeZone>

struct QMCOREFOUNDATION_EXPORT QMTimeZone {
    // The zone with 0 seconds from GMT (value form). Made once per process,
    // thread-safely, and returned unchanged afterwards.
    static const QTimeZone& gmt();
    // The reference form of the same zone: a separate shared object with the
    // same meaning as gmt().
    static const QTimeZone& gmtTimeZone();
};
