// Start-up timing records: checkpoints in date order and totals.

#include "core/services/Analytics/QMStartupTiming.h"

#include "core/services/DataModel/tests/QMTestStore.h"

#include <gtest/gtest.h>

namespace {

// The zero point of all dates below. It is in UTC, so the time zone of the machine has no effect.
const QDateTime launch(QDate(2024, 5, 1), QTime(8, 0, 0), Qt::UTC);

// Turns 2.5 into 2500 ms, which is 08:00:02.500. Negative values give dates before the launch.
QDateTime sinceLaunch(double seconds)
{
    return launch.addMSecs(qint64(seconds * 1000));
}

using Checkpoint = QMStartupTiming::CheckpointTiming;

} // namespace

// A checkpoint holds its name, the seconds since launch and the seconds since the checkpoint
// before it. The total needs both the launch date and appReady; without either it is 0.
TEST(QMStartupTiming, checkpoints_and_total_follow_the_stored_dates)
{
    QMTestStore store;
    auto& context = store.mainContext();

    QMStartupTiming* none = QMStartupTiming::insertInManagedObjectContext(&context);
    none->setAppReady(sinceLaunch(3));
    none->setMainStarted(sinceLaunch(1));
    EXPECT_EQ(none->totalDuration(), 0) << "no launch date";
    EXPECT_TRUE(none->checkpoints().isEmpty());

    QMStartupTiming* timing = QMStartupTiming::insertInManagedObjectContext(&context);
    timing->setLaunchDate(launch);
    timing->setRestoreFinished(sinceLaunch(2.5));
    timing->setMainStarted(sinceLaunch(0.5));
    timing->setRestoreStarted(sinceLaunch(2.5)); // same date as restoreFinished: fixed order decides
    timing->setTimelineDidAppear(sinceLaunch(0.1)); // never a checkpoint
    EXPECT_EQ(timing->totalDuration(), 0) << "no appReady";
    // The dates were set out of order but come back sorted. The steps are 0.5 - 0, 2.5 - 0.5 = 2.0
    // and 2.5 - 2.5 = 0.
    EXPECT_EQ(timing->checkpoints(),
        (QList<Checkpoint> {
            { "main()", 0.5, 0.5 },
            { "restore started", 2.5, 2.0 },
            { "restore finished", 2.5, 0.0 },
        }));

    timing->setAppReady(sinceLaunch(4));
    timing->setDataModelSetupStarted(sinceLaunch(-1)); // before the launch
    EXPECT_EQ(timing->totalDuration(), 4.0);
    const QList<Checkpoint> list = timing->checkpoints();
    ASSERT_EQ(list.size(), 5);
    EXPECT_EQ(list.first(), (Checkpoint { "data model setup started", -1.0, -1.0 }));
    // 4.0 - 2.5 = 1.5 seconds after "restore finished".
    EXPECT_EQ(list.last(), (Checkpoint { "app ready", 4.0, 1.5 }));
    EXPECT_EQ(QMStartupTiming::checkpointName("timelineDidAppear"), "unknown");
    EXPECT_EQ(QMStartupTiming::checkpointName("endedDidFinishLaunching"), "didFinishLaunching");
}
