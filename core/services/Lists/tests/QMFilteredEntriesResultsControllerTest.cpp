// The live entry list: sections, positions by date, coalesced criteria
// changes, criteria repairs after deletions and hidden journals, plug-ins,
// and changes saved elsewhere arriving as change records.

#include "QMFilteredEntriesResultsControllerFixture.h"

#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Tags/QMTag.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QTimeZone>

#include <algorithm>

using QMFilteredEntriesResultsControllerTest = QMFilteredEntriesListFixture;

namespace {

// The era is fixed at 1, and the element type has to match that of the list's own keys for the
// comparison to succeed.
QVariant monthKey(qint64 year, qint64 month)
{
    return QVariant::fromValue(QList<qint64> { 1, year, month });
}

} // namespace

TEST_F(QMFilteredEntriesResultsControllerTest, date_sorted_list_has_the_pinned_section_then_months)
{
    auto list = listOf(work);
    // A bracketed string is a section name and the strings after it are that section's entries.
    // Months and the entries within them run newest first, with the pinned entry ahead of them
    // all.
    EXPECT_EQ(rowsOf(*list),
        QStringList(
            { "[pinnedSectionKey]", "PINNED", "[1:2024:03]", "MAR15", "MAR05", "[1:2024:01]", "JAN20", "JAN10" }));
    // Three section rows and five entries make 8; leaving the section rows out gives 5.
    EXPECT_EQ(list->countOfResultsWithSections(true), 8);
    EXPECT_EQ(list->countOfResultsWithSections(false), 5);

    // No entry is dated 20 March, so the section is found by the month and not by a matching day.
    const auto march = list->sectionForDate(day2024(3, 20));
    ASSERT_TRUE(march);
    EXPECT_EQ(march->sectionKey(), monthKey(2024, 3));
    EXPECT_EQ(march->numberOfObjects(), 2);
    const auto pinned = list->sectionForKey(QMEntryPinnedSectionKey);
    ASSERT_TRUE(pinned);
    EXPECT_EQ(pinned->numberOfObjects(), 1);
    EXPECT_FALSE(list->sectionForDate(day2024(2, 10))) << "February holds only the pinned entry";
    // A null key finds no section, instead of falling back to the first one.
    EXPECT_FALSE(list->sectionForKey(QVariant()));
    EXPECT_EQ(list->firstEntry(), entries.value("PINNED"));
}

TEST_F(QMFilteredEntriesResultsControllerTest, the_list_of_every_journal_shows_the_visible_ones_by_month_kept_live)
{
    // Three hundred entries through 2023, every third in a hidden journal.
    QMJournal* secret = QMJournal::insertInManagedObjectContext(&context());
    secret->setName(QStringLiteral("Secret"));
    secret->setSortOrderValue(2);
    secret->setHiddenValue(true);
    // The loop picks a journal by i % 3, so entries 2, 5, 8 and so on go to the hidden one and
    // stay out of the expected rows.
    QMJournal* const journals[] = { work, home, secret };
    // These are the fixture's own entries from both journals. The pinned one is absent because
    // expectedRows puts it first itself.
    QList<std::pair<QDateTime, QString>> visible {
        { day2024(3, 15), QStringLiteral("MAR15") },
        { day2024(3, 5), QStringLiteral("MAR05") },
        { day2024(3, 1), QStringLiteral("HOME01") },
        { day2024(1, 20), QStringLiteral("JAN20") },
        { day2024(1, 10), QStringLiteral("JAN10") },
    };
    const QDateTime first(QDate(2023, 1, 1), QTime(9, 0), QTimeZone::utc());
    for (int i = 0; i < 300; ++i) {
        // Steps of 29 hours spread the entries over the whole year: the last lies 299 × 29 = 8671
        // hours after the first, on 28 December. No two share a moment, so their order is never
        // ambiguous.
        const QDateTime date = first.addSecs(qint64(i) * 29 * 3600);
        const QString uuid = QStringLiteral("E%1").arg(i, 3, 10, QLatin1Char('0'));
        insertEntry(journals[i % 3], date, uuid);
        if (i % 3 != 2)
            visible.append({ date, uuid });
    }
    QMTestStore::save(context());
    // The lambda holds the list by reference and sorts it again on each call, so an entry appended
    // later finds its place in the next result.
    const auto expectedRows = [&visible] {
        std::sort(visible.begin(), visible.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        QStringList rows { QStringLiteral("[pinnedSectionKey]"), QStringLiteral("PINNED") };
        QString month;
        for (const auto& [date, uuid] : std::as_const(visible)) {
            const QString key
                = QStringLiteral("[1:%1:%2]").arg(date.date().year()).arg(date.date().month(), 2, 10, QLatin1Char('0'));
            // Comparing with the previous month is enough because the rows are sorted, which keeps
            // the entries of a month together.
            if (key != month)
                rows.append(month = key);
            rows.append(uuid);
        }
        return rows;
    };

    // The criteria name no journal, which stands for every visible one rather than for none.
    auto list = QMFilteredEntriesResultsController::create(
        &context(), QMFilteredEntriesCriteria::criteriaWithContext(&context()));
    drainMainQueue();
    const QStringList rows = rowsOf(*list);
    // The pinned section and its entry, two months of 2024, twelve of 2023, then 205 entries: the
    // five listed above and the 200 of the 300 outside the hidden journal.
    EXPECT_EQ(rows.size(), 1 + 1 + 2 + 12 + 205);
    EXPECT_EQ(rows, expectedRows());

    // Saved entries show in place, the hidden journal's never.
    const QDateTime june(QDate(2023, 6, 15), QTime(0, 30), QTimeZone::utc());
    // The generated entries all fall on whole hours, so half past midnight ties with none of them
    // and the new row has one possible place.
    insertEntry(work, june, QStringLiteral("JUNE"));
    insertEntry(secret, june.addSecs(60), QStringLiteral("JUNE-SECRET"));
    QMTestStore::save(context());
    drainMainQueue();
    // Only the visible entry joins the expected rows. The secret one came in the same save, a
    // minute later, so it would show right beside this one if it slipped through.
    visible.append({ june, QStringLiteral("JUNE") });
    EXPECT_EQ(rowsOf(*list), expectedRows());
}

TEST_F(QMFilteredEntriesResultsControllerTest, edit_date_list_has_a_pinned_and_a_recent_section)
{
    auto list = listOf(work);
    list->criteria()->setSortBy(QMFilteredEntriesSortByEditDate);
    // The new order takes effect when the queued criteria change is processed. Sections read
    // before this would still come from the old results.
    drainMainQueue();

    const auto sections = list->sections();
    ASSERT_EQ(sections.size(), 2);
    EXPECT_EQ(sections.at(0)->sectionKey(), QVariant(QMEntryPinnedSectionKey));
    EXPECT_EQ(sections.at(0)->numberOfObjects(), 1);
    EXPECT_EQ(sections.at(1)->sectionKey(), QVariant(QMEntryRecentSectionKey));
    // All unpinned entries share one section whatever their month, which splits the five into 1
    // and 4.
    EXPECT_EQ(sections.at(1)->numberOfObjects(), 4);
    // Both keys find their sections.
    EXPECT_TRUE(list->sectionForKey(QMEntryPinnedSectionKey));
    EXPECT_TRUE(list->sectionForKey(QMEntryRecentSectionKey));
}

TEST_F(QMFilteredEntriesResultsControllerTest, the_flat_edit_date_list_has_no_section_rows)
{
    auto list = listOf(work);
    list->criteria()->setSortBy(QMFilteredEntriesSortByEditDateFlat);
    drainMainQueue();
    // The count includes section rows and is still 5, the number of entries alone.
    EXPECT_EQ(list->countOfResultsWithSections(true), 5);
    EXPECT_EQ(list->resultController()->sectionKeyPath(), QString());
}

TEST_F(QMFilteredEntriesResultsControllerTest, entries_before_and_after_a_date_in_an_oldest_first_list)
{
    // Without the pinned entry, which sorts first whatever its date.
    entries.value("PINNED")->setIsPinnedValue(false);
    // Unpinning alone would leave the entry in the list under February. Moving it to the other
    // journal takes it out, so that four entries remain.
    entries.value("PINNED")->setJournal(home);
    QMTestStore::save(context());
    auto list = listOf(work, true);
    ASSERT_EQ(rowsOf(*list), QStringList({ "[1:2024:01]", "JAN10", "JAN20", "[1:2024:03]", "MAR05", "MAR15" }));

    // The date lies between two sections, and the neighbours are found across that boundary.
    EXPECT_EQ(list->entryBeforeSortingDate(day2024(3, 1)), entries.value("JAN20"));
    EXPECT_EQ(list->entryAfterSortingDate(day2024(3, 1)), entries.value("MAR05"));
    // On an exact date the lookup before it returns the matching entry, while the lookup after it
    // moves on to the next.
    EXPECT_EQ(list->entryBeforeSortingDate(day2024(3, 5)), entries.value("MAR05"));
    EXPECT_EQ(list->entryAfterSortingDate(day2024(3, 5)), entries.value("MAR15"));
    // Past the last entry the result is null, not the nearest entry on the other side.
    EXPECT_EQ(list->entryAfterSortingDate(day2024(4, 1)), nullptr);
    EXPECT_EQ(list->entryBeforeSortingDate(day2024(4, 1)), entries.value("MAR15"));

    const std::optional<QMResultPosition> position = list->positionOfEntryAfterDate(day2024(3, 1));
    ASSERT_TRUE(position);
    // The result index counts entries only and the flattened index counts section rows too. MAR05
    // follows JAN10 and JAN20, which gives 2, and those two plus the January and March section
    // rows, which gives 4.
    EXPECT_EQ(position->resultIndex(), 2);
    EXPECT_EQ(position->flattenedIndex(), 4);
}

TEST_F(QMFilteredEntriesResultsControllerTest, three_criteria_changes_in_one_turn_discard_the_results_once)
{
    auto list = listOf(work);
    auto plugin = std::make_shared<QMRecordingListPlugin>();
    list->addServicePlugin(plugin);
    // Reading the count makes sure that results have been fetched, so there is something for the
    // criteria change to discard.
    ASSERT_EQ(list->countOfResultsWithSections(false), 5);
    const auto firstResults = list->resultController();
    // The recorder starts after the first fetch, so it hears only what the criteria changes cause.
    QMListNotificationRecorder recorder(
        { QMFilteredEntriesProcessedCriteriaChangesNotification, QMFilteredEntriesStartedFetchNotification },
        list.get());

    list->criteria()->setStarred(true);
    list->criteria()->setHasMusic(true);
    list->criteria()->setNoTags(true);
    // The three setters run before the queue gets a turn, which is what lets them be processed as
    // one batch.
    EXPECT_TRUE(list->hasPendingCriteriaChanges());
    EXPECT_EQ(list->resultController(), firstResults) << "processed on the context's queue, not in the setter";
    drainMainQueue();

    EXPECT_FALSE(list->hasPendingCriteriaChanges());
    // Processing drops the results without building new ones. The next read does the fetch, so
    // several changes in a row cost nothing extra.
    EXPECT_EQ(list->resultController(), nullptr);
    EXPECT_EQ(plugin->processed, 1);
    const auto processed = recorder.named(QMFilteredEntriesProcessedCriteriaChangesNotification);
    ASSERT_EQ(processed.size(), 1);
    // One property name is reported although three changed: the one that was set first.
    EXPECT_EQ(processed.at(0).userInfo.value(QMFilteredEntriesCriteriaChangedNameInfoKey).toString(),
        QStringLiteral("starred"));

    EXPECT_EQ(list->countOfResultsWithSections(false), 0) << "no entry is starred, has music and no tags at once";
    // The count above has already fetched, so this second read has to reuse those results for the
    // fetch count to stay at 1.
    list->sections();
    EXPECT_EQ(recorder.count(QMFilteredEntriesStartedFetchNotification), 1);
    // These criteria describe the results in place, so the new filter appears in them once the
    // fetch has run.
    EXPECT_TRUE(list->currentResultCriteria()->starred());
}

TEST_F(QMFilteredEntriesResultsControllerTest, a_change_undone_before_processing_keeps_the_results)
{
    auto list = listOf(work);
    // Fetches before the pointer is kept; otherwise the comparison at the end could pass on two
    // null pointers.
    list->sections();
    const auto results = list->resultController();
    QMListNotificationRecorder recorder({ QMFilteredEntriesProcessedCriteriaChangesNotification }, list.get());

    // By the time the queue runs the criteria hold their earlier values again, so there is nothing
    // to process and the same results controller stays in use.
    list->criteria()->setStarred(true);
    list->criteria()->setStarred(false);
    drainMainQueue();

    EXPECT_EQ(recorder.count(QMFilteredEntriesProcessedCriteriaChangesNotification), 0);
    EXPECT_EQ(list->resultController(), results);
}

TEST_F(QMFilteredEntriesResultsControllerTest, deleting_the_selected_journal_switches_to_the_default_journal)
{
    auto list = listOf(home);
    ASSERT_EQ(list->countOfResultsWithSections(false), 1);

    context().deleteObject(home);
    // No save is needed: the deletion is delivered inside this call, and the criteria are already
    // repaired when it returns, before the queue is drained.
    context().processPendingChanges();

    ASSERT_TRUE(list->criteria()->journals());
    EXPECT_EQ(*list->criteria()->journals(), QSet<QMJournal*> { work });
    // Replacing the journal is itself a criteria change, so the queue has to run before the count
    // shows the five entries of the other journal.
    drainMainQueue();
    EXPECT_EQ(list->countOfResultsWithSections(false), 5);
}

TEST_F(QMFilteredEntriesResultsControllerTest, deleted_tags_leave_the_filter)
{
    QMTag* travel = QMTag::createTagWithName(QStringLiteral("Travel"), context());
    QMTag* food = QMTag::createTagWithName(QStringLiteral("Food"), context());
    QMTestStore::save(context());
    auto list = listOf(work);
    // The filter holds plain pointers to the tags, so a deleted tag has to be taken out before a
    // later fetch uses it.
    list->criteria()->setTags(QSet<QMTag*> { travel, food });

    context().deleteObject(travel);
    QMTestStore::save(context());

    ASSERT_TRUE(list->criteria()->tags());
    // The filter keeps its remaining tag; one deletion does not clear the whole set.
    EXPECT_EQ(*list->criteria()->tags(), QSet<QMTag*> { food });
}

TEST_F(QMFilteredEntriesResultsControllerTest, hidden_journals_leave_the_criteria_but_the_trash_stays)
{
    auto list = listOf(work);
    list->criteria()->setJournals(QSet<QMJournal*> { work, home });
    home->setHiddenValue(true);
    // Hiding a journal that is in use repairs the criteria at once, here too without a save.
    context().processPendingChanges();
    EXPECT_EQ(*list->criteria()->journals(), QSet<QMJournal*> { work });

    QMJournal* trash = QMJournal::trashJournalInContext(context());
    ASSERT_TRUE(trash);
    // This confirms that the case is a real one: the trash is hidden like the journal removed
    // above, and still has to stay.
    ASSERT_TRUE(trash->hiddenValue());
    list->criteria()->setJournals(QSet<QMJournal*> { trash });
    // The new name has no bearing on visibility. It only produces a change of the trash journal,
    // which makes the list look at its criteria again.
    trash->setName(QStringLiteral("Bin"));
    context().processPendingChanges();
    EXPECT_EQ(*list->criteria()->journals(), QSet<QMJournal*> { trash });

    // A list that allows hidden journals keeps them.
    auto secrets = listOf(home);
    // The other journal is hidden already at this point. The permission is set before the rename
    // below, because a change of a hidden journal is what makes a list drop it.
    secrets->setShouldAllowHiddenJournals(true);
    home->setName(QStringLiteral("Private"));
    context().processPendingChanges();
    EXPECT_EQ(*secrets->criteria()->journals(), QSet<QMJournal*> { home });
}

TEST_F(QMFilteredEntriesResultsControllerTest, a_journal_switched_to_edit_date_order_re_sorts_the_list)
{
    auto list = listOf(work);
    ASSERT_EQ(list->criteria()->sortBy(), quint64(QMFilteredEntriesSortByEntryDate));
    // Nothing is called on the list itself: the change of the journal alone carries the new order
    // into the criteria.
    work->setSortMode(QStringLiteral("editDate"));
    context().processPendingChanges();
    EXPECT_EQ(list->criteria()->sortBy(), quint64(QMFilteredEntriesSortByEditDate));
}

TEST_F(QMFilteredEntriesResultsControllerTest, plugins_are_registered_by_identifier)
{
    auto list = listOf(work);
    // Two plug-ins share one identifier, so adding the second replaces the first instead of
    // keeping both.
    auto first = std::make_shared<QMRecordingListPlugin>(QMFilteredEntriesPhotoCounterIdentifier);
    auto second = std::make_shared<QMRecordingListPlugin>(QMFilteredEntriesPhotoCounterIdentifier);
    auto selection = std::make_shared<QMRecordingListPlugin>(QMFilteredEntriesSelectionIdentifier);

    list->addServicePlugin(first);
    EXPECT_EQ(first->added, 1);
    // On being added, the plug-in is told which list it has joined.
    EXPECT_EQ(first->lists, QList<QMFilteredEntriesResultsController*> { list.get() });
    list->addServicePlugin(second);
    EXPECT_EQ(list->servicePluginWithIdentifier(QMFilteredEntriesPhotoCounterIdentifier), second);
    list->removeServicePlugin(first);
    EXPECT_EQ(list->servicePluginWithIdentifier(QMFilteredEntriesPhotoCounterIdentifier), second)
        << "only the registered object itself is removed";
    list->addServicePlugin(selection);
    // The selection manager is whichever plug-in holds the selection identifier, so a recording
    // one serves here as well as a real selection.
    EXPECT_EQ(list->selectionManager(), selection);
    list->removeServicePlugin(second);
    EXPECT_EQ(list->servicePluginWithIdentifier(QMFilteredEntriesPhotoCounterIdentifier), nullptr);
}

// One insert is followed from a save in a second context, through the merge, to three receivers.
// All of them must get the same list of changes.
TEST_F(
    QMFilteredEntriesResultsControllerTest, an_entry_saved_by_another_context_reaches_plugins_notification_and_delegate)
{
    auto list = listOf(work);
    auto plugin = std::make_shared<QMRecordingListPlugin>();
    list->addServicePlugin(plugin);
    QList<QString> delegateCalls;
    QList<QMFetchedResultsChange> delegateChanges;
    auto delegate = std::make_shared<QMFilteredEntriesResultsDelegate>();
    // Each callback logs its name, which lets the test check their order and that each ran once.
    delegate->controllerWillChangeContent = [&](QMFetchedResultsController&) { delegateCalls.append("will"); };
    delegate->controllerAppliedChanges = [&](const QList<QMFetchedResultsChange>& changes) {
        delegateCalls.append("applied");
        delegateChanges = changes;
    };
    delegate->controllerDidChangeContent = [&](QMFetchedResultsController&) { delegateCalls.append("did"); };
    list->setDelegate(delegate);
    // An insert can be reported only against results already fetched, so the count is read before
    // the other context saves.
    ASSERT_EQ(list->countOfResultsWithSections(false), 5);
    QMListNotificationRecorder recorder({ QMFilteredEntriesAppliedChangesNotification }, list.get());

    // Saved by a private context and merged into the list's context.
    std::unique_ptr<QMManagedObjectContext> writer = store->newPrivateContext();
    // Only the writer is observed, so saves of the list's own context are not merged back into it.
    platform::ObserverToken merge
        = writer->notificationCenter().addObserver(platform::ManagedObjectContextDidSaveNotification, writer.get(), {},
            [this](const platform::Notification& notification) {
                // The notification arrives from the writer's save, so the merge is handed to the
                // queue of the context that it changes.
                context().performAndWait([&] { context().mergeChangesFromContextDidSaveNotification(notification); });
            });
    writer->performAndWait([&] {
        // A managed object belongs to one context. The journal is looked up again by its ID,
        // because linking the new entry to the original object would mix two contexts.
        auto* workThere = dynamic_cast<QMJournal*>(writer->objectWithID(work->objectID()));
        QMEntry* entry = QMEntry::insertInManagedObjectContext(writer.get());
        entry->setUuid(QStringLiteral("MAR10"));
        entry->setJournal(workThere);
        entry->setCreationDate(day2024(3, 10), QTimeZone::utc());
        QMTestStore::save(*writer);
    });
    drainMainQueue();

    EXPECT_EQ(delegateCalls, QList<QString>({ "will", "applied", "did" }));
    // The rows below the new one all slide down by one place, but these shifts are not reported as
    // moves.
    ASSERT_EQ(delegateChanges.size(), 1);
    const QMFetchedResultsChange& insert = delegateChanges.at(0);
    EXPECT_EQ(insert.type, QMFetchedResultsChangeInsert);
    ASSERT_TRUE(insert.toPosition);
    // [pinned] PINNED [March] MAR15 MAR10 …: flattened 4, result 2.
    EXPECT_EQ(insert.toPosition->flattenedIndex(), 4);
    EXPECT_EQ(insert.toPosition->resultIndex(), 2);
    EXPECT_EQ(dynamic_cast<QMEntry*>(insert.object.object())->uuid(), QStringLiteral("MAR10"));

    ASSERT_EQ(plugin->appliedBatches.size(), 1);
    EXPECT_EQ(plugin->appliedBatches.at(0), delegateChanges);
    const auto applied = recorder.named(QMFilteredEntriesAppliedChangesNotification);
    ASSERT_EQ(applied.size(), 1);
    // The change list travels inside a variant and has to be unpacked to its exact type; a wrong
    // type would give an empty list.
    EXPECT_EQ(
        applied.at(0).userInfo.value(QMFilteredEntriesAppliedChangesInfoKey).value<QList<QMFetchedResultsChange>>(),
        delegateChanges);
}

TEST_F(QMFilteredEntriesResultsControllerTest, entries_of_other_contexts_are_found_in_the_lists_context)
{
    auto list = listOf(work);
    std::unique_ptr<QMManagedObjectContext> other = store->newPrivateContext();
    platform::ManagedObject* march = nullptr;
    // This is a different object with the same ID as the list's own MAR05, which separates a
    // lookup by ID from a comparison of pointers.
    other->performAndWait([&] { march = other->objectWithID(entries.value("MAR05")->objectID()); });

    // An entry that already belongs to the list's context comes back as itself.
    EXPECT_EQ(list->entryFromMyContextForEntry(entries.value("MAR05")), entries.value("MAR05"));
    EXPECT_EQ(list->entryFromMyContextForEntry(march), entries.value("MAR05"));
    // A journal is no entry, so the answer is null even though the object lives in the right
    // context.
    EXPECT_EQ(list->entryFromMyContextForEntry(work), nullptr);
    EXPECT_EQ(list->entryFromMyResultContextForID(entries.value("JAN10")->objectID()), entries.value("JAN10"));
    EXPECT_EQ(list->entryFromMyResultContextForID(std::nullopt), nullptr);
}
