// Reporting an attachment import as "mac_attachment_import" with its "attachment_type" and
// "status".
#include "QMCore/Attachments/Import/QMAttachmentImportTracking.h"

#include "QMCore/UsageEvents/QMPathlogEvent.h"
#include "QMCore/UsageEvents/QMUsageEvents.h"

void QMTrackAttachmentImport(QMAttachmentType type, bool succeeded)
{
    const QMPathlogEvent event
        = QMPathlogEvent::attachmentImport(QMAttachmentTypes::stringDescription(type), succeeded);
    QMUsageEvents::trackEvent(event.name, *event.properties);
}
