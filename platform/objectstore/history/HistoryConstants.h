#pragma once
// Names of the persistent-history layer: the remote-change notification, its
// user-information keys, and the history error codes.

#include "platform/foundation/QMError.h"

#include <QString>

namespace platform {

// Posted by a coordinator (the sender) on the default notification centre
// when another coordinator, in this process or another, committed to one of
// its stores opened with NSPersistentStoreRemoteChangeNotificationPostOptionKey.
// Posted on a thread of the coordinator's own; observers pick their queue.
inline const QString NSPersistentStoreRemoteChangeNotification
    = QStringLiteral("NSPersistentStoreRemoteChangeNotification");

// User information of the remote-change notification (and of a context's
// did-save notification): the store's history token after the change (a
// PersistentHistoryToken), the store's URL (QUrl) and UUID (NSStoreUUIDKey
// of StoreConstants.h, a string).
inline const QString NSPersistentHistoryTokenKey = QStringLiteral("historyToken");
inline const QString NSPersistentStoreURLKey = QStringLiteral("storeURL");

// Keys a history-fetch predicate may name (see PersistentHistoryTransaction).
inline const QString PersistentHistoryAuthorKey = QStringLiteral("author");
inline const QString PersistentHistoryBundleIDKey = QStringLiteral("bundleID");
inline const QString PersistentHistoryProcessIDKey = QStringLiteral("processID");
inline const QString PersistentHistoryContextNameKey = QStringLiteral("contextName");
inline const QString PersistentHistoryTimestampKey = QStringLiteral("timestamp");

enum PersistentHistoryErrorCode : int {
    // QMCocoaErrorDomain: the token is older than history that was deleted,
    // so the transactions after it can no longer be given completely.
    NSPersistentHistoryTokenExpiredError = 134301,
};

} // namespace platform

// The history's codes are codes of QMCocoaErrorDomain.
template <> inline constexpr bool QMErrorCodeBelongsTo<platform::PersistentHistoryErrorCode, QMCocoaErrorCode> = true;
