// The start-up timing records the diagnostics report reads from the store.

#include "core/services/Diagnostics/QMStartupTimingSource.h"

#include "core/services/Analytics/QMStartupTiming.h"
#include "core/services/DataModel/tests/QMTestStore.h"

#include <gtest/gtest.h>

// Saves two timing records through a test store's main context and reads them back with
// fetchRecords, checking their order, an unset field and the derived durations. The older record
// is inserted first, so insertion order alone cannot give the expected result.
TEST(QMStartupTimingSource, reads_the_stored_records_newest_first)
{
    const QDateTime launch(QDate(2024, 5, 1), QTime(8, 0, 0), Qt::UTC);
    QMTestStore store;
    auto& context = store.mainContext();
    QMStartupTimingSource::setFetch({});
    QMStartupTiming* older = QMStartupTiming::insertInManagedObjectContext(&context);
    older->setLaunchDate(launch);
    older->setVersion("1.0");
    // The later checkpoint is set first, yet main() is expected at index 0 below.
    older->setAppReady(launch.addSecs(2));
    older->setMainStarted(launch.addSecs(1));
    QMStartupTiming* newer = QMStartupTiming::insertInManagedObjectContext(&context);
    newer->setLaunchDate(launch.addDays(1));
    newer->setNotes("warm");
    QMTestStore::save(context);

    QMResult<QList<QMStartupTimingRecord>> records = QMStartupTimingSource::fetchRecords(context);
    ASSERT_TRUE(records.ok());
    ASSERT_EQ(records->size(), 2);
    EXPECT_EQ(records->at(0).launchDate, launch.addDays(1));
    EXPECT_EQ(records->at(0).notes, "warm");
    EXPECT_TRUE(records->at(0).version.isNull());
    EXPECT_EQ(records->at(1).version, "1.0");
    // From launch at 08:00:00 to appReady at 08:00:02.
    EXPECT_EQ(records->at(1).totalDuration, 2.0);
    ASSERT_EQ(records->at(1).checkpoints.size(), 2);
    EXPECT_EQ(records->at(1).checkpoints.at(0).name, "main()");
    // Two seconds after launch less one second for main() leaves 1.0.
    EXPECT_EQ(records->at(1).checkpoints.at(1).timeFromPreviousCheckpoint, 1.0);
}
