/*
 * Builds the multipart body that uploads one entry revision. The envelope goes first, then the
 * entry's content, plain or encrypted depending on the journal, then one part for each usable
 * thumbnail. An error in the envelope, content, thumbnail encryption or a thumbnail's moment
 * identifier abandons the whole body, while a thumbnail with no data is merely left out. The
 * boundary is returned with the bytes, since the request needs it to describe them.
 */
#include "QMCore/NetServices/QMNSEntryUploadFile.h"

#include "QMCore/SyncRecords/QMSyncLog.h"

#include <QRandomGenerator>

QMNSMultipartBody::QMNSMultipartBody()
{
    // Four 32-bit values in hex, without padding, give at most 32 digits after the prefix.
    // Randomness is what keeps the boundary from turning up inside a part's bytes.
    QRandomGenerator* random = QRandomGenerator::system();
    m_boundary = QStringLiteral("Boundary-");
    for (int i = 0; i < 4; ++i)
        m_boundary += QString::number(random->generate(), 16);
}

// The name goes into the quoted header fields without escaping, so callers must pass one free of
// quotes and line breaks.
void QMNSMultipartBody::addPart(const QString& name, const QString& mediaType, const QByteArray& bytes)
{
    m_parts += "--" + m_boundary.toUtf8() + "\r\n";
    m_parts += "Content-Disposition: form-data; name=\"" + name.toUtf8() + "\"; filename=\"" + name.toUtf8() + "\"\r\n";
    m_parts += "Content-Type: " + mediaType.toUtf8() + "\r\n\r\n";
    m_parts += bytes;
    m_parts += "\r\n";
}

// Adds the closing delimiter to a copy, so more parts can be added after a call.
QByteArray QMNSMultipartBody::data() const { return m_parts + "--" + m_boundary.toUtf8() + "--"; }

// Accepts ASCII letters, digits and hyphens only: "A1-b" passes, while "a.b", an accented letter
// or an empty string does not.
bool QMNSIsSafeMomentIdentifier(const QString& identifier)
{
    if (identifier.isEmpty())
        return false;
    for (QChar c : identifier) {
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
    // Without an encryptor, or for a journal not set up for encryption, the content and thumbnails
    // go out as plain parts.
    const bool encrypted = encryptor && encryptor->isEncryptionConfiguredForJournalID(journalID);
    QMNSMultipartBody body = boundary.isEmpty() ? QMNSMultipartBody() : QMNSMultipartBody(boundary);
    body.addPart(QStringLiteral("envelope"), QStringLiteral("application/json"), *envelope);
    // A revision without an entry consists of the envelope alone.
    if (!entry)
        return QMNSEntryUploadBody { body.data(), body.boundary() };

    // An entry that cannot be serialised or encrypted fails the upload: an
    // envelope without its content would be accepted as the new revision.
    if (encrypted) {
        QMResult<QByteArray> sealed = encryptor->encryptedEntry(*entry, journalID);
        if (!sealed)
            return sealed.error();
        body.addPart(QStringLiteral("encrypted-content"), QStringLiteral("vnd/quillmark-encrypted"), *sealed);
    } else {
        QMResult<QByteArray> content = entry->contentJSON();
        if (!content)
            return content.error();
        body.addPart(QStringLiteral("content"), QStringLiteral("application/json"), *content);
    }

    for (const QMNSUploadMoment& moment : entry->moments()) {
        const bool qualifies = moment.kind == QMNSUploadMomentKind::image || moment.kind == QMNSUploadMomentKind::video
            || moment.kind == QMNSUploadMomentKind::pdf;
        // Other kinds and moments without a thumbnail are passed over before the identifier check,
        // so their identifiers cannot fail the upload.
        if (!qualifies || !moment.hasThumbnail)
            continue;
        // Checked before the identifier becomes part of a header: moment "A1" yields the part name
        // "thumbnail.A1".
        if (!QMNSIsSafeMomentIdentifier(moment.identifier)) {
            return QMError::withDescription(QMNSEntryUploadErrorDomain, QMNSEntryUploadInvalidMomentIdentifier,
                QStringLiteral("Invalid moment identifier in entry %1").arg(entryID));
        }
        if (!moment.thumbnailData) {
            // When a checksum is known, missing data is skipped silently; the warning is for a
            // thumbnail with neither data nor checksum.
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
                // Fails the upload, so a thumbnail of an encrypted journal is never sent in plain
                // form instead.
                return sealed.error();
            }
            bytes = *sealed;
        }
        if (bytes.isEmpty()) {
            QMSyncEngineLogWarn("Found empty data for thumbnail %@/%@/%@", journalID, entryID, moment.identifier);
            continue;
        }
        body.addPart(
            QStringLiteral("thumbnail.") + moment.identifier, QStringLiteral("application/octet-stream"), bytes);
    }
    return QMNSEntryUploadBody { body.data(), body.boundary() };
}
