// The coordinator's row cache: exact-version lookups, replacement, what a
// change of the store's data version leaves answerable, and the bound that
// drops the least recently stored rows first.

#include "platform/objectstore/store/RowCache.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

RowSnapshot row(qint64 pk, qint64 version, const QString& store = QStringLiteral("S"))
{
    return RowSnapshot { ManagedObjectID::permanent(QStringLiteral("Entry"), pk, store), version,
        { { QStringLiteral("title"), QStringLiteral("t%1").arg(pk) } } };
}

TEST(RowCacheTest, a_new_data_version_leaves_only_exact_versions_answerable_for_that_store)
{
    RowCache cache(10);
    cache.noteDataVersion(QStringLiteral("S"), 7);
    cache.noteDataVersion(QStringLiteral("T"), 7);
    cache.store(QList<RowSnapshot> { row(1, 3), row(2, 1) });
    cache.store(row(1, 1, QStringLiteral("T")));
    ASSERT_TRUE(cache.latest(row(1, 3).objectID).has_value());

    cache.noteDataVersion(QStringLiteral("S"), 7); // unchanged
    EXPECT_TRUE(cache.latest(row(1, 3).objectID).has_value());

    cache.noteDataVersion(QStringLiteral("S"), 8);
    EXPECT_FALSE(cache.latest(row(1, 3).objectID).has_value()) << "may have been saved over";
    EXPECT_FALSE(cache.latest(row(2, 1).objectID).has_value());
    ASSERT_TRUE(cache.snapshot(row(1, 3).objectID, 3).has_value());
    EXPECT_EQ(*cache.snapshot(row(1, 3).objectID, 3), row(1, 3));
    EXPECT_TRUE(cache.latest(row(1, 1, QStringLiteral("T")).objectID).has_value()) << "another store";

    // Stored again once read at the new version.
    cache.store(row(1, 3));
    EXPECT_TRUE(cache.latest(row(1, 3).objectID).has_value());
    EXPECT_FALSE(cache.latest(row(2, 1).objectID).has_value());
}

TEST(RowCacheTest, answers_only_the_stored_version_and_replaces_older_ones)
{
    RowCache cache(10);
    cache.store(row(1, 1));
    cache.store(QList<RowSnapshot> { row(2, 1), row(1, 2) });
    EXPECT_EQ(cache.size(), 2);
    EXPECT_FALSE(cache.snapshot(row(1, 1).objectID, 1).has_value());
    ASSERT_TRUE(cache.snapshot(row(1, 1).objectID, 2).has_value());
    EXPECT_EQ(*cache.snapshot(row(1, 1).objectID, 2), row(1, 2));
    cache.remove(row(2, 1).objectID);
    EXPECT_FALSE(cache.snapshot(row(2, 1).objectID, 1).has_value());
    cache.clear();
    EXPECT_EQ(cache.size(), 0);
}

TEST(RowCacheTest, stays_bounded_and_evicts_least_recently_stored_first)
{
    RowCache cache(8);
    for (qint64 pk = 1; pk <= 8; ++pk)
        cache.store(row(pk, 1));
    // Storing row 1 again makes it the newest.
    cache.store(row(1, 1));
    for (qint64 pk = 9; pk <= 40; ++pk) {
        cache.store(row(pk, 1));
        ASSERT_LE(cache.size(), 8) << pk;
    }
    EXPECT_GE(cache.size(), 6);
    // The newest rows survive, the oldest do not.
    for (qint64 pk : { 40, 39, 38, 37, 36, 35 })
        EXPECT_TRUE(cache.snapshot(row(pk, 1).objectID, 1).has_value()) << pk;
    for (qint64 pk : { 1, 2, 8, 20 })
        EXPECT_FALSE(cache.snapshot(row(pk, 1).objectID, 1).has_value()) << pk;
}

TEST(RowCacheTest, a_refreshed_row_outlives_older_ones)
{
    RowCache cache(8);
    for (qint64 pk = 1; pk <= 8; ++pk)
        cache.store(row(pk, 1));
    cache.store(row(1, 2));
    cache.store(row(9, 1)); // over capacity: the oldest quarter goes
    EXPECT_TRUE(cache.snapshot(row(1, 1).objectID, 2).has_value());
    EXPECT_FALSE(cache.snapshot(row(2, 1).objectID, 1).has_value());
    EXPECT_TRUE(cache.snapshot(row(9, 1).objectID, 1).has_value());
}

// Rows of long texts are bounded by what their values hold long before their
// count reaches the row bound.
TEST(RowCacheTest, rows_removed_together_leave_with_their_bytes_and_the_others_stay)
{
    RowCache cache(10);
    cache.store(QList<RowSnapshot> { row(1, 1), row(2, 1), row(3, 1) });
    const qsizetype each = RowCache::bytesOf(row(1, 1));
    ASSERT_EQ(cache.bytes(), 3 * each);
    // One never stored and one named twice change nothing more.
    cache.remove(
        QList<ManagedObjectID> { row(1, 1).objectID, row(3, 1).objectID, row(9, 1).objectID, row(3, 1).objectID });
    EXPECT_EQ(cache.size(), 1);
    EXPECT_EQ(cache.bytes(), each);
    EXPECT_FALSE(cache.snapshot(row(1, 1).objectID, 1).has_value());
    EXPECT_FALSE(cache.snapshot(row(3, 1).objectID, 1).has_value());
    ASSERT_TRUE(cache.snapshot(row(2, 1).objectID, 1).has_value());
    EXPECT_EQ(*cache.snapshot(row(2, 1).objectID, 1), row(2, 1));
}

TEST(RowCacheTest, rows_of_long_texts_are_bounded_by_the_bytes_they_hold)
{
    const auto longRow = [](qint64 pk, qsizetype characters) {
        RowSnapshot r = row(pk, 1);
        r.values.insert(QStringLiteral("title"), QStringLiteral("t")); // every row the same size
        r.values.insert(QStringLiteral("body"), QString(characters, QLatin1Char('x')));
        return r;
    };
    const qsizetype each = RowCache::bytesOf(longRow(1, 10000));
    ASSERT_GE(each, 20000) << "the text's UTF-16 bytes count";
    RowCache cache(1000, 8 * each);
    for (qint64 pk = 1; pk <= 40; ++pk) {
        cache.store(longRow(pk, 10000));
        ASSERT_LE(cache.bytes(), 8 * each) << pk;
        ASSERT_LE(cache.size(), 8) << pk;
    }
    EXPECT_GE(cache.size(), 6);
    EXPECT_EQ(cache.bytes(), cache.size() * each);
    for (qint64 pk : { 40, 39, 38, 37, 36, 35 })
        EXPECT_TRUE(cache.snapshot(row(pk, 1).objectID, 1).has_value()) << pk;
    for (qint64 pk : { 1, 20, 30 })
        EXPECT_FALSE(cache.snapshot(row(pk, 1).objectID, 1).has_value()) << pk;

    // Replacing a row counts its new values only; removing it gives them back.
    const qsizetype before = cache.bytes();
    cache.store(row(40, 2));
    EXPECT_EQ(cache.bytes(), before - each + RowCache::bytesOf(row(40, 2)));
    EXPECT_LT(RowCache::bytesOf(row(40, 2)), each / 10);
    cache.remove(row(40, 2).objectID);
    EXPECT_EQ(cache.bytes(), before - each);
    cache.remove(row(40, 2).objectID); // gone already: nothing more
    EXPECT_EQ(cache.bytes(), before - each);

    // A row above the whole bound is kept alone, as the newest.
    cache.store(longRow(100, 100000));
    EXPECT_EQ(cache.size(), 1);
    EXPECT_TRUE(cache.snapshot(row(100, 1).objectID, 1).has_value());
    cache.clear();
    EXPECT_EQ(cache.bytes(), 0);
}

} // namespace
