// The concrete results controller over the test store, fetching as an entry
// list does (the criteria's predicate and order; small batches), driven by
// seeded random change cycles: inserts, deletions, date changes that move
// entries between month sections, pins, moves to a journal the list leaves
// out and back, a journal hidden and shown, text edits; saved or left
// unsaved, and now and then changes saved in another context and merged.
// Each cycle applies the reported changes to the rows as they were and must
// get the rows as they are, which must also be what a fresh fetch lists.

#include "core/services/Lists/QM_FROSXController.h"

#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Drives a live results controller through random changes and replays what it reports on a copy of
// its old rows. The fixture owns the store, two journals and a second context whose saves are
// merged into the main one; the test changes entries, processes the pending changes, and the
// delegate edits its rows step by step. The outcome is compared with the controller's own rows and
// with a newly fetched controller. Rows are compared by labels that stay with an object for the
// whole test, and `live` must list just the entries that can still be changed.
class QM_FROSXControllerRandomChangesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        work = QMJournal::insertInManagedObjectContext(&store.mainContext());
        work->setName(QStringLiteral("Work"));
        work->setSortOrderValue(0);
        home = QMJournal::insertInManagedObjectContext(&store.mainContext());
        home->setName(QStringLiteral("Home"));
        home->setSortOrderValue(1);
        QMTestStore::save(store.mainContext());
        other = store.newPrivateContext();
        QMManagedObjectContext* main = &store.mainContext();
        // Only saves of the other context are watched, so the main context's own saves are not
        // merged back into it.
        merging = main->notificationCenter().addObserver(platform::ManagedObjectContextDidSaveNotification, other.get(),
            {}, [main](const platform::Notification& saved) {
                platform::ManagedObjectContext::mergeChangesFromRemoteContextSave(saved.userInfo, { main });
            });
    }

    void TearDown() override { merging.reset(); }

    // In the other context: new entries, and date changes and deletions of
    // saved entries this context leaves alone; saved, so the main context
    // merges them.
    void changeElsewhere(
        int changes, const std::function<int(int)>& below, const std::function<QDateTime()>& randomDate)
    {
        // IDs are collected because a managed object belongs to one context. A temporary ID means
        // nothing to the other context, and an entry with changes pending here would be changed on
        // both sides at once.
        QList<platform::ManagedObjectID> saved;
        for (QMEntry* entry : std::as_const(live)) {
            if (!entry->objectID().isTemporaryID() && !entry->hasChanges())
                saved.append(entry->objectID());
        }
        QList<platform::ManagedObjectID> deleted;
        QList<QMEntry*> insertedThere;
        other->performAndWait([&] {
            for (int i = 0; i < changes; ++i) {
                const int what = below(3);
                // 0 inserts, 1 changes a date and 2 deletes; with no saved entry left to pick,
                // each of them becomes an insert.
                if (what == 0 || saved.isEmpty()) {
                    QMEntry* entry = QMEntry::insertInManagedObjectContext(other.get());
                    // Gives x0000000, x0000001 and so on. The counter runs on through all runs,
                    // and the x keeps these apart from the uuids made in newEntry().
                    entry->setUuid(QStringLiteral("x%1").arg(nextElsewhere++, 7, 10, QLatin1Char('0')));
                    // The journal must be the other context's own object, found by ID, before it
                    // can be set on an entry there. Three in four go to Work.
                    entry->setJournal(
                        dynamic_cast<QMJournal*>(*other->existingObjectWithID((below(4) ? work : home)->objectID())));
                    entry->setCreationDate(randomDate(), QTimeZone::utc());
                    insertedThere.append(entry);
                    continue;
                }
                // Taking the ID out of the list means one call changes or deletes an entry at most
                // once.
                const platform::ManagedObjectID id = saved.takeAt(below(int(saved.size())));
                auto* entry = dynamic_cast<QMEntry*>(*other->existingObjectWithID(id));
                if (what == 1) {
                    entry->setCreationDate(randomDate(), QTimeZone::utc());
                } else {
                    other->deleteObject(entry);
                    deleted.append(id);
                }
            }
        });
        QMTestStore::save(*other);
        QList<platform::ManagedObjectID> inserted;
        // The IDs are read only after the save, since until then a new entry has a temporary one.
        // The reset then drops this context's objects, so the entry pointers gathered above must
        // not be used past it.
        other->performAndWait([&] {
            for (QMEntry* entry : std::as_const(insertedThere))
                inserted.append(entry->objectID());
            other->reset();
        });
        // Entries deleted there must leave `live`, or a later operation would pick a deleted
        // object.
        for (const platform::ManagedObjectID& id : std::as_const(deleted))
            live.removeIf([&](QMEntry* entry) { return entry->objectID() == id; });
        for (const platform::ManagedObjectID& id : std::as_const(inserted)) {
            // Looks up the main context's own object for the entry inserted there, as that is the
            // one later operations may touch.
            if (auto* entry = dynamic_cast<QMEntry*>(*store.mainContext().existingObjectWithID(id)))
                live.append(entry);
        }
    }

    // The timeline's fetch (in smaller batches): pinned first, newest first, ties by uuid; only
    // "Work" unless `allJournals`.
    platform::FetchRequest request(bool allJournals)
    {
        std::shared_ptr<QMFilteredEntriesCriteria> criteria
            = QMFilteredEntriesCriteria::criteriaWithContext(&store.mainContext());
        // Without this filter the list takes every visible journal, which is what makes hiding
        // Home matter in those runs.
        if (!allJournals)
            criteria->setJournals(QSet<QMJournal*> { work });
        criteria->setSortAscending(false);
        platform::FetchRequest r;
        r.entityName = QMEntry::entityName();
        r.predicate = criteria->createPredicateWithoutPerformBlockInContext();
        r.sortDescriptors = criteria->sortDescriptors();
        // Small batches, so rows load a batch at a time as in a long list.
        r.fetchBatchSize = 4;
        return r;
    }

    std::shared_ptr<QM_FROSXController> controller(bool sectionRows, bool allJournals)
    {
        const QString path = sectionRows ? QStringLiteral("gregorianSectionKey") : QString();
        auto c = QM_FROSXController::create(request(allJournals), &store.mainContext(), path, path, QString());
        // The two functions undo each other: the name becomes the key as it stands, and the key
        // gives back the same text.
        c->setKeyFromSectionName([](const QString& name) { return QVariant(name); });
        c->setNameFromSectionKey([](const QVariant& key) { return key.toString(); });
        // An ASSERT would not compile here, as it returns without a value from a function that
        // must return one.
        EXPECT_TRUE(c->performFetch().ok());
        return c;
    }

    // One line per row: "H<section name>" for a header, else the entry's
    // label, given when the entry is first seen: a block run on the context
    // ends its event, so a new entry may be listed before its insertion
    // returns.
    QString rowName(const QMFetchedResultsItem& item) const
    {
        // resultIndexOfRow() tells headers by this leading H; entry labels begin with e, so the
        // two cannot be confused.
        if (item.isSection())
            return QStringLiteral("H") + item.section()->sectionKey().toString();
        return labelOf(item.object());
    }
    QString labelOf(platform::ManagedObject* object) const
    {
        // The first call for an object fixes its label, e0, e1 and so on, and later calls return
        // the same one. This is why the map and counter are mutable.
        auto it = labels.find(object);
        if (it == labels.end())
            it = labels.insert(object, QStringLiteral("e%1").arg(nextLabel++));
        return *it;
    }
    QStringList rowsOf(const QMFetchedResultsController& c) const
    {
        QStringList rows;
        for (const QMFetchedResultsItem& item : c.resultsWithSections(true))
            rows.append(rowName(item));
        return rows;
    }
    static std::string text(const QStringList& rows) { return rows.join(QLatin1Char(' ')).toStdString(); }
    static qint64 resultIndexOfRow(const QStringList& rows, qint64 flattened)
    {
        // Counts the entries before the row. In H1 e0 e1 H2 e2 the last row has flattened index 4
        // and result index 2. A flattened index of -1, from a failed indexOf, gives 0.
        qint64 result = 0;
        for (qint64 i = 0; i < flattened; ++i)
            result += rows.at(i).startsWith(QLatin1Char('H')) ? 0 : 1;
        return result;
    }

    QMEntry* newEntry(const QDateTime& date, QMJournal* journal)
    {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.mainContext());
        // The label e12 becomes the uuid 00000e12.
        const QString label = labelOf(entry);
        // A uuid from the seed keeps equal dates in one order every run.
        entry->setUuid(label.rightJustified(8, QLatin1Char('0')));
        entry->setJournal(journal);
        entry->setCreationDate(date, QTimeZone::utc());
        entry->setMarkdownText(label);
        live.append(entry);
        return entry;
    }

    // Declared before the other context and the observer token, so it is destroyed after both.
    QMTestStore store;
    std::unique_ptr<QMManagedObjectContext> other;
    platform::ObserverToken merging;
    int nextElsewhere = 0;
    QMJournal* work = nullptr;
    QMJournal* home = nullptr;
    mutable QHash<platform::ManagedObject*, QString> labels;
    mutable int nextLabel = 0;
    // Bare pointers to main context entries not deleted so far; each insert and delete, in either
    // context, has to keep this list in step.
    QList<QMEntry*> live;
};

TEST_F(QM_FROSXControllerRandomChangesTest, reported_changes_turn_the_old_rows_into_the_new)
{
    // The fixed seed makes a failure repeatable by the run and cycle in its trace. below() needs n
    // above 0, so callers check for an empty list before picking from it.
    std::mt19937 random(20241229);
    const auto below = [&](int n) { return int(random() % unsigned(n)); };
    const auto chance = [&](int percent) { return below(100) < percent; };
    int cyclesWithChanges = 0;
    for (int run = 0; run < 24 && !HasFailure(); ++run) {
        // Four runs go through the four combinations of section rows and journals, so 24 runs meet
        // each of them six times.
        const bool sectionRows = run % 2 == 0;
        const bool allJournals = run % 4 >= 2;
        const auto randomJournal = [&] { return chance(75) ? work : home; };
        const int months = 1 + below(5);
        // Days of the first `months` months of 2024, at one of three hours:
        // equal dates are common, and the uuid orders them.
        const auto randomDate = [&] {
            return QDateTime(QDate(2024, 1 + below(months), 1 + below(28)), QTime(6 * (1 + below(3)), 0), Qt::UTC);
        };
        // Clears what the last run left; these deletions are saved together with the new entries
        // below. The journals stay, and so does Home's hidden flag as the last run left it.
        for (QMEntry* entry : std::as_const(live))
            store.mainContext().deleteObject(entry);
        live.clear();
        const int initial = below(24);
        for (int i = 0; i < initial; ++i)
            newEntry(randomDate(), randomJournal());
        QMTestStore::save(store.mainContext());
        // Some lists start over unsaved entries.
        const int unsaved = chance(50) ? below(6) : 0;
        for (int i = 0; i < unsaved; ++i)
            newEntry(randomDate(), randomJournal());
        // Ends the event before the controller exists, so these inserts belong to its first fetch
        // and not to its first reported change.
        store.mainContext().processPendingChanges();

        auto c = controller(sectionRows, allJournals);
        QStringList rows = rowsOf(*c);
        int cyclesSeen = 0;
        auto delegate = std::make_shared<QMFetchedResultsControllerDelegate>();
        delegate->controllerWillChangeContent = [&](QMFetchedResultsController& controller) {
            EXPECT_EQ(text(rowsOf(controller)), text(rows)) << "the rows as they were, while the change is told";
        };
        delegate->controllerAppliedChanges = [&](const QList<QMFetchedResultsChange>& changes) {
            ++cyclesSeen;
            // Two ways of counting meet here. Flattened indexes refer to the rows as edited so
            // far, while result indexes refer to the whole old or new list. With e0 e1 e2, after
            // e1 is deleted at 1, deleting e2 is also told at flattened index 1, but its old
            // result index is still 2.
            const QStringList old = rows;
            QStringList now = rowsOf(*c);
            for (const QMFetchedResultsChange& change : changes) {
                const std::optional<QMResultPosition>& from = change.fromPosition;
                const std::optional<QMResultPosition>& to = change.toPosition;
                const QString name = rowName(change.object);
                SCOPED_TRACE(QStringLiteral("%1 %2 in %3")
                                 .arg(change.typeDescription(), name, old.join(QLatin1Char(' ')))
                                 .toStdString());
                // An insert has its place in toPosition; the other types are found by
                // fromPosition, which must be set for them.
                const QMResultPosition* needed = change.type == QMFetchedResultsChangeInsert ? &*to : &*from;
                // A list without section rows still reports its section changes, but they name no
                // row and so leave the copy alone.
                if (change.isSection && !sectionRows) {
                    EXPECT_EQ(needed->flattenedIndex(), QMNotFound) << "a section without a row";
                    continue;
                }
                const qint64 f = needed->flattenedIndex();
                // A failed ASSERT only leaves this lambda, with the rows half replayed; the
                // HasFailure() checks in the loops then end the test.
                ASSERT_GE(f, 0);
                switch (change.type) {
                case QMFetchedResultsChangeDelete:
                    ASSERT_LT(f, rows.size());
                    EXPECT_EQ(rows.at(f), name);
                    if (!change.isSection) {
                        EXPECT_EQ(from->resultIndex(), resultIndexOfRow(old, old.indexOf(name)));
                    }
                    rows.removeAt(f);
                    break;
                case QMFetchedResultsChangeMove:
                    ASSERT_LT(f, rows.size());
                    ASSERT_GE(to->flattenedIndex(), 0);
                    ASSERT_LT(to->flattenedIndex(), rows.size());
                    EXPECT_EQ(rows.at(f), name);
                    EXPECT_EQ(from->resultIndex(), resultIndexOfRow(old, old.indexOf(name)));
                    EXPECT_EQ(to->resultIndex(), resultIndexOfRow(now, now.indexOf(name)));
                    // The target index counts with the row already taken out: moving 0 to 2 in a b
                    // c d gives b c a d.
                    rows.move(f, to->flattenedIndex());
                    break;
                case QMFetchedResultsChangeInsert:
                    // An insert may name the index just past the last row, which appends; the
                    // other types must name an existing row.
                    ASSERT_LE(f, rows.size());
                    if (!change.isSection) {
                        EXPECT_EQ(to->resultIndex(), resultIndexOfRow(now, now.indexOf(name)));
                    }
                    rows.insert(f, name);
                    break;
                // Row names do not depend on an entry's text, so an update leaves the copy as it
                // is and only has to point at the right row.
                case QMFetchedResultsChangeUpdate:
                    ASSERT_LT(f, rows.size());
                    EXPECT_EQ(rows.at(f), name);
                    break;
                }
            }
            EXPECT_EQ(text(rows), text(now)) << "before: " << text(old);
            rows = now;
        };
        // Set only now, when `rows` holds the fetched list, because the callbacks start from it.
        c->setDelegate(delegate);

        for (int cycle = 0; cycle < 8 && !HasFailure(); ++cycle) {
            SCOPED_TRACE(QStringLiteral("run %1 (%2, %3, %4 months), cycle %5")
                             .arg(run)
                             .arg(sectionRows ? "section rows" : "no section rows")
                             .arg(allJournals ? "all journals" : "one journal")
                             .arg(months)
                             .arg(cycle)
                             .toStdString());
            const QStringList before = rows;
            const int operations = 1 + below(6);
            for (int i = 0; i < operations; ++i) {
                // Of 100 values, 3 toggle Home, 22 insert, 15 delete, 25 change the date, 10 the
                // pin, 10 the journal and 15 the text. With no live entry, everything from 3 up
                // inserts.
                const int what = below(100);
                if (what < 3) {
                    // Takes Home's entries out of a list of every visible journal, or back.
                    home->setHiddenValue(!home->hiddenValue());
                    continue;
                }
                if (what < 25 || live.isEmpty()) {
                    newEntry(randomDate(), randomJournal());
                    continue;
                }
                QMEntry* entry = live.at(below(int(live.size())));
                if (what < 40) {
                    store.mainContext().deleteObject(entry);
                    // Later operations in this cycle must not pick the deleted entry.
                    live.removeOne(entry);
                } else if (what < 65) {
                    entry->setCreationDate(randomDate(), QTimeZone::utc());
                } else if (what < 75) {
                    // A pin that was never set counts as not pinned, so the first toggle pins the
                    // entry.
                    entry->setIsPinned(!entry->isPinned().value_or(false));
                } else if (what < 85) {
                    entry->setJournal(entry->journal() == work ? home : work);
                } else {
                    entry->setMarkdownText(entry->markdownText() + QStringLiteral(" more"));
                }
            }
            // Runs while the edits above are still pending, so changeElsewhere() leaves out the
            // entries they touched.
            if (chance(20))
                changeElsewhere(1 + below(3), below, randomDate);
            const bool save = chance(50);
            if (save)
                QMTestStore::save(store.mainContext());
            // Has the context handle what is still pending, so the delegate has been told before
            // the rows are compared.
            store.mainContext().processPendingChanges();

            SCOPED_TRACE(save ? "saved" : "unsaved");
            // `rows` changes only in the delegate, so a change in the list that went unreported
            // shows up here.
            EXPECT_EQ(text(rows), text(rowsOf(*c))) << "reported changes, from: " << text(before);
            auto fresh = controller(sectionRows, allJournals);
            EXPECT_EQ(text(rowsOf(*c)), text(rowsOf(*fresh))) << "the live rows against a fresh fetch";
            // Every row's position and object agree with the list.
            const QList<QMFetchedResultsItem> items = c->resultsWithSections(true);
            for (qsizetype f = 0; f < items.size(); ++f) {
                // Goes from item to position and back to the item. The index passed to
                // positionForResultIndex() counts headers too, because of the true argument.
                const std::optional<QMResultPosition> position = c->positionOfObject(items.at(f));
                ASSERT_TRUE(position) << "row " << f;
                EXPECT_EQ(position->flattenedIndex(), items.at(f).isSection() && !sectionRows ? QMNotFound : f);
                if (const std::optional<QMResultPosition> at = c->positionForResultIndex(f, true)) {
                    EXPECT_EQ(rowName(c->objectAtPosition(*at)), rowName(items.at(f))) << "row " << f;
                } else {
                    ADD_FAILURE() << "no position for row " << f;
                }
            }
            // Cycles with only text edits do not count, since they leave the row names as they
            // were.
            cyclesWithChanges += before != rows ? 1 : 0;
        }
        EXPECT_GT(cyclesSeen, 0);
    }
    // Of at most 192 cycles more than 100 must alter the rows, so the test cannot pass on cycles
    // that did nothing.
    EXPECT_GT(cyclesWithChanges, 100) << "the cycles changed the list";
}

} // namespace
