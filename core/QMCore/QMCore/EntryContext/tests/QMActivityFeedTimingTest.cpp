// Activity feed timing records: fixed stage order, the one stage measured
// from the previous moment, and the total.

#include "QMCore/EntryContext/QMActivityFeedTiming.h"

#include "QMCore/DataModel/tests/QMTestStore.h"

#include <gtest/gtest.h>

namespace {
const QDateTime start(QDate(2024, 2, 3), QTime(10, 0, 0), Qt::UTC);
}

TEST(QMActivityFeedTiming, stages_keep_their_order_and_items_are_timed_from_the_previous_stage)
{
    QMTestStore store;
    QMActivityFeedTiming* timing = QMActivityFeedTiming::insertInManagedObjectContext(&store.mainContext());
    // A record without dates reports a zero total and no checkpoints.
    EXPECT_EQ(timing->totalDuration(), 0);
    EXPECT_TRUE(timing->checkpoints().isEmpty());

    timing->setLaunchDate(start);
    timing->setReadyDate(start.addSecs(7));
    EXPECT_EQ(timing->totalDuration(), 7.0);
    // Stages whose date is not set yet are left out, so the ready stage stands alone here.
    EXPECT_EQ(timing->checkpoints(), (QList<QMActivityFeedTiming::CheckpointTiming> {{"activity feed ready", 7.0, std::nullopt}}));

    timing->setEntryAssociationInputLoaded(start.addSecs(1));
    timing->setVisitsInputLoaded(start.addSecs(2));
    timing->setCalendarInputLoaded(start.addSecs(3));
    timing->setPhotoMomentsInputLoaded(start.addSecs(4));
    timing->setPhotoAssetsLoaded(start.addSecs(5));
    timing->setPhotoDataItemsCreated(start.addSecs(6));
    QList<double> fromStart;
    for (const auto& checkpoint : timing->checkpoints()) {
        fromStart.append(checkpoint.timeFromStart);
        EXPECT_FALSE(checkpoint.timeFromPreviousCheckpoint.has_value());
    }
    // Ready was set first but is listed last, so the order does not follow the calls. The sixth
    // value is 1 because items are timed from the loaded assets, 6 - 5; the others count from
    // launch.
    EXPECT_EQ(fromStart, (QList<double> {1, 2, 3, 4, 5, 1, 7}));

    // Clearing the assets date drops that stage, so the items move up to index 4. They are then
    // timed from the photo moments: 6 - 4 = 2.
    timing->setPhotoAssetsLoaded(QDateTime());
    EXPECT_EQ(timing->checkpoints().at(4).timeFromStart, 2.0) << "measured from photoMomentsInputLoaded";
    // The launch date is still set, but a total needs both ends.
    timing->setReadyDate(QDateTime());
    EXPECT_EQ(timing->totalDuration(), 0);
}
