// A history transaction as a did-save notification of object IDs with its token, and its values by
// key for predicates.
#include "platform/objectstore/history/PersistentHistoryTransaction.h"

#include "platform/objectstore/history/HistoryConstants.h"
#include "platform/objectstore/store/SaveNotification.h"

namespace platform {

// Turns a recorded transaction into the notification a save would post, and gives predicates
// access to its fields. The changes are sorted by type into three lists of object IDs in their
// recorded order, and the token goes along so that a receiver knows how far it has read. The three
// lists are present even when empty, and no sender is named.
Notification PersistentHistoryTransaction::objectIDNotification() const
{
    QVariantList inserted;
    QVariantList updated;
    QVariantList deleted;
    for (const PersistentHistoryChange& change : changes) {
        const QVariant id = QVariant::fromValue(change.changedObjectID);
        switch (change.changeType) {
        case PersistentHistoryChangeType::Insert:
            inserted.append(id);
            break;
        case PersistentHistoryChangeType::Update:
            updated.append(id);
            break;
        case PersistentHistoryChangeType::Delete:
            deleted.append(id);
            break;
        }
    }
    return Notification { ManagedObjectContextDidSaveNotification, nullptr,
        { { NSInsertedObjectsKey, inserted }, { NSUpdatedObjectsKey, updated }, { NSDeletedObjectsKey, deleted },
            { NSPersistentHistoryTokenKey, QVariant::fromValue(token) } } };
}

// Compares the key with the known names one by one. Any other key, the token and the changes
// included, gives an invalid variant instead of an error.
SubjectValue PersistentHistoryTransaction::valueForKey(const QString& key) const
{
    if (key == PersistentHistoryAuthorKey)
        return QVariant(author);
    if (key == PersistentHistoryBundleIDKey)
        return QVariant(bundleID);
    if (key == PersistentHistoryProcessIDKey)
        return QVariant(processID);
    if (key == PersistentHistoryContextNameKey)
        return QVariant(contextName);
    if (key == PersistentHistoryTimestampKey)
        return QVariant(timestamp);
    return QVariant();
}

} // namespace platform
