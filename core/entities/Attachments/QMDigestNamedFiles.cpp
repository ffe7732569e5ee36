// Placing digest-named data files through a temporary file renamed over the target, keeping a file
// that already holds the digest.
#include "core/entities/Attachments/QMDigestNamedFiles.h"

#include "core/foundation/Support/QMMD5.h"

#include "platform/foundation/Files/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstdio>

// Puts finished files in place under a digest name without exposing half-written content. A caller
// can fetch a temporary path beside the target, write there and hand the file to the move, or have
// an existing source copied. Both ways first ask whether the target already holds the digest and
// then leave it untouched.
QString QMTemporaryPathBesideFile(const QUrl& url)
{
    if (url.isEmpty() || !url.isLocalFile())
        return {};
    const QFileInfo target(url.toLocalFile());
    // For "ab.jpeg" this gives ".ab.jpeg." and 32 hexadecimal digits. Staying in the target's
    // folder keeps the later rename within one file system, where it can replace the target in one
    // step.
    return target.absolutePath() + QStringLiteral("/.") + target.fileName() + QLatin1Char('.')
        + QUuid::createUuid().toString(QUuid::Id128);
}

bool QMDigestNamedFileHolds(const QUrl& url, const QString& digest)
{
    if (url.isEmpty() || !url.isLocalFile())
        return false;
    QFile existing(url.toLocalFile());
    if (!QFileInfo(existing).isFile() || !existing.open(QIODevice::ReadOnly))
        return false;
    // The content is digested anew because the name alone does not prove what the file holds; a
    // read error counts as not holding it.
    const QMResult<QString> held = qm_MD5(existing);
    return held && *held == digest;
}

QMResult<bool> QMMoveIntoDigestNamedFile(const QString& temporaryPath, const QUrl& url, const QString& digest)
{
    if (url.isEmpty() || !url.isLocalFile()) {
        QFile::remove(temporaryPath);
        return QMError::fromErrno(EINVAL);
    }
    if (QMDigestNamedFileHolds(url, digest)) {
        QFile::remove(temporaryPath);
        return true;
    }
    const QString path = url.toLocalFile();
    if (::rename(QFile::encodeName(temporaryPath).constData(), QFile::encodeName(path).constData()) != 0) {
        // errno is saved first, since removing the temporary file may overwrite it.
        const int error = errno;
        QFile::remove(temporaryPath);
        return QMError::fromErrno(error, path);
    }
    return false;
}

QMResult<bool> QMCopyIntoDigestNamedFile(const QString& sourcePath, const QUrl& url, const QString& digest)
{
    if (url.isEmpty() || !url.isLocalFile())
        return QMError::fromErrno(EINVAL);
    if (QMDigestNamedFileHolds(url, digest))
        return true;
    // Copied in blocks to a temporary file renamed over the target.
    if (const QMStatus copied = platform::AtomicFile::copy(sourcePath, url.toLocalFile()); !copied)
        return copied.error();
    return false;
}
