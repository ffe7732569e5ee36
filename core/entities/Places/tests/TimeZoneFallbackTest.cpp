// The zone of a coordinate from the shipped tables, and that its name
// survives the store.

#include "core/entities/Places/Geocoding/TimeZoneFallback.h"
#include "core/entities/Places/Geocoding/TimeZoneFallbackLookup.h"

#include "core/model/Transformers/QMArchivedValues.h"

#include "platform/foundation/Process/Bundle.h"
#include "platform/testsupport/TestHome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <limits>
#include <thread>
#include <vector>

// Checks zone lookup by coordinate at two levels: the fallback, which returns a QTimeZone, and the
// lookup beneath it, which returns the tables' raw names. The first tests fix which coordinates
// have a zone and which have none, the middle one shows that the two levels differ at sea. The
// last two cover concurrent use and a lookup built on a directory without usable tables.
TEST(TimeZoneFallback, places_on_land_get_their_territory_zone)
{
    // The cases cover all four combinations of north or south with east or west, so a lost sign on
    // either axis gives a wrong zone.
    const struct {
        double latitude;
        double longitude;
        const char* id;
    } cases[] = {
        { 48.8566, 2.3522, "Europe/Paris" },
        { 40.7128, -74.006, "America/New_York" },
        { 35.6762, 139.6503, "Asia/Tokyo" },
        { -33.8688, 151.2093, "Australia/Sydney" },
        { -20, -75, "America/Lima" },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.id);
        const QTimeZone zone = TimeZoneFallback::timeZoneForCoordinate({ entry.latitude, entry.longitude });
        EXPECT_EQ(zone.id(), QByteArray(entry.id));
        // A place stores its zone by name; the name must read back.
        EXPECT_EQ(QMArchivedTimeZone(QString::fromUtf8(zone.id())).timeZone().id(), QByteArray(entry.id));
    }
}

TEST(TimeZoneFallback, open_sea_and_invalid_coordinates_have_no_zone)
{
    // NaN compares false with everything, so a range check written as "below -90 or above 90"
    // would let it pass; it needs a case of its own.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* what;
        double latitude;
        double longitude;
    } cases[] = {
        { "central Pacific (the tables say Etc/GMT+9)", 0, -140 },
        { "South Atlantic (Etc/GMT+2)", -40, -30 },
        { "North Pole (Etc/GMT)", 90, 0 },
        { "latitude 91", 91, 2.35 },
        { "latitude -90.5", -90.5, 2.35 },
        { "longitude 181", 48.85, 181 },
        { "latitude not a number", nan, 2.35 },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        EXPECT_FALSE(TimeZoneFallback::timeZoneForCoordinate({ entry.latitude, entry.longitude }).isValid());
    }
}

// Etc names carry an inverted sign: Etc/GMT+9 is nine hours behind UTC, which fits longitude -140,
// as -140 / 15 is about -9.3.
TEST(TimeZoneFallback, the_tables_answer_nautical_zones_that_the_fallback_drops)
{
    // The tables themselves know the sea; only the fallback turns it into none.
    EXPECT_EQ(TimeZoneFallbackLookup::shared().zoneNameAt(0, -140), QStringLiteral("Etc/GMT+9"));
    EXPECT_EQ(TimeZoneFallbackLookup::shared().zoneNameAt(51.5074, -0.1278), QStringLiteral("Europe/London"));
}

TEST(TimeZoneFallback, answers_alike_on_several_threads_at_once)
{
    constexpr int threadCount = 4;
    constexpr int lookupsPerThread = 25;
    // Each thread writes only its own slot and the vector is never resized, so the counts need no
    // lock.
    std::vector<int> parisAnswers(threadCount, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([t, &parisAnswers] {
            for (int i = 0; i < lookupsPerThread; ++i) {
                if (TimeZoneFallback::timeZoneForCoordinate({ 48.8566, 2.3522 }).id() == "Europe/Paris")
                    ++parisAnswers[t];
            }
        });
    }
    // The joins come before the counts are read, and before the vector the threads refer to goes
    // away.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(parisAnswers, std::vector<int>(threadCount, lookupsPerThread));
}

TEST(TimeZoneFallback, missing_or_broken_tables_answer_none)
{
    const QString empty = testsupport::makeScratchDirectory(QStringLiteral("no-tables"));
    const QString broken = testsupport::makeScratchDirectory(QStringLiteral("broken-tables"));
    ASSERT_TRUE(QDir(broken).mkpath(QStringLiteral("tz-lookup")));
    // This script is valid JavaScript but defines no lookup, so it tests another failure than the
    // empty directory.
    QFile script(QDir(broken).filePath(QStringLiteral("tz-lookup/tz.js")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("var notTheLookup = 1;");
    script.close();
    for (const QString& directory : { empty, broken }) {
        SCOPED_TRACE(directory.toStdString());
        platform::Bundle* bundle = platform::Bundle::atPath(directory);
        ASSERT_NE(bundle, nullptr);
        // Googletest allows one stdout capture at a time, so each round must end its own before
        // the next begins.
        testing::internal::CaptureStdout();
        TimeZoneFallbackLookup lookup(*bundle);
        EXPECT_FALSE(lookup.isAvailable());
        EXPECT_EQ(lookup.zoneNameAt(48.8566, 2.3522), std::nullopt);
        testing::internal::GetCapturedStdout();
    }
}
