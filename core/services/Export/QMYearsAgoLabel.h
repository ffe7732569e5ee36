#pragma once
// The heading of a year's entries counted from the current year: "This
// Year", "Three Years Ago", "Two Years From Now" (a negative count). The
// count is spelled out in the application's first localisation ("en"
// without one) and capitalised word by word; a count that cannot be spelled
// gives the empty text. The plural-aware localisation wins when there is
// one; otherwise "%@ Years Ago" / "%@ Years From Now" ("%@ Year Ago" and
// "%@ Year From Now" for one year).

#include "qmcoreservices_export.h"
#include <QString>

QMCORESERVICES_TESTING_EXPORT QString QMYearsAgoLabel(qint64 yearsAgo);
// The count in words, capitalised ("Twenty-One"); empty when it cannot be.
QMCORESERVICES_TESTING_EXPORT QString QMSpelledOutCapitalizedNumber(qint64 number);
