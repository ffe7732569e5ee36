#pragma once
// The entry upload file: a multipart/form-data body (RFC 7578) of the
// revision's envelope, the entry's content (plain or encrypted for its
// journal) and the thumbnails of its image, video and PDF moments.
//
// Each part: "--" boundary CRLF, "Content-Disposition: form-data;
// name=\"N\"; filename=\"N\"" CRLF, "Content-Type: T" CRLF, CRLF, bytes,
// CRLF. The body ends with "--" boundary "--" and no line break.
//
// Preparation fails as a whole (no file, nothing queued) when the envelope
// or the entry cannot be serialised, the entry or a thumbnail cannot be
// encrypted, or a moment identifier is not made of [A-Za-z0-9-] only (it
// would otherwise reach a part header).

#include "QMCore/NetServices/QMNSEntryUploadContent.h"

#include "platform/foundation/QMError.h"

#include <QByteArray>
#include <QString>

#include <vector>

inline const QString QMNSEntryUploadErrorDomain = QStringLiteral("QMNSEntryUploadErrorDomain");
enum QMNSEntryUploadErrorCode : int {
    QMNSEntryUploadInvalidMomentIdentifier = 1,
};

class QMNSMultipartBody {
public:
    // "Boundary-" and four random 32-bit numbers in lower-case hex.
    QMNSMultipartBody();
    explicit QMNSMultipartBody(QString boundary)
        : m_boundary(std::move(boundary))
    {
    }

    const QString& boundary() const { return m_boundary; }
    void addPart(const QString& name, const QString& mediaType, const QByteArray& bytes);
    QByteArray data() const;

private:
    QString m_boundary;
    QByteArray m_parts;
};

struct QMNSEntryUploadBody {
    QByteArray data;
    QString boundary;
};

// True when `identifier` is a non-empty run of [A-Za-z0-9-].
bool QMNSIsSafeMomentIdentifier(const QString& identifier);

// The body for `revision` of entry `entryID` in `journalID`. `encryptor`
// may be null (every journal then counts as unencrypted); `boundary` empty
// draws a fresh one.
QMResult<QMNSEntryUploadBody> QMNSMakeEntryUploadBody(const QMNSUploadRevision& revision, const QString& entryID,
    const QString& journalID, QMNSEntryUploadEncryptor* encryptor, const QString& boundary = {});
