#pragma once
// The calendar event store: every iCalendar (.ics) file below one folder is
// a calendar, its VEVENTs the events. Repeating events (RRULE, with EXDATE
// and RECURRENCE-ID overrides) are expanded into occurrences within the
// asked span. A file that cannot be parsed is left out (see
// ICalendarDocument for its error).
//
// The folder is the setting QUILLMARK_CALENDAR_FOLDER (environment) when
// set, else "Calendars" in the container's root. The store is authorised
// while that folder exists and can be read: the user grants access by
// making the folder (requestAccess() makes it) and revokes it by removing
// or locking it.
//
// Files are parsed once per process and again only when their size or
// modification time changes. Thread safety: any thread.

#include "platform_calendar_export.h"
#include "platform/calendar/CalendarEvent.h"

#include <QList>
#include <QStringList>

#include <optional>

namespace platform {

inline const QString kCalendarFolderVariable = QStringLiteral("QUILLMARK_CALENDAR_FOLDER");

class PLATFORM_CALENDAR_EXPORT CalendarEventStore {
public:
    explicit CalendarEventStore(QString folder);

    // The store of defaultFolder().
    static CalendarEventStore shared();
    static QString defaultFolder();

    const QString& folder() const { return m_folder; }
    CalendarAuthorizationStatus authorizationStatus() const;
    static CalendarAuthorizationStatus authorizationStatusForEvents() { return shared().authorizationStatus(); }
    // Grants access when it is not determined yet by making the folder;
    // true when the store is authorised afterwards.
    bool requestAccess() const;

    // Every readable calendar, by identifier; empty unless authorised.
    QList<CalendarInfo> calendars() const;
    std::optional<CalendarInfo> calendarWithIdentifier(const QString& identifier) const;

    // The events and occurrences that overlap [start, end] (an event that
    // ends exactly at `start` does not; one of no length counts at its
    // start), of the given calendars or of all; by start, then title.
    // Empty unless authorised.
    QList<CalendarEvent> events(const QDateTime& start, const QDateTime& end,
        const std::optional<QStringList>& calendarIdentifiers = std::nullopt) const;

private:
    QString m_folder;
};

} // namespace platform
