#pragma once
// Putting whole files in place as digest-named data files. Several
// attachments share one such file, so it is never written in place: the
// bytes go to a temporary file beside it that is then renamed over it, and
// a file that already holds the digest is kept as it is.

#include "platform/foundation/QMError.h"

#include <QString>
#include <QUrl>

// A new, unused path in the folder of `url` for a file on its way there
// (".<file name>.<random>"); empty for an empty or non-file URL.
QString QMTemporaryPathBesideFile(const QUrl& url);

// Whether the file at `url` exists and holds bytes of `digest`.
bool QMDigestNamedFileHolds(const QUrl& url, const QString& digest);

// Moves the file at `temporaryPath` (in the folder of `url`) to `url`, named
// by `digest`, the digest of its bytes. When `url` already holds them, the
// existing file is kept. The temporary file is gone afterwards either way.
// Answers true when the file was already there; a failed rename is the error
// (QMPOSIXErrorDomain).
QMResult<bool> QMMoveIntoDigestNamedFile(const QString& temporaryPath, const QUrl& url, const QString& digest);

// Copies the file at `sourcePath` to `url` through a temporary file renamed
// over it; the source stays. An empty URL, an unreadable source or a failed
// write is the error. Answers true when `url`
// already held `digest` (nothing copied).
QMResult<bool> QMCopyIntoDigestNamedFile(const QString& sourcePath, const QUrl& url, const QString& digest);
