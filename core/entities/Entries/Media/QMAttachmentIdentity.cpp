// An attachment's identity: its moment URL, its sync identifier, and a new
// identifier with what follows from it (pending files, a download request,
// the announcement).

#include "core/entities/Attachments/Records/QMAttachment.h"

#include "core/entities/Attachments/QMAttachmentFileNames.h"
#include "core/entities/Entries/Media/QMPersistentMediaDownloadRequest.h"
#include "core/entities/Editor/Embedded/QMMomentURL.h"
#include "core/entities/Editor/Embedded/QMURLUtilities.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Types/QMUUID.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/model/SyncRecords/Stored/QMRemoteMoment.h"

#include "platform/foundation/Notifications/NotificationCenter.h"

#include <QFile>
#include <QFileInfo>

QUrl QMAttachment::momentURLWithIdentifier(const QString& identifier, const QString& momentType)
{
    // Percent-encoded, so an identifier of any text stays one component and
    // readers get it back unchanged; sub-delimiters such as the parentheses
    // of "(missing)" may stand as they are.
    const QByteArray keep = QByteArrayLiteral("!$&'()*+,;=");
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(identifier, keep));
    if (momentType == QLatin1String("image")) {
        const QUrl hosted(QMMomentURLScheme + QStringLiteral("://") + encoded, QUrl::StrictMode);
        if (hosted.isValid() && !hosted.host().isEmpty())
            return hosted;
        // A text no host can carry, such as "(missing)": the path form names
        // the same moment to every reader.
    }
    return QUrl(QMMomentURLScheme + QStringLiteral(":/") + QString::fromLatin1(QUrl::toPercentEncoding(momentType))
            + QLatin1Char('/') + encoded,
        QUrl::StrictMode);
}

std::optional<QMSyncAttachmentIdentifier> QMAttachment::syncIdentifier()
{
    QMEntry* owner = entry();
    if (!owner)
        return std::nullopt;
    QMJournal* journal = owner->effectiveJournal();
    if (!journal || journal->syncJournalID().isEmpty() || owner->uuid().isEmpty() || identifier().isEmpty())
        return std::nullopt;
    return QMSyncAttachmentIdentifier { journal->syncJournalID(), owner->uuid(), identifier() };
}

void QMAttachment::generateNewIdentifier()
{
    const QString oldIdentifier = identifier();
    const QString newIdentifier = QMUUIDString();
    setIdentifier(newIdentifier);
    if (oldIdentifier.isEmpty())
        return;
    QMSyncEngineLogInfo("Attachment %@ moving to %@", oldIdentifier, newIdentifier);
    renamePendingMedia(oldIdentifier, newIdentifier);
    if (platform::ManagedObjectContext* context = managedObjectContext(); context && !hasDataValue()) {
        // The server still knows the file under the old identity; fetch it
        // for the new one.
        QMRemoteMoment* moment = QMRemoteMoment::remoteMomentWithIdentifier(oldIdentifier, *context);
        if (moment && !moment->fileMD5().isEmpty())
            QMPersistentMediaDownloadRequest::createPersistentRequestForAttachment(this, moment->fileMD5());
    }
    platform::NotificationCenter::defaultCenter().post(QMAttachmentDidChangeIdentifierNotification,
        static_cast<const platform::ManagedObject*>(this),
        { { QMAttachmentOldIdentifierKey, oldIdentifier }, { QMAttachmentNewIdentifierKey, newIdentifier } });
}

void QMAttachment::renamePendingMedia(const QString& from, const QString& to)
{
    const std::optional<QUrl> folder = QMURLUtilities::pendingMediaURL(managedObjectContext());
    // No folder: nothing was ever left to wait there.
    if (!folder || from.isEmpty() || !QFileInfo(folder->toLocalFile()).isDir())
        return;
    const QMResult<QList<QUrl>> listed = QMPendingMediaFiles(*folder, from);
    if (!listed) {
        QMLogWarn("Unable to rename pending media: %@", listed.error().description());
        return;
    }
    for (const QUrl& file : *listed) {
        const QFileInfo info(file.toLocalFile());
        const QUrl target = QMAttachmentFileURL(*folder, to, info.suffix());
        if (target.isEmpty()) {
            QMLogWarn("Unable to rename pending media: %@", QStringLiteral("no file name for identifier ") + to);
            return;
        }
        const QString targetName = QFileInfo(target.toLocalFile()).fileName();
        QMLogInfo("Renaming pending media %@ to %@", info.fileName(), targetName);
        QFile source(info.filePath());
        if (!source.rename(target.toLocalFile())) {
            QMLogWarn("Unable to rename pending media: %@", source.errorString());
            return;
        }
    }
}
