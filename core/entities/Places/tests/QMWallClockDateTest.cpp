// Wall-clock dates compare by their reading, and re-express it in other zones.

#include "core/entities/Places/QMWallClockDate.h"
#include "platform/testsupport/ProcessTimeZone.h"

#include <gtest/gtest.h>

namespace {

QDateTime wallClockAt(int year, int month, int day, int hour, int minute, const QTimeZone& zone)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), zone);
}

QTimeZone wallClockZoneEast(int hours)
{
    return QTimeZone(hours * 3600);
}

} // namespace

TEST(QMWallClockDate, the_same_reading_in_two_zones_is_equal)
{
    // 08:00 at -5 h and 08:00 at +1 h: instants six hours apart.
    const QMWallClockDate west(wallClockAt(2024, 3, 1, 8, 0, wallClockZoneEast(-5)), wallClockZoneEast(-5));
    const QMWallClockDate east(wallClockAt(2024, 3, 1, 8, 0, wallClockZoneEast(1)), wallClockZoneEast(1));
    ASSERT_EQ(west.date().secsTo(east.date()), -6 * 3600);
    EXPECT_TRUE(west == east);
    EXPECT_FALSE(west < east || east < west);
    EXPECT_EQ(west.compareWallClockDate(east), 0);
    EXPECT_TRUE(west.isSameDayAsDate(east));
}

TEST(QMWallClockDate, the_same_instant_orders_by_the_offset_of_its_zone)
{
    const QDateTime instant = wallClockAt(2024, 3, 1, 12, 0, QTimeZone::utc());
    const QMWallClockDate ahead(instant, wallClockZoneEast(2));
    const QMWallClockDate atGMT(instant, wallClockZoneEast(0));
    EXPECT_TRUE(atGMT < ahead);
    EXPECT_TRUE(ahead > atGMT);
    EXPECT_FALSE(ahead == atGMT);
    EXPECT_EQ(ahead.compareWallClockDate(atGMT), 1);
    EXPECT_EQ(atGMT.compareWallClockDate(ahead), -1);
}

TEST(QMWallClockDate, a_later_instant_can_be_an_earlier_day)
{
    // 23:30 on 1 March at -8 h is 07:30 GMT on 2 March, later than 00:30 on
    // 2 March at +1 h (23:30 GMT on 1 March), yet it reads an earlier day.
    const QMWallClockDate lateEvening(wallClockAt(2024, 3, 1, 23, 30, wallClockZoneEast(-8)), wallClockZoneEast(-8));
    const QMWallClockDate afterMidnight(wallClockAt(2024, 3, 2, 0, 30, wallClockZoneEast(1)), wallClockZoneEast(1));
    ASSERT_GT(lateEvening.date(), afterMidnight.date());
    EXPECT_FALSE(lateEvening.isSameDayAsDate(afterMidnight));
    EXPECT_TRUE(lateEvening < afterMidnight);
}

TEST(QMWallClockDate, date_in_another_zone_shows_the_same_reading)
{
    const QTimeZone paris(QByteArrayLiteral("Europe/Paris"));
    const QTimeZone honolulu(QByteArrayLiteral("Pacific/Honolulu"));
    const QTimeZone tokyo(QByteArrayLiteral("Asia/Tokyo"));
    ASSERT_TRUE(paris.isValid() && honolulu.isValid() && tokyo.isValid());
    const struct {
        const char* what;
        QDateTime stored;
        QTimeZone storedZone;
        QTimeZone target;
        QDateTime expected;
    } cases[] = {
        // 13:00 GMT at -5 h reads 08:00; at +9 h that reading is 23:00 GMT the day before.
        { "fixed offsets", wallClockAt(2023, 3, 1, 8, 0, wallClockZoneEast(-5)), wallClockZoneEast(-5),
            wallClockZoneEast(9), wallClockAt(2023, 2, 28, 23, 0, QTimeZone::utc()) },
        { "its own zone", wallClockAt(2024, 7, 1, 8, 0, paris), paris, paris, wallClockAt(2024, 7, 1, 8, 0, paris) },
        // Paris changes to summer time at 02:00 on 31 March 2024. The stored
        // instant (11:30 GMT) is after the change, the answer before it: it
        // must read 01:30 at +1 h, not at the +2 h of the stored instant.
        { "across a change of the target zone", wallClockAt(2024, 3, 31, 1, 30, honolulu), honolulu, paris,
            wallClockAt(2024, 3, 31, 0, 30, QTimeZone::utc()) },
        // Back to winter time at 03:00 on 27 October 2024: the stored
        // instant (19:30 GMT on the 26th) is before the change, the answer after.
        { "across the change back", wallClockAt(2024, 10, 27, 4, 30, tokyo), tokyo, paris,
            wallClockAt(2024, 10, 27, 3, 30, QTimeZone::utc()) },
        // 02:30 on 31 March never shows in Paris: it comes out as 03:30.
        { "into the skipped hour", wallClockAt(2024, 3, 31, 2, 30, honolulu), honolulu, paris,
            wallClockAt(2024, 3, 31, 3, 30, paris) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QMWallClockDate date(c.stored, c.storedZone);
        const QDateTime answer = date.dateIn(c.target);
        EXPECT_EQ(answer.toUTC().toString(Qt::ISODate), c.expected.toUTC().toString(Qt::ISODate));
        if (QByteArray(c.what) != "into the skipped hour") {
            EXPECT_EQ(answer.toTimeZone(c.target).time(), c.stored.toTimeZone(c.storedZone).time());
        }
    }
}

TEST(QMWallClockDate, components_are_those_of_the_reading_whatever_the_process_zone)
{
    const testsupport::ScopedProcessTimeZone behindGMT("America/Los_Angeles");
    const QMWallClockDate newYear(wallClockAt(2024, 1, 1, 1, 0, wallClockZoneEast(3)), wallClockZoneEast(3));
    const QMWallClockDateComponents parts = newYear.dateComponents(QMWallClockComponent::year
        | QMWallClockComponent::month | QMWallClockComponent::day | QMWallClockComponent::hour);
    QMWallClockDateComponents expectedParts;
    expectedParts.year = 2024;
    expectedParts.month = 1;
    expectedParts.day = 1;
    expectedParts.hour = 1;
    EXPECT_EQ(parts, expectedParts);
    // The unit mask asks the same.
    const unsigned units = unsigned(QMWallClockComponent::year) | unsigned(QMWallClockComponent::month)
        | unsigned(QMWallClockComponent::day) | unsigned(QMWallClockComponent::hour);
    EXPECT_EQ(newYear.dateComponentsForUnits(units), parts);
    // 1 January 2024 was a Monday (Sunday is 1).
    EXPECT_EQ(newYear.dateComponents(QMWallClockComponent::weekday).weekday, 2);
    EXPECT_EQ(newYear.dateComponents().year, 2024);
}

TEST(QMWallClockDate, description_shows_the_reading_hundredths_and_offset)
{
    const QDateTime instant(QDate(2024, 3, 2), QTime(14, 5, 9, 870), wallClockZoneEast(1));
    EXPECT_EQ(
        QMWallClockDate(instant, wallClockZoneEast(1)).description(), QStringLiteral("2024-03-02 14:05:87 +0100"));
}

TEST(QMWallClockDate, now_is_in_the_process_zone)
{
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const QMWallClockDate now;
    EXPECT_GE(now.date(), before);
    EXPECT_EQ(now.timeZone(), QTimeZone::systemTimeZone());
    EXPECT_EQ(now.dateInLocalTimeZone(), now.date());
}
