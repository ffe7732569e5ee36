// Activity-feed load records: the total and the checkpoint list derived from
// the stored stage moments.

#include "core/entities/EntryContext/QMActivityFeedTiming.h"

#include "core/services/DataModel/tests/QMTestStore.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Checks the durations that a load record derives from its stored moments. Each case fills a newly
// inserted record through its setters, then compares the total and the checkpoint list. The
// moments are all offsets from one fixed launch time in UTC, so the expected numbers can be read
// straight from the setters.
const QDateTime launch(QDate(2024, 5, 1), QTime(8, 0, 0), Qt::UTC);

// Converts to whole milliseconds, so 2.5 becomes 2500; anything finer than a millisecond is cut
// off. Negative offsets give a moment before the launch.
QDateTime sinceLaunch(double seconds)
{
    return launch.addMSecs(qint64(seconds * 1000));
}

using Checkpoint = QMActivityFeedTiming::CheckpointTiming;

// One record to build and what it must report. The function fills in only the moments the case is
// about, and the rest stay unset.
struct Case {
    const char* what;
    std::function<void(QMActivityFeedTiming*)> fill;
    double total;
    QList<Checkpoint> checkpoints;
};

} // namespace

TEST(QMActivityFeedTiming, total_and_checkpoints_follow_the_stored_moments)
{
    const QList<Case> cases {
        { "no moments", [](QMActivityFeedTiming*) {}, 0, {} },
        { "no launch date: nothing is measured",
            [](QMActivityFeedTiming* t) {
                // Both moments are set, yet without a launch date there is no point to measure
                // from: the list stays empty and the total is 0.
                t->setVisitsInputLoaded(sinceLaunch(1));
                t->setReadyDate(sinceLaunch(2));
            },
            0, {} },
        { "launch and ready only",
            [](QMActivityFeedTiming* t) {
                t->setLaunchDate(launch);
                t->setReadyDate(sinceLaunch(2.5));
            },
            2.5, { { "activity feed ready", 2.5, std::nullopt } } },
        { "every stage, one second apart: the photo items are timed from the stage before",
            [](QMActivityFeedTiming* t) {
                // Stages count from the launch, with one exception: the photo items are created at
                // 6 and the assets loaded at 5, so that checkpoint is 6 - 5 = 1 and not 6.
                t->setLaunchDate(launch);
                t->setEntryAssociationInputLoaded(sinceLaunch(1));
                t->setVisitsInputLoaded(sinceLaunch(2));
                t->setCalendarInputLoaded(sinceLaunch(3));
                t->setPhotoMomentsInputLoaded(sinceLaunch(4));
                t->setPhotoAssetsLoaded(sinceLaunch(5));
                t->setPhotoDataItemsCreated(sinceLaunch(6));
                t->setReadyDate(sinceLaunch(7));
            },
            7,
            { { "entryAssociationInput loaded", 1, std::nullopt }, { "visitsInput loaded", 2, std::nullopt },
                { "calendarInput loaded", 3, std::nullopt }, { "photoMomentsInput loaded", 4, std::nullopt },
                { "photo assets loaded", 5, std::nullopt }, { "photo dataItems created", 1, std::nullopt },
                { "activity feed ready", 7, std::nullopt } } },
        { "a missing stage is skipped: photo items measured from the latest earlier one; no ready date, no total",
            [](QMActivityFeedTiming* t) {
                t->setLaunchDate(launch);
                // The assets stage is unset, so the items fall back to this one: 4.5 - 3 = 1.5.
                // With no ready date the total is 0, though the checkpoints are still listed.
                t->setPhotoMomentsInputLoaded(sinceLaunch(3));
                t->setPhotoDataItemsCreated(sinceLaunch(4.5));
            },
            0, { { "photoMomentsInput loaded", 3, std::nullopt }, { "photo dataItems created", 1.5, std::nullopt } } },
        { "table order is kept for moments out of order; intervals may be negative",
            [](QMActivityFeedTiming* t) {
                t->setLaunchDate(launch);
                t->setVisitsInputLoaded(sinceLaunch(5));
                // "Earlier" for the photo items means earlier in the stage table, not in time. The
                // nearest stage with a moment is this one at -1, so the items get 2 - (-1) = 3,
                // and the visits at 5 play no part.
                t->setCalendarInputLoaded(sinceLaunch(-1));
                t->setPhotoDataItemsCreated(sinceLaunch(2));
                t->setReadyDate(sinceLaunch(6));
            },
            6,
            { { "visitsInput loaded", 5, std::nullopt }, { "calendarInput loaded", -1, std::nullopt },
                { "photo dataItems created", 3, std::nullopt }, { "activity feed ready", 6, std::nullopt } } },
    };

    QMTestStore store;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new record per case: moments left from the case before would add checkpoints.
        QMActivityFeedTiming* timing = QMActivityFeedTiming::insertInManagedObjectContext(&store.mainContext());
        ASSERT_NE(timing, nullptr);
        c.fill(timing);
        // Exact comparison of doubles works because the offsets are whole or half seconds, which
        // binary fractions hold exactly.
        EXPECT_EQ(timing->totalDuration(), c.total);
        EXPECT_EQ(timing->checkpoints(), c.checkpoints);
    }
}
