#pragma once
// Finding the row of an entry list nearest a date, by bisection over the
// list's sorting dates. The list is read through an accessor so that only
// the rows the bisection visits are loaded (a 100,000-entry list faults in
// about seventeen entries, not all of them). Pure; any thread.

#include "qmcoreservices_export.h"
#include <QDateTime>

#include <functional>
#include <optional>

// Before = the first row dated exactly D, else the nearest row on the
// list's earlier side of D; after = the nearest row on its later side (a
// row dated exactly D only when it is the last row). "Earlier" and
// "later" are meant in list order, so they swap for a newest-first list.
enum class QMEntryDateDirection : int {
    after = 0,
    before = 1,
};

// The index among `count` rows in list order (`ascending`: earlier dates
// first) nearest `date` in `direction`, or none (an empty list, or no row
// on that side). `sortingDateAt(i)` gives the sorting date of row i.
QMCORESERVICES_EXPORT std::optional<qsizetype> QMIndexOfEntryNearDate(qsizetype count,
    const std::function<QDateTime(qsizetype)>& sortingDateAt, const QDateTime& date, QMEntryDateDirection direction,
    bool ascending);
