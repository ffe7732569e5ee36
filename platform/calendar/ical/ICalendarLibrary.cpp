// The table platform_calendar reaches the iCalendar reader through once it
// has loaded this library.
#include "platform/calendar/ical/ICalendarLibrary.h"

namespace {

QMResult<platform::ICalendarDocument> readDocument(const QString& path, const QString& calendarIdentifier)
{
    return platform::ICalendarDocument::read(path, calendarIdentifier);
}

QList<platform::CalendarEvent> documentEvents(
    const platform::ICalendarDocument& document, const QDateTime& start, const QDateTime& end)
{
    return document.events(start, end);
}

const platform::ICalendarFunctions exportedICalendarFunctions = {
    &readDocument,
    &documentEvents,
};

} // namespace

extern "C" __attribute__((visibility("default"))) const platform::ICalendarFunctions* qm_platform_ical_functions()
{
    return &exportedICalendarFunctions;
}
