// The iCalendar parse: event fields, all-day, zoned and floating times, span overlaps, repeating
// events, broken texts and the calendar's name.
#include "platform/calendar/ical/ICalendarDocument.h"

#include "platform/calendar/tests/CalendarFixtures.h"

#include <gtest/gtest.h>

using platform::CalendarEvent;
using platform::ICalendarDocument;

namespace {

using calendartest::local;
using calendartest::utc;

// Takes the lines inside VCALENDAR, so timezone blocks and events go in without a wrapper. Events
// from the result carry the calendar identifier work.ics given here.
ICalendarDocument parsed(const QStringList& body)
{
    QMResult<ICalendarDocument> document
        = ICalendarDocument::parse(calendartest::calendarLines(body).join(QStringLiteral("\r\n")).toUtf8(),
            QStringLiteral("work.ics"), QStringLiteral("work"));
    EXPECT_TRUE(document) << (document ? "" : qPrintable(document.error().description()));
    return *document;
}

// The span runs from local midnight to one second before the next, 00:00:00 to 23:59:59. Ending at
// midnight itself would touch the next day, whose all-day events start at that very moment.
// addDays() keeps the clock time, so a day of 23 or 25 hours is also covered to its end.
QList<CalendarEvent> dayEvents(const ICalendarDocument& document, const QDate& day)
{
    const QDateTime start(day, QTime(0, 0), QTimeZone::systemTimeZone());
    return document.events(start, start.addDays(1).addSecs(-1));
}

// Offset +1 in winter and +2 in summer, changing on the last Sundays of March and October; in 2024
// summer time starts on 31 March. The tests put these lines ahead of the events that name the zone
// in their TZID.
const QStringList kBerlinZone {
    QStringLiteral("BEGIN:VTIMEZONE"),
    QStringLiteral("TZID:Europe/Berlin"),
    QStringLiteral("BEGIN:STANDARD"),
    QStringLiteral("DTSTART:19701025T030000"),
    QStringLiteral("RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU"),
    QStringLiteral("TZOFFSETFROM:+0200"),
    QStringLiteral("TZOFFSETTO:+0100"),
    QStringLiteral("END:STANDARD"),
    QStringLiteral("BEGIN:DAYLIGHT"),
    QStringLiteral("DTSTART:19700329T020000"),
    QStringLiteral("RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU"),
    QStringLiteral("TZOFFSETFROM:+0100"),
    QStringLiteral("TZOFFSETTO:+0200"),
    QStringLiteral("END:DAYLIGHT"),
    QStringLiteral("END:VTIMEZONE"),
};

// One event with every field filled, so that each property can be traced to its member.
TEST(ICalendarDocumentTest, ReadsTheFieldsOfATimedEvent)
{
    const ICalendarDocument document = parsed({
        QStringLiteral("BEGIN:VEVENT"),
        QStringLiteral("UID:standup-1"),
        QStringLiteral("SUMMARY:Standup"),
        QStringLiteral("DESCRIPTION:Room 4\\, second floor"),
        QStringLiteral("URL:https://example.com/meet?id=7"),
        QStringLiteral("LOCATION:Office"),
        QStringLiteral("GEO:52.52;13.405"),
        QStringLiteral("DTSTART:20240305T083000Z"),
        QStringLiteral("DTEND:20240305T090000Z"),
        QStringLiteral("END:VEVENT"),
    });
    const QList<CalendarEvent> events = document.events(utc(2024, 3, 5), utc(2024, 3, 5, 23, 59));
    ASSERT_EQ(events.size(), 1);
    const CalendarEvent& event = events.first();
    EXPECT_EQ(event.eventIdentifier, QStringLiteral("standup-1"));
    EXPECT_EQ(event.calendarIdentifier, QStringLiteral("work.ics"));
    EXPECT_EQ(event.title, QStringLiteral("Standup"));
    // The C++ literal's double backslash is a single one in the text, where backslash and comma
    // stand for a plain comma. The notes must hold the text with that escape undone.
    EXPECT_EQ(event.notes, QStringLiteral("Room 4, second floor"));
    EXPECT_EQ(event.url, QUrl(QStringLiteral("https://example.com/meet?id=7")));
    EXPECT_EQ(event.startDate, utc(2024, 3, 5, 8, 30));
    EXPECT_EQ(event.endDate, utc(2024, 3, 5, 9, 0));
    EXPECT_FALSE(event.isAllDay);
    // The Z at the end of DTSTART gives the event a zone of its own, UTC, unlike a floating time,
    // which has none.
    EXPECT_EQ(event.timeZone, QTimeZone::utc());
    ASSERT_TRUE(event.structuredLocation);
    EXPECT_EQ(event.structuredLocation->title, QStringLiteral("Office"));
    // LOCATION supplies the title and GEO the coordinates, latitude first, so 52.52 must not end
    // up as the longitude.
    ASSERT_TRUE(event.structuredLocation->geoLocation);
    EXPECT_DOUBLE_EQ(event.structuredLocation->geoLocation->latitude, 52.52);
    EXPECT_DOUBLE_EQ(event.structuredLocation->geoLocation->longitude, 13.405);
    // An event without a repeat rule is not marked as an occurrence, even though the same query
    // yields both kinds.
    EXPECT_FALSE(event.isOccurrence);
}

TEST(ICalendarDocumentTest, AnEventWithoutOptionalFieldsHasNone)
{
    const ICalendarDocument document = parsed({
        QStringLiteral("BEGIN:VEVENT"),
        QStringLiteral("UID:bare"),
        QStringLiteral("SUMMARY:Bare"),
        QStringLiteral("DTSTART:20240305T083000Z"),
        QStringLiteral("END:VEVENT"),
    });
    const QList<CalendarEvent> events = document.events(utc(2024, 3, 5), utc(2024, 3, 5, 23, 59));
    ASSERT_EQ(events.size(), 1);
    // Properties the text lacks are unset values, not empty strings or an empty location, so
    // callers can tell "none" apart.
    EXPECT_FALSE(events[0].notes);
    EXPECT_FALSE(events[0].url);
    EXPECT_FALSE(events[0].structuredLocation);
    // No end and no duration: an event of no length at its start.
    EXPECT_EQ(events[0].endDate, events[0].startDate);
}

// The two events lie back to back, the holiday on the 9th and the trip on the 10th and 11th, so an
// error of one day at either edge would change a count below.
TEST(ICalendarDocumentTest, AllDayEventsSpanTheirLocalDays)
{
    const ICalendarDocument document = parsed({
        QStringLiteral("BEGIN:VEVENT"),
        QStringLiteral("UID:trip"),
        QStringLiteral("SUMMARY:Trip"),
        QStringLiteral("DTSTART;VALUE=DATE:20240310"),
        QStringLiteral("DTEND;VALUE=DATE:20240312"),
        QStringLiteral("END:VEVENT"),
        QStringLiteral("BEGIN:VEVENT"),
        QStringLiteral("UID:holiday"),
        QStringLiteral("SUMMARY:Holiday"),
        QStringLiteral("DTSTART;VALUE=DATE:20240309"),
        QStringLiteral("END:VEVENT"),
    });
    const QList<CalendarEvent> tenth = dayEvents(document, QDate(2024, 3, 10));
    // One, not two: the holiday ends at the midnight where this day begins and does not count.
    ASSERT_EQ(tenth.size(), 1);
    EXPECT_EQ(tenth[0].title, QStringLiteral("Trip"));
    EXPECT_TRUE(tenth[0].isAllDay);
    // A date names a day wherever the reader is, so the event has no zone and its bounds are local
    // midnights.
    EXPECT_FALSE(tenth[0].timeZone);
    EXPECT_EQ(tenth[0].startDate, local(2024, 3, 10));
    // The end is kept as the text gives it, midnight at the start of the 12th, and not as the last
    // moment of the 11th.
    EXPECT_EQ(tenth[0].endDate, local(2024, 3, 12));
    EXPECT_EQ(dayEvents(document, QDate(2024, 3, 11)).size(), 1);
    // DTEND is exclusive: the trip is over on the 12th.
    EXPECT_TRUE(dayEvents(document, QDate(2024, 3, 12)).isEmpty());
    // A date without an end is one day long and does not leak into the next.
    const QList<CalendarEvent> ninth = dayEvents(document, QDate(2024, 3, 9));
    // Also shows that the trip, which starts at the following midnight, is not drawn into the 9th.
    ASSERT_EQ(ninth.size(), 1);
    EXPECT_EQ(ninth[0].title, QStringLiteral("Holiday"));
}

// The same clock time, 09:00 in Berlin, in both halves of the year: a fixed offset would get one
// of the two wrong. The winter event gives its length by DURATION, the summer one by DTEND.
TEST(ICalendarDocumentTest, ZonedTimesBecomeTheirInstants)
{
    QStringList body = kBerlinZone;
    body << QStringLiteral("BEGIN:VEVENT") << QStringLiteral("UID:winter") << QStringLiteral("SUMMARY:Winter")
         << QStringLiteral("DTSTART;TZID=Europe/Berlin:20240115T090000") << QStringLiteral("DURATION:PT2H")
         << QStringLiteral("END:VEVENT") << QStringLiteral("BEGIN:VEVENT") << QStringLiteral("UID:summer")
         << QStringLiteral("SUMMARY:Summer") << QStringLiteral("DTSTART;TZID=Europe/Berlin:20240715T090000")
         << QStringLiteral("DTEND;TZID=Europe/Berlin:20240715T093000") << QStringLiteral("END:VEVENT");
    const ICalendarDocument document = parsed(body);

    const QList<CalendarEvent> winter = document.events(utc(2024, 1, 15), utc(2024, 1, 15, 23));
    ASSERT_EQ(winter.size(), 1);
    // 09:00 at +1 is 08:00 UTC, and two hours more make 10:00.
    EXPECT_EQ(winter[0].startDate, utc(2024, 1, 15, 8, 0));
    EXPECT_EQ(winter[0].endDate, utc(2024, 1, 15, 10, 0));
    // The event keeps the zone it was written in, next to the right instant, and a TZID that Qt
    // knows gives Qt's zone of that name.
    EXPECT_EQ(winter[0].timeZone, QTimeZone("Europe/Berlin"));
    const QList<CalendarEvent> summer = document.events(utc(2024, 7, 15), utc(2024, 7, 15, 23));
    ASSERT_EQ(summer.size(), 1);
    // 09:00 at +2 is 07:00 UTC.
    EXPECT_EQ(summer[0].startDate, utc(2024, 7, 15, 7, 0));
    EXPECT_EQ(summer[0].endDate, utc(2024, 7, 15, 7, 30));
}

// "Custom Eastern" is no name the system's zone table knows, so the offset can come only from the
// block in the text. That block has a single STANDARD part and no rule, which gives -5 from
// November 1970 on.
TEST(ICalendarDocumentTest, AZoneOnlyTheFileDefinesIsReadFromItsTimezoneBlock)
{
    const ICalendarDocument document = parsed({
        QStringLiteral("BEGIN:VTIMEZONE"),
        QStringLiteral("TZID:Custom Eastern"),
        QStringLiteral("BEGIN:STANDARD"),
        QStringLiteral("DTSTART:19701101T020000"),
        QStringLiteral("TZOFFSETFROM:-0400"),
        QStringLiteral("TZOFFSETTO:-0500"),
        QStringLiteral("END:STANDARD"),
        QStringLiteral("END:VTIMEZONE"),
        QStringLiteral("BEGIN:VEVENT"),
        QStringLiteral("UID:custom"),
        QStringLiteral("SUMMARY:Custom"),
        QStringLiteral("DTSTART;TZID=Custom Eastern:20240120T100000"),
        QStringLiteral("END:VEVENT"),
    });
    const QList<CalendarEvent> events = document.events(utc(2024, 1, 20), utc(2024, 1, 20, 23));
    ASSERT_EQ(events.size(), 1);
    // 10:00 at five hours behind UTC is 15:00 UTC.
    EXPECT_EQ(events[0].startDate.toUTC(), utc(2024, 1, 20, 15, 0));
    ASSERT_TRUE(events[0].timeZone);
    // The zone is checked by its offset at the event's start, since there is no system zone of
    // that name to compare with.
    EXPECT_EQ(events[0].timeZone->offsetFromUtc(events[0].startDate), -5 * 3600);
}

// A DTSTART with neither Z nor TZID means noon on whatever clock the reader has. The query and the
// expected start both use the system zone, so the test does not depend on where it runs.
TEST(ICalendarDocumentTest, FloatingTimesAreLocal)
{
    const ICalendarDocument document = parsed({
        QStringLiteral("BEGIN:VEVENT"),
        QStringLiteral("UID:float"),
        QStringLiteral("SUMMARY:Lunch"),
        QStringLiteral("DTSTART:20240305T120000"),
        QStringLiteral("END:VEVENT"),
    });
    const QList<CalendarEvent> events = dayEvents(document, QDate(2024, 3, 5));
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].startDate, local(2024, 3, 5, 12));
    // No zone is reported, which tells a floating time from one that was tied to the local zone by
    // name.
    EXPECT_FALSE(events[0].timeZone);
}

// Four events around the span from 10:00 to 12:00. One that ends exactly at 10:00 is out, one from
// 09:00 to 13:00 is in though neither of its ends lies inside, one of no length at 12:00 is in,
// and one that starts a second later is out.
TEST(ICalendarDocumentTest, OverlapRulesAtTheSpanEdges)
{
    const ICalendarDocument document = parsed({
        QStringLiteral("BEGIN:VEVENT"),
        QStringLiteral("UID:ends-at-start"),
        QStringLiteral("SUMMARY:Before"),
        QStringLiteral("DTSTART:20240305T080000Z"),
        QStringLiteral("DTEND:20240305T100000Z"),
        QStringLiteral("END:VEVENT"),
        QStringLiteral("BEGIN:VEVENT"),
        QStringLiteral("UID:across"),
        QStringLiteral("SUMMARY:Across"),
        QStringLiteral("DTSTART:20240305T090000Z"),
        QStringLiteral("DTEND:20240305T130000Z"),
        QStringLiteral("END:VEVENT"),
        QStringLiteral("BEGIN:VEVENT"),
        QStringLiteral("UID:instant"),
        QStringLiteral("SUMMARY:Instant"),
        QStringLiteral("DTSTART:20240305T120000Z"),
        QStringLiteral("END:VEVENT"),
        QStringLiteral("BEGIN:VEVENT"),
        QStringLiteral("UID:after"),
        QStringLiteral("SUMMARY:After"),
        QStringLiteral("DTSTART:20240305T120001Z"),
        QStringLiteral("END:VEVENT"),
    });
    QStringList titles;
    for (const CalendarEvent& event : document.events(utc(2024, 3, 5, 10), utc(2024, 3, 5, 12)))
        titles.append(event.title);
    // A document gives its events in no promised order, so the titles are sorted before they are
    // compared.
    titles.sort();
    EXPECT_EQ(titles, (QStringList { QStringLiteral("Across"), QStringLiteral("Instant") }));
}

// The second VEVENT has the same UID and a RECURRENCE-ID: it replaces the occurrence of 25 March
// and is not an event beside it. The EXDATE takes out the 18th.
TEST(ICalendarDocumentTest, RepeatingEventsGiveTheirOccurrencesWithExceptionsAndOverrides)
{
    QStringList body = kBerlinZone;
    body << QStringLiteral("BEGIN:VEVENT") << QStringLiteral("UID:weekly") << QStringLiteral("SUMMARY:Review")
         << QStringLiteral("DTSTART;TZID=Europe/Berlin:20240304T100000")
         << QStringLiteral("DTEND;TZID=Europe/Berlin:20240304T110000") << QStringLiteral("RRULE:FREQ=WEEKLY;COUNT=6")
         << QStringLiteral("EXDATE;TZID=Europe/Berlin:20240318T100000") << QStringLiteral("END:VEVENT")
         << QStringLiteral("BEGIN:VEVENT") << QStringLiteral("UID:weekly")
         << QStringLiteral("RECURRENCE-ID;TZID=Europe/Berlin:20240325T100000")
         << QStringLiteral("SUMMARY:Review (moved)") << QStringLiteral("DTSTART;TZID=Europe/Berlin:20240326T150000")
         << QStringLiteral("DTEND;TZID=Europe/Berlin:20240326T160000") << QStringLiteral("END:VEVENT");
    const ICalendarDocument document = parsed(body);

    QList<QPair<QString, QDateTime>> seen;
    for (const CalendarEvent& event : document.events(utc(2024, 3, 1), utc(2024, 4, 30)))
        seen.append({ event.title, event.startDate.toUTC() });
    // Sorted by instant because the moved occurrence comes from a component of its own and may
    // stand anywhere in the answer.
    std::sort(seen.begin(), seen.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    // Six weeks from 4 March; the 18th excluded, the 25th moved to the 26th;
    // the zone's summer time from 31 March moves the UTC hour.
    const QList<QPair<QString, QDateTime>> expected {
        { QStringLiteral("Review"), utc(2024, 3, 4, 9) },
        { QStringLiteral("Review"), utc(2024, 3, 11, 9) },
        { QStringLiteral("Review (moved)"), utc(2024, 3, 26, 14) },
        { QStringLiteral("Review"), utc(2024, 4, 1, 8) },
        { QStringLiteral("Review"), utc(2024, 4, 8, 8) },
    };
    // The excluded and the moved week still count towards COUNT=6, so the series ends on 8 April
    // and not later: six dates, less the 18th, make five entries. The moved one starts at 15:00 at
    // +1, which is 14:00 UTC.
    EXPECT_EQ(seen, expected);

    // Asks for one day in the middle of the series, so the occurrence must be found without its
    // first date lying in the span.
    const QList<CalendarEvent> eleventh = document.events(utc(2024, 3, 11), utc(2024, 3, 11, 23));
    ASSERT_EQ(eleventh.size(), 1);
    EXPECT_TRUE(eleventh[0].isOccurrence);
    // Occurrences share a UID, so the start is added to tell them apart, written in UTC: 10:00 in
    // Berlin becomes 09:00:00Z.
    EXPECT_EQ(eleventh[0].eventIdentifier, QStringLiteral("weekly/2024-03-11T09:00:00Z"));
    // DTEND in the text belongs to the first occurrence; later ones keep its length of one hour,
    // not its date.
    EXPECT_EQ(eleventh[0].endDate.toUTC(), utc(2024, 3, 11, 10));
}

// Neither rule has a COUNT or UNTIL, so the search must stop at the span's end and cannot first
// list every date.
TEST(ICalendarDocumentTest, AnEndlessDailyRuleAnswersADistantDay)
{
    const ICalendarDocument document = parsed({
        QStringLiteral("BEGIN:VEVENT"),
        QStringLiteral("UID:daily"),
        QStringLiteral("SUMMARY:Walk"),
        QStringLiteral("DTSTART;VALUE=DATE:20000101"),
        QStringLiteral("RRULE:FREQ=DAILY"),
        QStringLiteral("END:VEVENT"),
    });
    const QList<CalendarEvent> events = dayEvents(document, QDate(2026, 2, 28));
    // The day asked for lies 9555 days after the first. There is one event on it, so neither
    // neighbour, which ends or starts at midnight, is counted.
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].startDate, local(2026, 2, 28));
    EXPECT_TRUE(events[0].isAllDay);

    // Walking from just before a distant span still keeps the rule's days.
    const ICalendarDocument weekly = parsed({
        QStringLiteral("BEGIN:VEVENT"),
        QStringLiteral("UID:weekly"),
        QStringLiteral("SUMMARY:Choir"),
        QStringLiteral("DTSTART:20100105T190000Z"),
        QStringLiteral("DTEND:20100105T210000Z"),
        QStringLiteral("RRULE:FREQ=WEEKLY;BYDAY=TU"),
        QStringLiteral("END:VEVENT"),
    });
    // 3 March 2026 is a Tuesday, like the first date in 2010. The occurrence must fall on it at
    // 19:00, whatever point the search set out from.
    const QList<CalendarEvent> tuesday = weekly.events(utc(2026, 3, 3), utc(2026, 3, 3, 23, 59));
    ASSERT_EQ(tuesday.size(), 1);
    EXPECT_EQ(tuesday[0].startDate, utc(2026, 3, 3, 19));
    EXPECT_EQ(tuesday[0].endDate, utc(2026, 3, 3, 21));
    // The Wednesday after is empty; had the search taken its own starting day for the rule's, an
    // occurrence could turn up here.
    EXPECT_TRUE(weekly.events(utc(2026, 3, 4), utc(2026, 3, 4, 23, 59)).isEmpty());
    // An occurrence that began before the span and runs into it counts.
    EXPECT_EQ(weekly.events(utc(2026, 3, 3, 20), utc(2026, 3, 3, 23)).size(), 1);
}

// Two levels of failure: a text without a VCALENDAR at its top is an error, while an event without
// a usable start is dropped and the calendar around it still parses.
TEST(ICalendarDocumentTest, BrokenTextsAreErrorsOrSkipTheirBrokenEvents)
{
    // `parses` says whether the text as a whole is accepted; none of the cases yields an event.
    struct Case {
        const char* name;
        QByteArray text;
        bool parses;
    };
    const QList<Case> cases {
        { "no calendar at all", QByteArray("this is not a calendar\n"), false },
        { "empty", QByteArray(), false },
        { "only an event", QByteArray("BEGIN:VEVENT\r\nUID:x\r\nDTSTART:20240305T083000Z\r\nEND:VEVENT\r\n"), false },
        { "event without start",
            QByteArray("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:x\r\nSUMMARY:No start\r\nEND:VEVENT\r\n"
                       "END:VCALENDAR\r\n"),
            true },
        { "event with a garbled start",
            QByteArray("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:x\r\nDTSTART:yesterday\r\nEND:VEVENT\r\n"
                       "END:VCALENDAR\r\n"),
            true },
    };
    // The trace adds the case's name to a failure, as the expectations read the same for each
    // text.
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        QMResult<ICalendarDocument> document
            = ICalendarDocument::parse(testCase.text, QStringLiteral("broken.ics"), QStringLiteral("broken"));
        // An ASSERT, so that the branch below runs only when the outcome is the expected one.
        ASSERT_EQ(bool(document), testCase.parses);
        if (document)
            EXPECT_TRUE(document->events(utc(2000, 1, 1), utc(2030, 1, 1)).isEmpty());
        else
            EXPECT_EQ(document.error().domain(), platform::ICalendarErrorDomain);
    }
}

// The name and the fallback differ only in their first letter, so the capital F proves that
// X-WR-CALNAME was used. The identifier keeps its folder part, "a/family.ics", either way. Neither
// text has an event, which is no error.
TEST(ICalendarDocumentTest, TheCalendarIsNamedByItsOwnNameElseItsFile)
{
    const QMResult<ICalendarDocument> named = ICalendarDocument::parse(
        calendartest::calendarLines({}, QStringLiteral("Family")).join(QStringLiteral("\r\n")).toUtf8(),
        QStringLiteral("a/family.ics"), QStringLiteral("family"));
    ASSERT_TRUE(named);
    EXPECT_EQ(named->calendar(), (platform::CalendarInfo { QStringLiteral("a/family.ics"), QStringLiteral("Family") }));
    const QMResult<ICalendarDocument> unnamed
        = ICalendarDocument::parse(calendartest::calendarLines({}).join(QStringLiteral("\r\n")).toUtf8(),
            QStringLiteral("work.ics"), QStringLiteral("work"));
    ASSERT_TRUE(unnamed);
    // Without X-WR-CALNAME the title is the fallback that the caller passed, here "work", and not
    // the identifier with its suffix.
    EXPECT_EQ(unnamed->calendar().title, QStringLiteral("work"));
}

} // namespace
