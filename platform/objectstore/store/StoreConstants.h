#pragma once
// Names shared by the store coordinator and its callers: the store type,
// option and metadata keys, and the errors the system tests for by code.

#include "platform_objectstore_export.h"
#include "platform/foundation/QMError.h"
#include "platform/objectstore/model/VersionHash.h"

#include <QString>

namespace platform {

// The only store type: rows in one SQLite file.
inline const QString SQLiteStoreType = QStringLiteral("SQLite");

// A store path starting with this prefix is kept in memory only.
inline const QString InMemoryStorePathPrefix = QStringLiteral("/dev/null/");

// Options of addPersistentStore (values are Booleans).
inline const QString NSReadOnlyPersistentStoreOption = QStringLiteral("NSReadOnlyPersistentStoreOption");
inline const QString NSMigratePersistentStoresAutomaticallyOption
    = QStringLiteral("NSMigratePersistentStoresAutomaticallyOption");
inline const QString NSInferMappingModelAutomaticallyOption = QStringLiteral("NSInferMappingModelAutomaticallyOption");
inline const QString NSPersistentHistoryTrackingKey = QStringLiteral("NSPersistentHistoryTrackingKey");
inline const QString NSPersistentStoreRemoteChangeNotificationPostOptionKey
    = QStringLiteral("NSPersistentStoreRemoteChangeNotificationPostOptionKey");

// Z_VERSION of the one Z_METADATA row.
inline constexpr int kMetadataVersion = 1;

// Metadata keys the store maintains itself; setMetadata cannot change them
// (the two model-hash keys are in model/VersionHash.h).
inline const QString NSStoreTypeKey = QStringLiteral("NSStoreType");
inline const QString NSStoreUUIDKey = QStringLiteral("NSStoreUUID");

// Error codes of QMCocoaErrorDomain raised by the store layer.
enum PersistentStoreErrorCode : int {
    // An update or delete met a row changed or deleted since it was read.
    NSManagedObjectMergeError = 133020,
    // The file is not a store of this type.
    NSPersistentStoreInvalidTypeError = 134000,
    // An operation on a store that is not added to this coordinator, or a
    // request naming no store while several are added.
    NSPersistentStoreIncompatibleSchemaError = 134020,
    // A write to a read-only store, or to a store whose file was moved,
    // removed or replaced while it was open (then the user information
    // holds StoreFileVanishedKey).
    NSPersistentStoreSaveError = 134030,
    // The store could not be opened.
    NSPersistentStoreOpenError = 134080,
    // Another connection (of this process or another) kept the store locked
    // past the busy timeout: the store is in use, not damaged.
    NSPersistentStoreTimeoutError = 134090,
    // The store was written with another model version.
    NSPersistentStoreIncompatibleVersionHashError = 134100,
    // Migration was asked for but could not be done.
    NSMigrationError = 134110,
    // An object ID names no row of the store.
    NSManagedObjectReferentialIntegrityError = 133000,
};

// True in the user information of a write refused because the file at the
// store's path is no longer the file the store opened: written on, the
// open file would take the changes with it into nowhere.
inline const QString StoreFileVanishedKey = QStringLiteral("QMStoreFileVanished");

// User-information keys of NSManagedObjectMergeError: a list of
// ManagedObjectID (as QVariant) under ConflictingObjectIDsKey and, parallel
// to it, each row's current RowSnapshot (as QVariant; invalid when the row is
// gone) under ConflictingSnapshotsKey.
inline const QString ConflictingObjectIDsKey = QStringLiteral("conflictingObjectIDs");
inline const QString ConflictingSnapshotsKey = QStringLiteral("conflictingSnapshots");

// A QMCocoaErrorDomain error with a message.
PLATFORM_OBJECTSTORE_EXPORT QMError persistentStoreError(int code, const QString& message, const QString& path = {});

// NSPersistentStoreTimeoutError for the store at `path`, wrapping the SQLite
// failure `underlying`, when that failure is a busy or locked database;
// otherwise `underlying` itself.
PLATFORM_OBJECTSTORE_EXPORT QMError busyStoreErrorOr(const QMError& underlying, const QString& path);

} // namespace platform

// The store layer's codes are codes of QMCocoaErrorDomain.
template <> inline constexpr bool QMErrorCodeBelongsTo<platform::PersistentStoreErrorCode, QMCocoaErrorCode> = true;
