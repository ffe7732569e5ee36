#pragma once
// Keeps the list of every journal of one context and tells a weakly held
// handler when journals of that context change or are saved.
//
// Change events are the context's objects-did-change notifications (posted
// on the thread of the change); while ignoreChanges is true they are
// dropped, and the list is not refreshed either. Saves are the context's
// did-save notifications, reported whatever ignoreChanges says. The handler
// is told before the list is re-fetched: inside journalsChanged an inserted
// or deleted journal is not yet reflected in journals().
//
// The observed context must outlive the observer. Destroy the observer on
// any thread; it stops observing at once.

#include "qmcoreentities_export.h"
#include "core/entities/Journals/QMJournal.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// What a journals observer calls. journalsChanged is the one a handler is
// expected to fill; an empty journalsSaved is an operation the handler does
// not implement, and it is not called.
class QMJournalsChangeHandler {
public:
    std::function<void()> journalsChanged;
    std::function<void()> journalsSaved;
};

class QMCOREENTITIES_EXPORT QMJournalsObserver {
public:
    // Registers for the context's notifications, then fetches the journals
    // on the context's queue (waiting for it), so any thread may create it.
    QMJournalsObserver(platform::ManagedObjectContext& context, std::weak_ptr<QMJournalsChangeHandler> handler);
    virtual ~QMJournalsObserver();
    QMJournalsObserver(const QMJournalsObserver&) = delete;
    QMJournalsObserver& operator=(const QMJournalsObserver&) = delete;

    virtual bool ignoreChanges() const;
    virtual void setIgnoreChanges(bool ignore);

    virtual std::shared_ptr<QMJournalsChangeHandler> handler() const;
    virtual void setHandler(std::weak_ptr<QMJournalsChangeHandler> handler);

    // Every journal of the context in fetch order; use on the context's
    // queue.
    virtual QList<QMJournal*> journals() const;
    virtual void setJournals(const QList<QMJournal*>& journals);

    platform::ManagedObjectContext& context() const { return m_context; }

    // Replaces journals() with a fresh fetch, on the context's queue
    // (waiting). A failed fetch is logged ("Unable to fetch journals in
    // QMJournalObserver: …") and keeps the previous list.
    virtual void fetchJournals();

    // Notification targets.
    virtual void objectsDidChange(const platform::Notification& notification);
    virtual void contextDidSave(const platform::Notification& notification);

protected:
    // Registers objectsDidChange and contextDidSave for this context's
    // notifications; called once by the constructor.
    void startObserving();

private:
    std::atomic<bool> m_ignoreChanges { false };
    mutable std::mutex m_mutex;
    std::weak_ptr<QMJournalsChangeHandler> m_handler; // guarded by m_mutex
    QList<QMJournal*> m_journals; // guarded by m_mutex
    platform::ManagedObjectContext& m_context;
    std::vector<platform::ObserverToken> m_tokens;
};
