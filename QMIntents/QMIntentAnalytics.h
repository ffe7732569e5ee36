#pragma once
// The usage events the intent handlers record. The intent run is complete;
// the entry-created and attachment-added events carry their kind, source
// and origin but not yet the store totals (entry, journal, attachment and
// template counts) or the session counters of the analytics service.
// Stand-in until the analytics issue builds trackEntryCreated and
// trackAttachmentAdded in the core's event tracking manager.

#include <QString>

class QMAttachment;
class QMEntry;

// "mac_intent_run" with "intent_identifier".
void QMTrackIntentRun(const QString& intentIdentifier);
// "mac_entry_create" with "source" (the current event origin) and
// "initial_content" ("blank", "template", …).
void QMTrackEntryCreated(QMEntry& entry, const QString& initialContent);
// "mac_attachment_add" with "attachment_type" and "attachment_source".
void QMTrackAttachmentAdded(QMAttachment& attachment, const QString& attachmentSource);

inline const QString QMAttachmentSourceIntents = QStringLiteral("intents");
