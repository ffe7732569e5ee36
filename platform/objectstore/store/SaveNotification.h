#pragma once
// The names of the will-save and did-save notifications of a context and the
// keys of the did-save notification's user information. They sit below the
// contexts because a recorded history transaction reads like a did-save
// (PersistentHistoryTransaction::objectIDNotification).

#include <QString>

namespace platform {

inline const QString ManagedObjectContextWillSaveNotification
    = QStringLiteral("NSManagedObjectContextWillSaveNotification");
inline const QString ManagedObjectContextDidSaveNotification
    = QStringLiteral("NSManagedObjectContextDidSaveNotification");
// User-information keys of the did-save notification: QVariantList of
// ManagedObjectID (permanent IDs).
inline const QString NSInsertedObjectsKey = QStringLiteral("inserted");
inline const QString NSUpdatedObjectsKey = QStringLiteral("updated");
inline const QString NSDeletedObjectsKey = QStringLiteral("deleted");

} // namespace platform
