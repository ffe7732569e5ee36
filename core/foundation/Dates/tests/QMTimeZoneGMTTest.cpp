// The GMT zone has no offset at any date and is shared.
#include "core/foundation/Dates/QMTimeZoneGMT.h"

#include <gtest/gtest.h>

#include <QDateTime>

// Checks that both accessors give a valid zone with zero offset and no daylight time, and that
// repeated calls return the same object.
TEST(QMTimeZone, gmt_has_no_offset_at_any_date_and_is_shared)
{
    for (const QTimeZone* zone : { &QMTimeZone::gmt(), &QMTimeZone::gmtTimeZone() }) {
        ASSERT_TRUE(zone->isValid());
        // Winter and summer are both covered; the last date lies beyond the range of signed 32-bit
        // seconds.
        for (const char* iso :
            { "2024-01-15T12:00:00Z", "2024-07-15T12:00:00Z", "1970-01-01T00:00:00Z", "2038-03-28T01:30:00Z" }) {
            const QDateTime at = QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
            EXPECT_EQ(zone->offsetFromUtc(at), 0) << iso;
            EXPECT_FALSE(zone->isDaylightTime(at)) << iso;
        }
    }
    // Addresses are compared here, values two lines below.
    EXPECT_EQ(&QMTimeZone::gmt(), &QMTimeZone::gmt());
    EXPECT_EQ(&QMTimeZone::gmtTimeZone(), &QMTimeZone::gmtTimeZone());
    EXPECT_EQ(QMTimeZone::gmt(), QMTimeZone::gmtTimeZone());
}
