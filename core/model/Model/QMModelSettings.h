#pragma once
// Whether deleting entries and journals must leave a tombstone for the sync
// service.

#include "qmcoremodel_export.h"

namespace platform {
class ManagedObjectContext;
}

class QMCOREMODEL_EXPORT QMModelSettings {
public:
    QMModelSettings() = delete;

    // True unless the user has opted out of sync, as the store's sync
    // settings record says; read afresh on every call, on the context's
    // queue. A store without that record yet (its settings not migrated)
    // answers from the preference. The entity operations that create entry
    // and journal tombstones create none while it is false.
    static bool modelsShouldCreateTombstones(platform::ManagedObjectContext& context);

    // The preference alone, for code with no store at hand.
    static bool modelsShouldCreateTombstones();
};
