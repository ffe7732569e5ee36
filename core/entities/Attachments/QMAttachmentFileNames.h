#pragma once
// Names of attachment data files. Digests, identifiers and types arrive from
// imports, sync records and moment URLs, and they become file names: every
// path is built here, refusing anything that could name a file outside the
// kind's folder.

#include "qmcoreentities_export.h"
#include "platform/foundation/QMError.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

// 32 lower-case hexadecimal digits: the MD5 digest that names a data file.
QMCOREENTITIES_EXPORT bool QMIsMD5Digest(const QString& text);
// 32 upper-case hexadecimal digits: an attachment identifier (a UUID
// without dashes).
QMCOREENTITIES_EXPORT bool QMIsAttachmentIdentifier(const QString& text);

// Letters A to Z and a to z, digits and "-", at least one: an identifier
// from an import or the server that may name a file.
QMCOREENTITIES_EXPORT bool QMIsSafeIdentifier(const QString& text);

// The identifier a pending-media file name carries: the name before its
// last dot, the whole name when it has none. Empty when that is no safe
// identifier, so a name never stands for an empty or path-like identifier.
QMCOREENTITIES_EXPORT QString QMPendingMediaIdentifier(const QString& fileName);
// The files directly in `folder` whose name carries exactly `identifier`
// ("A.png" and "A" for A, never "AX.png"); none for an unsafe identifier.
// A folder that cannot be listed gives its listing error.
QMCOREENTITIES_EXPORT QMResult<QList<QUrl>> QMPendingMediaFiles(const QUrl& folder, const QString& identifier);

// "<folder>/<baseName>.<extension>" (the dot also for an empty extension).
// Empty when the folder is empty, the base name is empty, the file name
// holds a path separator, a NUL or "..", or the result would not lie
// directly in the folder.
QMCOREENTITIES_EXPORT QUrl QMAttachmentFileURL(const QUrl& folder, const QString& baseName, const QString& extension);
// "<folder>/<name>" for a folder named by outside text (an image type).
// Empty when the folder is empty, the name is empty, ".", holds a path
// separator, a NUL or "..", or the result would not lie directly in the
// folder.
QMCOREENTITIES_EXPORT QUrl QMAttachmentSubfolderURL(const QUrl& folder, const QString& name);

// Puts `bytes` at `url`, a file named by the digest of those bytes. When a
// file with exactly these bytes is already there (another attachment with
// the same bytes), it is kept and shared; otherwise the bytes go to a
// temporary file in the same folder that is then renamed over the target,
// so readers never see a partial file; a written file is owner-only
// (0600). An empty URL or a failed write is an error.
QMCOREENTITIES_EXPORT QMStatus QMWriteDigestNamedFile(const QUrl& url, const QByteArray& bytes);
