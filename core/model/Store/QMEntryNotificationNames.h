#pragma once
// Notifications about entries and attachments that the entity code posts on
// the default centre and the entry observer follows.

#include <QString>

// Posted by an entry (the notification's object, a ManagedObject*) right
// before it moves to another journal, on the entry's context queue.
inline const QString QMEntryWillChangeJournalNotification = QStringLiteral("QMEntryWillChangeJournalNotification");
// Posted by an attachment (the object, a ManagedObject*) that received a new
// identifier; the previous one is under QMAttachmentOldIdentifierKey, the
// new one under QMAttachmentNewIdentifierKey.
inline const QString QMAttachmentDidChangeIdentifierNotification = QStringLiteral("QMAttachmentDidChangeIdentifier");
inline const QString QMAttachmentOldIdentifierKey = QStringLiteral("QMAttachmentOldIdentifier");
inline const QString QMAttachmentNewIdentifierKey = QStringLiteral("QMAttachmentNewIdentifier");
// Posted by a photo (the object, a QMPhoto*) right before it is deleted, on
// the photo's context queue; the image cache drops the photo's images.
inline const QString QMPhotoWillDeleteNotification = QStringLiteral("QMPhotoWillDeleteNotification");

// The name of the sync engine's private context (see contextName()).
inline const QString QMSyncEngineContextName = QStringLiteral("quillmark.syncEngineContext");
