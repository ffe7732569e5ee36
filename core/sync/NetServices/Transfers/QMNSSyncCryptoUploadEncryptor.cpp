// The upload client's crypto: whether a journal is encrypted, sealing entries and thumbnails, and
// opening returned entries.
#include "core/sync/NetServices/Transfers/QMNSSyncCryptoUploadEncryptor.h"

#include "core/sync/Encryption/Service/QMSyncCryptoService.h"
#include "core/sync/NetServices/Transfers/QMNSWebEntryUpload.h"

// Adapts the crypto service to the encryptor interface and adds the step between entries and JSON
// bytes. Sealing an entry serialises it first and then encrypts; opening one decrypts first and
// then parses. An error in the first step is returned as it is and the second step does not run.
// Thumbnail bytes need no conversion and go straight to the service.
bool QMNSSyncCryptoUploadEncryptor::isEncryptionConfiguredForJournalID(const QString& journalID)
{
    return m_service->isEncryptionConfigured(journalID);
}

QMResult<QByteArray> QMNSSyncCryptoUploadEncryptor::encryptedEntry(
    const QMNSUploadEntry& entry, const QString& journalID)
{
    QMResult<QByteArray> json = entry.contentJSON();
    if (!json)
        return json.error();
    return m_service->encryptedEntryData(*json, journalID);
}

QMResult<QByteArray> QMNSSyncCryptoUploadEncryptor::encryptedMediaObject(
    const QByteArray& data, const QString& journalID)
{
    return m_service->encryptedMediaObject(data, journalID);
}

QMResult<std::shared_ptr<QMNSUploadEntry>> QMNSSyncCryptoUploadEncryptor::decryptedEntry(const QByteArray& blob)
{
    QMResult<QByteArray> json = m_service->decryptedEntryData(blob);
    if (!json)
        return json.error();
    // A blob that decrypts can still fail here, so success means that the entry was also parsed.
    return QMNSWebUploadEntry::fromJSON(*json);
}

QMResult<std::shared_ptr<QMNSUploadEntry>> QMNSSyncCryptoUploadEncryptor::decryptedEntry(
    const QByteArray& blob, const QString& journalID)
{
    QMResult<QByteArray> json = m_service->decryptedEntryData(blob, journalID);
    if (!json)
        return json.error();
    return QMNSWebUploadEntry::fromJSON(*json);
}
