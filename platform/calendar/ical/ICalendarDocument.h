#pragma once
// One parsed iCalendar text: its calendar's name and its events, asked for
// the events that overlap a span. The parse is libical's; the libical
// calls of every document share one lock (its zone tables are global).

#include "platform_ical_export.h"
#include "platform/calendar/CalendarEvent.h"

#include "platform/foundation/QMError.h"

#include <QByteArray>
#include <QList>

#include <memory>

namespace platform {

enum ICalendarErrorCode : int;
inline const QMErrorDomainOf<ICalendarErrorCode> ICalendarErrorDomain = QStringLiteral("ICalendarErrorDomain");
enum ICalendarErrorCode : int {
    // Not an iCalendar text (no VCALENDAR at its top).
    ICalendarErrorNotACalendar = 1,
    ICalendarErrorUnreadable = 2,
};

class PLATFORM_ICAL_EXPORT ICalendarDocument {
public:
    // `calendarIdentifier` goes into every event; `fallbackTitle` names a
    // calendar without X-WR-CALNAME.
    static QMResult<ICalendarDocument> parse(
        const QByteArray& text, const QString& calendarIdentifier, const QString& fallbackTitle);
    static QMResult<ICalendarDocument> read(const QString& path, const QString& calendarIdentifier);

    const CalendarInfo& calendar() const { return m_calendar; }
    // As CalendarEventStore::events, for this document alone, unsorted.
    QList<CalendarEvent> events(const QDateTime& start, const QDateTime& end) const;

private:
    struct Components;
    CalendarInfo m_calendar;
    std::shared_ptr<Components> m_components;
};

} // namespace platform
