// The selection plug-in of an entry list: what notifies, dates against
// entries, pruning after deletions and Trash moves, next and previous,
// child selections, the criteria-change reset and the viewing activity.

#include "QMFilteredEntriesResultsControllerFixture.h"

#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Lists/QMFilteredEntriesSelection.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

namespace {

// Fixture with a list of one journal, newest first, and a selection attached to it. SetUp adds the
// plug-in to the list before it registers observers, because a selection without a list hands out
// none. Each observer raises a counter, and the tests compare the counters around a step to see
// whether it notified. Sync starts switched off, and a test turns it on through a flag that the
// selection reads by callback.
class QMFilteredEntriesSelectionTest : public QMFilteredEntriesListFixture {
protected:
    void SetUp() override
    {
        QMFilteredEntriesListFixture::SetUp();
        list = listOf(work);
        selection = QMFilteredEntriesSelection::create();
        // The callback reads the flag at the time of the call, so a test can switch sync on midway
        // without setting the check again.
        selection->setSyncEnabledCheck([this] { return syncOn; });
        list->addServicePlugin(selection);
        observer = selection->observeSelectionChange([this] { ++selectionChanges; });
        entryObserver = selection->observeEntryChange([this] { ++entryChanges; });
    }

    QMEntry* entry(const char* uuid) const { return entries.value(QString::fromLatin1(uuid)); }
    QSet<QMEntry*> entriesNamed(const QStringList& uuids) const
    {
        QSet<QMEntry*> set;
        for (const QString& uuid : uuids)
            set.insert(entries.value(uuid));
        return set;
    }
    // A null entry shows as a dash, so a gap appears in the compared lists instead of being
    // dereferenced.
    static QStringList uuidsOf(const QList<QMEntry*>& list)
    {
        QStringList uuids;
        for (QMEntry* e : list)
            uuids.append(e ? e->uuid() : QStringLiteral("-"));
        return uuids;
    }

    std::shared_ptr<QMFilteredEntriesResultsController> list;
    std::shared_ptr<QMFilteredEntriesSelection> selection;
    // The observers are kept as objects because removing one takes the object itself.
    std::shared_ptr<QMFilteredEntriesObserver> observer;
    std::shared_ptr<QMFilteredEntriesObserver> entryObserver;
    int selectionChanges = 0;
    int entryChanges = 0;
    bool syncOn = false;
};

// The moment and the wall clock both use UTC, so two calls with the same month and day give equal
// values, as the comparisons below need.
QMWallClockDate wallClockDay(int month, int day)
{
    return QMWallClockDate(QDateTime(QDate(2024, month, day), QTime(9, 0), QTimeZone::utc()), QTimeZone::utc());
}

} // namespace

TEST_F(QMFilteredEntriesSelectionTest, the_list_finds_its_selection)
{
    EXPECT_EQ(QMFilteredEntriesSelection::selectionForFilter(*list), selection);
    EXPECT_EQ(list->selectionManager(), selection);
    EXPECT_EQ(selection->identifier(), QStringLiteral("QMFilteredEntriesSelectionIdentifier"));
    // This list never received the plug-in, and the other list's selection is not found through
    // it.
    auto other = listOf(home);
    EXPECT_FALSE(QMFilteredEntriesSelection::selectionForFilter(*other));
}

TEST_F(QMFilteredEntriesSelectionTest, selecting_the_same_entries_again_notifies_only_when_the_order_flag_matters)
{
    selection->selectEntry(entry("MAR05"));
    selection->selectEntry(entry("MAR05"));
    // The second call selected what was selected already, so only the first one counted.
    EXPECT_EQ(selectionChanges, 1);
    EXPECT_EQ(selection->selected(), entriesNamed({ "MAR05" }));

    // One entry: the order flag changes nothing that is shown.
    selection->selectEntries({ entry("MAR05") }, true);
    EXPECT_EQ(selectionChanges, 1);
    // The flag is stored even though no one was notified of it.
    EXPECT_TRUE(selection->oldestFirstRequested());

    selection->selectEntries({ entry("JAN10"), entry("MAR15") }, false);
    EXPECT_EQ(selectionChanges, 2);
    // The selection is a set, so the same two entries passed the other way round change nothing.
    selection->selectEntries({ entry("MAR15"), entry("JAN10") }, false);
    EXPECT_EQ(selectionChanges, 2);
    selection->selectEntries({ entry("MAR15"), entry("JAN10") }, true);
    // With two entries the flag decides their order on screen, so changing the flag alone is
    // enough to notify.
    EXPECT_EQ(selectionChanges, 3);
    EXPECT_EQ(uuidsOf(selection->selectedInRequestedOrder()), QStringList({ "JAN10", "MAR15" }));
    selection->selectEntries({ entry("MAR15"), entry("JAN10") }, false);
    EXPECT_EQ(selectionChanges, 4);
    EXPECT_EQ(uuidsOf(selection->selectedInRequestedOrder()), QStringList({ "MAR15", "JAN10" }))
        << "newest first, as the list shows them";

    selection->selectEntries({});
    EXPECT_FALSE(selection->hasSelection());
    // Emptying a selection is a change as well and notifies once.
    EXPECT_EQ(selectionChanges, 5);
    EXPECT_TRUE(selection->selectedInRequestedOrder().isEmpty());
}

TEST_F(QMFilteredEntriesSelectionTest, a_day_or_on_this_day_date_replaces_the_selected_entries)
{
    selection->selectEntry(entry("MAR05"));
    selection->setOnThisDayDate(wallClockDay(3, 5));
    const int afterOnThisDay = selectionChanges;
    // Setting a date drops the entries that were selected before it.
    EXPECT_FALSE(selection->hasSelection());

    selection->setDayViewDate(wallClockDay(3, 6));
    // The test asks only for an increase, so replacing one date by the other may notify more than
    // once.
    EXPECT_GT(selectionChanges, afterOnThisDay);
    // The two kinds of date exclude each other: the day view has taken the place of the earlier
    // date.
    EXPECT_FALSE(selection->onThisDayDate());
    ASSERT_TRUE(selection->dayViewDate());
    EXPECT_EQ(*selection->dayViewDate(), wallClockDay(3, 6));

    const int afterDay = selectionChanges;
    selection->setDayViewDate(wallClockDay(3, 6));
    EXPECT_EQ(selectionChanges, afterDay) << "an equal day changes nothing";

    // Entries and date go in together because separate calls would undo each other: the date
    // setter drops the entries, and selecting an entry drops the date.
    selection->selectEntriesForOnThisDay({ entry("MAR05"), entry("MAR15") }, wallClockDay(3, 5));
    EXPECT_FALSE(selection->dayViewDate());
    EXPECT_TRUE(selection->onThisDayDate());
    EXPECT_EQ(selection->selected(), entriesNamed({ "MAR05", "MAR15" })) << "the one way to have both";

    selection->selectEntry(entry("JAN10"));
    EXPECT_FALSE(selection->onThisDayDate());
    EXPECT_FALSE(selection->dayViewDate());

    selection->clearAllSelection();
    EXPECT_FALSE(selection->hasSelection());
}

TEST_F(QMFilteredEntriesSelectionTest, deleted_and_trashed_entries_leave_the_selection)
{
    selection->selectEntries({ entry("MAR05"), entry("MAR15"), entry("JAN10") });
    const int before = selectionChanges;
    context().deleteObject(entry("MAR05"));
    QMTestStore::save(context());
    drainMainQueue();
    EXPECT_EQ(selection->selected(), entriesNamed({ "MAR15", "JAN10" }));
    // The deletion and its save together lead to a single notification.
    EXPECT_EQ(selectionChanges, before + 1);

    // The entry still exists after this and has only changed its journal, so pruning cannot rely
    // on deletions alone.
    ASSERT_TRUE(entry("MAR15")->moveToTrash());
    QMTestStore::save(context());
    drainMainQueue();
    EXPECT_EQ(selection->selected(), entriesNamed({ "JAN10" })) << "a normal list does not keep Trash entries";

    // An unrelated change leaves the selection alone.
    const int settled = selectionChanges;
    // The entry is in the list but not selected, so its change reaches the selection without
    // altering it.
    entry("JAN20")->setStarredValue(true);
    QMTestStore::save(context());
    drainMainQueue();
    EXPECT_EQ(selectionChanges, settled);
}

TEST_F(QMFilteredEntriesSelectionTest, an_entry_restored_from_the_trash_leaves_the_trash_selection)
{
    ASSERT_TRUE(entry("MAR05")->moveToTrash());
    // The move is saved before the trash list is created, so the list finds the entry there from
    // the start.
    QMTestStore::save(context());
    QMJournal* trash = QMJournal::trashJournalInContext(context());
    ASSERT_TRUE(trash);
    auto trashList = listOf(trash);
    auto trashSelection = QMFilteredEntriesSelection::create();
    trashList->addServicePlugin(trashSelection);
    trashSelection->selectEntry(entry("MAR05"));
    ASSERT_TRUE(trashSelection->hasSelection());

    // This mirrors the move to the trash: a list of the trash keeps only trashed entries selected,
    // and a new journal makes this one an outsider.
    entry("MAR05")->setJournal(work);
    QMTestStore::save(context());
    drainMainQueue();
    EXPECT_FALSE(trashSelection->hasSelection());
}

TEST_F(QMFilteredEntriesSelectionTest, next_and_previous_entry_around_the_selection)
{
    // Rows: PINNED, MAR15, MAR05, JAN20, JAN10.
    struct Case {
        QStringList selected;
        // Null stands for no such row, and a case is then compared with a null entry.
        const char* next;
        const char* previous;
    };
    // Next is counted from the last selected row and previous from the first, so unselected rows
    // in between do not matter. MAR15 and JAN20 are rows 1 and 3, which gives row 4, JAN10, and
    // row 0, PINNED. With nothing selected there is neither.
    const QList<Case> cases = {
        { { "MAR15", "JAN20" }, "JAN10", "PINNED" },
        { { "JAN10" }, nullptr, "JAN20" },
        { { "PINNED" }, "MAR15", nullptr },
        { { "MAR05" }, "JAN20", "MAR15" },
        { {}, nullptr, nullptr },
    };
    for (const Case& c : cases) {
        QList<QMEntry*> chosen;
        for (const QString& uuid : c.selected)
            chosen.append(entries.value(uuid));
        selection->selectEntries(chosen);
        EXPECT_EQ(selection->nextEntryAfterSelection(), c.next ? entry(c.next) : nullptr)
            << c.selected.join(",").toStdString();
        EXPECT_EQ(selection->previousEntryBeforeSelection(), c.previous ? entry(c.previous) : nullptr)
            << c.selected.join(",").toStdString();
    }
    // The entries are chosen out of order to show that the result follows the list's rows and not
    // the order of the call.
    selection->selectEntries({ entry("JAN10"), entry("PINNED"), entry("MAR05") });
    EXPECT_EQ(uuidsOf(selection->selectedInResultOrder()), QStringList({ "PINNED", "MAR05", "JAN10" }));
}

TEST_F(QMFilteredEntriesSelectionTest, a_criteria_change_clears_the_selection)
{
    selection->selectEntry(entry("MAR05"));
    list->criteria()->setStarred(true);
    // The selection is cleared within the setter, ahead of the criteria change itself, which still
    // waits on the queue.
    EXPECT_FALSE(selection->hasSelection());
    drainMainQueue();
    // Processing the change must not bring the old selection back.
    EXPECT_FALSE(selection->hasSelection());
    // The plug-in follows the list's context still.
    selection->selectEntry(entry("MAR05"));
    EXPECT_TRUE(selection->hasSelection());
}

TEST_F(QMFilteredEntriesSelectionTest, changes_of_selected_entries_are_posted_and_entry_observers_hear_every_batch)
{
    // Changes are reported against fetched results, so the list has to fetch before any entry is
    // edited.
    ASSERT_EQ(list->countOfResultsWithSections(false), 5);
    selection->selectEntry(entry("MAR05"));
    // The sender is the selection, not the list, so the recorder has to listen to that object.
    QMListNotificationRecorder recorder({ QMFilteredEntriesSelectionObjectsChangedNotification }, selection.get());

    entry("JAN20")->setStarredValue(true);
    QMTestStore::save(context());
    drainMainQueue();
    EXPECT_EQ(recorder.count(QMFilteredEntriesSelectionObjectsChangedNotification), 0);
    const int afterUnrelated = entryChanges;
    EXPECT_GE(afterUnrelated, 1) << "entry observers hear batches that do not touch the selection";

    entry("MAR05")->setStarredValue(true);
    QMTestStore::save(context());
    drainMainQueue();
    // The edit and its save may arrive as separate batches; each names only
    // the selected entry.
    const auto posted = recorder.named(QMFilteredEntriesSelectionObjectsChangedNotification);
    ASSERT_GE(posted.size(), 1);
    for (const platform::Notification& notification : posted) {
        EXPECT_EQ(notification.object, selection.get());
        const auto changes = notification.userInfo.value(QMFilteredEntriesSelectionObjectChangesKey)
                                 .value<QList<QMFetchedResultsChange>>();
        // A batch that holds nothing about the selection is not posted as an empty list of
        // changes.
        ASSERT_FALSE(changes.isEmpty());
        for (const QMFetchedResultsChange& change : changes)
            EXPECT_EQ(change.object.object(), entry("MAR05"));
    }
    EXPECT_GT(entryChanges, afterUnrelated);
}

TEST_F(QMFilteredEntriesSelectionTest, a_child_selection_shares_the_parents_state)
{
    // The parent's list runs newest first and this one oldest first. Selected entries and dates
    // are shared between the two selections, but neighbours come from the list each is attached
    // to. In the parent's list JAN10 is the last row and has no next entry.
    auto otherList = listOf(work, true);
    auto child = QMFilteredEntriesSelection::createChild(selection);
    otherList->addServicePlugin(child);
    int childChanges = 0;
    auto childObserver = child->observeSelectionChange([&] { ++childChanges; });
    ASSERT_TRUE(childObserver);

    selection->selectEntry(entry("MAR05"));
    EXPECT_EQ(child->selected(), entriesNamed({ "MAR05" }));
    EXPECT_EQ(childChanges, 1);

    child->setDayViewDate(wallClockDay(1, 10));
    // Sharing works upwards too: the date set on the child appears in the parent and replaces the
    // entry selected there.
    EXPECT_TRUE(selection->dayViewDate());
    EXPECT_FALSE(selection->hasSelection());
    child->selectEntry(entry("JAN10"));
    EXPECT_EQ(selection->selected(), entriesNamed({ "JAN10" }));
    // The change made through the parent counted once, and each of the two made through the child
    // adds at least one more.
    EXPECT_GE(childChanges, 3);
    // In the child's own list, oldest first: JAN10 is followed by JAN20.
    EXPECT_EQ(child->nextEntryAfterSelection(), entry("JAN20"));
}

TEST_F(QMFilteredEntriesSelectionTest, observers_need_an_attached_selection_and_stop_when_removed)
{
    auto loose = QMFilteredEntriesSelection::create();
    // Without a list the call returns null instead of an observer, so a selection has to be
    // attached before anyone can listen to it.
    EXPECT_FALSE(loose->observeSelectionChange([] {}));

    selection->removeSelectionChangeObserver(observer);
    selection->selectEntry(entry("MAR05"));
    EXPECT_EQ(selectionChanges, 0);
}

TEST_F(QMFilteredEntriesSelectionTest, concealed_journals_and_trash_filter)
{
    selection->selectEntry(entry("MAR05"));
    EXPECT_FALSE(selection->containsConcealedEntries());
    // The answer is taken from the entry's journal at the time of the call, so it changes without
    // a new selection.
    work->setConcealValue(true);
    EXPECT_TRUE(selection->containsConcealedEntries());

    ASSERT_TRUE(entry("JAN10")->moveToTrash());
    const QSet<QMEntry*> both = entriesNamed({ "JAN10", "MAR05" });
    // The flag chooses which side to keep: true the trashed entries, false the others. The move
    // was not saved, so the filter goes by the journal in memory.
    EXPECT_EQ(QMFilteredEntriesSelection::filterEntries(both, true), entriesNamed({ "JAN10" }));
    EXPECT_EQ(QMFilteredEntriesSelection::filterEntries(both, false), entriesNamed({ "MAR05" }));
}

TEST_F(QMFilteredEntriesSelectionTest, the_viewing_activity_exists_only_with_sync_and_goes_with_the_selection)
{
    selection->selectEntry(entry("MAR05"));
    EXPECT_FALSE(selection->viewingEntriesActivity()) << "no activity without sync";

    syncOn = true;
    // A different entry is selected because selecting the same one again would change nothing and
    // start no activity.
    selection->selectEntry(entry("MAR15"));
    ASSERT_TRUE(selection->viewingEntriesActivity());
    EXPECT_EQ(
        selection->viewingEntriesActivity()->activityType(), QStringLiteral("com.fernwright.quillmark.viewingentry"));
    ASSERT_TRUE(selection->viewingEntriesActivity()->userInfo());
    EXPECT_EQ(
        selection->viewingEntriesActivity()->userInfo()->value("entryIDs").toStringList(), QStringList({ "MAR15" }));

    selection->selectEntry(entry("JAN10"));
    // A changed selection marks the existing activity, and userActivityWillSave clears the mark.
    // The entry IDs are read after that call, when they match the new selection.
    EXPECT_TRUE(selection->activityNeedsSave());
    selection->userActivityWillSave();
    EXPECT_FALSE(selection->activityNeedsSave());
    EXPECT_EQ(
        selection->viewingEntriesActivity()->userInfo()->value("entryIDs").toStringList(), QStringList({ "JAN10" }));

    // A null entry empties the selection, and the activity is checked once the save step has run.
    selection->selectEntry(nullptr);
    selection->userActivityWillSave();
    EXPECT_FALSE(selection->viewingEntriesActivity()) << "an empty selection drops the activity";
}
