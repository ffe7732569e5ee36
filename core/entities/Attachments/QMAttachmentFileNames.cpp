// Building attachment data file paths from digests, identifiers and types, refusing any name that
// would leave the kind's folder.
#include "core/entities/Attachments/QMAttachmentFileNames.h"

#include "core/model/Model/QMDirectoryListing.h"
#include "core/foundation/Support/QMMD5.h"

#include "platform/foundation/Files/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace {

// Checks text that is to become part of an attachment file name and builds local paths from it.
// The digest and identifier tests share one character scan. Both path builders first refuse
// separators, NUL and "..", then compare the parent of the cleaned path with the folder, and
// answer an empty URL when either test fails. The writer at the end takes such a URL and turns an
// empty one into EINVAL, so a refused name ends as an error rather than a write.
bool isHexDigest32(const QString& text, char16_t firstLetter, char16_t lastLetter)
{
    // The letter range selects the case: "a" to "f" for digests, "A" to "F" for identifiers. Mixed
    // case fails both tests, while 32 plain digits pass both.
    if (text.size() != 32)
        return false;
    for (QChar character : text) {
        const char16_t c = character.unicode();
        if (!((c >= u'0' && c <= u'9') || (c >= firstLetter && c <= lastLetter)))
            return false;
    }
    return true;
}

bool isSafeFileNamePart(const QString& text)
{
    return !text.contains(QLatin1Char('/')) && !text.contains(QLatin1Char('\\')) && !text.contains(QChar(u'\0'))
        && !text.contains(QLatin1String(".."));
}

} // namespace

bool QMIsMD5Digest(const QString& text)
{
    return isHexDigest32(text, u'a', u'f');
}

bool QMIsAttachmentIdentifier(const QString& text)
{
    return isHexDigest32(text, u'A', u'F');
}

bool QMIsSafeIdentifier(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar character : text) {
        const char16_t c = character.unicode();
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'-'))
            return false;
    }
    return true;
}

QString QMPendingMediaIdentifier(const QString& fileName)
{
    // "A.png" gives "A". "A.b.png" is cut at the last dot to "A.b", whose remaining dot is not
    // allowed, so the answer is empty, as it is for ".png".
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString identifier = dot < 0 ? fileName : fileName.left(dot);
    return QMIsSafeIdentifier(identifier) ? identifier : QString();
}

QMResult<QList<QUrl>> QMPendingMediaFiles(const QUrl& folder, const QString& identifier)
{
    if (!QMIsSafeIdentifier(identifier))
        return QList<QUrl>();
    const QMResult<QList<QUrl>> listed = contentsOfDirectoryAtURLWithFilenamePrefix(folder, identifier);
    if (!listed)
        return listed.error();
    QList<QUrl> exact;
    // The listing matches by prefix only, so for "A" it also brings "AX.png"; comparing the
    // carried identifier drops that one.
    for (const QUrl& file : *listed)
        if (QMPendingMediaIdentifier(QFileInfo(file.toLocalFile()).fileName()) == identifier)
            exact.append(file);
    return exact;
}

QUrl QMAttachmentFileURL(const QUrl& folder, const QString& baseName, const QString& extension)
{
    // The check below runs on the joined name, so a base name "a." with extension "png" is refused
    // as "a..png", though neither part holds ".." itself.
    const QString fileName = baseName + QLatin1Char('.') + extension;
    if (folder.isEmpty() || !folder.isLocalFile() || baseName.isEmpty() || !isSafeFileNamePart(fileName))
        return {};
    const QString folderPath = QDir::cleanPath(folder.toLocalFile());
    const QString path = QDir::cleanPath(folderPath + QLatin1Char('/') + fileName);
    // Belt and braces: whatever the parts held, the file sits in the folder.
    if (QFileInfo(path).absolutePath() != QFileInfo(folderPath).absoluteFilePath())
        return {};
    return QUrl::fromLocalFile(path);
}

QUrl QMAttachmentSubfolderURL(const QUrl& folder, const QString& name)
{
    if (folder.isEmpty() || !folder.isLocalFile() || name.isEmpty() || name == QLatin1String(".")
        || !isSafeFileNamePart(name))
        return {};
    const QString folderPath = QDir::cleanPath(folder.toLocalFile());
    const QString path = QDir::cleanPath(folderPath + QLatin1Char('/') + name);
    if (QFileInfo(path).absolutePath() != QFileInfo(folderPath).absoluteFilePath())
        return {};
    return QUrl::fromLocalFile(path);
}

QMStatus QMWriteDigestNamedFile(const QUrl& url, const QByteArray& bytes)
{
    if (url.isEmpty() || !url.isLocalFile())
        return QMError::fromErrno(EINVAL);
    const QString path = url.toLocalFile();
    QFile existing(path);
    // The size comparison spares reading a file that cannot match. A missing file has size 0, so
    // for empty `bytes` it is the failed open that leads on to the write.
    if (existing.size() == bytes.size() && existing.open(QIODevice::ReadOnly)) {
        const QMResult<QString> digest = qm_MD5(existing);
        if (digest && *digest == qm_MD5(bytes))
            return {};
    }
    // Owner-only, as everything else in the store.
    return platform::AtomicFile::write(path, bytes, 0600);
}
