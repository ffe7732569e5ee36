#pragma once
// Count phrases shared by the widgets: years ago, entries, days. A
// localisation of the key ("%d Day(s)") gives the plural forms of its
// language; without one the count takes the singular form for one and the
// plural for any other ("1 Day", "4 Days"), each through the translators.

#include "qmcoreservices_export.h"
#include <QString>

struct QMCORESERVICES_EXPORT QMStrings {
    // "%d Year(s) Ago": "1 Year Ago", "3 Years Ago".
    static QString nYearsAgo(qint64 count);
    // "%d entry(s)": "1 entry", "1,200 entries".
    static QString nEntries(qint64 count);
    // "%d Day(s)": "1 Day", "0 Days".
    static QString nDays(qint64 count);
};
