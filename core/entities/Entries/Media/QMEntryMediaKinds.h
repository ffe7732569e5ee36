#pragma once
// One entry's attachments by kind (photos, audios, videos, PDFs): the sets,
// their counts, their order in the entry and the attachment with an
// identifier. Call on the queue of the entry's context. QMEntry's members of
// the same names forward here.

#include "qmcoreentities_export.h"

#include <QList>
#include <QSet>
#include <QString>

class QMAttachment;
class QMAudio;
class QMEntry;
class QMPDFAttachment;
class QMPhoto;
class QMVideo;

class QMCOREENTITIES_EXPORT QMEntryMediaKinds {
public:
    QMEntryMediaKinds() = delete;

    // The first attachment of the entry with `identifier`, or null.
    static QMAttachment* attachmentWithIdentifier(QMEntry& entry, const QString& identifier);

    static QSet<QMPhoto*> photos(QMEntry& entry);
    static QSet<QMAudio*> audios(QMEntry& entry);
    static QSet<QMVideo*> videos(QMEntry& entry);
    static QSet<QMPDFAttachment*> pdfAttachments(QMEntry& entry);

    // Each replaces the entry's attachments of its kind: those of the kind
    // not in the set leave the entry, those in it join.
    static void setPhotos(QMEntry& entry, const QSet<QMPhoto*>& photos);
    static void setAudios(QMEntry& entry, const QSet<QMAudio*>& audios);
    static void setVideos(QMEntry& entry, const QSet<QMVideo*>& videos);
    static void setPdfAttachments(QMEntry& entry, const QSet<QMPDFAttachment*>& pdfAttachments);

    static bool hasPhotos(QMEntry& entry);
    static bool hasVideosOrPhotos(QMEntry& entry);
    // Photos, videos or PDFs.
    static bool hasVisualMedia(QMEntry& entry);
    static qsizetype videosAndPhotosCount(QMEntry& entry);
    static qsizetype visualMediaCount(QMEntry& entry);

    // Sorted by orderInEntry (ties in no defined order); the first of them,
    // or null.
    static QList<QMPhoto*> orderedPhotos(QMEntry& entry);
    static QList<QMVideo*> orderedVideos(QMEntry& entry);
    static QList<QMAttachment*> orderedVideosAndPhotos(QMEntry& entry);
    static QList<QMAttachment*> orderedVisualMediaAttachments(QMEntry& entry);
    static QMPhoto* firstPhoto(QMEntry& entry);
    static QMVideo* firstVideo(QMEntry& entry);
};
