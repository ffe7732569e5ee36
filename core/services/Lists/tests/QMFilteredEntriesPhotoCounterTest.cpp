// The photo counter and year counts plug-ins over small journal stores:
// counts kept current from change batches, no double count across the
// first save, years of the base list with counts of the data list.

#include "QMFilteredEntriesResultsControllerFixture.h"

#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Lists/QMFilteredEntriesPhotoCounter.h"
#include "core/services/Lists/QMFilteredEntriesYearCounts.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

namespace {

// Checks two plug-ins of the entry lists, one that totals photos and one that counts entries per
// year, on the fixture's journals. The tests change photos, entries or criteria, drain the main
// queue so that the list's changes arrive, and then compare counts. In the photo tests a total is
// read before the later changes, so the next total shows whether the counter followed them.
class QMFilteredEntriesPhotoCounterTest : public QMFilteredEntriesListFixture {
protected:
    void addPhotos(QMEntry* entry, int count)
    {
        // The photos stay unsaved, so a test can look at the total before their first save.
        for (int i = 0; i < count; ++i) {
            QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&context());
            photo->setEntry(entry);
        }
    }
    // Saves and lets the list's changes arrive.
    void saveAndSettle()
    {
        QMTestStore::save(context());
        // Comes after the save, since blocks queued by it could otherwise still be waiting when a
        // total is compared.
        drainMainQueue();
    }
    std::shared_ptr<QMFilteredEntriesPhotoCounter> attachCounter(QMFilteredEntriesResultsController& list)
    {
        auto counter = std::make_shared<QMFilteredEntriesPhotoCounter>();
        list.addServicePlugin(counter);
        return counter;
    }
};

} // namespace

TEST_F(QMFilteredEntriesPhotoCounterTest, counts_follow_updates_and_deletions)
{
    addPhotos(entries.value("JAN10"), 2);
    addPhotos(entries.value("MAR05"), 5);
    saveAndSettle();
    auto list = listOf(work);
    auto counter = attachCounter(*list);
    EXPECT_EQ(QMFilteredEntriesPhotoCounter::photoCounterForFilter(*list), counter);
    // Attaching alone creates no base stats; the flag is read before the first total is asked for.
    // That total is 2 + 5 = 7.
    EXPECT_FALSE(counter->createdBaseStats());
    EXPECT_EQ(counter->photoCountTotal(), 7u);

    addPhotos(entries.value("JAN10"), 1);
    saveAndSettle();
    EXPECT_EQ(counter->photoCountTotal(), 8u);

    // The five photos of MAR05 leave the total with their entry: 8 - 5 = 3.
    context().deleteObject(entries.value("MAR05"));
    saveAndSettle();
    EXPECT_EQ(counter->photoCountTotal(), 3u);
}

TEST_F(QMFilteredEntriesPhotoCounterTest, a_new_entry_counts_once_across_its_first_save)
{
    auto list = listOf(work);
    auto counter = attachCounter(*list);
    // Reading the total now fixes a start of 0, before the new entry exists.
    EXPECT_EQ(counter->photoCountTotal(), 0u);

    QMEntry* fresh = insertEntry(work, day2024(4, 1), QStringLiteral("APR01"));
    addPhotos(fresh, 1);
    // Nothing is saved here, because the entry and its photo have to count while still unsaved.
    // The 6 below is the five Work entries of the fixture and this one.
    drainMainQueue();
    EXPECT_EQ(list->countOfResultsWithSections(false), 6) << "the unsaved entry is listed";
    EXPECT_EQ(counter->photoCountTotal(), 1u);

    saveAndSettle();
    // The star changes an entry that is already counted. A counter that added its photos again on
    // an update would show 2.
    fresh->setStarredValue(true);
    saveAndSettle();
    EXPECT_EQ(counter->photoCountTotal(), 1u);
}

TEST_F(QMFilteredEntriesPhotoCounterTest, a_criteria_change_recounts_for_the_new_results)
{
    addPhotos(entries.value("HOME01"), 4);
    addPhotos(entries.value("JAN20"), 1);
    saveAndSettle();
    auto list = listOf(work);
    auto counter = attachCounter(*list);
    EXPECT_EQ(counter->photoCountTotal(), 1u);
    // Swaps the whole result set without touching a photo. The total has to be the 4 of HOME01;
    // adding to the old 1 would give 5.
    list->criteria()->setJournals(QSet<QMJournal*> { home });
    drainMainQueue();
    EXPECT_FALSE(counter->createdBaseStats());
    EXPECT_EQ(counter->photoCountTotal(), 4u);
}

TEST_F(QMFilteredEntriesPhotoCounterTest, year_counts_list_every_base_year_with_the_data_lists_counts)
{
    QMJournal* travel = QMJournal::insertInManagedObjectContext(&context());
    travel->setName(QStringLiteral("Travel"));
    travel->setSortOrderValue(2);
    QMJournal* archive = QMJournal::insertInManagedObjectContext(&context());
    archive->setName(QStringLiteral("Archive"));
    archive->setSortOrderValue(3);
    const auto at
        = [](int year, int month) { return QDateTime(QDate(year, month, 1), QTime(12, 0), QTimeZone::utc()); };
    // Travel gets three entries in 2022 and one in 2024, Archive one each in 2021 and 2024. The
    // base list covers both, so its years are 2024, 2022 and 2021, and 2021 shows 0 as long as the
    // data list holds Travel alone.
    insertEntry(travel, at(2022, 2), QStringLiteral("T1"));
    insertEntry(travel, at(2022, 5), QStringLiteral("T2"));
    insertEntry(travel, at(2022, 9), QStringLiteral("T3"));
    insertEntry(travel, at(2024, 6), QStringLiteral("T4"));
    insertEntry(archive, at(2021, 3), QStringLiteral("A1"));
    insertEntry(archive, at(2024, 7), QStringLiteral("A2"));
    QMTestStore::save(context());

    auto baseCriteria = QMFilteredEntriesCriteria::criteriaWithContext(&context());
    baseCriteria->setJournals(QSet<QMJournal*> { travel, archive });
    auto base = QMFilteredEntriesResultsController::create(&context(), baseCriteria);
    // Neither list has fetched: the counts follow their criteria all the same.
    auto data = listOf(travel);
    drainMainQueue();

    auto years = std::make_shared<QMFilteredEntriesYearCounts>();
    years->setBaseController(base);
    years->setDataController(data);
    // One plug-in serves both lists and can be looked up from either.
    EXPECT_EQ(QMFilteredEntriesYearCounts::yearCountsForFilter(*base), years);
    EXPECT_EQ(QMFilteredEntriesYearCounts::yearCountsForFilter(*data), years);

    QStringList shown;
    for (const QMFilteredEntriesResultsYear& year : years->yearCounts())
        shown.append(QStringLiteral("%1:%2").arg(year.yearComponents.year).arg(year.count));
    EXPECT_EQ(shown, QStringList({ "2024:1", "2022:3", "2021:0" }));
    EXPECT_TRUE(years->hasCachedYearCounts());

    // The base list is unchanged, so the same three years remain: 2022 falls to 0 and 2021 rises
    // to 1.
    data->criteria()->setJournals(QSet<QMJournal*> { archive });
    drainMainQueue();
    EXPECT_FALSE(years->hasCachedYearCounts()) << "a changed data list drops the cache";
    shown.clear();
    for (const QMFilteredEntriesResultsYear& year : years->yearCounts())
        shown.append(QStringLiteral("%1:%2").arg(year.yearComponents.year).arg(year.count));
    EXPECT_EQ(shown, QStringList({ "2024:1", "2022:0", "2021:1" }));

    // Replacing the data list detaches the plug-in from the old one.
    auto other = listOf(home);
    // The same plug-in object carries on: the old data list no longer finds it, the new one does.
    years->setDataController(other);
    EXPECT_FALSE(QMFilteredEntriesYearCounts::yearCountsForFilter(*data));
    EXPECT_EQ(QMFilteredEntriesYearCounts::yearCountsForFilter(*other), years);
}
