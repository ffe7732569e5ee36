// The entry observer: following one, a list or all entries, turning change events into handler
// calls, and ignoring changes.
#include "core/model/Store/QMEntryObserver.h"

#include "core/model/Store/QMChangeNotification.h"
#include "core/model/Store/QMContextMarks.h"
#include "core/model/Store/QMEntryNotificationNames.h"

#include "platform/objectstore/model/EntityDescription.h"

#include <QHash>
#include <QSet>

#include <atomic>
#include <mutex>

using platform::ManagedObject;
using platform::ManagedObjectContext;
using platform::ManagedObjectID;
using platform::Notification;
using Entry = QMEntryObserver::Entry;

namespace {

// Entities and properties are matched by these strings at run time. A rename in the model still
// compiles here, but isKindOf then stops matching.
const QString kEntryEntity = QStringLiteral("Entry");
const QString kAttachmentEntity = QStringLiteral("Attachment");
const QString kJournalKey = QStringLiteral("journal");
const QString kIsTrashJournalKey = QStringLiteral("isTrashJournal");
const QString kAttachmentEntryKey = QStringLiteral("entry");
// Bookkeeping fields every save of an entry touches; not reported.
const QString kChangeIDKey = QStringLiteral("changeID");
const QString kModifiedDateKey = QStringLiteral("modifiedDate");

// Walks up the superentity chain, so an object of a sub-entity counts too: if its entity's parent
// is "Entry", the second turn of the loop matches. A null object is of no kind.
bool isKindOf(const ManagedObject* object, const QString& entityName)
{
    if (!object)
        return false;
    for (const platform::EntityDescription* e = object->entity(); e; e = e->superentity()) {
        if (e->name() == entityName)
            return true;
    }
    return false;
}

// An entry without a journal is not in the trash. This reads the entry's properties, so process
// calls it inside its block on the context's queue.
bool inTrashJournal(Entry* entry)
{
    ManagedObject* journal = entry->objectForKey(kJournalKey);
    return journal && journal->valueForKey(kIsTrashJournalKey).toBool();
}

QSet<Entry*> entriesAmong(const QSet<ManagedObject*>& objects)
{
    QSet<Entry*> entries;
    for (ManagedObject* o : objects) {
        if (isKindOf(o, kEntryEntity))
            entries.insert(o);
    }
    return entries;
}

// One change event of the observed context.
struct ChangeEvent {
    // An entry may be in several of these sets at once; process settles which one counts by the
    // order of its tests.
    QSet<Entry*> inserted;
    QSet<Entry*> updated;
    QSet<Entry*> deleted;
    QSet<Entry*> refreshed;
    // The names of the fields an updated entry changed in this event.
    std::function<QStringList(Entry*)> changedFields;
};

// What phase 1 found, handed to phase 2.
struct Classified {
    // Each entry ends up in at most one of these lists. The deleted list also takes updated
    // entries that now lie in a trash journal.
    QList<Entry*> inserted;
    QList<Entry*> deleted;
    QList<QPair<Entry*, QStringList>> changed;
    QList<Entry*> refreshed;
};

} // namespace

// A delivery queued by process holds this state through its shared pointer and may run after the
// observer is destroyed. That is why nothing in here refers back to the observer.
struct QMEntryObserver::State {
    ManagedObjectContext* context = nullptr;
    std::weak_ptr<QMEntryChangeHandler> handler;
    // The two flags are atomic because they are read without the mutex, on whichever thread an
    // event is posted.
    std::atomic<bool> ignoreChanges { false };
    std::atomic<bool> observesAllEntries { true };

    mutable std::mutex mutex;
    QList<Entry*> entries; // guarded by mutex
    QString skippedAuthor; // guarded by mutex

    // The test for an empty author must stay: without it, "none skipped" would match a context
    // whose transaction author is empty, and its changes would be dropped.
    bool isSkipped(const ManagedObjectContext& sender) const
    {
        std::lock_guard lock(mutex);
        return !skippedAuthor.isEmpty() && sender.transactionAuthor() == skippedAuthor;
    }

    // Hands out a copy so that callers can loop over it without holding the mutex.
    QList<Entry*> entriesCopy() const
    {
        std::lock_guard lock(mutex);
        return entries;
    }
    // For lists only; an observer of all entries answers from the flag, since its list is empty.
    bool isWatched(Entry* entry) const
    {
        if (observesAllEntries)
            return true;
        std::lock_guard lock(mutex);
        return entries.contains(entry);
    }
};

namespace {

// Makes the calls for single entries first and the summary calls after them, on the context's
// queue. With three inserted entries and one changed one, the handler gets three entryWasInserted
// and one entryWasChanged, then entriesWereInserted and entriesWereChanged once each. A null
// handler still lets the deleted loop shorten the watched list.
void deliver(const std::shared_ptr<QMEntryObserver::State>& state, const std::shared_ptr<QMEntryChangeHandler>& handler,
    const Classified& found)
{
    for (Entry* entry : found.inserted) {
        if (handler && handler->entryWasInserted)
            handler->entryWasInserted(entry);
    }
    for (Entry* entry : found.deleted) {
        if (handler && handler->entryWasDeleted)
            handler->entryWasDeleted(entry);
        // Locked only after the handler has returned. The mutex is not recursive, so a handler
        // that calls entries() from entryWasDeleted would otherwise deadlock; it still finds the
        // entry in the list at that moment.
        std::lock_guard lock(state->mutex);
        state->entries.removeOne(entry);
    }
    for (const auto& [entry, fields] : found.changed) {
        if (!fields.isEmpty() && handler && handler->entryWasChanged)
            handler->entryWasChanged(entry, fields);
    }
    for (Entry* entry : found.refreshed) {
        if (handler && handler->entryWasRefreshed)
            handler->entryWasRefreshed(entry);
    }
    if (!handler)
        return;
    if (!found.deleted.isEmpty() && handler->entriesWereDeleted)
        handler->entriesWereDeleted();
    if (!found.inserted.isEmpty() && handler->entriesWereInserted)
        handler->entriesWereInserted();
    if (!found.refreshed.isEmpty() && handler->entriesWereRefreshed)
        handler->entriesWereRefreshed();
    // A handler that takes single refreshes but has no entriesWereRefreshed gets
    // entriesWereChanged as the summary instead, once even if entries changed in the same event.
    const bool refreshedWithoutSummary = !found.refreshed.isEmpty() && !handler->entriesWereRefreshed;
    if ((!found.changed.isEmpty() || refreshedWithoutSummary) && handler->entriesWereChanged)
        handler->entriesWereChanged();
}

// Works in two phases: it classifies the entries while the caller waits, then queues the delivery.
// Classifying cannot be put off, because the changed fields belong to the event in progress and
// would be gone by the time a queued block ran.
void process(const std::shared_ptr<QMEntryObserver::State>& state, const ChangeEvent& event)
{
    if (state->ignoreChanges)
        return;
    QSet<Entry*> changedEntries = event.inserted;
    changedEntries.unite(event.updated).unite(event.deleted).unite(event.refreshed);

    const std::shared_ptr<QMEntryChangeHandler> handler = state->handler.lock();
    QSet<Entry*> updateSet = event.updated;
    // Without an entryWasRefreshed slot, refreshed entries are treated as updates, so they are
    // reported with their changed fields or, in a trash journal, as deleted. With the slot, an
    // entry that was only refreshed skips both checks and reaches the last branch below.
    if (!(handler && handler->entryWasRefreshed))
        updateSet.unite(event.refreshed);

    Classified found;
    state->context->performAndWait([&] {
        const QList<Entry*> watched = state->entriesCopy();
        const QSet<Entry*> candidates
            = watched.isEmpty() ? changedEntries : QSet<Entry*>(watched.begin(), watched.end());
        for (Entry* entry : candidates) {
            // Deletion is tested first, so an entry both updated and deleted in one event is
            // reported as deleted only. In the same way, one both inserted and updated counts as
            // inserted.
            if (event.deleted.contains(entry)) {
                found.deleted.append(entry);
            } else if (event.inserted.contains(entry)) {
                found.inserted.append(entry);
            } else if (updateSet.contains(entry)) {
                QStringList fields = event.changedFields(entry);
                // Changed fields "changeID", "modifiedDate" and "journal" leave just "journal";
                // the first two alone leave nothing, and the entry is not reported as changed.
                fields.removeAll(kChangeIDKey);
                fields.removeAll(kModifiedDateKey);
                // The trash test comes before the test for empty fields, so an entry in a trash
                // journal is reported as deleted even when only bookkeeping fields changed. Its
                // delivery then takes it off the watched list.
                if (inTrashJournal(entry))
                    found.deleted.append(entry);
                else if (!fields.isEmpty())
                    found.changed.append({ entry, fields });
            } else if (event.refreshed.contains(entry)) {
                found.refreshed.append(entry);
            }
        }
    });
    // The handler is asked for again when the delivery runs: its owner may
    // have let it go meanwhile, and then nothing is called.
    state->context->perform([state, found] { deliver(state, state->handler.lock(), found); });
}

} // namespace

QMEntryObserver::QMEntryObserver(ManagedObjectContext* context, std::weak_ptr<QMEntryChangeHandler> handler)
    : m_state(std::make_shared<State>())
{
    // The state has to be filled before the first registration below, since a notification may
    // arrive on another thread as soon as that is made.
    m_state->context = context;
    m_state->handler = std::move(handler);
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    // The blocks use `this`: the destructor removes the registrations, and
    // removal waits for calls running on other threads.
    const auto target = [this](void (QMEntryObserver::*member)(const Notification&)) {
        return [this, member](const Notification& n) { (this->*member)(n); };
    };
    m_tokens.push_back(center.addObserver(platform::ManagedObjectContextObjectsDidChangeNotification, context, {},
        target(&QMEntryObserver::objectsDidChange)));
    // This registration and the two after it name no sender, so they receive postings from every
    // context; their targets do the filtering themselves.
    m_tokens.push_back(center.addObserver(
        QMEntryWillChangeJournalNotification, nullptr, {}, target(&QMEntryObserver::journalWillChange)));
    m_tokens.push_back(center.addObserver(QMAttachmentDidChangeIdentifierNotification, nullptr, {},
        target(&QMEntryObserver::attachmentDidChangeIdentifier)));
    m_tokens.push_back(center.addObserver(
        platform::ManagedObjectContextDidSaveNotification, nullptr, {}, target(&QMEntryObserver::contextDidSave)));
}

// Only the first entry is examined, and its context is the one observed. All entries should belong
// to that context, because change events of other contexts are discarded.
std::unique_ptr<QMEntryObserver> QMEntryObserver::observerForEntries(
    const QList<Entry*>& entries, std::weak_ptr<QMEntryChangeHandler> handler)
{
    if (entries.isEmpty() || !entries.first() || !entries.first()->managedObjectContext())
        return nullptr;
    auto observer = std::make_unique<QMEntryObserver>(entries.first()->managedObjectContext(), std::move(handler));
    {
        std::lock_guard lock(observer->m_state->mutex);
        observer->m_state->entries = entries;
    }
    observer->m_state->observesAllEntries = false;
    return observer;
}

// A null entry gives a null observer, through the check of the first element.
std::unique_ptr<QMEntryObserver> QMEntryObserver::observerForEntry(
    Entry* entry, std::weak_ptr<QMEntryChangeHandler> handler)
{
    return observerForEntries(QList<Entry*> { entry }, std::move(handler));
}

QMEntryObserver::~QMEntryObserver()
{
    // Each reset waits for running calls of its registration to return.
    for (platform::ObserverToken& token : m_tokens)
        token.reset();
}

bool QMEntryObserver::ignoreChanges() const
{
    return m_state->ignoreChanges;
}

// The flag is tested when an event arrives. A delivery queued before it was set still reaches the
// handler, because deliver does not look at it.
void QMEntryObserver::setIgnoreChanges(bool ignore)
{
    m_state->ignoreChanges = ignore;
}

// Holds one author at a time; a new call replaces the previous one.
void QMEntryObserver::skipChangesAuthoredBy(const QString& author)
{
    std::lock_guard lock(m_state->mutex);
    m_state->skippedAuthor = author;
}

std::shared_ptr<QMEntryChangeHandler> QMEntryObserver::handler() const
{
    return m_state->handler.lock();
}

QList<Entry*> QMEntryObserver::entries() const
{
    return m_state->entriesCopy();
}

bool QMEntryObserver::observesAllEntries() const
{
    return m_state->observesAllEntries;
}

// Looks at the explicit list only, so an observer of all entries answers false. With two entries A
// and B watched, A is observed, but not as an exact match.
bool QMEntryObserver::isObserving(Entry* entry, bool exactMatch) const
{
    std::lock_guard lock(m_state->mutex);
    if (!m_state->entries.contains(entry))
        return false;
    return !exactMatch || m_state->entries.size() == 1;
}

// Calls the handler directly rather than through the context's queue: the notification comes
// before the move, and a queued call could run when the entry already has its new journal.
void QMEntryObserver::journalWillChange(const Notification& notification)
{
    if (m_state->ignoreChanges)
        return;
    // Only entries post this name, with themselves as the object.
    auto* entry = const_cast<Entry*>(static_cast<const Entry*>(notification.object));
    if (!isKindOf(entry, kEntryEntity) || !m_state->isWatched(entry))
        return;
    if (std::shared_ptr<QMEntryChangeHandler> handler = m_state->handler.lock();
        handler && handler->entryJournalWillChange)
        handler->entryJournalWillChange(entry);
}

void QMEntryObserver::attachmentDidChangeIdentifier(const Notification& notification)
{
    if (m_state->ignoreChanges)
        return;
    // Only attachments post this name, with themselves as the object.
    auto* attachment = const_cast<ManagedObject*>(static_cast<const ManagedObject*>(notification.object));
    if (!isKindOf(attachment, kAttachmentEntity) || notification.userInfo.isEmpty())
        return;
    // An attachment that belongs to no entry has nobody to report to and is dropped here.
    Entry* entry = attachment->objectForKey(kAttachmentEntryKey);
    if (!entry || !m_state->isWatched(entry))
        return;
    const QVariant previous = notification.userInfo.value(QMAttachmentOldIdentifierKey);
    // The previous identifier must really be a string; a missing or differently typed value drops
    // the event instead of passing on an empty identifier.
    if (previous.metaType() != QMetaType::fromType<QString>())
        return;
    if (std::shared_ptr<QMEntryChangeHandler> handler = m_state->handler.lock();
        handler && handler->entryAttachmentDidChangeIdentifier)
        handler->entryAttachmentDidChangeIdentifier(attachment, previous.toString());
}

// Collects the event's sets from the notification and leaves classifying and delivery to process.
// Both early returns come before any set is built, so a skipped event leaves no trace.
void QMEntryObserver::objectsDidChange(const Notification& notification)
{
    if (m_state->ignoreChanges || managedObjectContext(notification) != m_state->context)
        return;
    // Posted on the context's queue, while the author that made the change
    // is still set.
    if (m_state->isSkipped(*m_state->context))
        return;
    ChangeEvent event;
    event.inserted = entriesAmong(insertedManagedObjects(notification));
    event.updated = entriesAmong(updatedManagedObjects(notification));
    event.deleted = entriesAmong(deletedManagedObjects(notification));
    // Objects a merge removed are no longer registered: watched entries
    // are matched by ID.
    const QList<ManagedObjectID> deletedIDs = deletedObjectIDs(notification);
    for (Entry* entry : m_state->entriesCopy()) {
        if (deletedIDs.contains(entry->objectID()))
            event.deleted.insert(entry);
    }
    event.refreshed = entriesAmong(refreshedManagedObjects(notification));
    // Reads the entry's values for the current event when called, not now, so it is only
    // meaningful while this notification is being handled; process calls it before returning.
    event.changedFields = [](Entry* entry) { return entry->changedValuesForCurrentEvent().keys(); };
    process(m_state, event);
}

// Reacts to saves of the context with the sync engine's name, whichever context is observed.
// Neither ignoreChanges nor the skipped author is consulted, and the handler runs on the posting
// thread.
void QMEntryObserver::contextDidSave(const Notification& notification)
{
    ManagedObjectContext* sender = managedObjectContext(notification);
    if (!sender)
        return;

    if (contextName(*sender) != QMSyncEngineContextName)
        return;
    const QList<ManagedObjectID> saved = managedObjectIDsOfEntity(notification, kEntryEntity);
    QList<ManagedObjectID> reported;
    const QList<Entry*> watched = m_state->entriesCopy();
    if (watched.isEmpty()) {
        reported = saved;
    } else {
        // The saved objects belong to the sync engine's context and the watched ones to another,
        // so they are matched by ID and not by pointer. With entries 1, 2 and 3 saved and 2 and 5
        // watched, only the ID of 2 is reported.
        const QSet<ManagedObjectID> savedSet(saved.begin(), saved.end());
        for (Entry* entry : watched) {
            if (savedSet.contains(entry->objectID()))
                reported.append(entry->objectID());
        }
    }
    if (std::shared_ptr<QMEntryChangeHandler> handler = m_state->handler.lock();
        handler && handler->observedEntriesReceivedRemoteUpdate)
        handler->observedEntriesReceivedRemoteUpdate(reported);
}
