#pragma once
// A stored "MigrationRecord": the name of a data-model migration that has
// completed on this store, and when it last did. At most one per name.

#include "qmcoreservices_export.h"
#include "_QMMigrationRecord.h"

#include "platform/foundation/QMError.h"

class QMCORESERVICES_EXPORT QMMigrationRecord : public _QMMigrationRecord {
public:
    // The record named `name`, or null; a failed fetch counts as none. Call
    // on the context's queue.
    static QMMigrationRecord* existingRecord(const QString& name, platform::ManagedObjectContext& context);

    // Creates or updates the record named `name` with runDate = now, then
    // saves the context. An empty name fails with
    // QMMigrationRecordError::emptyName and changes nothing; a save error is
    // returned. Call on the context's queue.
    static QMStatus createRecord(const QString& name, platform::ManagedObjectContext& context);

    // Deletes the record named `name`, if any; the caller saves. Call on the
    // context's queue.
    static void deleteRecord(const QString& name, platform::ManagedObjectContext& context);
};
