#pragma once
// The media embedded in one entry's body (moment URLs in its markdown) and
// the attachments they name. Call on the queue of the entry's context.
// QMEntry's members of the same names forward here.

#include "qmcoreentities_export.h"

#include <QList>
#include <QStringList>

class QMAttachment;
class QMAudio;
class QMEntry;
class QMPhoto;

class QMCOREENTITIES_EXPORT QMEntryEmbeddedMedia {
public:
    QMEntryEmbeddedMedia() = delete;

    // In order of first appearance in markdownText, each once: the entry's
    // own attachment with the moment identifier, else any of the context
    // with the moment URL; unresolved embeds are skipped.
    static QList<QMAttachment*> embeddedAttachments(QMEntry& entry);
    static QStringList embeddedAttachmentIDs(QMEntry& entry);
    static QList<QMPhoto*> embeddedPhotos(QMEntry& entry);
    static QList<QMAudio*> embeddedAudios(QMEntry& entry);

    // Distinct identifiers of the embeds, resolved or not.
    static QStringList embeddedAudioIDs(QMEntry& entry);
    static QStringList embeddedPhotoIDs(QMEntry& entry);

    // Whether the first image embed that resolves to a photo is at 0.
    static bool startsWithPhoto(QMEntry& entry);

    // orderInEntry 0, 1, ... for the entry's own embedded attachments in
    // text order; only changed values are written.
    static void updateAttachmentOrdering(QMEntry& entry);

    // Embedded attachments without an entry get this one.
    static void attachAllEmbeddedAttachments(QMEntry& entry);

    // Attachments the markdown does not show lose their entry (not deleted).
    static void removeAllNonEmbeddedAttachments(QMEntry& entry);
    static void removeAndAttachEmbeddedObjectsAsNeeded(QMEntry& entry);
};
