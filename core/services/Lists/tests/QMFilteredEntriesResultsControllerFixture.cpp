// The entry-list test store: journals "Work" and "Home" with 2024 entries, and recorders of
// notifications and plug-in calls.
#include "QMFilteredEntriesResultsControllerFixture.h"

#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Lists/QMFilteredEntriesResultsControllerSections.h"

#include "platform/dispatch/MainQueueRunner.h"

#include <atomic>
#include <chrono>

using namespace std::chrono_literals;

// Builds the store that the entry-list tests share and records what a list sends out. SetUp
// creates the store, then the journals and their entries; insertEntry also files each entry under
// its uuid for lookup. listOf makes a list over one journal and drains the main queue before
// handing it out, and rowsOf turns a list into text for comparison. The two recorders append what
// they receive in order of arrival.
QMListNotificationRecorder::QMListNotificationRecorder(const QStringList& names, const void* object)
{
    for (const QString& name : names) {
        // The callback captures this, so a recorder must stay at one address for as long as it is
        // registered.
        m_tokens.push_back(platform::NotificationCenter::defaultCenter().addObserver(
            name, object, {}, [this](const platform::Notification& notification) { m_received.append(notification); }));
    }
}

// Copies the matches in order of arrival; a name that was not received gives an empty list, which
// count() turns into 0.
QList<platform::Notification> QMListNotificationRecorder::named(const QString& name) const
{
    QList<platform::Notification> result;
    for (const platform::Notification& notification : m_received) {
        if (notification.name == name)
            result.append(notification);
    }
    return result;
}

void QMRecordingListPlugin::servicePluginAddedToFilter(QMFilteredEntriesResultsController& list)
{
    ++added;
    // The three callbacks share lists, so it follows the order of calls across all kinds, not one
    // kind alone.
    lists.append(&list);
}

void QMRecordingListPlugin::processedPendingChangesForFilter(QMFilteredEntriesResultsController& list)
{
    ++processed;
    lists.append(&list);
}

void QMRecordingListPlugin::controllerAppliedChangesForFilter(
    const QList<QMFetchedResultsChange>& changes, QMFilteredEntriesResultsController& list)
{
    // One batch is added per call, even an empty one, so the size of appliedBatches is the number
    // of calls.
    appliedBatches.append(changes);
    lists.append(&list);
}

void QMFilteredEntriesListFixture::SetUp()
{
    // Has to come first, because context() reads through store.
    store = std::make_unique<QMTestStore>();
    auto& ctx = context();
    work = QMJournal::insertInManagedObjectContext(&ctx);
    work->setName(QStringLiteral("Work"));
    work->setSortOrderValue(0);
    home = QMJournal::insertInManagedObjectContext(&ctx);
    home->setName(QStringLiteral("Home"));
    home->setSortOrderValue(1);
    QMTestStore::save(ctx);

    insertEntry(work, day2024(1, 10), QStringLiteral("JAN10"));
    insertEntry(work, day2024(1, 20), QStringLiteral("JAN20"));
    insertEntry(work, day2024(3, 5), QStringLiteral("MAR05"));
    insertEntry(work, day2024(3, 15), QStringLiteral("MAR15"));
    insertEntry(work, day2024(2, 1), QStringLiteral("PINNED"), true);
    // Dated between MAR05 and JAN20, so a list that ignored its journal would show it in the
    // middle of the Work entries.
    insertEntry(home, day2024(3, 1), QStringLiteral("HOME01"));
    QMTestStore::save(ctx);
}

QDateTime QMFilteredEntriesListFixture::day2024(int month, int day)
{
    // Noon keeps the calendar day the same in zones less than twelve hours from GMT. A day that
    // does not exist, such as 30 February, gives an invalid date.
    return QDateTime(QDate(2024, month, day), QTime(12, 0), QTimeZone::utc());
}

QMEntry* QMFilteredEntriesListFixture::insertEntry(
    QMJournal* journal, const QDateTime& date, const QString& uuid, bool pinned)
{
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&context());
    entry->setUuid(uuid);
    entry->setJournal(journal);
    entry->setCreationDate(date, QTimeZone::utc());
    if (pinned)
        entry->setIsPinnedValue(true);
    // A uuid used twice replaces the earlier pointer here, while both entries stay in the store.
    entries.insert(uuid, entry);
    return entry;
}

std::shared_ptr<QMFilteredEntriesResultsController> QMFilteredEntriesListFixture::listOf(
    QMJournal* journal, bool ascending)
{
    std::shared_ptr<QMFilteredEntriesCriteria> criteria = QMFilteredEntriesCriteria::criteriaWithContext(&context());
    criteria->setJournals(QSet<QMJournal*> { journal });
    criteria->setSortAscending(ascending);
    auto list = QMFilteredEntriesResultsController::create(&context(), criteria);
    // The set-up's own criteria changes are not what a test looks at.
    drainMainQueue();
    return list;
}

void QMFilteredEntriesListFixture::drainMainQueue()
{
    // Shared with the queued block, which may still run after a timeout has ended this function.
    auto reached = std::make_shared<std::atomic<bool>>(false);
    context().perform([reached] { reached->store(true); });
    // On a timeout the ASSERT leaves only this function; the calling test goes on with the failure
    // recorded.
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return reached->load(); }, 60s));
}

QStringList QMFilteredEntriesListFixture::rowsOf(QMFilteredEntriesResultsController& list)
{
    QStringList rows;
    // Items that are neither sections nor entries are left out without notice. A section whose key
    // yields no name shows the key's own text.
    for (const QMFetchedResultsItem& item : list.resultsWithSections(true)) {
        if (item.isSection()) {
            const QVariant& key = item.section()->sectionKey();
            rows.append(QStringLiteral("[%1]").arg(QMEntrySectionNameFromKey(key, false).isEmpty()
                    ? key.toString()
                    : QMEntrySectionNameFromKey(key, false)));
        } else if (auto* entry = dynamic_cast<QMEntry*>(item.object())) {
            rows.append(entry->uuid());
        }
    }
    return rows;
}
