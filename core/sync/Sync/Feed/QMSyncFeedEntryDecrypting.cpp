// The entry feed's crypto: the entry carried by a record's payload bytes.
#include "core/sync/Sync/Feed/QMSyncFeedEntryDecrypting.h"

#include "core/sync/Encryption/Service/QMSyncCryptoService.h"
#include "core/sync/Encryption/Blobs/QMSyncSymmetricCryptor.h"
#include "core/model/SyncRecords/QMSyncError.h"

// Guards the shared crypto service for the feed: the encryption rule is checked on the raw bytes,
// and what passes is handed to the service.
QMSyncCryptoFeedEntryDecryptor::QMSyncCryptoFeedEntryDecryptor(std::shared_ptr<QMSyncCryptoService> service)
    : m_service(std::move(service))
{
}

QMResult<QMWebEntry> QMSyncCryptoFeedEntryDecryptor::decryptedEntry(const QByteArray& payload, bool requiresEncryption)
{
    // Checked here because the service is given just the bytes and not the requirement.
    if (requiresEncryption && !QMSyncSymmetricCryptor::isDataEncrypted(payload))
        return QMSyncErrorMake(QMSyncError::contentNotEncrypted);
    return m_service->decryptedEntry(payload);
}
