#pragma once
// One calendar of the event store, one event (or one occurrence of a
// repeating event), and the store's answer to whether it may be read.

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <QUrl>

#include <optional>

namespace platform {

// The store's own numbers: not determined 0, restricted 1, denied 2,
// authorised 3 (full access), write only 4. The folder store is authorised
// while its folder can be read, not determined while there is no folder,
// and denied when the folder is there but cannot be read.
enum class CalendarAuthorizationStatus { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3, WriteOnly = 4 };

// One .ics file of the folder.
struct CalendarInfo {
    // The file's path relative to the folder: stable while the file stays.
    QString identifier;
    // The calendar's own name (X-WR-CALNAME), else the file's base name.
    QString title;

    bool operator==(const CalendarInfo&) const = default;
};

struct CalendarGeoLocation {
    double latitude = 0;
    double longitude = 0;
    bool operator==(const CalendarGeoLocation&) const = default;
};

// Where an event takes place: its LOCATION text and, when the file gives
// one, its GEO coordinate.
struct CalendarStructuredLocation {
    QString title;
    std::optional<CalendarGeoLocation> geoLocation;
    bool operator==(const CalendarStructuredLocation&) const = default;
};

struct CalendarEvent {
    // The event's UID; an occurrence of a repeating event adds "/" and the
    // occurrence's start in UTC (ISO 8601).
    QString eventIdentifier;
    QString calendarIdentifier;
    QString title;
    std::optional<QString> notes;
    std::optional<QUrl> url;
    // All-day events start at midnight of their first day and end at
    // midnight after their last, in the system time zone; others at their
    // instants.
    QDateTime startDate;
    QDateTime endDate;
    bool isAllDay = false;
    // The zone the event was written in: its TZID, UTC for times written in
    // UTC; none for all-day events and floating times.
    std::optional<QTimeZone> timeZone;
    std::optional<CalendarStructuredLocation> structuredLocation;
    // True for an occurrence made from a repeat rule.
    bool isOccurrence = false;
};

} // namespace platform
