#pragma once
// The month texts of book statistics: a date's month and year in the
// current locale's best pattern for the templates "MMMM y" and "MMM y", in
// the device's zone, and the two-place range pattern filled in.

#include <QDateTime>
#include <QLocale>
#include <QString>

struct QMBookMonthText {
    QMBookMonthText() = delete;

    static QString fullMonth(const QDateTime& date, const QLocale& locale = QLocale());
    static QString abbreviatedMonth(const QDateTime& date, const QLocale& locale = QLocale());
    // `pattern` with "%1$@" replaced by `first` and "%2$@" by `last`.
    static QString fillRange(const QString& pattern, const QString& first, const QString& last);
};
