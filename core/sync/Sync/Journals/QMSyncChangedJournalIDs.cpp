// The sync journal identifiers a save touches, from inserted, updated and deleted journals and
// tombstones.
#include "core/sync/Sync/Journals/QMSyncChangedJournalIDs.h"

#include "core/entities/Journals/QMJournal.h"
#include "core/model/Store/QMChangeNotification.h"
#include "core/entities/Journals/QMJournalTombstone.h"

namespace {

// Gathers the sync identifiers of the journals and tombstones named in a save notification. Each
// object ID is looked up in the saving context, and the helper here turns the object found into an
// identifier, or an empty string for null or another entity, which the caller drops.
QString syncJournalIDOf(platform::ManagedObject* object)
{
    if (auto* journal = dynamic_cast<QMJournal*>(object))
        return journal->syncJournalID();
    if (auto* tombstone = dynamic_cast<QMJournalTombstone*>(object))
        return tombstone->syncJournalID();
    return {};
}

} // namespace

QStringList QMSyncChangedJournalIDs(const platform::Notification& notification)
{
    QStringList journalIDs;
    platform::ManagedObjectContext* context = managedObjectContext(notification);
    if (!context)
        return journalIDs;
    for (const auto& ids :
        { insertedObjectIDs(notification), updatedObjectIDs(notification), deletedObjectIDs(notification) }) {
        for (const platform::ManagedObjectID& id : ids) {
            // The lookup does not fetch: an ID the context has not registered yields null, which
            // ends as an empty string and adds nothing.
            const QString journalID = syncJournalIDOf(context->objectRegisteredForID(id));
            if (!journalID.isEmpty())
                journalIDs.append(journalID);
        }
    }
    return journalIDs;
}
