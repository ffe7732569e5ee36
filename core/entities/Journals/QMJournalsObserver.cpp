// Observing a context's journals: the kept list, and telling a weakly held handler of changes and
// saves.
#include "core/entities/Journals/QMJournalsObserver.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/model/ManagedObjects/QMObjectsAs.h"
#include "core/model/Store/QMChangeNotification.h"

namespace {

// Whether any ID names a journal. IDs are used rather than objects because
// objects a merge deleted are no longer registered when the notification is
// posted.
bool holdsJournal(const platform::ManagedObjectContext& context, const QList<platform::ManagedObjectID>& ids)
{
    // An empty list names no journal, and the search ends at the first match.
    for (const platform::ManagedObjectID& id : ids) {
        if (QMEntityIsKindOf(&context, id.entityName(), QMJournal::entityName()))
            return true;
    }
    return false;
}

} // namespace

QMJournalsObserver::QMJournalsObserver(
    platform::ManagedObjectContext& context, std::weak_ptr<QMJournalsChangeHandler> handler)
    : m_handler(std::move(handler))
    , m_context(context)
{
    // Observation starts before the first fetch, so a change made between the two steps is not
    // missed. As this runs in a constructor, the fetchJournals of this class is called even when a
    // subclass overrides it.
    startObserving();
    fetchJournals();
}

QMJournalsObserver::~QMJournalsObserver()
{
    // Removal waits for calls running on other threads, so no call reaches
    // a destroyed observer.
    for (platform::ObserverToken& token : m_tokens)
        token.reset();
}

void QMJournalsObserver::startObserving()
{
    // Both callbacks capture a bare `this`, so the tokens must be reset before the observer's
    // members go away, which the destructor does.
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    m_tokens.push_back(center.addObserver(platform::ManagedObjectContextObjectsDidChangeNotification, &m_context, {},
        [this](const platform::Notification& n) { objectsDidChange(n); }));
    m_tokens.push_back(center.addObserver(platform::ManagedObjectContextDidSaveNotification, &m_context, {},
        [this](const platform::Notification& n) { contextDidSave(n); }));
}

bool QMJournalsObserver::ignoreChanges() const
{
    return m_ignoreChanges;
}

void QMJournalsObserver::setIgnoreChanges(bool ignore)
{
    // Switching this back to false fetches nothing. Insertions and deletions dropped meanwhile
    // show up in journals() at the next fetchJournals call.
    m_ignoreChanges = ignore;
}

std::shared_ptr<QMJournalsChangeHandler> QMJournalsObserver::handler() const
{
    std::lock_guard lock(m_mutex);
    // The returned shared pointer keeps the handler alive during a callback, and the mutex is
    // released on return. A callback can therefore call journals() or setHandler() without locking
    // the same non-recursive mutex twice.
    return m_handler.lock();
}

void QMJournalsObserver::setHandler(std::weak_ptr<QMJournalsChangeHandler> handler)
{
    std::lock_guard lock(m_mutex);
    m_handler = std::move(handler);
}

QList<QMJournal*> QMJournalsObserver::journals() const
{
    std::lock_guard lock(m_mutex);
    return m_journals;
}

void QMJournalsObserver::setJournals(const QList<QMJournal*>& journals)
{
    std::lock_guard lock(m_mutex);
    m_journals = journals;
}

void QMJournalsObserver::fetchJournals()
{
    m_context.performAndWait([this] {
        platform::FetchRequest request = QMJournal::fetchRequest();
        QMResult<platform::FetchRequestResult> result = m_context.executeFetchRequest(request);
        if (!result) {
            QMLogWarn("Unable to fetch journals in QMJournalObserver: %@", result.error().localizedDescription());
            return;
        }
        // The fetch runs without the mutex, which setJournals takes just for the swap, so readers
        // on other threads are not held up by a slow fetch.
        setJournals(objectsAs<QMJournal>(result->objects));
    });
}

void QMJournalsObserver::objectsDidChange(const platform::Notification& notification)
{
    if (ignoreChanges())
        return;
    if (holdsJournal(m_context, managedObjectIDs(notification))) {
        if (std::shared_ptr<QMJournalsChangeHandler> listener = handler(); listener && listener->journalsChanged)
            listener->journalsChanged();
    }
    // Just insertions and deletions change which journals exist. An edit to a journal, such as a
    // new name, is reported above but needs no new list.
    if (holdsJournal(m_context, insertedObjectIDs(notification))
        || holdsJournal(m_context, deletedObjectIDs(notification)))
        fetchJournals();
}

void QMJournalsObserver::contextDidSave(const platform::Notification& notification)
{
    // Saves that touch no journal are not reported, and a save does not re-fetch the list.
    if (!holdsJournal(m_context, managedObjectIDs(notification)))
        return;
    if (std::shared_ptr<QMJournalsChangeHandler> listener = handler(); listener && listener->journalsSaved)
        listener->journalsSaved();
}
