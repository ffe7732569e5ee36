#pragma once
// The iCalendar reader over libical, built as a library of its own
// (platform_ical) that platform_calendar loads when a calendar file is first
// read: most processes never read a calendar, and libical would otherwise be
// loaded and relocated at every start.

#include "platform/calendar/ical/ICalendarDocument.h"

namespace platform {

struct PLATFORM_ICAL_EXPORT ICalendarFunctions {
    QMResult<ICalendarDocument> (*read)(const QString& path, const QString& calendarIdentifier);
    QList<CalendarEvent> (*events)(const ICalendarDocument& document, const QDateTime& start, const QDateTime& end);
};

} // namespace platform

extern "C" const platform::ICalendarFunctions* qm_platform_ical_functions();
