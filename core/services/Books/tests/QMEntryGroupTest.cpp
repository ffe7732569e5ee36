// Entry groups: none for an empty list, months in order, each entry's own time zone, statistics
// delivered once on main.
#include "core/services/Books/QMEntryGroup.h"
#include "core/services/Books/tests/QMBookStatsFixture.h"

using QMEntryGroupTest = QMBookStatsFixture;

// The group of all entries exists even for empty input, so it can be used without a null check,
// but it has no month to report. Month groups are made only for months that have entries.
TEST_F(QMEntryGroupTest, an_empty_list_gives_no_groups)
{
    const QMEntryGroup::Groups groups = QMEntryGroup::makeGroups({});
    ASSERT_NE(groups.allEntries, nullptr);
    EXPECT_TRUE(groups.allEntries->entries().isEmpty());
    EXPECT_FALSE(groups.allEntries->dateComps().has_value());
    EXPECT_TRUE(groups.months.isEmpty());
}

// The input is deliberately out of order and holds an entry without a date and two entries with
// the same time. The expected order can therefore come only from sorting inside makeGroups.
TEST_F(QMEntryGroupTest, months_in_order_entries_oldest_first_and_locations_kept)
{
    QMEntry* undated = QMEntry::insertInManagedObjectContext(&context());
    undated->setJournal(travel);
    undated->setCreationDate(QDateTime());
    // Makes sure that an invalid date stays invalid on the entry; otherwise the check that undated
    // entries are left out would prove nothing.
    ASSERT_FALSE(undated->creationDate().isValid());
    QMEntry* sameTime = QMEntry::insertInManagedObjectContext(&context());
    sameTime->setCreationDate(march5Evening->creationDate(), QTimeZone::utc());
    const QMEntryGroup::Groups groups = QMEntryGroup::makeGroups(
        { may1, march5Evening, undated, workMarch7, december2020, sameTime, march5Morning, april10 });

    // Asserted, not just expected, because the loop and the lines after it read the list by index.
    ASSERT_EQ(groups.months.size(), 4);
    // The year must be compared before the month: by month alone December 2020 would come last.
    const QList<std::pair<int, int>> months { { 2020, 12 }, { 2021, 3 }, { 2021, 4 }, { 2021, 5 } };
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(groups.months.at(i)->dateComps().has_value());
        EXPECT_EQ(groups.months.at(i)->dateComps()->year, months.at(i).first);
        EXPECT_EQ(groups.months.at(i)->dateComps()->month, months.at(i).second);
    }
    const std::shared_ptr<QMEntryGroup> march = groups.months.at(1);
    // The evening entry and sameTime are both at 18:00, and the evening entry comes first in the
    // input, so it stays first.
    EXPECT_EQ(march->entries(), (QList<QMEntry*> { march5Morning, march5Evening, sameTime, workMarch7 }))
        << "oldest first; equal dates keep their input order";
    EXPECT_EQ(march->entryIDs(),
        (QList<platform::ManagedObjectID> {
            march5Evening->objectID(), workMarch7->objectID(), sameTime->objectID(), march5Morning->objectID() }))
        << "identifiers stay in the order added";
    // Morning, evening and the Work entry have places; sameTime has none.
    EXPECT_EQ(march->entryLocations().size(), 3) << "entries without a place add none";

    EXPECT_EQ(groups.allEntries->entries(),
        (QList<QMEntry*> { december2020, march5Morning, march5Evening, sameTime, workMarch7, april10, may1 }));
    EXPECT_FALSE(groups.allEntries->entries().contains(undated));
    // Eight entries went in; the undated one is in no list, neither by object nor by identifier.
    EXPECT_EQ(groups.allEntries->entryIDs().size(), 7);
    // The three places of March and the one of 10 April.
    EXPECT_EQ(groups.allEntries->entryLocations().size(), 4);
    // Drops the two entries this test inserted and never saved.
    context().rollback();
}

// The month comes from the zone stored with the entry, not from that of the device. Otherwise both
// entries would land in January and only one group would come back.
TEST_F(QMEntryGroupTest, an_entry_belongs_to_the_month_of_its_own_time_zone)
{
    // 00:30 on 1 February where the entry was written, still 31 January on
    // this device.
    const QDateTime deviceEvening(QDate(2021, 1, 31), QTime(22, 30), QTimeZone::systemTimeZone());
    // The offset is built from the device's own offset at that moment plus 7200 seconds, so 22:30
    // becomes 00:30 the next day wherever the test runs.
    const QTimeZone twoHoursAhead(deviceEvening.offsetFromUtc() + 2 * 3600);
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&context());
    entry->setCreationDate(deviceEvening, twoHoursAhead);
    QMEntry* january = QMEntry::insertInManagedObjectContext(&context());
    january->setCreationDate(
        QDateTime(QDate(2021, 1, 15), QTime(12, 0), QTimeZone::systemTimeZone()), QTimeZone::systemTimeZone());
    // The February entry is passed first, so the groups must be put in order, not just collected.
    const QMEntryGroup::Groups groups = QMEntryGroup::makeGroups({ entry, january });
    ASSERT_EQ(groups.months.size(), 2);
    EXPECT_EQ(groups.months.at(0)->dateComps()->month, 1);
    EXPECT_EQ(groups.months.at(0)->entries(), QList<QMEntry*> { january });
    EXPECT_EQ(groups.months.at(1)->dateComps()->month, 2);
    EXPECT_EQ(groups.months.at(1)->entries(), QList<QMEntry*> { entry });
    context().rollback();
}

// The first withStats call computes and keeps the result; a later call delivers the same object
// through its callback.
TEST_F(QMEntryGroupTest, statistics_are_computed_once_and_delivered_on_the_main_queue)
{
    const QMEntryGroup::Groups groups = QMEntryGroup::makeGroups({ march5Morning, march5Evening, april10 });
    auto dataContext = store.newPrivateContext();
    std::shared_ptr<QMBookStats> first;
    bool onMain = false;
    groups.allEntries->withStats(*dataContext, [&](std::shared_ptr<QMBookStats> stats) {
        // Recorded before the pointer is set, because the loop below stops as soon as the pointer
        // is no longer null.
        onMain = platform::DispatchQueue::isMainThread();
        first = std::move(stats);
    });
    ASSERT_TRUE(spinUntil([&] { return first != nullptr; }));
    EXPECT_TRUE(onMain);
    EXPECT_EQ(first->entryCount(), 3);
    EXPECT_EQ(first->photoCount(), 3);
    EXPECT_EQ(first->journalCount(), 1);
    // After delivery the group itself holds the result, so it can be read without a callback.
    EXPECT_EQ(groups.allEntries->stats(), first);

    std::shared_ptr<QMBookStats> second;
    groups.allEntries->withStats(*dataContext, [&](std::shared_ptr<QMBookStats> stats) { second = std::move(stats); });
    // The callback writes to a local variable, so the test spins until it has run, even though the
    // result already exists.
    ASSERT_TRUE(spinUntil([&] { return second != nullptr; }));
    // This compares the pointers, not the numbers: an equal but newly computed object would fail.
    EXPECT_EQ(second, first);
}
