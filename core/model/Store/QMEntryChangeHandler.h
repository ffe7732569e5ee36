#pragma once
// What an entry observer tells its handler. Every operation is optional: an
// empty slot is an operation the handler does not implement, and the
// observer skips it (and, for entryWasRefreshed and entriesWereRefreshed,
// changes how it reports refreshed entries; see QMEntryObserver.h).
//
// Entries and attachments are the observed context's managed objects (of
// the "Entry" and "Attachment" entities) and are used on its queue.

#include "platform/objectstore/context/ManagedObject.h"

#include <QList>
#include <QStringList>

#include <functional>

class QMEntryChangeHandler {
public:
    using Entry = platform::ManagedObject;

    std::function<void(Entry* entry)> entryWasInserted;
    std::function<void(Entry* entry)> entryWasDeleted;
    // `changedFields` is never empty.
    std::function<void(Entry* entry, const QStringList& changedFields)> entryWasChanged;
    std::function<void()> entriesWereDeleted;
    std::function<void()> entriesWereChanged;
    std::function<void()> entriesWereInserted;
    std::function<void(Entry* entry)> entryWasRefreshed;
    std::function<void()> entriesWereRefreshed;
    std::function<void(Entry* entry)> entryJournalWillChange;
    // The attachment (its new identifier is on it) and the previous identifier.
    std::function<void(platform::ManagedObject* attachment, const QString& previousIdentifier)>
        entryAttachmentDidChangeIdentifier;
    std::function<void(const QList<platform::ManagedObjectID>& entryIDs)> observedEntriesReceivedRemoteUpdate;
};
