// The media request kinds and the upload contents.
#include "QMCore/Attachments/QMNSMediaClientRequest.h"

#include "QMCore/NetServices/Transfers/QMMediaUploadContents.h"
#include "QMCore/Attachments/QMNSMediaDownloadClientRequest.h"
#include "QMCore/NetServices/Transfers/QMNSMediaUploadClientRequest.h"

#include "QMCore/NetServices/Sessions/QMNSURLMediaSessionClientRequest.h"
#include "QMCore/NetServices/Sessions/QMNSURLSessionClientRequest.h"

#include "platform/foundation/Archives/KeyedArchiver.h"

#include <QDir>

#include <mutex>

namespace {

QMError missingMediaRequestField(const char* key)
{
    return QMError::withDescription(QMCocoaErrorDomain, QMCoderValueNotFoundError,
        QStringLiteral("A media request needs its %1").arg(QString::fromLatin1(key)));
}

// Reads a text that must be present and not empty.
QString requiredMediaText(platform::KeyedUnarchiver& unarchiver, const char* key)
{
    QString text = unarchiver.decodeString(QString::fromLatin1(key));
    if (text.isEmpty())
        unarchiver.failWithError(missingMediaRequestField(key));
    return text;
}

} // namespace

QString QMNSMediaClientRequest::absoluteIdentifier() const
{
    return QStringLiteral("media-request/") + requestIdentifier();
}

QString QMNSMediaClientRequest::description() const
{
    return QStringLiteral("<%1: %2> identifier: %3")
        .arg(className(), QStringLiteral("0x%1").arg(quintptr(this), 0, 16), absoluteIdentifier());
}

void QMNSMediaClientRequest::registerClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QMNSURLSessionClientRequest::registerRequestClass(
            QStringLiteral("QMNSURLMediaSessionClientRequest"), [](platform::KeyedUnarchiver& unarchiver) {
                return std::make_shared<QMNSURLMediaSessionClientRequest>(unarchiver);
            });
        QMNSURLSessionClientRequest::registerRequestClass(
            QStringLiteral("QMNSMediaUploadClientRequest"), [](platform::KeyedUnarchiver& unarchiver) {
                return std::make_shared<QMNSMediaUploadClientRequest>(unarchiver);
            });
        QMNSURLSessionClientRequest::registerRequestClass(
            QStringLiteral("QMNSMediaDownloadClientRequest"), [](platform::KeyedUnarchiver& unarchiver) {
                return std::make_shared<QMNSMediaDownloadClientRequest>(unarchiver);
            });
        QMNSURLSessionClientRequest::registerRequestClass(
            QStringLiteral("QMMediaUploadContents"), [](platform::KeyedUnarchiver& unarchiver) {
                return std::make_shared<QMMediaUploadContents>(unarchiver);
            });
    });
}

// ---- Upload contents ----

QMMediaUploadContents::QMMediaUploadContents(
    QString sourcePath, QString md5, QString contentType, bool deleteAfterUpload)
    : m_sourcePath(std::move(sourcePath))
    , m_md5(std::move(md5))
    , m_contentType(std::move(contentType))
    , m_deleteAfterUpload(deleteAfterUpload)
{
}

QMMediaUploadContents::QMMediaUploadContents(platform::KeyedUnarchiver& unarchiver)
    : m_md5(requiredMediaText(unarchiver, "md5"))
    , m_contentType(unarchiver.decodeString(QStringLiteral("contentType")))
    , m_deleteAfterUpload(unarchiver.decodeBool(QStringLiteral("deleteAfterUpload")))
{
    const QUrl url(unarchiver.decodeString(QStringLiteral("sourceURL")));
    if (!url.isLocalFile() || !QDir::isAbsolutePath(url.toLocalFile())) {
        unarchiver.failWithError(missingMediaRequestField("sourceURL"));
        return;
    }
    m_sourcePath = QDir::cleanPath(url.toLocalFile());
}

void QMMediaUploadContents::encode(platform::KeyedArchiver& archiver) const
{
    archiver.encode(QStringLiteral("sourceURL"), sourceURL().toString());
    archiver.encode(QStringLiteral("md5"), m_md5);
    archiver.encode(QStringLiteral("contentType"), m_contentType);
    archiver.encode(QStringLiteral("deleteAfterUpload"), m_deleteAfterUpload);
}

// ---- Upload requests ----

QMNSMediaUploadClientRequest::QMNSMediaUploadClientRequest(
    QString momentID, QString entryID, QString journalID, QString momentType, std::optional<QUrl> syncUploadBaseUrl)
    : m_momentID(std::move(momentID))
    , m_entryID(std::move(entryID))
    , m_journalID(std::move(journalID))
    , m_momentType(std::move(momentType))
    , m_syncUploadBaseUrl(std::move(syncUploadBaseUrl))
{
}

QMNSMediaUploadClientRequest::QMNSMediaUploadClientRequest(platform::KeyedUnarchiver& unarchiver)
    : m_momentID(requiredMediaText(unarchiver, "momentID"))
    , m_entryID(requiredMediaText(unarchiver, "entryID"))
    , m_journalID(requiredMediaText(unarchiver, "journalID"))
    , m_momentType(unarchiver.decodeString(QStringLiteral("momentType")))
{
    requiredMediaText(unarchiver, "requestIdentifier");
    if (unarchiver.containsValue(QStringLiteral("syncUploadBaseUrl"))) {
        const QUrl base(unarchiver.decodeString(QStringLiteral("syncUploadBaseUrl")));
        if (base.isValid() && !base.isRelative())
            m_syncUploadBaseUrl = base;
    }
    if (auto contents = unarchiver.decodeObjectOfClass<QMMediaUploadContents>(QStringLiteral("uploadContents")))
        m_uploadContents = *contents;
}

QString QMNSMediaUploadClientRequest::requestIdentifier() const
{
    return QStringLiteral("upload/%1/%2/%3").arg(m_journalID, m_entryID, m_momentID);
}

std::optional<QMMediaUploadContents> QMNSMediaUploadClientRequest::uploadContents() const
{
    std::lock_guard lock(m_contentsMutex);
    return m_uploadContents;
}

void QMNSMediaUploadClientRequest::setUploadContents(std::optional<QMMediaUploadContents> contents)
{
    std::lock_guard lock(m_contentsMutex);
    m_uploadContents = std::move(contents);
}

void QMNSMediaUploadClientRequest::encode(platform::KeyedArchiver& archiver) const
{
    archiver.encode(QStringLiteral("requestIdentifier"), requestIdentifier());
    archiver.encode(QStringLiteral("momentType"), m_momentType);
    archiver.encode(QStringLiteral("momentID"), m_momentID);
    archiver.encode(QStringLiteral("entryID"), m_entryID);
    archiver.encode(QStringLiteral("journalID"), m_journalID);
    if (m_syncUploadBaseUrl)
        archiver.encode(QStringLiteral("syncUploadBaseUrl"), m_syncUploadBaseUrl->toString());
    // Encoded from a copy: the archiver keys objects by address.
    const std::optional<QMMediaUploadContents> contents = uploadContents();
    if (contents)
        archiver.encodeObject(QStringLiteral("uploadContents"), &*contents);
}

// ---- Download requests ----

QMNSMediaDownloadClientRequest::QMNSMediaDownloadClientRequest(QString remoteFileHash, QString expectedContentHash,
    QString momentID, QString entryID, QString journalID, QMNSMediaDownloadType mediaType, bool usesFallbackHash)
    : remoteFileHash(std::move(remoteFileHash))
    , expectedContentHash(std::move(expectedContentHash))
    , momentID(std::move(momentID))
    , entryID(std::move(entryID))
    , journalID(std::move(journalID))
    , mediaType(mediaType)
    , usesFallbackHash(usesFallbackHash)
{
}

QMNSMediaDownloadClientRequest::QMNSMediaDownloadClientRequest(platform::KeyedUnarchiver& unarchiver)
    : remoteFileHash(requiredMediaText(unarchiver, "remoteFileHash"))
    , expectedContentHash(unarchiver.decodeString(QStringLiteral("expectedContentHash")))
    , momentID(requiredMediaText(unarchiver, "momentID"))
    , entryID(unarchiver.decodeString(QStringLiteral("entryID")))
    , journalID(unarchiver.decodeString(QStringLiteral("journalID")))
    , mediaType(static_cast<QMNSMediaDownloadType>(unarchiver.decodeInt64(QStringLiteral("mediaType"))))
    , usesFallbackHash(unarchiver.decodeBool(QStringLiteral("usesFallbackHash")))
{
    requiredMediaText(unarchiver, "requestIdentifier");
}

QString QMNSMediaDownloadClientRequest::requestIdentifier() const
{
    return QStringLiteral("download/%1/%2").arg(momentID, remoteFileHash);
}

void QMNSMediaDownloadClientRequest::encode(platform::KeyedArchiver& archiver) const
{
    archiver.encode(QStringLiteral("requestIdentifier"), requestIdentifier());
    archiver.encode(QStringLiteral("remoteFileHash"), remoteFileHash);
    if (!expectedContentHash.isEmpty())
        archiver.encode(QStringLiteral("expectedContentHash"), expectedContentHash);
    archiver.encode(QStringLiteral("entryID"), entryID);
    archiver.encode(QStringLiteral("journalID"), journalID);
    archiver.encode(QStringLiteral("momentID"), momentID);
    archiver.encode(QStringLiteral("mediaType"), static_cast<qint64>(mediaType));
    archiver.encode(QStringLiteral("usesFallbackHash"), usesFallbackHash);
}
