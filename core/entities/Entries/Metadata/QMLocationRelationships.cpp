// QMLocation::updateAllRelationshipsFromOldLocation: moving what points at
// one location to another.

#include "core/entities/Places/Records/QMLocation.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/EntryContext/QMVisit.h"
#include "core/model/SyncRecords/QMModelBatchUpdater.h"

namespace {

// Up to this many objects are moved at once on the caller's queue.
constexpr qsizetype kDirectRelationshipMoveLimit = 11;

} // namespace

void QMLocation::updateAllRelationshipsFromOldLocation(QMLocation* oldLocation)
{
    QList<platform::ManagedObject*> pointing;
    if (oldLocation) {
        for (QMEntry* entry : oldLocation->entries())
            pointing.append(entry);
        for (QMVisit* visit : oldLocation->visits())
            pointing.append(visit);
        if (QMAttachment* photo = oldLocation->attachment())
            pointing.append(photo);
    }
    // Entries, visits and attachments all name their place "location".
    const QString& key = QMEntryRelationships::location();
    if (pointing.size() < kDirectRelationshipMoveLimit || isInserted()) {
        const QVariant value = QVariant::fromValue<platform::ManagedObject*>(this);
        for (platform::ManagedObject* object : pointing)
            QMManagedObject::setValueUsingAccessor(object, value, key);
        return;
    }
    QMModelBatchUpdater::initWithObjects(pointing, key, this)->performBatchUpdates();
}
