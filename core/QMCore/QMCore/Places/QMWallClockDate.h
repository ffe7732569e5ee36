#pragma once
// A moment together with the time zone it is read in: "9:00 on 3 May in
// Paris". Entries sort and group by such readings, so two entries written
// at 9:00 local time in different zones read alike.

#include "QMCore/Utilities/QMCalendar.h"
#include "QMCore/Utilities/QMDateExtensions.h"

#include <QDateTime>
#include <QTimeZone>

class QMWallClockDate {
public:
    QMWallClockDate(const QDateTime& date, const QTimeZone& timeZone) : m_date(date), m_timeZone(timeZone) {}

    const QDateTime& date() const { return m_date; }
    const QTimeZone& timeZone() const { return m_timeZone; }

    // The moment whose reading in `timeZone` equals this one's reading in
    // its own zone.
    QDateTime dateIn(const QTimeZone& timeZone) const;
    // The wall-clock reading's era and year (and month and day) in
    // `calendar`'s calendar system; the calendar's own zone is not used.
    QMDateComponents dateComponents(const QMCalendar& calendar = QMCalendar::current()) const;

    bool operator==(const QMWallClockDate& other) const { return m_date == other.m_date && m_timeZone == other.m_timeZone; }

private:
    QDateTime m_date;
    QTimeZone m_timeZone;
};
