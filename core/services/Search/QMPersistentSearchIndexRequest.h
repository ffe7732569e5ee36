#pragma once
// A stored "PersistentSearchIndexRequest" record: one change the search
// maintainer could not write to the index when it happened. "update" records
// name the object by the text of its URI, "delete" records by the value its
// index row was written with (entry uuid, tag, journal or place name,
// attachment identifier).

#include "qmcoreservices_export.h"
#include "_QMPersistentSearchIndexRequest.h"

#include "platform/objectstore/value/ManagedObjectID.h"

namespace platform {
class PersistentStoreCoordinator;
}

#include <QString>

#include <optional>

inline const QString QMPersistentSearchIndexRequestOperationUpdate = QStringLiteral("update");
inline const QString QMPersistentSearchIndexRequestOperationDelete = QStringLiteral("delete");

class QMCORESERVICES_EXPORT QMPersistentSearchIndexRequest : public _QMPersistentSearchIndexRequest {
public:
    // The object an "update" record names: nothing without context,
    // coordinator or identifier, for a text that is no valid URL, or when the
    // coordinator does not know the URI.
    std::optional<platform::ManagedObjectID> identifierAsManagedObjectID();
    // The same for an identifier read without the record.
    static std::optional<platform::ManagedObjectID> managedObjectIDOfIdentifier(
        const platform::PersistentStoreCoordinator& coordinator, const QString& identifier);
};
