#pragma once
// Relative date phrases and word capitalisation through ICU.

#include "qmcorefoundation_export.h"
#include <QDateTime>
#include <QLocale>
#include <QString>

class QMCalendar;

// `date` relative to `now` in full units of the largest unit that differs
// (years, months, weeks, days, hours, minutes, seconds), e.g. "3 days ago"
// or "in 2 weeks", in the calendar's locale.
QMCOREFOUNDATION_EXPORT QString relativeDateTimePhrase(
    const QMCalendar& calendar, const QDateTime& date, const QDateTime& now);

// Every word begins with a capital letter and continues in lower case, by the
// rules of `locale`.
QMCOREFOUNDATION_EXPORT QString capitalizedWords(const QString& text, const QLocale& locale);

// The ICU locale identifier ("en_US") that matches a Qt locale. The C locale
// is "en_US_POSIX": ICU knows no "C" and would give it the root locale's
// plural rules ("1 minutes ago").
QMCOREFOUNDATION_EXPORT QByteArray icuLocaleIdentifier(const QLocale& locale);
