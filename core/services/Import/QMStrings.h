#pragma once
// Count phrases shared by the widgets: years ago, entries, days. The plural
// forms live in the localisation; without one the English plural stands.

#include "qmcoreservices_export.h"
#include <QString>

struct QMCORESERVICES_EXPORT QMStrings {
    // "%d Year(s) Ago" (fallback "%d Years Ago").
    static QString nYearsAgo(qint64 count);
    // "%d entry(s)" (fallback "%d entries").
    static QString nEntries(qint64 count);
    // "%d Day(s)" (fallback "%d Days").
    static QString nDays(qint64 count);
};
