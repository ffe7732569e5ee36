// Reporting an attachment import as "mac_attachment_import" with its "attachment_type" and
// "status".
#include "core/entities/Attachments/Import/QMAttachmentImportTracking.h"

#include "core/model/UsageEvents/QMPathlogEvent.h"
#include "core/model/UsageEvents/QMUsageEvents.h"

void QMTrackAttachmentImport(QMAttachmentType type, bool succeeded)
{
    const QMPathlogEvent event
        = QMPathlogEvent::attachmentImport(QMAttachmentTypes::stringDescription(type), succeeded);
    QMUsageEvents::trackEvent(event.name, *event.properties);
}
