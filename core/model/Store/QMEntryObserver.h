#pragma once
// Follows the entries a controller shows — one entry, a fixed list, or every
// entry of one context — and turns the context's change events into
// per-entry calls on a QMEntryChangeHandler, followed by summary calls. It
// also forwards an entry's coming move to another journal, an attachment's
// new identifier, and saves of the sync engine's context.
//
// Change events of the observed context come from two sources:
//  - the objects-did-change notification of that context, posted after it
//    merged changes saved elsewhere (refreshed and removed objects; an
//    entry's changed fields are its changedValues() keys). Removed entries
//    are recognised by ID among the watched ones only, since they are no
//    longer registered;
//  - its saves: the will-save notification records the saved values of the
//    entries about to change, the did-save notification then reports the
//    inserted, updated and deleted entries, with the fields whose saved
//    values differ. Changes made only by willSave callbacks carry no field
//    names.
// Entries are objects of the "Entry" entity (or a sub-entity); an entry lies
// in the trash when its "journal" has "isTrashJournal" true.
//
// Delivery of change events runs on the observed context's queue, queued
// with perform after the event was classified, so the handler is called
// after the change processing that posted the event has finished. Journal,
// attachment and sync-engine events are handled on the posting thread. The
// handler is held weakly: once it is gone every call is a no-op (deleted
// entries are still dropped from entries()).
//
// Destroy the observer on any thread; it stops observing at once.

#include "qmcoremodel_export.h"
#include "core/model/Store/QMEntryChangeHandler.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QList>

#include <memory>
#include <vector>

class QMCOREMODEL_EXPORT QMEntryObserver {
public:
    using Entry = platform::ManagedObject;

    // Watches every entry of `context`.
    QMEntryObserver(platform::ManagedObjectContext* context, std::weak_ptr<QMEntryChangeHandler> handler);
    // Watches `entries`, through the context of the first one. Null when the
    // list is empty or its first entry has no context.
    static std::unique_ptr<QMEntryObserver> observerForEntries(
        const QList<Entry*>& entries, std::weak_ptr<QMEntryChangeHandler> handler);
    static std::unique_ptr<QMEntryObserver> observerForEntry(Entry* entry, std::weak_ptr<QMEntryChangeHandler> handler);
    ~QMEntryObserver();
    QMEntryObserver(const QMEntryObserver&) = delete;
    QMEntryObserver& operator=(const QMEntryObserver&) = delete;

    // While true, change, journal and attachment events are dropped for good.
    bool ignoreChanges() const;
    void setIgnoreChanges(bool ignore);
    // The observed context's changes processed while its transaction author
    // is `author` are the owner's own and are not reported; every other
    // event, of the same moment included, still is. Empty: none skipped.
    void skipChangesAuthoredBy(const QString& author);

    std::shared_ptr<QMEntryChangeHandler> handler() const;
    // The watched entries; shrinks as they are deleted or trashed.
    QList<Entry*> entries() const;
    bool observesAllEntries() const;

    // Whether `entry` is among entries(); with exactMatch, also the only one.
    bool isObserving(Entry* entry, bool exactMatch) const;

    // Notification targets.
    void journalWillChange(const platform::Notification& notification);
    void attachmentDidChangeIdentifier(const platform::Notification& notification);
    void objectsDidChange(const platform::Notification& notification);
    void contextDidSave(const platform::Notification& notification);

    struct State;

private:
    std::shared_ptr<State> m_state;
    std::vector<platform::ObserverToken> m_tokens;
};
