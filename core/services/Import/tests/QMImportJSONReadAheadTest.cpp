// Entries read ahead on a thread of their own: in order, never more waiting than allowed, the reader's
// outcome once all are taken, and a reader that stops when the taker does.
#include "core/services/Import/QMImportJSONReadAhead.h"
#include "core/services/Import/QMImportJSONReader.h"
#include "core/services/Import/QMImporter.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Drives QMImportJSONReadAhead, which runs a reading function on a thread of its own and passes
// its entries to next() through a queue bounded by count and by units. The tests supply readers
// that make numbered entries of a stated weight, and take them on the test's thread. Once next()
// gives nothing more, status() tells how the reading ended. A refused hand-over is the sign for a
// reader to stop.
QVariantMap readAheadEntry(int number, qint64 units)
{
    return { { QStringLiteral("number"), number }, { QStringLiteral("units"), units } };
}

// The measure given to the constructor, which weighs waiting entries with it. An entry without
// "units" would weigh 0.
qint64 readAheadUnits(const QVariantMap& entry)
{
    return entry.value(QStringLiteral("units")).toLongLong();
}

} // namespace

TEST(QMImportJSONReadAhead, entries_come_in_order_and_no_more_wait_than_allowed)
{
    // By count, 5 entries of 10 units come nowhere near 1000000, so the count decides. By units,
    // three of 30 make 90 and a fourth would make 120, over 100. An entry of 500 never fits into
    // 100, so it has to be let through alone or the reader would wait for ever.
    const struct {
        const char* name;
        qsizetype entries;
        qint64 units;
        qint64 unitsEach;
        qsizetype mostWaiting;
    } cases[] = {
        { "by count", 5, 1000000, 10, 5 },
        { "by units", 50, 100, 30, 3 },
        { "an entry longer than the units alone", 50, 100, 500, 1 },
    };
    for (const auto& c : cases) {
        QMImportJSONReadAhead ahead(
            [&](const QMImportJSONReadAhead::HandOver& handOver) {
                for (int i = 0; i < 200; ++i) {
                    // The refusal is returned as the reader's own outcome, which ends the loop
                    // early.
                    if (QMStatus handed = handOver(readAheadEntry(i, c.unitsEach)); !handed)
                        return handed;
                }
                return QMStatus();
            },
            c.entries, c.units, &readAheadUnits);
        int expected = 0;
        while (std::optional<QVariantMap> entry = ahead.next()) {
            EXPECT_EQ(entry->value(QStringLiteral("number")).toInt(), expected) << c.name;
            ++expected;
        }
        EXPECT_EQ(expected, 200) << c.name;
        EXPECT_TRUE(ahead.status().ok()) << c.name;
        // An upper bound and not an equality, since a quick taker may keep the queue from filling.
        EXPECT_LE(ahead.mostWaiting(), c.mostWaiting) << c.name;
    }
}

TEST(QMImportJSONReadAhead, a_reading_failure_comes_after_the_entries_read_before_it)
{
    // A document found nesting too deep after its third entry.
    const QMError broken
        = QMError::withDescription(QMImportJSONErrorDomain, QMImportJSONTooDeepError, QStringLiteral("too deep"));
    QMImportJSONReadAhead ahead(
        [&](const QMImportJSONReadAhead::HandOver& handOver) {
            // With room for 10 the reader can be done before the first next(), so its failure has
            // to be held back until the three entries are taken.
            for (int i = 0; i < 3; ++i)
                (void)handOver(readAheadEntry(i, 1));
            return QMStatus(broken);
        },
        10, 100, &readAheadUnits);
    int taken = 0;
    while (ahead.next())
        ++taken;
    EXPECT_EQ(taken, 3);
    ASSERT_FALSE(ahead.status().ok());
    EXPECT_TRUE(ahead.status().error().is(QMImportJSONErrorDomain, QMImportJSONTooDeepError));
}

TEST(QMImportJSONReadAhead, a_reader_stops_when_its_entries_are_no_longer_taken)
{
    // Atomic because the reader's thread writes them while the test reads them, and declared
    // outside the block so that they outlive the read-ahead that uses them.
    std::atomic<int> handedOver = 0;
    std::atomic<bool> refused = false;
    {
        QMImportJSONReadAhead ahead(
            [&](const QMImportJSONReadAhead::HandOver& handOver) {
                // A document without end: only the refused hand-over stops it.
                for (int i = 0;; ++i) {
                    QMStatus handed = handOver(readAheadEntry(i, 1));
                    if (!handed) {
                        // Set only when the refusal carries the domain and code of the importer's
                        // cancellation error, so another kind of failure would fail the test.
                        refused = handed.error().domain() == QMImporter::cancelledError().domain()
                            && handed.error().code() == QMImporter::cancelledError().code();
                        return handed;
                    }
                    ++handedOver;
                }
            },
            4, 100, &readAheadUnits);
        // Leaving the block after three entries destroys the read-ahead while its reader still has
        // more to give; the checks below count on the reader having ended by then.
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(ahead.next().has_value());
    }
    EXPECT_TRUE(refused.load());
    // Three taken and four waiting: at most 7 accepted hand-overs, as a refused one returns before
    // it is counted.
    EXPECT_LE(handedOver.load(), 3 + 4) << "the reader waited for room, not read on";
}
