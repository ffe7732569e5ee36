// MD5 digests as 32 lower-case hexadecimal digits for attachment file names and sync comparisons.
#include "core/foundation/Support/QMMD5.h"

#include "platform/foundation/Digests.h"

#include <QFile>

#include <cerrno>

QString qm_MD5(const QByteArray& bytes)
{
    return platform::digestHex(platform::DigestAlgorithm::md5, bytes);
}

QMResult<QString> qm_MD5(QFile& file)
{
    platform::DigestBuilder hash(platform::DigestAlgorithm::md5);
    // Blocks keep a large video from being read into memory at once.
    constexpr qint64 blockSize = 1 << 20;
    file.unsetError();
    for (;;) {
        const QByteArray block = file.read(blockSize);
        if (file.error() != QFileDevice::NoError) {
            const QString reason = file.errorString();
            file.seek(0);
            return QMError::withDescription(QMPOSIXErrorDomain, QMPOSIXErrorCode(EIO), reason);
        }
        // A read that gives nothing is the end, whatever atEnd() says of a
        // file that is still growing or of a sequential device.
        if (block.isEmpty())
            break;
        hash.add(block);
    }
    file.seek(0);
    return QString::fromLatin1(hash.result().toHex());
}
