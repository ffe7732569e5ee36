#pragma once
// A context that is never saved: what is inserted or changed in it lives
// only in memory, over the store it reads through its coordinator. Saving
// it logs "DO NOT call save on a QMScratchManagedObjectContext. This will
// do nothing." and reports success, so code that saves whatever context it
// is handed never writes an overlay into the store.

#include "qmcoreentities_export.h"
#include "core/model/Store/QMManagedObjectContext.h"

class QMCOREENTITIES_EXPORT QMScratchManagedObjectContext : public QMManagedObjectContext {
public:
    explicit QMScratchManagedObjectContext(platform::ManagedObjectContextConcurrencyType type);
    ~QMScratchManagedObjectContext();
    QMScratchManagedObjectContext(const QMScratchManagedObjectContext&) = delete;
    QMScratchManagedObjectContext& operator=(const QMScratchManagedObjectContext&) = delete;
};
