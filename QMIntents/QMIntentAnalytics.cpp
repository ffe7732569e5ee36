#include "QMIntents/QMIntentAnalytics.h"

#include "QMCore/Analytics/QMEventTrackingManager.h"
#include "QMCore/Attachments/QMAttachment.h"
#include "QMCore/Attachments/QMAttachmentType.h"

void QMTrackIntentRun(const QString& intentIdentifier)
{
    QMEventTrackingManager::trackEvent(QStringLiteral("mac_intent_run"),
                                       { { QStringLiteral("intent_identifier"), intentIdentifier } });
}

void QMTrackEntryCreated(QMEntry&, const QString& initialContent)
{
    QMEventTrackingManager::trackEvent(QStringLiteral("mac_entry_create"),
                                       { { QStringLiteral("source"), QMCurrentEventOrigin::resolvedEventOrigin() },
                                         { QStringLiteral("initial_content"), initialContent } });
}

void QMTrackAttachmentAdded(QMAttachment& attachment, const QString& attachmentSource)
{
    QMEventTrackingManager::trackEvent(
        QStringLiteral("mac_attachment_add"),
        { { QStringLiteral("attachment_type"), QMAttachmentTypes::stringDescription(attachment.attachmentType()) },
          { QStringLiteral("attachment_source"), attachmentSource } });
}
