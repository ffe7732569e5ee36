#pragma once
// Whole-file reads and writes, and the private folders media pass through.

#include "qmcorefoundation_export.h"
#include "platform/foundation/QMError.h"

#include <QByteArray>
#include <QString>

// The file's bytes; ENOENT when it cannot be opened, EIO when reading fails.
QMCOREFOUNDATION_EXPORT QMResult<QByteArray> QMReadWholeFile(const QString& path);
// Replaces the file's content with `bytes`; a short write removes the file
// and fails with ENOSPC when the disk is full, else EIO.
QMCOREFOUNDATION_EXPORT QMStatus QMWriteWholeFile(const QString& path, const QByteArray& bytes);
// Makes `path` (and its parents) if needed and checks that it is a folder of
// this user's, no link, that only its owner may enter. A folder just made
// that lacks bits through the umask is mended; an older one open to others
// is refused (EPERM), as it cannot be trusted with plain media.
QMCOREFOUNDATION_EXPORT QMStatus QMPreparePrivateFolder(const QString& path);
