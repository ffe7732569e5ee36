// The dirty-check batcher: immediate and waiting runs, folded and duplicate requests, sync off, and
// its interval.
#include "core/foundation/Scheduling/tests/QMFakeClock.h"
#include "core/sync/Sync/Engine/QMSyncDirtyCheckBatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

// Runs the batcher against a fake clock and records the size of each batch it hands out, so a test
// can say how many identifiers went out and when. add() queues identifiers and asks for a run, and
// advance() then lets the work that is due happen, with advance(0) standing for "at once". A batch
// holds at most 100 identifiers in these tests, and what is left over waits for the next run.
QList<QMSyncEntryIdentifier> identifiers(int count, const QString& prefix = QStringLiteral("E"))
{
    QList<QMSyncEntryIdentifier> made;
    for (int i = 0; i < count; ++i)
        made.append(QMSyncEntryIdentifier(QStringLiteral("J1"), prefix + QString::number(i)));
    return made;
}

struct Batches {
    std::shared_ptr<timing_test::FakeClock> clock = std::make_shared<timing_test::FakeClock>();
    std::atomic<bool> off = false;
    std::vector<int> sizes;
    // Declared last because its clock and callbacks use the members above, which must exist before
    // it and are destroyed after it.
    std::shared_ptr<QMSyncDirtyCheckBatcher> batcher = QMSyncDirtyCheckBatcher::create(
        clock, {}, [this] { return off.load(); },
        [this](const QList<QMSyncEntryIdentifier>& batch) { sizes.push_back(static_cast<int>(batch.size())); });
};

} // namespace

TEST(QMSyncDirtyCheckBatcher, a_request_on_an_idle_batcher_runs_at_once_and_later_ones_wait_the_interval)
{
    Batches b;
    b.batcher->add(identifiers(3));
    b.clock->advance(0);
    EXPECT_EQ(b.sizes, std::vector<int> { 3 });
    b.batcher->add(identifiers(2, "F"));
    // The default interval ends ten seconds after the first run: 9.9 is still too early, and the
    // 0.1 below reaches it.
    b.clock->advance(9.9);
    EXPECT_EQ(b.sizes, std::vector<int> { 3 });
    b.clock->advance(0.1);
    EXPECT_EQ(b.sizes, (std::vector<int> { 3, 2 }));
    // Long after the last run a request runs at once again.
    b.clock->advance(60);
    b.batcher->add(identifiers(1, "G"));
    b.clock->advance(0);
    EXPECT_EQ(b.sizes, (std::vector<int> { 3, 2, 1 }));
}

TEST(QMSyncDirtyCheckBatcher, requests_while_a_run_is_pending_fold_into_it_and_duplicates_count_once)
{
    Batches b;
    b.batcher->add(identifiers(2));
    b.batcher->add(identifiers(2));
    b.batcher->add(identifiers(3));
    // The three calls bring E0 and E1, the same two again, then E0 to E2: seven identifiers, three
    // of them distinct.
    EXPECT_EQ(b.batcher->pendingCount(), 3);
    b.clock->advance(0);
    EXPECT_EQ(b.sizes, std::vector<int> { 3 });
    b.clock->advance(100);
    EXPECT_EQ(b.sizes, std::vector<int> { 3 });
}

TEST(QMSyncDirtyCheckBatcher, a_run_while_sync_is_off_keeps_every_identifier_for_a_later_request)
{
    Batches b;
    b.off = true;
    b.batcher->add(identifiers(120));
    b.clock->advance(0);
    EXPECT_TRUE(b.sizes.empty());
    EXPECT_EQ(b.batcher->pendingCount(), 120);
    b.off = false;
    b.clock->advance(30);
    EXPECT_TRUE(b.sizes.empty()); // nothing asks for a run by itself
    // An empty request adds no identifier but still asks for a run, which takes 100 of the 120
    // kept; the other 20 go ten seconds later.
    b.batcher->add({});
    b.clock->advance(0);
    b.clock->advance(10);
    EXPECT_EQ(b.sizes, (std::vector<int> { 100, 20 }));
}

TEST(QMSyncDirtyCheckBatcher, the_interval_it_is_given_spaces_its_runs_and_a_negative_one_counts_as_none)
{
    struct Case {
        double interval;
        double spacing;
    };
    // A spacing of 0 covers both the interval 0 and the negative one: 150 identifiers leave as 100
    // and 50 without the clock moving.
    for (const Case c : { Case { 2.5, 2.5 }, Case { 0, 0 }, Case { -3, 0 } }) {
        auto clock = std::make_shared<timing_test::FakeClock>();
        std::vector<int> sizes;
        auto batcher = QMSyncDirtyCheckBatcher::create(
            clock, {}, [] { return false; },
            [&](const QList<QMSyncEntryIdentifier>& batch) { sizes.push_back(static_cast<int>(batch.size())); },
            c.interval);
        batcher->add(identifiers(150));
        clock->advance(0);
        if (c.spacing == 0) {
            // The second run follows the first at once.
            EXPECT_EQ(sizes, (std::vector<int> { 100, 50 })) << c.interval;
            continue;
        }
        ASSERT_EQ(sizes, std::vector<int> { 100 }) << c.interval;
        clock->advance(c.spacing - 0.1);
        EXPECT_EQ(sizes, std::vector<int> { 100 }) << c.interval;
        clock->advance(0.1);
        EXPECT_EQ(sizes, (std::vector<int> { 100, 50 })) << c.interval;
    }
}
