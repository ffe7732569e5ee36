// The wall clock reads the system time in each form, and the newest override wins until it goes.
#include "platform/foundation/WallClock.h"

#include <gtest/gtest.h>

namespace {

// Seconds and milliseconds are zero, so the expected values compare exactly.
QDateTime utc(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC);
}

} // namespace

TEST(WallClock, without_an_override_it_reads_the_system_time_in_each_form)
{
    // The three reads lie between two direct reads of the system time, so they can be bounded
    // without a tolerance.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const QDateTime utcNow = platform::WallClock::nowUtc();
    const QDateTime localNow = platform::WallClock::nowLocal();
    const qint64 msecs = platform::WallClock::nowMSecsSinceEpoch();
    const QDateTime after = QDateTime::currentDateTimeUtc();

    EXPECT_EQ(utcNow.timeSpec(), Qt::UTC);
    EXPECT_EQ(localNow.timeSpec(), Qt::LocalTime);
    // QDateTime compares instants, so the local time can be checked against UTC bounds as it
    // stands; the milliseconds are first turned back into a QDateTime.
    for (const QDateTime& read : { utcNow, localNow, QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC) }) {
        EXPECT_GE(read, before);
        EXPECT_LE(read, after);
    }
}

TEST(WallClock, an_override_sets_every_form_and_the_newest_wins_until_it_goes)
{
    // Late evening in UTC is already the next day east of it, so the local
    // date follows the system zone, not the source's.
    QDateTime outer = utc(2024, 2, 29, 23, 30);
    {
        // The lambda holds a reference, so the later change to `outer` shows through the override.
        // `outer` is declared outside the block because it must outlive `first`.
        platform::WallClock::Override first([&outer] { return outer; });
        EXPECT_EQ(platform::WallClock::nowUtc(), outer);
        EXPECT_EQ(platform::WallClock::nowUtc().timeSpec(), Qt::UTC);
        // Equality ignores the time spec, which is why the spec has its own check on the next
        // line.
        EXPECT_EQ(platform::WallClock::nowLocal(), outer);
        EXPECT_EQ(platform::WallClock::nowLocal().timeSpec(), Qt::LocalTime);
        EXPECT_EQ(platform::WallClock::today(), outer.toLocalTime().date());
        EXPECT_EQ(platform::WallClock::nowMSecsSinceEpoch(), outer.toMSecsSinceEpoch());

        // 23:30 on 29 February plus 30 minutes is 00:00 on 1 March.
        outer = outer.addSecs(30 * 60);
        EXPECT_EQ(platform::WallClock::nowUtc(), utc(2024, 3, 1, 0, 0)) << "the source is read at each call";
        {
            const QDateTime inner = utc(1999, 12, 31, 12, 0);
            // The source returns 13:00 at UTC+1, the same instant as 12:00 UTC.
            platform::WallClock::Override second([inner] { return inner.toOffsetFromUtc(3600); });
            EXPECT_EQ(platform::WallClock::nowUtc(), inner);
            EXPECT_EQ(platform::WallClock::nowUtc().timeSpec(), Qt::UTC) << "any spec in, UTC out";
        }
        EXPECT_EQ(platform::WallClock::nowUtc(), utc(2024, 3, 1, 0, 0));
    }
    // The two reads happen at slightly different moments and in no fixed order, hence the absolute
    // difference and the limit of 60,000 ms.
    EXPECT_LE(std::abs(platform::WallClock::nowUtc().msecsTo(QDateTime::currentDateTimeUtc())), 60'000)
        << "the system time is back";
}
