#pragma once
// The entry upload file: a multipart/form-data body (RFC 7578) of the
// revision's envelope, the entry's content (plain or encrypted for its
// journal) and the thumbnails of its image, video and PDF moments.
//
// The parts are form-data parts of QMMultipartEncoder, each named (name
// and file name) "envelope", "content" or "encrypted-content", and
// "thumbnail.<moment>".
//
// Preparation fails as a whole (no file, nothing queued) when the envelope
// or the entry cannot be serialised, the entry or a thumbnail cannot be
// encrypted, or a moment identifier is not made of [A-Za-z0-9-] only (it
// would otherwise reach a part header).

#include "qmcoresync_export.h"
#include "core/sync/NetServices/Transfers/QMNSEntryUploadContent.h"
#include "core/sync/WebRecords/QMMultipartBody.h"

#include "platform/foundation/QMError.h"

#include <QByteArray>
#include <QString>

#include <vector>

enum QMNSEntryUploadErrorCode : int;
inline const QMErrorDomainOf<QMNSEntryUploadErrorCode> QMNSEntryUploadErrorDomain
    = QStringLiteral("QMNSEntryUploadErrorDomain");
enum QMNSEntryUploadErrorCode : int {
    QMNSEntryUploadInvalidMomentIdentifier = 1,
};

struct QMNSEntryUploadBody {
    QByteArray data;
    QString boundary;
};

// True when `identifier` is a non-empty run of [A-Za-z0-9-].
QMCORESYNC_EXPORT bool QMNSIsSafeMomentIdentifier(const QString& identifier);

// The body for `revision` of entry `entryID` in `journalID`. `encryptor`
// may be null (every journal then counts as unencrypted); `boundary` empty
// draws a fresh one.
QMCORESYNC_EXPORT QMResult<QMNSEntryUploadBody> QMNSMakeEntryUploadBody(const QMNSUploadRevision& revision,
    const QString& entryID, const QString& journalID, QMNSEntryUploadEncryptor* encryptor,
    const QString& boundary = {});
