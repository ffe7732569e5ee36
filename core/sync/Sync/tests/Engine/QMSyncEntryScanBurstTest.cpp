// The scan burst: one scan taking every entry added before it, entries added later, and parts cut
// per journal.
#include "core/sync/Sync/Engine/QMSyncEntryScanBurst.h"

#include "platform/dispatch/Operation.h"

#include <gtest/gtest.h>

namespace {

QMSyncEntryIdentifier id(const char* journal, const char* uuid)
{
    return QMSyncEntryIdentifier(QString::fromLatin1(journal), QString::fromLatin1(uuid));
}

// Gives the identifiers as "journal/uuid" text, so that a failed comparison prints readable lists.
QStringList texts(const QList<QMSyncEntryIdentifier>& ids)
{
    QStringList out;
    for (const QMSyncEntryIdentifier& entryID : ids)
        out.append(entryID.description());
    return out;
}

// A scan of the burst: takes its entries as it starts, then runs `during`.
std::shared_ptr<platform::BlockOperation> scanOf(
    QMSyncEntryScanBurst& burst, QStringList& took, std::function<void()> during = {})
{
    // The entries are taken when the operation runs, not when it is made, so additions in between
    // are included. `burst` and `took` are held by reference and must outlive the operation.
    return platform::BlockOperation::create([&burst, &took, during] {
        took = texts(burst.take());
        if (during)
            during();
    });
}

// add() returns true when the scan passed in becomes the waiting one, and the caller then has to
// run it. On false, the waiting scan covers the entry and the new operation is dropped without
// running.
TEST(QMSyncEntryScanBurst, one_waiting_scan_takes_every_entry_added_before_it_starts_each_once)
{
    QMSyncEntryScanBurst burst;
    QStringList took;
    auto first = scanOf(burst, took);
    EXPECT_TRUE(burst.add(id("J1", "E1"), first)) << "no scan waits yet";
    QStringList unused;
    EXPECT_FALSE(burst.add(id("J2", "E2"), scanOf(burst, unused)));
    // E1 again: it is neither listed twice nor moved, so the order stays that of the first
    // additions.
    EXPECT_FALSE(burst.add(id("J1", "E1"), scanOf(burst, unused)));
    EXPECT_FALSE(burst.add(id("J1", "E3"), scanOf(burst, unused)));
    first->start();
    EXPECT_EQ(took, (QStringList { "J1/E1", "J2/E2", "J1/E3" }));

    // The scan that ran takes no more: a later entry needs a scan of its own.
    QStringList tookLater;
    auto second = scanOf(burst, tookLater);
    EXPECT_TRUE(burst.add(id("J1", "E1"), second));
    second->start();
    EXPECT_EQ(tookLater, QStringList { "J1/E1" });
}

// A running or cancelled scan can't be relied on for a new entry, so add() must accept the second
// scan in both cases.
TEST(QMSyncEntryScanBurst, an_entry_added_while_the_scan_runs_or_after_it_was_cancelled_gets_a_new_scan)
{
    struct Case {
        const char* name;
        bool cancelFirst;
    };
    for (const Case& c : { Case { "while it runs", false }, Case { "after it was cancelled", true } }) {
        SCOPED_TRACE(c.name);
        QMSyncEntryScanBurst burst;
        QStringList tookFirst;
        QStringList tookSecond;
        // Made before the first scan, whose `during` step passes it to add(). That step runs after
        // the take, so E2 is too late for the first scan.
        std::shared_ptr<platform::BlockOperation> second = scanOf(burst, tookSecond);
        bool addedWhileRunning = false;
        std::shared_ptr<platform::BlockOperation> first
            = scanOf(burst, tookFirst, [&] { addedWhileRunning = burst.add(id("J1", "E2"), second); });
        ASSERT_TRUE(burst.add(id("J1", "E1"), first));
        if (c.cancelFirst) {
            // Cancelled before it started, so it took nothing: E1 is still in the burst and the
            // second scan gets E1 and E2.
            first->cancel();
            EXPECT_TRUE(burst.add(id("J1", "E2"), second));
        } else {
            first->start();
            EXPECT_TRUE(addedWhileRunning);
            EXPECT_EQ(tookFirst, QStringList { "J1/E1" });
        }
        second->start();
        EXPECT_EQ(tookSecond, c.cancelFirst ? (QStringList { "J1/E1", "J1/E2" }) : QStringList { "J1/E2" });
    }
}

} // namespace

// Entries are grouped by journal before they are cut. With size 2, K/a, J/b, K/c, J/d, K/e gives
// K:a,c then K:e then J:b,d: K was seen first, so all its parts precede J's, and a part doesn't
// mix journals even when it has room.
TEST(QMSyncEntryScanBurst, a_take_is_cut_per_journal_in_first_seen_order_into_parts_of_at_most_the_size)
{
    struct Case {
        const char* name;
        QList<QMSyncEntryIdentifier> entries;
        qsizetype partSize;
        QStringList expected; // "journal:uuid,uuid" per part
    };
    const QList<Case> cases = {
        { "none", {}, 2, {} },
        { "one journal within a part", { id("J", "a"), id("J", "b") }, 2, { "J:a,b" } },
        { "one journal over a part", { id("J", "a"), id("J", "b"), id("J", "c") }, 2, { "J:a,b", "J:c" } },
        { "journals interleaved keep their first-seen order",
            { id("K", "a"), id("J", "b"), id("K", "c"), id("J", "d"), id("K", "e") }, 2, { "K:a,c", "K:e", "J:b,d" } },
        { "parts of one", { id("J", "a"), id("K", "b") }, 1, { "J:a", "K:b" } },
    };
    for (const Case& testCase : cases) {
        QStringList parts;
        for (const QMSyncEntryScanBurst::JournalPart& part :
            QMSyncEntryScanBurst::journalParts(testCase.entries, testCase.partSize))
            parts.append(part.journalID + QLatin1Char(':') + part.UUIDs.join(QLatin1Char(',')));
        EXPECT_EQ(parts, testCase.expected) << testCase.name;
    }
}
