/*
 * Builds the event's name and both properties in place and hands them to the tracker, for
 * successes and failures alike.
 */
#include "QMCore/Attachments/QMAttachmentImportTracking.h"

#include "QMCore/UsageEvents/QMUsageEvents.h"

void QMTrackAttachmentImport(QMAttachmentType type, bool succeeded)
{
    QMUsageEvents::trackEvent(QStringLiteral("mac_attachment_import"),
        { { QStringLiteral("attachment_type"), QMAttachmentTypes::stringDescription(type) },
            { QStringLiteral("status"), succeeded ? QStringLiteral("success") : QStringLiteral("failed") } });
}
