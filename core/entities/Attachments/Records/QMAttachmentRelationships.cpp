// Relationship setters and snapshot handling of attachments.

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/entities/Places/Records/QMLocation.h"

// The value may not belong to a context yet: assignLocation() passes a record it has just built.
void QMAttachment::setLocation(QMLocation* value)
{
    setPossiblyDetachedValue(value, QMAttachmentRelationships::location());
}

void QMAttachment::setThumbnail(QMPhotoThumbnail* value)
{
    setPossiblyDetachedValue(value, QMAttachmentRelationships::thumbnail());
}

// After the base class has done its part, the media source is emptied for whatever events are
// passed, so no earlier value outlives the snapshot change.
void QMAttachment::awakeFromSnapshotEvents(unsigned events)
{
    _QMAttachment::awakeFromSnapshotEvents(events);
    setPrimitiveMediaSource(QString());
}
