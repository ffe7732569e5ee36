#pragma once
// Changes written straight to the store by predicate, bypassing contexts:
// loaded objects keep their values until refreshed.

#include "platform/objectstore/predicate/Predicate.h"
#include "platform/objectstore/value/ManagedObjectID.h"

#include <QHash>
#include <QList>

#include <memory>
#include <optional>

namespace platform {

class PersistentStore;

struct BatchUpdateRequest {
    QString entityName;
    bool includesSubentities = true;
    std::optional<Predicate> predicate;
    // Attribute name -> new value (null clears it).
    QHash<QString, QVariant> propertiesToUpdate;
    bool returnsObjectIDs = false;
    std::shared_ptr<PersistentStore> store;
};

struct BatchDeleteRequest {
    QString entityName;
    bool includesSubentities = true;
    std::optional<Predicate> predicate;
    bool returnsObjectIDs = false;
    std::shared_ptr<PersistentStore> store;
};

struct BatchResult {
    qint64 count = 0;
    // When asked for: the rows changed or deleted.
    QList<ManagedObjectID> objectIDs;
};

} // namespace platform
