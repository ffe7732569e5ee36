// Criteria changes (coalesced into one refetch) and the repairs of the
// criteria after journals or tags it names were deleted, re-sorted or
// hidden.

#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/services/Lists/QMFilteredEntriesSelection.h"

#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/model/Store/QMChangeNotification.h"
#include "core/entities/Tags/QMTag.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QSet>

namespace {

// The constructor detaches nothing from `ids`: it copies the IDs into a hash set, which drops
// duplicates and keeps the membership tests below cheap for a large batch.
QSet<platform::ManagedObjectID> qmListIDSet(const QList<platform::ManagedObjectID>& ids)
{
    return QSet<platform::ManagedObjectID>(ids.begin(), ids.end());
}

} // namespace

// The selection is cleared on each change, before the pending flag is looked at, so a change that
// joins an already scheduled pass still clears it.
void QMFilteredEntriesResultsController::hadCriteriaChange(const platform::Notification& notification)
{
    // What was selected may not be in the new results.
    if (const auto selection = QMFilteredEntriesSelection::selectionForFilter(*this))
        selection->clearAllSelection();
    // The exchange sets the flag and reads its old value in one step, so of two threads arriving
    // together just one schedules the pass. The later one returns, and its user information is not
    // passed on.
    if (m_hasPendingCriteriaChanges.exchange(true))
        return;
    // A weak pointer, so that the queued block does not keep the list alive; if the list is gone
    // when the block runs, nothing happens.
    const std::weak_ptr<QMFilteredEntriesResultsController> weakList = weak_from_this();
    const QVariantMap userInfo = notification.userInfo;
    m_context->perform([weakList, userInfo] {
        if (const auto list = weakList.lock())
            list->processPendingCriteriaChanges(userInfo);
    });
}

void QMFilteredEntriesResultsController::processPendingCriteriaChanges(const QVariantMap& userInfo)
{
    // Cleared before the criteria are compared: a change that arrives during this pass then
    // schedules another one instead of being lost.
    m_hasPendingCriteriaChanges.store(false);
    // A change undone before it was processed leaves the results as they are.
    if (isResultCriteriaSameAsRequested())
        return;
    // Discarded before the plug-ins are told, so a plug-in that queries the list from its callback
    // gets rows for the new criteria.
    markAsNeedingNewResultController();
    // Iterates over a copy, because a plug-in may add or remove plug-ins in its callback, which
    // would invalidate iterators into `m_plugins`.
    const auto plugins = m_plugins;
    for (const auto& entry : plugins)
        entry.second->processedPendingChangesForFilter(*this);
    post(QMFilteredEntriesProcessedCriteriaChangesNotification, userInfo);
}

// Deletions are handled first, and each later step reads the journals from the criteria again, so
// it works on the set the earlier steps left.
void QMFilteredEntriesResultsController::objectsDidChange(const platform::Notification& notification)
{
    // Deleted tags leave the filter; deleted journals give way to the
    // default journal.
    const QSet<platform::ManagedObjectID> deleted = qmListIDSet(deletedObjectIDs(notification));
    if (!deleted.isEmpty()) {
        if (const auto tags = m_criteria->tags(); tags && !tags->isEmpty()) {
            QSet<QMTag*> remaining;
            for (QMTag* tag : *tags) {
                if (!deleted.contains(tag->objectID()))
                    remaining.insert(tag);
            }
            // The setter is called only when a tag was dropped. With tags A, B, C and B deleted,
            // two remain of three and A, C are set; with none deleted the criteria stay untouched.
            if (remaining.size() != tags->size())
                m_criteria->setTags(remaining);
        }
        if (const auto journals = m_criteria->journals(); journals && !journals->isEmpty()) {
            const bool lostJournal = std::any_of(journals->begin(), journals->end(),
                [&deleted](QMJournal* journal) { return deleted.contains(journal->objectID()); });
            if (lostJournal) {
                // One deleted journal replaces the whole set: A and B with A deleted become the
                // default journal alone. Without a default journal the set becomes empty.
                QMJournal* fallback = QMJournal::defaultJournalInContext(*m_context);
                m_criteria->setJournals(fallback ? QSet<QMJournal*> { fallback } : QSet<QMJournal*> {});
            }
        }
    }

    // A single journal's sort mode decides the list's order.
    if (const auto journals = m_criteria->journals(); journals && journals->size() == 1) {
        QMJournal* journal = *journals->begin();
        // Both tests are needed: the journal must be among the updated objects, and its sort mode
        // among the values changed in this event. Renaming the journal, for instance, leaves the
        // sort order alone.
        if (qmListIDSet(updatedObjectIDs(notification)).contains(journal->objectID())
            && journal->changedValuesForCurrentEvent().contains(QMJournalAttributes::sortMode())) {
            m_criteria->updateSortByFromJournalsIfNeeded();
        }
    }

    if (const auto journals = m_criteria->journals(); journals && !journals->isEmpty()) {
        const QSet<platform::ManagedObjectID> refreshed = qmListIDSet(refreshedObjectIDs(notification));
        const bool anyRefreshed = std::any_of(journals->begin(), journals->end(),
            [&refreshed](QMJournal* journal) { return refreshed.contains(journal->objectID()); });
        // No changed attribute is looked at for a refreshed journal, so the sort order is worked
        // out again whichever value differs, and for a set of several journals too.
        if (anyRefreshed)
            m_criteria->updateSortByFromJournalsIfNeeded();
    }

    // Hidden journals leave the list (the Trash is hidden and stays).
    if (m_shouldAllowHiddenJournals)
        return;
    const auto journals = m_criteria->journals();
    if (!journals)
        return;
    for (QMJournal* journal : *journals) {
        // The hidden flag counts only for journals of this list's context; one from another
        // context stays in the criteria.
        if (journal->managedObjectContext() != m_context || !journal->hiddenValue() || journal->isTrashJournalValue())
            continue;
        // Read again on each pass, since an earlier pass may have removed a journal. With A, B, C
        // and both A and C hidden, the criteria go to B, C and then to B; starting from `journals`
        // would bring A back.
        auto current = m_criteria->journals();
        if (current && current->remove(journal))
            m_criteria->setJournals(current);
    }
}
