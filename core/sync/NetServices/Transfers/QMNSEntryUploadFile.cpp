// The entry upload file's multipart body: the envelope, the plain or sealed content and the
// moments' thumbnails.
#include "core/sync/NetServices/Transfers/QMNSEntryUploadFile.h"

#include "core/model/SyncRecords/QMSyncLog.h"

// Builds the multipart body of one entry upload in a fixed order: envelope, entry content, then
// thumbnails in moment order. One encryption decision per body picks the content part's name and
// whether thumbnails are sealed. An error in any step returns at once and drops the parts added so
// far, whereas a thumbnail without bytes is merely skipped. The identifier check runs before a
// moment's identifier becomes part of a part name.
bool QMNSIsSafeMomentIdentifier(const QString& identifier)
{
    if (identifier.isEmpty())
        return false;
    for (QChar c : identifier) {
        // The ranges are ASCII only, so accented letters, quotes, slashes and line breaks all
        // fail: "A1-b" passes, "a_b" does not.
        const char16_t u = c.unicode();
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-';
        if (!ok)
            return false;
    }
    return true;
}

QMResult<QMNSEntryUploadBody> QMNSMakeEntryUploadBody(const QMNSUploadRevision& revision, const QString& entryID,
    const QString& journalID, QMNSEntryUploadEncryptor* encryptor, const QString& boundary)
{
    QMResult<QByteArray> envelope = revision.envelopeJSON();
    if (!envelope)
        return envelope.error();

    const std::shared_ptr<QMNSUploadEntry> entry = revision.entry();
    // Asked once and kept, so that the content and the thumbnails of one body cannot be treated
    // differently.
    const bool encrypted = encryptor && encryptor->isEncryptionConfiguredForJournalID(journalID);
    QMMultipartEncoder body = boundary.isEmpty() ? QMMultipartEncoder() : QMMultipartEncoder(boundary);
    if (QMStatus added = body.addDataPart(*envelope, QStringLiteral("envelope"), QStringLiteral("application/json"));
        !added)
        return added.error();
    // The boundary is read back from the encoder because an empty argument makes it draw its own,
    // and the request's header must name the one used here.
    if (!entry)
        return QMNSEntryUploadBody { body.bodyData(), body.boundaryIdentifier() };

    // An entry that cannot be serialised or encrypted fails the upload: an
    // envelope without its content would be accepted as the new revision.
    if (encrypted) {
        QMResult<QByteArray> sealed = encryptor->encryptedEntry(*entry, journalID);
        if (!sealed)
            return sealed.error();
        if (QMStatus added
            = body.addDataPart(*sealed, QStringLiteral("encrypted-content"), QStringLiteral("vnd/quillmark-encrypted"));
            !added)
            return added.error();
    } else {
        QMResult<QByteArray> content = entry->contentJSON();
        if (!content)
            return content.error();
        if (QMStatus added = body.addDataPart(*content, QStringLiteral("content"), QStringLiteral("application/json"));
            !added)
            return added.error();
    }

    for (const QMNSUploadMoment& moment : entry->moments()) {
        const bool qualifies = moment.kind == QMNSUploadMomentKind::image || moment.kind == QMNSUploadMomentKind::video
            || moment.kind == QMNSUploadMomentKind::pdf;
        // Audio and other moments leave before the identifier check, so an odd identifier on one
        // of them does not fail the upload.
        if (!qualifies || !moment.hasThumbnail)
            continue;
        if (!QMNSIsSafeMomentIdentifier(moment.identifier)) {
            return QMError::withDescription(QMNSEntryUploadErrorDomain, QMNSEntryUploadInvalidMomentIdentifier,
                QStringLiteral("Invalid moment identifier in entry %1").arg(entryID));
        }
        // A digest without bytes is skipped silently; the warning is for moments that have
        // neither.
        if (!moment.thumbnailData) {
            if (moment.thumbnailMD5.isEmpty())
                QMSyncEngineLogWarn("Uploading a new image or video **with no thumbnail data** for %@/%@/%@. This is "
                                    "very unexpected.",
                    journalID, entryID, moment.identifier);
            continue;
        }
        QByteArray bytes = *moment.thumbnailData;
        if (encrypted) {
            QMResult<QByteArray> sealed = encryptor->encryptedMediaObject(bytes, journalID);
            if (!sealed) {
                QMSyncEngineLogWarn("Unable to encrypt thumbnail: %@", sealed.error().description());
                return sealed.error();
            }
            bytes = *sealed;
        }
        // Runs after encryption, so for an encrypted journal it tests the sealed bytes that would
        // be sent, not the original ones.
        if (bytes.isEmpty()) {
            QMSyncEngineLogWarn("Found empty data for thumbnail %@/%@/%@", journalID, entryID, moment.identifier);
            continue;
        }
        if (QMStatus added = body.addDataPart(
                bytes, QStringLiteral("thumbnail.") + moment.identifier, QStringLiteral("application/octet-stream"));
            !added)
            return added.error();
    }
    return QMNSEntryUploadBody { body.bodyData(), body.boundaryIdentifier() };
}
