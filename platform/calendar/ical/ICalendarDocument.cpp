// Parsing one iCalendar text through libical under one shared lock, and the events that overlap a
// span.
#include "platform/calendar/ical/ICalendarDocument.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <libical/ical.h>

#include <mutex>

namespace platform {

namespace {

// libical keeps its zone tables and error state in globals.
std::mutex& libicalLock()
{
    // The mutex is not recursive. The public functions and the destructor of Components take it,
    // while the helpers below expect the caller to hold it and must not lock it again.
    static std::mutex lock;
    return lock;
}

// Turns off libical's option to abort the process on an error, so that malformed input comes back
// as null or invalid values that the code can check. It must run before the first parse.
void quietLibicalErrors()
{
    static std::once_flag once;
    std::call_once(once, [] { icalerror_set_errors_are_fatal(0); });
}

// A repeat rule is walked no further than this many steps, so one odd rule
// (every second since 1970) cannot stall a query.
constexpr int kMaximumOccurrenceSteps = 100000;

// Null becomes an empty string. The characters are copied, so the result does not depend on
// libical's own buffers.
QString text(const char* value)
{
    return value ? QString::fromUtf8(value) : QString();
}

// Treats an empty value like a missing one, so that optional fields such as the notes are not set
// to empty text.
std::optional<QString> presentText(const char* value)
{
    if (!value || !*value)
        return std::nullopt;
    return QString::fromUtf8(value);
}

// The zone's name is a parameter of the property and not part of the time value, so it is fetched
// separately. The result is empty for a missing property or one without TZID.
QByteArray tzidOf(icalproperty* property)
{
    if (!property)
        return {};
    icalparameter* parameter = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    return parameter ? QByteArray(icalparameter_get_tzid(parameter)) : QByteArray();
}

// The zone stays empty for dates and floating times although the instant was computed in the
// system zone; this keeps "no zone stated" apart from a stated one.
struct ResolvedTime {
    QDateTime instant;
    std::optional<QTimeZone> zone;
    bool isDate = false;
};

// An iCalendar time as an instant: dates at local midnight, UTC times as
// written, zoned times in their zone (the system's zone database first,
// else the file's VTIMEZONE through libical), floating times in the local
// zone.
ResolvedTime resolve(const icaltimetype& time, const QByteArray& tzid)
{
    const QDate date(time.year, time.month, time.day);
    // Dates are settled first, because they have no clock time and any zone given with them is
    // ignored.
    if (time.is_date)
        return { QDateTime(date, QTime(0, 0), QTimeZone::systemTimeZone()), std::nullopt, true };
    const QTime clock(time.hour, time.minute, time.second);
    if (icaltime_is_utc(time))
        return { QDateTime(date, clock, QTimeZone::utc()), QTimeZone::utc(), false };
    if (!tzid.isEmpty()) {
        const QTimeZone known(tzid);
        if (known.isValid())
            return { QDateTime(date, clock, known), known, false };
        // The name is unknown to the system, so the zone described in the file is used through
        // libical.
        if (time.zone) {
            icaltimetype copy = time;
            int isDaylight = 0;
            // The offset is the one in force at this time, and the zone built from it is fixed:
            // one hour ahead of UTC gives 3600 seconds. Two occurrences on either side of a clock
            // change can thus carry different zones. The copy is needed because libical takes a
            // pointer it may write to.
            const int offset = icaltimezone_get_utc_offset(const_cast<icaltimezone*>(time.zone), &copy, &isDaylight);
            const QTimeZone fixed(offset);
            return { QDateTime::fromSecsSinceEpoch(icaltime_as_timet_with_zone(time, time.zone), fixed), fixed, false };
        }
    }
    // Reached by floating times, and by times whose TZID neither the system nor the file can
    // resolve.
    return { QDateTime(date, clock, QTimeZone::systemTimeZone()), std::nullopt, false };
}

// The identity of one start, to match EXDATE and RECURRENCE-ID against
// occurrences: the day for all-day events, the UTC instant otherwise.
QString startKey(const ResolvedTime& time)
{
    // Both sides of a comparison must go through this function. An all-day start gives
    // "2021-03-04"; 10:00 at one hour ahead of UTC gives "2021-03-04T09:00:00Z", which matches the
    // same instant written in another zone.
    return time.isDate ? time.instant.date().toString(Qt::ISODate) : time.instant.toUTC().toString(Qt::ISODate);
}

// An event from 9 to 10 is outside a span that starts at 10, while an event that starts exactly at
// the span's end is inside. An event without length has no end to compare, so its start must lie
// within the span, both ends included.
bool overlaps(const QDateTime& eventStart, const QDateTime& eventEnd, const QDateTime& start, const QDateTime& end)
{
    if (eventEnd > eventStart)
        return eventStart <= end && eventEnd > start;
    return eventStart >= start && eventStart <= end;
}

// A text with one calendar gives that calendar as the root, while several are wrapped in an outer
// component whose children are collected. A null root gives an empty list. The pointers still
// belong to the root.
QList<icalcomponent*> calendarsIn(icalcomponent* root)
{
    QList<icalcomponent*> calendars;
    if (!root)
        return calendars;
    if (icalcomponent_isa(root) == ICAL_VCALENDAR_COMPONENT) {
        calendars.append(root);
        return calendars;
    }
    for (icalcomponent* child = icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT); child;
         child = icalcomponent_get_next_component(root, ICAL_VCALENDAR_COMPONENT))
        calendars.append(child);
    return calendars;
}

// The events are gathered into a list first because libical keeps the position of such a walk
// inside the component itself. The list can then be gone through twice without depending on that
// position.
QList<icalcomponent*> eventsIn(const QList<icalcomponent*>& calendars)
{
    QList<icalcomponent*> events;
    for (icalcomponent* calendar : calendars) {
        for (icalcomponent* event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); event;
             event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT))
            events.append(event);
    }
    return events;
}

// The first name that is not blank wins, over all calendars of the text. An empty result makes
// parse() use its fallback title.
QString calendarName(const QList<icalcomponent*>& calendars)
{
    for (icalcomponent* calendar : calendars) {
        for (icalproperty* property = icalcomponent_get_first_property(calendar, ICAL_X_PROPERTY); property;
             property = icalcomponent_get_next_property(calendar, ICAL_X_PROPERTY)) {
            if (qstrcmp(icalproperty_get_x_name(property), "X-WR-CALNAME") == 0) {
                const QString name = text(icalproperty_get_x(property)).trimmed();
                if (!name.isEmpty())
                    return name;
            }
        }
    }
    return {};
}

// What every occurrence of one VEVENT shares.
struct EventTemplate {
    // The start and end dates are not set here; occurrence() fills them in on its copy.
    CalendarEvent event;
    ResolvedTime start;
    // Timed events: seconds; all-day events: whole days.
    qint64 length = 0;
};

// Returns none when the start is missing, null or invalid, and events() then leaves the component
// out. The caller must hold the libical lock.
std::optional<EventTemplate> templateOf(icalcomponent* component, const QString& calendarIdentifier)
{
    icalproperty* startProperty = icalcomponent_get_first_property(component, ICAL_DTSTART_PROPERTY);
    if (!startProperty)
        return std::nullopt;
    const icaltimetype startTime = icalcomponent_get_dtstart(component);
    if (icaltime_is_null_time(startTime) || !icaltime_is_valid_time(startTime))
        return std::nullopt;

    EventTemplate result;
    result.start = resolve(startTime, tzidOf(startProperty));
    if (!result.start.instant.isValid())
        return std::nullopt;

    // DTEND comes first, then DURATION, then the default of one day or no length. All-day lengths
    // are counted in calendar days, so a day of 23 or 25 hours still counts as one: from 4 March
    // to an end of 6 March makes 2.
    if (icalproperty* endProperty = icalcomponent_get_first_property(component, ICAL_DTEND_PROPERTY)) {
        const ResolvedTime end = resolve(icalcomponent_get_dtend(component), tzidOf(endProperty));
        result.length = result.start.isDate ? result.start.instant.date().daysTo(end.instant.date())
                                            : result.start.instant.secsTo(end.instant);
    } else if (icalproperty* durationProperty = icalcomponent_get_first_property(component, ICAL_DURATION_PROPERTY)) {
        const int seconds = icaldurationtype_as_int(icalproperty_get_duration(durationProperty));
        result.length = result.start.isDate ? seconds / 86400 : seconds;
    } else {
        result.length = result.start.isDate ? 1 : 0;
    }
    // An end before the start would give a negative length. It is raised to one day for all-day
    // events and to zero for timed ones, so that no event ends before it starts.
    if (result.start.isDate)
        result.length = std::max<qint64>(result.length, 1);
    else
        result.length = std::max<qint64>(result.length, 0);

    CalendarEvent& event = result.event;
    event.eventIdentifier = text(icalcomponent_get_uid(component));
    event.calendarIdentifier = calendarIdentifier;
    event.title = text(icalcomponent_get_summary(component));
    event.notes = presentText(icalcomponent_get_description(component));
    if (icalproperty* urlProperty = icalcomponent_get_first_property(component, ICAL_URL_PROPERTY)) {
        const QUrl url(text(icalproperty_get_url(urlProperty)));
        if (url.isValid() && !url.isEmpty())
            event.url = url;
    }
    event.isAllDay = result.start.isDate;
    event.timeZone = result.start.zone;
    const std::optional<QString> place = presentText(icalcomponent_get_location(component));
    std::optional<CalendarGeoLocation> geo;
    if (icalproperty* geoProperty = icalcomponent_get_first_property(component, ICAL_GEO_PROPERTY)) {
        const icalgeotype value = icalproperty_get_geo(geoProperty);
        // A coordinate outside the valid degrees is dropped, but the event and its location text
        // are kept.
        if (value.lat >= -90 && value.lat <= 90 && value.lon >= -180 && value.lon <= 180)
            geo = CalendarGeoLocation { value.lat, value.lon };
    }
    // Either part is enough: an event with only a coordinate gets a location with an empty title.
    if (place || geo)
        event.structuredLocation = CalendarStructuredLocation { place.value_or(QString()), geo };
    return result;
}

CalendarEvent occurrence(const EventTemplate& base, const ResolvedTime& start)
{
    CalendarEvent event = base.event;
    event.startDate = start.instant;
    if (start.isDate) {
        // The days are added to the date and midnight is taken afterwards. Adding 86400 seconds
        // for each day would miss midnight when the clocks change in between.
        event.endDate = QDateTime(start.instant.date().addDays(base.length), QTime(0, 0), QTimeZone::systemTimeZone());
    } else {
        // Timed events last a fixed number of seconds, so across a clock change the elapsed time
        // stays the same and the wall clock may shift.
        event.endDate = start.instant.addSecs(base.length);
    }
    return event;
}

} // namespace

// Owns the parsed tree; `calendars` only points into it. Documents hold this by shared pointer, so
// copies use one tree and the last one to go frees it.
struct ICalendarDocument::Components {
    icalcomponent* root = nullptr;
    QList<icalcomponent*> calendars;
    // Takes the libical lock itself, so the last reference must not be dropped while that lock is
    // held, or the thread would block itself.
    ~Components()
    {
        std::lock_guard lock(libicalLock());
        icalcomponent_free(root);
    }
};

QMResult<ICalendarDocument> ICalendarDocument::parse(
    const QByteArray& text, const QString& calendarIdentifier, const QString& fallbackTitle)
{
    // Declared outside the locked block on purpose. When the text holds no calendar, the early
    // return releases the lock first and only then destroys this object, whose destructor takes
    // the lock again.
    auto components = std::make_shared<Components>();
    ICalendarDocument document;
    {
        std::lock_guard lock(libicalLock());
        quietLibicalErrors();
        // The parser reads up to a zero byte, which a QByteArray made over raw data need not have,
        // so the text is copied with one added.
        const QByteArray terminated = text + '\0';
        components->root = icalparser_parse_string(terminated.constData());
        components->calendars = calendarsIn(components->root);
        if (components->calendars.isEmpty()) {
            return QMError::withDescription(ICalendarErrorDomain, ICalendarErrorNotACalendar,
                QStringLiteral("The text holds no iCalendar calendar."));
        }
        // The name is read while the lock is still held, because it comes from the parsed tree.
        // What follows the block no longer uses libical.
        document.m_calendar.title = calendarName(components->calendars);
    }
    if (document.m_calendar.title.isEmpty())
        document.m_calendar.title = fallbackTitle;
    document.m_calendar.identifier = calendarIdentifier;
    document.m_components = std::move(components);
    return document;
}

QMResult<ICalendarDocument> ICalendarDocument::read(const QString& path, const QString& calendarIdentifier)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QMError::withDescription(ICalendarErrorDomain, ICalendarErrorUnreadable,
            QStringLiteral("The calendar file cannot be read: %1").arg(file.errorString()));
    }
    // Only the last extension is removed for the fallback title, so "team.work.ics" becomes
    // "team.work". No lock is held here, since parse() takes it.
    return parse(file.readAll(), calendarIdentifier, QFileInfo(path).completeBaseName());
}

QList<CalendarEvent> ICalendarDocument::events(const QDateTime& start, const QDateTime& end) const
{
    QList<CalendarEvent> found;
    // An invalid or reversed span gives no events. A span with equal ends is allowed and asks for
    // a single moment.
    if (!m_components || !start.isValid() || !end.isValid() || end < start)
        return found;
    // Held for the whole query, since walking the components changes positions stored in the
    // shared tree.
    std::lock_guard lock(libicalLock());
    const QList<icalcomponent*> components = eventsIn(m_components->calendars);

    // Occurrences moved or changed by a RECURRENCE-ID component are left out
    // of their series; the component itself stands for them.
    QHash<QString, QSet<QString>> overridden;
    // This pass must be finished before the next one, because an override may stand after its
    // series in the file.
    for (icalcomponent* component : components) {
        icalproperty* recurrenceId = icalcomponent_get_first_property(component, ICAL_RECURRENCEID_PROPERTY);
        if (!recurrenceId)
            continue;
        const ResolvedTime original = resolve(icalcomponent_get_recurrenceid(component), tzidOf(recurrenceId));
        // The key is the original start from RECURRENCE-ID and not the new DTSTART: an occurrence
        // moved from 9:00 to 11:00 must suppress the one at 9:00. Keys are kept by UID, so one
        // series cannot affect another.
        overridden[text(icalcomponent_get_uid(component))].insert(startKey(original));
    }

    for (icalcomponent* component : components) {
        const std::optional<EventTemplate> base = templateOf(component, m_calendar.identifier);
        if (!base)
            continue;
        icalproperty* rule = icalcomponent_get_first_property(component, ICAL_RRULE_PROPERTY);
        const bool isOverride = icalcomponent_get_first_property(component, ICAL_RECURRENCEID_PROPERTY) != nullptr;
        // An override counts as one event even when it carries a rule itself, so it is not
        // expanded.
        if (!rule || isOverride) {
            CalendarEvent event = occurrence(*base, base->start);
            event.isOccurrence = isOverride;
            // The suffix is the override's own start, so a moved occurrence is identified by its
            // new time.
            if (isOverride)
                event.eventIdentifier += QLatin1Char('/') + event.startDate.toUTC().toString(Qt::ISODate);
            if (overlaps(event.startDate, event.endDate, start, end))
                found.append(std::move(event));
            continue;
        }

        const QByteArray startZone = tzidOf(icalcomponent_get_first_property(component, ICAL_DTSTART_PROPERTY));
        const icaltimetype firstStart = icalcomponent_get_dtstart(component);
        // Starts from a copy of the overridden starts, and the EXDATEs are added to it, so the
        // walk below needs just one lookup. The set is empty for a series without overrides.
        QSet<QString> excluded = overridden.value(base->event.eventIdentifier);
        // The position of this walk is stored in the component, so the loop body must not start
        // another property walk on it.
        for (icalproperty* exdate = icalcomponent_get_first_property(component, ICAL_EXDATE_PROPERTY); exdate;
             exdate = icalcomponent_get_next_property(component, ICAL_EXDATE_PROPERTY)) {
            // An EXDATE without its own zone is in the series' zone.
            icaltimetype time = icalproperty_get_exdate(exdate);
            QByteArray zone = tzidOf(exdate);
            if (zone.isEmpty() && !icaltime_is_utc(time)) {
                zone = startZone;
                time.zone = firstStart.zone;
            }
            // The exception becomes the same kind of key as an occurrence, so it matches by
            // instant even when it is written in UTC and the series in a local zone.
            excluded.insert(startKey(resolve(time, zone)));
        }

        const icalrecurrencetype recurrence = icalproperty_get_rrule(rule);
        icalrecur_iterator* iterator = icalrecur_iterator_new(recurrence, firstStart);
        if (!iterator)
            continue;
        // A rule without a count may start walking just before the span
        // (a count needs every occurrence from the first).
        const qint64 lengthSeconds = base->start.isDate ? base->length * 86400 : base->length;
        // Going back by the event's length catches an occurrence that began before the span and is
        // still running, and the extra day is a margin. For a span from 10 March 00:00 and events
        // of 2 hours, the walk starts at 8 March 22:00.
        const QDateTime walkFrom = start.addSecs(-lengthSeconds - 86400);
        // The walk is not moved when that time lies before the first start, since the series has
        // nothing earlier.
        if (recurrence.count == 0 && walkFrom > base->start.instant) {
            // The iterator counts in the wall-clock time of the series, so the new start is
            // converted to that zone before its fields are copied.
            const QDateTime inZone = walkFrom.toTimeZone(base->start.zone.value_or(QTimeZone::systemTimeZone()));
            icaltimetype from = firstStart;
            from.year = inZone.date().year();
            from.month = inZone.date().month();
            from.day = inZone.date().day();
            // A date has no clock time, so for all-day series only the day is moved.
            if (!from.is_date) {
                from.hour = inZone.time().hour();
                from.minute = inZone.time().minute();
                from.second = inZone.time().second();
            }
            icalrecur_iterator_set_start(iterator, from);
        }
        int steps = 0;
        for (icaltimetype next = icalrecur_iterator_next(iterator); !icaltime_is_null_time(next);
             next = icalrecur_iterator_next(iterator)) {
            icaltimetype zoned = next;
            // The zone of the first start is put on the step so that resolve() can fall back on
            // the file's own zone description.
            zoned.zone = firstStart.zone;
            const ResolvedTime occurrenceStart = resolve(zoned, startZone);
            // Steps come in rising order, so the first one past the end of the span finishes the
            // walk. This also ends rules that have no end of their own.
            if (!occurrenceStart.instant.isValid() || occurrenceStart.instant > end)
                break;
            // Excluded steps and those before the span count too, because the limit bounds the
            // work done and not the number of results.
            if (++steps > kMaximumOccurrenceSteps)
                break;
            if (excluded.contains(startKey(occurrenceStart)))
                continue;
            CalendarEvent event = occurrence(*base, occurrenceStart);
            // The walk may begin before the span, so early occurrences that ended in time are
            // dropped here.
            if (!overlaps(event.startDate, event.endDate, start, end))
                continue;
            event.isOccurrence = true;
            // The start in UTC sets the occurrences of one UID apart, as in
            // "uid/2021-03-04T09:00:00Z".
            event.eventIdentifier += QLatin1Char('/') + event.startDate.toUTC().toString(Qt::ISODate);
            found.append(std::move(event));
        }
        // Each way out of the walk leads here, so the iterator is freed once; its loop must not
        // return early.
        icalrecur_iterator_free(iterator);
    }
    // The events stand in the order of their components and are not sorted by time;
    // CalendarEventStore sorts them after joining its files.
    return found;
}

} // namespace platform
