// Entry dates: derived local-date fields across zones, DST and eras, the
// date, zone, pin, all-day and place setters, and month section keys.

#include "core/entities/Entries/Entry/QMEntry.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/EntryContext/QMVisit.h"
#include "core/entities/ModelExtensions/QMEntryModelExtensions.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/foundation/Dates/QMCalendar.h"

#include <gtest/gtest.h>

namespace {

// Checks how an entry turns an instant and a zone into stored local fields: day, month, year, a
// normalized date and a month section key. A shared table of cases drives the derivation tests,
// once with a new entry per case and once with a single entry moved through all of them. The
// remaining tests change one input at a time, such as the pin, zone, all-day flag, place or date,
// and check which fields follow and which stay. The last ones convert between section key strings
// and era, year and month paths without an entry.
QDateTime utcAt(int y, int mo, int d, int h, int mi)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC);
}

// The normalized date holds the local clock reading as if it were GMT, so printing it in UTC shows
// the entry's local time whatever the machine's zone.
QString gmtReading(const QDateTime& date)
{
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

class QMEntryDatesTest : public ::testing::Test {
protected:
    // The requester is static and outlives a test, while the one set below captures a local
    // counter by reference. Clearing it here keeps later tests from calling into a dead stack
    // frame.
    void TearDown() override { QMEntryModelExtensions::setWeatherRequester({}); }

    QMEntry* newEntry() { return QMEntry::insertInManagedObjectContext(&store.mainContext()); }

    QMTestStore store;
};

// The expected year counts without a gap at the era change: 1 BC is 0 and 2 BC is -1. A null
// normalized reading means that the case does not check it.
struct DerivedCase {
    const char* name;
    QDateTime instant;
    QTimeZone zone;
    qint64 day, month, year;
    const char* normalized;
    const char* sectionKey;
};

const QList<DerivedCase>& derivedCases()
{
    // For example, 04:30 GMT on 1 April is 23:30 on 31 March five hours west, so day, month and
    // key all fall in March. Around the New York gap, instants one hour apart read 01:30 and
    // 03:30. QDate has no year 0, so QDate(-1, ...) is 1 BC; its key carries era 0 and the year
    // within the era, "0:0001:06".
    static const QList<DerivedCase> cases {
        { "late evening west of GMT", utcAt(2024, 4, 1, 4, 30), QTimeZone(-5 * 3600), 31, 3, 2024, "2024-03-31 23:30",
            "1:2024:03" },
        { "same moment east of GMT", utcAt(2024, 4, 1, 4, 30), QTimeZone(9 * 3600), 1, 4, 2024, "2024-04-01 13:30",
            "1:2024:04" },
        { "before the spring-forward gap", utcAt(2024, 3, 10, 6, 30), QTimeZone("America/New_York"), 10, 3, 2024,
            "2024-03-10 01:30", "1:2024:03" },
        { "after the spring-forward gap", utcAt(2024, 3, 10, 7, 30), QTimeZone("America/New_York"), 10, 3, 2024,
            "2024-03-10 03:30", "1:2024:03" },
        { "new year across the date line", utcAt(2023, 12, 31, 11, 0), QTimeZone("Pacific/Kiritimati"), 1, 1, 2024,
            "2024-01-01 01:00", "1:2024:01" },
        { "first year of the era", utcAt(1, 1, 1, 12, 0), QTimeZone::utc(), 1, 1, 1, "0001-01-01 12:00", "1:0001:01" },
        { "1 BC", QDateTime(QDate(-1, 6, 15), QTime(12, 0), Qt::UTC), QTimeZone::utc(), 15, 6, 0, nullptr,
            "0:0001:06" },
        { "2 BC", QDateTime(QDate(-2, 6, 15), QTime(12, 0), Qt::UTC), QTimeZone::utc(), 15, 6, -1, nullptr,
            "0:0002:06" },
    };
    return cases;
}

// The instant is checked as well, since deriving local fields must not move the moment itself.
void expectDerived(QMEntry* entry, const DerivedCase& c)
{
    EXPECT_EQ(entry->creationDate(), c.instant);
    EXPECT_EQ(entry->gregorianDayValue(), c.day);
    EXPECT_EQ(entry->gregorianMonthValue(), c.month);
    EXPECT_EQ(entry->gregorianYearValue(), c.year);
    if (c.normalized) {
        EXPECT_EQ(gmtReading(entry->normalizedGMTDate()), QString::fromLatin1(c.normalized));
    }
    EXPECT_EQ(entry->gregorianSectionKey(), QString::fromLatin1(c.sectionKey));
}

TEST_F(QMEntryDatesTest, derived_fields_read_the_local_wall_clock)
{
    for (const DerivedCase& c : derivedCases()) {
        SCOPED_TRACE(c.name);
        QMEntry* entry = newEntry();
        entry->setCreationDate(c.instant, c.zone);
        expectDerived(entry, c);
    }
}

TEST_F(QMEntryDatesTest, derived_fields_do_not_depend_on_the_days_derived_before)
{
    // One entry moved back and forth over the cases, each date set twice
    // in a row and again after every other: the same instant read in
    // other zones, other days of the same month, other eras.
    const QList<DerivedCase>& cases = derivedCases();
    QMEntry* entry = newEntry();
    for (int round = 0; round < 2; ++round) {
        for (qsizetype i = 0; i < cases.size(); ++i) {
            // The second round runs backwards, so a case follows a different neighbour than in the
            // first and a value left over from the previous date would show.
            const DerivedCase& c = round == 0 ? cases.at(i) : cases.at(cases.size() - 1 - i);
            SCOPED_TRACE(c.name);
            // Setting the same date and zone again must leave the same fields, also when nothing
            // changes.
            for (int twice = 0; twice < 2; ++twice) {
                entry->setCreationDate(c.instant, c.zone);
                expectDerived(entry, c);
            }
        }
    }
}

TEST_F(QMEntryDatesTest, pinning_and_zone_changes_recompute_the_derived_fields)
{
    QMEntry* entry = newEntry();
    const QDateTime instant = utcAt(2024, 4, 1, 4, 30);
    entry->setCreationDate(instant, QTimeZone(-5 * 3600));
    ASSERT_EQ(entry->gregorianSectionKey(), QStringLiteral("1:2024:03"));

    // Pinning replaces the month key with a fixed one, which gathers pinned entries in one
    // section; unpinning has to bring the month key back from the date.
    entry->setIsPinnedValue(true);
    EXPECT_EQ(entry->gregorianSectionKey(), QStringLiteral("pinnedSectionKey"));
    EXPECT_EQ(entry->nonGregorianSectionName(), std::optional<QString>(QStringLiteral("pinnedSectionKey")));
    // Lists section by key path, so the computed name answers by key too.
    EXPECT_EQ(
        entry->valueForKey(QStringLiteral("nonGregorianSectionName")), QVariant(QStringLiteral("pinnedSectionKey")));
    entry->setIsPinnedValue(false);
    EXPECT_EQ(entry->valueForKey(QStringLiteral("nonGregorianSectionName")), QVariant(QStringLiteral("1:2024:03")));
    EXPECT_EQ(entry->gregorianSectionKey(), QStringLiteral("1:2024:03"));
    EXPECT_EQ(entry->indexPathWithEraYearMonthOfCreationDate(), std::optional<QList<qint64>>({ 1, 2024, 3 }));

    EXPECT_EQ(entry->dayOfMonthOfCreationDate(), std::optional<qint64>(31));
    // A new zone keeps the instant and rereads the clock: 04:30 GMT was 23:30 on 31 March at -5
    // hours and is 13:30 on 1 April at +9.
    entry->setTimeZone(QTimeZone(9 * 3600));
    EXPECT_EQ(entry->creationDate(), instant);
    EXPECT_EQ(entry->gregorianDayValue(), 1);
    EXPECT_EQ(entry->gregorianMonthValue(), 4);
    EXPECT_EQ(entry->dayOfMonthOfCreationDate(), std::optional<qint64>(1));
    QMTestStore::save(store.mainContext());
}

TEST_F(QMEntryDatesTest, update_if_needed_only_fills_missing_fields)
{
    QMEntry* entry = newEntry();
    entry->setCreationDate(utcAt(2024, 4, 1, 4, 30), QTimeZone(-5 * 3600));
    // The primitive setter plants a wrong day without a derivation, so 7 lasts until something
    // recomputes it.
    entry->setPrimitiveGregorianDayValue(7);
    // No field is missing, so the wrong day stays; only the forced update below returns it to 31.
    entry->updateDerivedDatePropertiesIfNeeded();
    EXPECT_EQ(entry->gregorianDayValue(), 7);
    entry->updateDerivedDatePropertiesWithForcedUpdate(true);
    EXPECT_EQ(entry->gregorianDayValue(), 31);

    // One missing field is enough to recompute them all: the day goes back to 31 although it was
    // not missing itself.
    entry->setPrimitiveNormalizedGMTDate(QDateTime());
    entry->setPrimitiveGregorianDayValue(7);
    entry->updateDerivedDatePropertiesIfNeeded();
    EXPECT_EQ(entry->gregorianDayValue(), 31);
    EXPECT_EQ(gmtReading(entry->normalizedGMTDate()), QStringLiteral("2024-03-31 23:30"));
}

TEST_F(QMEntryDatesTest, all_day_moves_to_the_local_start_of_day_once)
{
    int weatherRequests = 0;
    // Set before the entry gets its date, so the counts below cover every request made from then
    // on.
    QMEntryModelExtensions::setWeatherRequester([&](QMEntry&) { ++weatherRequests; });
    QMEntry* entry = newEntry();
    const QTimeZone zone("Europe/Berlin");
    entry->setCreationDate(QDateTime(QDate(2024, 7, 9), QTime(15, 45), zone), zone);

    // 15:45 in Berlin moves back to midnight in Berlin, not in GMT: the instant is 22:00 GMT on 8
    // July, while the normalized reading stays on 9 July.
    entry->setIsAllDayValue(true);
    EXPECT_EQ(entry->creationDate(), QDateTime(QDate(2024, 7, 9), QTime(0, 0), zone));
    EXPECT_EQ(gmtReading(entry->normalizedGMTDate()), QStringLiteral("2024-07-09 00:00"));
    EXPECT_EQ(weatherRequests, 1);

    const QDateTime moved = entry->creationDate();
    // Setting the flag to the value it already has neither moves the date nor asks for weather
    // again.
    entry->setIsAllDayValue(true);
    EXPECT_EQ(entry->creationDate(), moved);
    EXPECT_EQ(weatherRequests, 1);

    // Turning the flag off does not bring 15:45 back, as the earlier time is not kept in the date;
    // it does ask for weather once more.
    entry->setIsAllDayValue(false);
    EXPECT_EQ(entry->creationDate(), moved);
    EXPECT_EQ(weatherRequests, 2);
}

TEST_F(QMEntryDatesTest, a_place_with_its_own_zone_can_keep_the_wall_clock)
{
    const QTimeZone newYork("America/New_York");
    // 10:00 in New York in January is 15:00 GMT, which is midnight at the start of 16 January in
    // Tokyo.
    const QDateTime tenAM(QDate(2024, 1, 15), QTime(10, 0), newYork);
    for (bool keepWallClock : { true, false }) {
        SCOPED_TRACE(keepWallClock ? "keeping the wall clock" : "keeping the moment");
        QMEntry* entry = newEntry();
        entry->setCreationDate(tenAM, newYork);
        QMLocation* tokyo = QMLocation::insertInManagedObjectContext(&store.mainContext());
        tokyo->setLatitudeValue(35.68);
        tokyo->setLongitudeValue(139.69);
        tokyo->setTimeZoneName(QStringLiteral("Asia/Tokyo"));

        entry->setLocation(tokyo, keepWallClock);
        EXPECT_EQ(entry->location(), tokyo);
        EXPECT_EQ(entry->timeZone().id(), QByteArray("Asia/Tokyo"));
        if (keepWallClock) {
            EXPECT_EQ(entry->creationDate().toTimeZone(entry->timeZone()).time(), QTime(10, 0));
            // Keeping the clock changes the moment: 10:00 in Tokyo is 01:00 GMT, 14 hours before
            // 10:00 in New York.
            EXPECT_EQ(tenAM.secsTo(entry->creationDate()), -14 * 3600);
        } else {
            EXPECT_EQ(entry->creationDate(), tenAM);
        }
        EXPECT_EQ(gmtReading(entry->normalizedGMTDate()),
            keepWallClock ? QStringLiteral("2024-01-15 10:00") : QStringLiteral("2024-01-16 00:00"));
    }
}

TEST_F(QMEntryDatesTest, a_place_without_zone_keeps_the_entry_zone_unless_looked_up_from_afar)
{
    QMEntry* entry = newEntry();
    entry->setTimeZone(QTimeZone("America/New_York"));
    QMLocation* noZone = QMLocation::insertInManagedObjectContext(&store.mainContext());
    noZone->setLatitudeValue(35.0);
    noZone->setLongitudeValue(135.0);

    // Coordinates alone do not change the zone here: setLocation leaves it as it is when the place
    // names none. The lookup by coordinates is the separate call used below.
    entry->setLocation(noZone);
    EXPECT_EQ(entry->timeZone().id(), QByteArray("America/New_York"));

    // Open sea has no zone of its own: the entry keeps its zone.
    QMLocation* atSea = QMLocation::insertInManagedObjectContext(&store.mainContext());
    atSea->setLatitudeValue(0.5);
    atSea->setLongitudeValue(-30.0);
    entry->setTimeZoneFromLocation(atSea);
    EXPECT_EQ(entry->timeZone().id(), QByteArray("America/New_York"));

    // Fernando de Noronha: two hours behind GMT all year.
    QMLocation* far = QMLocation::insertInManagedObjectContext(&store.mainContext());
    far->setLatitudeValue(-3.85);
    far->setLongitudeValue(-32.42);
    entry->setTimeZoneFromLocation(far);
    // The offset is compared rather than the zone's name, so the test does not depend on which
    // identifier the lookup picks.
    EXPECT_EQ(entry->timeZone().offsetFromUtc(entry->creationDate()), -2 * 3600);

    // Removing the place does not undo the zone it brought; the entry stays two hours behind GMT.
    entry->setLocation(nullptr);
    EXPECT_EQ(entry->location(), nullptr);
    EXPECT_EQ(entry->timeZone().offsetFromUtc(entry->creationDate()), -2 * 3600);
}

TEST_F(QMEntryDatesTest, a_new_date_links_the_recorded_visit_that_holds_it)
{
    QMVisit* visit = QMVisit::insertInManagedObjectContext(&store.mainContext());
    visit->setUuid(QStringLiteral("VISIT1"));
    visit->setArrivalDate(utcAt(2024, 5, 1, 9, 0));
    visit->setDepartureDate(utcAt(2024, 5, 1, 11, 0));
    visit->setTimestamp(utcAt(2024, 5, 1, 11, 0));
    QMTestStore::save(store.mainContext());

    QMEntry* outside = newEntry();
    // One hour after the departure, so no visit is linked and no source is written.
    outside->setCreationDate(utcAt(2024, 5, 1, 12, 0));
    EXPECT_EQ(outside->visit(), nullptr);
    EXPECT_TRUE(outside->sourceString().isEmpty());

    QMEntry* inside = newEntry();
    // Between arrival and departure, so the entry gets both the visit and a source string built
    // from the visit's uuid.
    inside->setCreationDate(utcAt(2024, 5, 1, 10, 0));
    EXPECT_EQ(inside->visit(), visit);
    EXPECT_EQ(inside->sourceString(), QStringLiteral("visit-VISIT1"));

    // An entry with a source of its own keeps its visit.
    inside->setCreationDate(utcAt(2024, 5, 1, 13, 0));
    EXPECT_EQ(inside->visit(), visit);
}

TEST_F(QMEntryDatesTest, string_paths_parse_only_three_parts)
{
    struct Case {
        QString text;
        std::optional<QList<qint64>> path;
    };
    // Parsing drops the zero padding ("03" gives 3), and too few parts, too many parts, the pinned
    // key and a null string all give no path.
    const QList<Case> cases {
        { QStringLiteral("1:2024:03"), QList<qint64> { 1, 2024, 3 } },
        { QStringLiteral("0:0001:12"), QList<qint64> { 0, 1, 12 } },
        { QStringLiteral("1:2024"), std::nullopt },
        { QStringLiteral("1:2024:03:01"), std::nullopt },
        { QStringLiteral("pinnedSectionKey"), std::nullopt },
        { QString(), std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.text));
        EXPECT_EQ(QMEntry::indexPathWithEraYearMonthStringPath(c.text), c.path);
    }
    // The way back pads the year to four digits and the month to two, so keys for 987 and 2024
    // have the same length.
    EXPECT_EQ(QMEntry::stringPathWithEraYearMonthIndexPath(QList<qint64> { 1, 987, 7 }),
        std::optional<QString>(QStringLiteral("1:0987:07")));
    EXPECT_EQ(QMEntry::stringPathWithEraYearMonthIndexPath(std::nullopt), std::nullopt);
    // The date passed here is already a normalized one, so its UTC reading is taken as the local
    // clock and no zone is needed.
    EXPECT_EQ(
        QMEntry::gregorianSectionKeyForNormalizedGMTDate(utcAt(2024, 3, 31, 23, 30)), QStringLiteral("1:2024:03"));
}

TEST_F(QMEntryDatesTest, index_path_in_a_zone_reads_the_wall_clock_there)
{
    // The calendar carries the system zone, yet the results must follow the zone passed in the
    // call, or they would differ from machine to machine.
    QMCalendar calendar(QCalendar::System::Gregorian, QLocale::c(), QTimeZone::systemTimeZone());
    // 02:00 GMT on the first of March is still February west of GMT.
    const QDateTime instant = utcAt(2024, 3, 1, 2, 0);
    // Five hours west it is 21:00 on 29 February; three hours east it is 05:00 on 1 March.
    EXPECT_EQ(QMEntry::indexPathWithEraYearMonthOfDate(instant, QTimeZone(-5 * 3600), calendar),
        std::optional<QList<qint64>>({ 1, 2024, 2 }));
    EXPECT_EQ(QMEntry::indexPathWithEraYearMonthOfDate(instant, QTimeZone(3 * 3600), calendar),
        std::optional<QList<qint64>>({ 1, 2024, 3 }));
    // An invalid date gives no path rather than a made-up month.
    EXPECT_EQ(QMEntry::indexPathWithEraYearMonthOfDate(QDateTime(), calendar), std::nullopt);
}

} // namespace
