// The fallback zone of a coordinate, and that its name survives the store.

#include "QMCore/Places/TimeZoneFallback.h"

#include "QMCore/Transformers/QMArchivedValues.h"

#include <gtest/gtest.h>

#include <limits>

TEST(TimeZoneFallback, nautical_zones_by_their_listed_names)
{
    const struct {
        double longitude;
        const char* id;
        int offset;
    } cases[] = {
        { 0, "UTC", 0 },
        { 35.621, "UTC+02:00", 7200 },
        { -149.9, "UTC-10:00", -36000 },
        { 180, "UTC+12:00", 43200 },
        { -180, "UTC-12:00", -43200 },
        { std::numeric_limits<double>::quiet_NaN(), "UTC", 0 },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.longitude);
        const QTimeZone zone = TimeZoneFallback::timeZoneForCoordinate({ 10, entry.longitude });
        EXPECT_EQ(zone.id(), QByteArray(entry.id));
        EXPECT_EQ(zone.offsetFromUtc(QDateTime::currentDateTimeUtc()), entry.offset);
        // A stored zone is read back by its name: an unlisted one comes back invalid.
        EXPECT_TRUE(QMArchivedTimeZone(QString::fromUtf8(zone.id())).timeZone().isValid());
    }
}
