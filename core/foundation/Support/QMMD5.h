#pragma once
// MD5 digests as 32 lower-case hexadecimal digits: the names of attachment
// files and the digests the sync service compares. Not for security.

#include "qmcorefoundation_export.h"
#include "platform/foundation/QMError.h"

#include <QByteArray>
#include <QString>

class QFile;

QMCOREFOUNDATION_EXPORT QString qm_MD5(const QByteArray& bytes);
inline QString calculateMD5(const QByteArray& bytes)
{
    return qm_MD5(bytes);
}
// The digest of everything from the file's current position to its end,
// read in blocks; the file must be open for reading. A read error fails.
// The file is left at offset 0 either way.
QMCOREFOUNDATION_EXPORT QMResult<QString> qm_MD5(QFile& file);
