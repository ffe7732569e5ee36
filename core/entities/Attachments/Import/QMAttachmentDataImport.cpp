// Taking bytes in as an attachment's data file.

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/QMAttachmentFileNames.h"

#include "core/foundation/Support/QMMD5.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"

#include <cerrno>

QMStatus QMAttachment::importDataBytes(const QByteArray& bytes)
{
    // Empty input is turned away before a digest is taken, since even zero bytes have a valid MD5
    // and would otherwise get a file of their own.
    if (bytes.isEmpty()) {
        const QMError error
            = QMError::withDescription(QMErrorDomain, QMNoBytesToImportError, QStringLiteral("No data to import."));
        QMLogError("Cannot import data of attachment %@: %@", identifier(), error.description());
        return error;
    }
    // The digest comes from the content and selects the file's URL, so it must be known before
    // anything is written.
    const QString digest = qm_MD5(bytes);
    const QUrl url = dataURLForMD5(digest);
    if (url.isEmpty()) {
        QMLogError("Cannot import data of attachment %@: no storage location", identifier());
        return QMError::fromErrno(ENOENT);
    }
    if (const QMStatus written = QMWriteDigestNamedFile(url, bytes); !written) {
        QMLogError("Failed to write data of attachment %@ to %@: %@", identifier(), url.toLocalFile(),
            written.error().description());
        return written;
    }
    // The record changes only after the write has succeeded. A failure above returns with the
    // previous digest, size and data flag still in place.
    setMd5(digest);
    setFileSizeValue(bytes.size());
    setHasDataValue(true);
    return {};
}
