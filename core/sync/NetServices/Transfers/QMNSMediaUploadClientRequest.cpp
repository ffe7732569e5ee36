// The media request kinds as the session archives them, the upload
// request and its contents.
#include "core/entities/Attachments/QMNSMediaClientRequest.h"

#include "core/sync/NetServices/Transfers/QMMediaUploadContents.h"
#include "core/entities/Attachments/QMNSMediaDownloadClientRequest.h"
#include "core/sync/NetServices/Transfers/QMNSMediaUploadClientRequest.h"

#include "core/sync/NetServices/Sessions/QMNSURLMediaSessionClientRequest.h"
#include "core/sync/NetServices/Sessions/QMNSURLSessionClientRequest.h"

#include "platform/foundation/Archives/KeyedArchiver.h"

#include <QDir>

#include <mutex>

// Writes media requests and upload contents to a keyed archive and rebuilds them from it.
// registerClasses() ties class names to factories that call the decoding constructors; it does its
// work once per process, concurrent callers wait for it, and it has to run before those names are
// looked up. The encode() methods write the keys which the decoding constructors read, so a key
// must change on both sides together. An upload request starts without contents and gains them
// when its task is built, which is why they sit behind a mutex.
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
        QMNSURLSessionClientRequest::registerRequestClass(QStringLiteral("QMMediaUploadContents"),
            [](platform::KeyedUnarchiver& unarchiver) { return std::make_shared<QMMediaUploadContents>(unarchiver); });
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

// The source path is left to the body because it has to be checked first; if the check fails, it
// stays empty and the unarchiver carries the error.
QMMediaUploadContents::QMMediaUploadContents(platform::KeyedUnarchiver& unarchiver)
    : m_md5(QMNSMediaClientRequest::requiredText(unarchiver, "md5"))
    , m_contentType(unarchiver.decodeString(QStringLiteral("contentType")))
    , m_deleteAfterUpload(unarchiver.decodeBool(QStringLiteral("deleteAfterUpload")))
{
    const QUrl url(unarchiver.decodeString(QStringLiteral("sourceURL")));
    if (!url.isLocalFile() || !QDir::isAbsolutePath(url.toLocalFile())) {
        unarchiver.failWithError(QMNSMediaClientRequest::missingField("sourceURL"));
        return;
    }
    // Tidies the text alone, so "/tmp/x/../a.jpg" becomes "/tmp/a.jpg"; symbolic links are not
    // resolved.
    m_sourcePath = QDir::cleanPath(url.toLocalFile());
}

void QMMediaUploadContents::encode(platform::KeyedArchiver& archiver) const
{
    // Written as URL text because the decoding constructor rejects a plain path.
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
    : m_momentID(requiredText(unarchiver, "momentID"))
    , m_entryID(requiredText(unarchiver, "entryID"))
    , m_journalID(requiredText(unarchiver, "journalID"))
    , m_momentType(unarchiver.decodeString(QStringLiteral("momentType")))
{
    // Checked for presence and then dropped: requestIdentifier() derives the value from the three
    // IDs.
    requiredText(unarchiver, "requestIdentifier");
    // encode() omits this key when there is no base URL, so its absence is normal. An unusable URL
    // is dropped without failing the decode, and the upload then goes to the client's endpoint.
    if (unarchiver.containsValue(QStringLiteral("syncUploadBaseUrl"))) {
        const QUrl base(unarchiver.decodeString(QStringLiteral("syncUploadBaseUrl")));
        if (base.isValid() && !base.isRelative())
            m_syncUploadBaseUrl = base;
    }
    // No lock is needed, since no other thread can hold the object during construction.
    if (auto contents = unarchiver.decodeObjectOfClass<QMMediaUploadContents>(QStringLiteral("uploadContents")))
        m_uploadContents = *contents;
}

QString QMNSMediaUploadClientRequest::requestIdentifier() const
{
    // The journal comes first here, although the constructor takes the moment first. Two requests
    // for the same journal, entry and moment share one identifier, whatever their type or base
    // URL.
    return QStringLiteral("upload/%1/%2/%3").arg(m_journalID, m_entryID, m_momentID);
}

std::optional<QMMediaUploadContents> QMNSMediaUploadClientRequest::uploadContents() const
{
    // Returns a copy made under the lock, so the caller can go on reading it while another thread
    // sets new contents.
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
    // Stored for the presence check in the decoding constructor, which does not keep it.
    archiver.encode(QStringLiteral("requestIdentifier"), requestIdentifier());
    archiver.encode(QStringLiteral("momentType"), m_momentType);
    archiver.encode(QStringLiteral("momentID"), m_momentID);
    archiver.encode(QStringLiteral("entryID"), m_entryID);
    archiver.encode(QStringLiteral("journalID"), m_journalID);
    if (m_syncUploadBaseUrl)
        archiver.encode(QStringLiteral("syncUploadBaseUrl"), m_syncUploadBaseUrl->toString());
    // Encoded from a copy: the archiver keys objects by address.
    const std::optional<QMMediaUploadContents> contents = uploadContents();
    // Contents are missing until the task is built; the key is then left out and decodes as none.
    if (contents)
        archiver.encodeObject(QStringLiteral("uploadContents"), &*contents);
}
