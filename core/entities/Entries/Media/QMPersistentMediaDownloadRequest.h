#pragma once
// A stored "PersistentMediaDownloadRequest" record: the wish, kept across
// quits, to fetch the file of one attachment or of its thumbnail from the
// sync server. The sync engine turns each into a download and deletes it
// when the download ends. Every call runs on the queue of the context
// involved.

#include "qmcoreentities_export.h"
#include "_QMPersistentMediaDownloadRequest.h"

#include "core/entities/Attachments/QMNSMediaDownloadClientRequest.h"

#include <QList>
#include <QString>

class QMAttachment;
class QMEntry;
class QMPhotoThumbnail;

// mediaType values.
inline const QString QMPersistentMediaDownloadTypeAttachment = QStringLiteral("attachment");
inline const QString QMPersistentMediaDownloadTypeThumbnail = QStringLiteral("thumbnail");

class QMCOREENTITIES_EXPORT QMPersistentMediaDownloadRequest : public _QMPersistentMediaDownloadRequest {
public:
    // Every stored request. Those without remoteFileHash can never be
    // fetched: they are deleted (and the context saved if possible) instead
    // of returned. Empty for a failed fetch.
    static QList<QMPersistentMediaDownloadRequest*> allPersistentRequestsInContext(
        platform::ManagedObjectContext& context);
    // The first request for that moment; null for none.
    static QMPersistentMediaDownloadRequest* existingRequestForMomentID(
        const QString& momentID, platform::ManagedObjectContext& context);

    // A new "attachment" request in the attachment's context for the file
    // the server keeps under `remoteFileMD5`. Null when the attachment has
    // data, has no context, or no remote digest is known (logged).
    static QMPersistentMediaDownloadRequest* createPersistentRequestForAttachment(
        QMAttachment* attachment, const QString& remoteFileMD5);
    // The same with the file digest of the attachment's remote moment.
    static QMPersistentMediaDownloadRequest* persistentRequestForAttachment(QMAttachment* attachment);
    // A "thumbnail" request for a thumbnail without data whose remote moment
    // knows a thumbnail digest; null otherwise (an object inserted for it
    // without remoteFileHash goes at the next listing).
    static QMPersistentMediaDownloadRequest* persistentRequestForThumbnail(QMPhotoThumbnail* thumbnail);
    // Per attachment of the entry: its request, then its thumbnail's.
    static QList<QMPersistentMediaDownloadRequest*> createPersistentRequestsForEntry(QMEntry* entry);

    // The download of this request; any mediaType other than "thumbnail"
    // fetches the attachment's file.
    QMNSMediaDownloadClientRequest downloadClientRequest();
};
