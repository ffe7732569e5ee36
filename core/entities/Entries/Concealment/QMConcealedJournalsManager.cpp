// The in-memory reveal state of concealed journals: temporarily revealed entries and the journals
// they belong to.
#include "core/entities/Entries/Concealment/QMConcealedJournalsManager.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/ManagedObjects/QMObjectsAs.h"
#include "core/model/Store/QMStoreStack.h"

namespace {

// The visible journals of the shared main context with conceal set, list
// order; empty without a data model or when the fetch fails (logged).
QList<QMJournal*> visibleConcealedJournals()
{
    std::shared_ptr<QMStoreStack> stack = QMStoreStack::shared();
    if (!stack)
        return {};
    platform::ManagedObjectContext& context = stack->mainContext();
    QList<QMJournal*> journals;
    // The call waits for the block, so filling the local list by reference is complete before the
    // return.
    context.performAndWait([&] {
        QMResult<platform::FetchRequestResult> result
            = context.executeFetchRequest(QMJournal::fetchRequestForVisibleJournals());
        if (!result) {
            QMLogError("Error fetching journals: %@", result.error().description());
            return;
        }
        for (QMJournal* journal : objectsAs<QMJournal>(result->objects)) {
            // The request selects by visibility only; the conceal flag is checked here on the
            // fetched objects.
            if (journal->concealValue())
                journals.append(journal);
        }
    });
    return journals;
}

// Reads the journal's entries relationship, so callers pass a journal that still has its context.
// The set merges duplicates.
QSet<platform::ManagedObjectID> entryIDsOf(QMJournal* journal)
{
    QSet<platform::ManagedObjectID> ids;
    for (QMEntry* entry : journal->entries())
        ids.insert(entry->objectID());
    return ids;
}

} // namespace

QMConcealedJournalsManager& QMConcealedJournalsManager::shared()
{
    // Allocated once and kept for the life of the process, so its observer stays registered.
    static QMConcealedJournalsManager* const manager = new QMConcealedJournalsManager;
    return *manager;
}

QMConcealedJournalsManager::QMConcealedJournalsManager()
{
    // This is the link to the inactivity timer: its notification ends in reset(). The callback
    // captures this, so the token must not outlive the manager.
    m_resetObserver = platform::NotificationCenter::defaultCenter().addObserver(
        shouldReconcealAllEntries, nullptr, {}, [this](const platform::Notification&) { reset(); });
}

QMConcealedJournalsManager::~QMConcealedJournalsManager()
{
    m_resetObserver.reset();
}

bool QMConcealedJournalsManager::isReset() const
{
    return m_isReset;
}

void QMConcealedJournalsManager::setIsReset(bool value)
{
    m_isReset = value;
}

const QSet<platform::ManagedObjectID>& QMConcealedJournalsManager::temporarilyRevealedEntries() const
{
    return m_temporarilyRevealedEntries;
}

void QMConcealedJournalsManager::setTemporarilyRevealedEntries(const QSet<platform::ManagedObjectID>& entries)
{
    // Stored before posting, because observers run synchronously and read the new set. The
    // recorded journals and isReset stay as they were.
    m_temporarilyRevealedEntries = entries;
    postRevealedEntriesUpdated();
}

const QSet<QMJournal*>& QMConcealedJournalsManager::journalsOfRevealedEntries() const
{
    return m_journalsOfRevealedEntries;
}

void QMConcealedJournalsManager::setJournalsOfRevealedEntries(const QSet<QMJournal*>& journals)
{
    m_journalsOfRevealedEntries = journals;
}

bool QMConcealedJournalsManager::hasConcealedJournal()
{
    // Runs a fetch on every call and caches nothing, so a changed conceal flag shows up at the
    // next call.
    return !visibleConcealedJournals().isEmpty();
}

bool QMConcealedJournalsManager::revealedEntriesIsEmpty() const
{
    return m_temporarilyRevealedEntries.isEmpty();
}

bool QMConcealedJournalsManager::shouldRevealEntry(QMEntry* entry)
{
    // With no entry there is nothing to hide, so null counts as revealed.
    if (!entry)
        return true;
    QMJournal* journal = entry->journal();
    // The journal's current flag is checked before the revealed set, so switching conceal off
    // shows its entries even if none was ever revealed.
    if (!journal || !journal->concealValue())
        return true;
    return m_temporarilyRevealedEntries.contains(entry->objectID());
}

void QMConcealedJournalsManager::temporarilyRevealEntry(QMEntry* entry)
{
    if (!entry)
        return;
    // Cleared before the post below, so observers already see isReset as false.
    setIsReset(false);
    if (QMJournal* journal = entry->journal())
        m_journalsOfRevealedEntries.insert(journal);
    // Revealing the same entry again leaves the set unchanged but still posts.
    m_temporarilyRevealedEntries.insert(entry->objectID());
    postRevealedEntriesUpdated();
}

void QMConcealedJournalsManager::temporarilyRevealAllEntriesInJournal(QMJournal* journal)
{
    if (!journal)
        return;
    m_journalsOfRevealedEntries.insert(journal);
    if (!journal->managedObjectContext())
        return; // no entries relationship to read
    // Adds to the set, so reveals in other journals stay. Only entries present now are taken; one
    // added to the journal later is not revealed by this call.
    m_temporarilyRevealedEntries.unite(entryIDsOf(journal));
    postRevealedEntriesUpdated();
}

void QMConcealedJournalsManager::reconcealAllEntriesInJournal(QMJournal* journal)
{
    if (!journal)
        return;
    m_journalsOfRevealedEntries.remove(journal);
    // Identifiers can be matched to the journal only through its context. Without one the entry
    // set is left alone, while the journal is still forgotten and the update posted.
    platform::ManagedObjectContext* context = journal->managedObjectContext();
    if (context) {
        // Membership is read from each entry's current journal. With e1 and e2 in this journal and
        // e3 in another, only e3 remains; an entry moved elsewhere since it was revealed also
        // remains.
        m_temporarilyRevealedEntries.removeIf([&](const platform::ManagedObjectID& id) {
            // A stale identifier (its row is gone) stays: it resolves to nothing.
            QMResult<platform::ManagedObject*> object = context->existingObjectWithID(id);
            auto* entry = object ? dynamic_cast<QMEntry*>(*object) : nullptr;
            return entry && entry->journal() == journal;
        });
    }
    postRevealedEntriesUpdated();
}

void QMConcealedJournalsManager::reconcealAllEntriesInAllJournals()
{
    m_journalsOfRevealedEntries.clear();
    m_temporarilyRevealedEntries.clear();
    postRevealedEntriesUpdated();
}

void QMConcealedJournalsManager::reconcealAllEntriesInAllJournalsIfNeeded()
{
    // The recorded journals decide, not the entry set: identifiers held with no journal recorded
    // neither trigger the clearing nor a post.
    if (!m_journalsOfRevealedEntries.isEmpty())
        reconcealAllEntriesInAllJournals();
}

void QMConcealedJournalsManager::revealAllEntriesInAllJournals()
{
    // Both sets are built aside and then replace the old ones together, so the single post below
    // shows observers a matching pair.
    QSet<QMJournal*> journals;
    QSet<platform::ManagedObjectID> entries;
    for (QMJournal* journal : visibleConcealedJournals()) {
        journals.insert(journal);
        entries.unite(entryIDsOf(journal));
    }
    m_journalsOfRevealedEntries = journals;
    m_temporarilyRevealedEntries = entries;
    postRevealedEntriesUpdated();
}

void QMConcealedJournalsManager::reset()
{
    m_journalsOfRevealedEntries.clear();
    m_temporarilyRevealedEntries.clear();
    // Observers run inside this post, before isReset changes, so they find both sets empty but
    // still read the earlier isReset value.
    postRevealedEntriesUpdated();
    setIsReset(true);
}

void QMConcealedJournalsManager::postRevealedEntriesUpdated()
{
    platform::NotificationCenter::defaultCenter().post(revealedEntriesUpdated);
}
