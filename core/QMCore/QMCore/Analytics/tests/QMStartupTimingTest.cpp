// Start-up timing records: checkpoints in date order, totals, and the
// records the diagnostics report reads from the store.

#include "QMCore/Analytics/QMStartupTiming.h"

#include "QMCore/DataModel/tests/QMTestStore.h"
#include "QMCore/Diagnostics/QMStartupTimingSource.h"

#include <gtest/gtest.h>

namespace {

const QDateTime launch(QDate(2024, 5, 1), QTime(8, 0, 0), Qt::UTC);

// Takes fractions and negative values, and cuts to whole milliseconds: 2.5 becomes 2500, and -1
// lies a second before the launch.
QDateTime sinceLaunch(double seconds)
{
    return launch.addMSecs(qint64(seconds * 1000));
}

using Checkpoint = QMStartupTiming::CheckpointTiming;

} // namespace

TEST(QMStartupTiming, checkpoints_and_total_follow_the_stored_dates)
{
    QMTestStore store;
    auto& context = store.mainContext();

    // Every time is measured from the launch date, so without one the total is 0 and there are no
    // checkpoints, although two dates are set.
    QMStartupTiming* none = QMStartupTiming::insertInManagedObjectContext(&context);
    none->setAppReady(sinceLaunch(3));
    none->setMainStarted(sinceLaunch(1));
    EXPECT_EQ(none->totalDuration(), 0) << "no launch date";
    EXPECT_TRUE(none->checkpoints().isEmpty());

    QMStartupTiming* timing = QMStartupTiming::insertInManagedObjectContext(&context);
    timing->setLaunchDate(launch);
    // The dates are set out of order on purpose, so that the expected order can only come from
    // sorting.
    timing->setRestoreFinished(sinceLaunch(2.5));
    timing->setMainStarted(sinceLaunch(0.5));
    timing->setRestoreStarted(sinceLaunch(2.5)); // same date as restoreFinished: fixed order decides
    timing->setTimelineDidAppear(sinceLaunch(0.1)); // never a checkpoint
    EXPECT_EQ(timing->totalDuration(), 0) << "no appReady";
    // Each entry holds the name, the seconds since launch and the seconds since the previous
    // checkpoint. For "restore started" that is 2.5 and 2.5 - 0.5 = 2.0.
    EXPECT_EQ(timing->checkpoints(), (QList<Checkpoint> {
                                         {"main()", 0.5, 0.5},
                                         {"restore started", 2.5, 2.0},
                                         {"restore finished", 2.5, 0.0},
                                     }));

    timing->setAppReady(sinceLaunch(4));
    timing->setDataModelSetupStarted(sinceLaunch(-1)); // before the launch
    EXPECT_EQ(timing->totalDuration(), 4.0);
    const QList<Checkpoint> list = timing->checkpoints();
    ASSERT_EQ(list.size(), 5);
    // The first checkpoint has no predecessor and is measured from the launch, so both numbers are
    // -1.0; a date before the launch is neither dropped nor raised to 0.
    EXPECT_EQ(list.first(), (Checkpoint {"data model setup started", -1.0, -1.0}));
    // The previous checkpoint is "restore finished" at 2.5, hence 4.0 - 2.5 = 1.5.
    EXPECT_EQ(list.last(), (Checkpoint {"app ready", 4.0, 1.5}));
    EXPECT_EQ(QMStartupTiming::checkpointName("timelineDidAppear"), "unknown");
    EXPECT_EQ(QMStartupTiming::checkpointName("endedDidFinishLaunching"), "didFinishLaunching");
}

TEST(QMStartupTiming, the_report_source_reads_the_stored_records_newest_first)
{
    QMTestStore store;
    auto& context = store.mainContext();
    QMStartupTimingSource::setFetch({});
    QMStartupTiming* older = QMStartupTiming::insertInManagedObjectContext(&context);
    older->setLaunchDate(launch);
    older->setVersion("1.0");
    older->setAppReady(sinceLaunch(2));
    older->setMainStarted(sinceLaunch(1));
    // Inserted last but expected first, so insertion order cannot pass for newest first. It lacks
    // an appReady date and is still reported.
    QMStartupTiming* newer = QMStartupTiming::insertInManagedObjectContext(&context);
    newer->setLaunchDate(launch.addDays(1));
    newer->setNotes("warm");
    QMTestStore::save(context);

    QMResult<QList<QMStartupTimingRecord>> records = QMStartupTimingSource::fetchRecords(context);
    ASSERT_TRUE(records.ok());
    ASSERT_EQ(records->size(), 2);
    EXPECT_EQ(records->at(0).launchDate, launch.addDays(1));
    EXPECT_EQ(records->at(0).notes, "warm");
    // A field that was never set arrives as a null string.
    EXPECT_TRUE(records->at(0).version.isNull());
    EXPECT_EQ(records->at(1).version, "1.0");
    EXPECT_EQ(records->at(1).totalDuration, 2.0);
    ASSERT_EQ(records->at(1).checkpoints.size(), 2);
    EXPECT_EQ(records->at(1).checkpoints.at(0).name, "main()");
    // "app ready" at 2 seconds follows "main()" at 1, which leaves 1.0 between them.
    EXPECT_EQ(records->at(1).checkpoints.at(1).timeFromPreviousCheckpoint, 1.0);
}
