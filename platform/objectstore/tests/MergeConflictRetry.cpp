// Saving with the "property-level, in-memory wins" policy while other writers change the same rows.
#include "MergeConflictRetry.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

#include <algorithm>

namespace platform {

QMStatus saveMergingConflicts(ManagedObjectContext& context, int maximumAttempts)
{
    QMStatus saved;
    for (int attempt = 0; attempt < std::max(1, maximumAttempts); ++attempt) {
        saved = context.save();
        if (saved || saved.error().domain() != QMCocoaErrorDomain || saved.error().code() != NSManagedObjectMergeError)
            return saved;
        const QVariantList ids = saved.error().userInfo().value(ConflictingObjectIDsKey).toList();
        const QVariantList snapshots = saved.error().userInfo().value(ConflictingSnapshotsKey).toList();
        for (qsizetype i = 0; i < ids.size(); ++i) {
            ManagedObject* object = context.objectRegisteredForID(ids.at(i).value<ManagedObjectID>());
            if (!object)
                continue;
            const bool gone = i >= snapshots.size() || !snapshots.at(i).isValid();
            if (gone && object->isDeleted())
                context.refreshObject(object, false); // deleted on both sides
            else if (gone)
                return saved; // changed here, deleted there: nothing to merge into
            else
                context.refreshObject(object, true);
        }
    }
    return saved;
}

} // namespace platform
