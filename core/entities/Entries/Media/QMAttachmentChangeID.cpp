// When a saved attachment makes its entry "changed" for sync.

#include "core/entities/Attachments/Records/QMAttachment.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/Store/QMContextMarks.h"

#include <QStringList>

namespace {

// Keys the system itself maintains; changing them is no edit the server
// needs to hear about.
const QStringList& attachmentBookkeepingKeys()
{
    static const QStringList keys { QMAttachmentAttributes::appleLocalIdentifier(), QMAttachmentAttributes::hasData(),
        QMAttachmentAttributes::lastMediaMatchAttemptDate(),
        QMAttachmentAttributes::lastAppleIdentifierUpdateErrorDate(), QMAttachmentAttributes::orderInEntry() };
    return keys;
}

} // namespace

// Runs from willSave for an attachment about to be saved. The bookkeeping keys are taken out of
// the changed ones, and only what remains can count: changes to hasData and orderInEntry leave
// nothing and give false, while md5 and hasData leave md5 and go on to the last check.
bool QMAttachment::needsChangeIDUpdate()
{
    platform::ManagedObjectContext* context = managedObjectContext();
    if (!context || makesAutomatedChanges(*context))
        return false;
    if (isDeleted())
        return false;
    if (md5().isEmpty())
        return false;
    QMEntry* owner = entry();
    if (!owner)
        return false;
    QStringList remaining;
    for (const QString& key : changedKeys()) {
        if (!attachmentBookkeepingKeys().contains(key))
            remaining.append(key);
    }
    if (remaining.isEmpty())
        return false;
    // A changeID already changed and still unsaved covers this attachment too, so several
    // attachments of one entry do not each replace it.
    if (owner->hasChangedValueForKey(QMEntryAttributes::changeID()))
        return false;
    QMLogInfo("ChangeID update needed for %@ because of changed keys on attachment %@: %@", owner->uuid(), identifier(),
        remaining.join(QStringLiteral(", ")));
    return true;
}

void QMAttachment::willSave()
{
    // entry() needs no null check here because needsChangeIDUpdate() returns true only after
    // finding an entry.
    if (needsChangeIDUpdate())
        entry()->updateChangeID();
    _QMAttachment::willSave();
}
