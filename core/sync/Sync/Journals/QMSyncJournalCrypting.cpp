// The journal crypto service: opening and sealing journal records, and importing or extracting a
// record's vault keys.
#include "core/sync/Sync/Journals/QMSyncJournalCrypting.h"

#include "core/sync/Encryption/Service/QMSyncCryptoService.h"
#include "core/model/SyncRecords/QMSyncError.h"

// Passes journal crypto calls on to one shared crypto service and returns its result or error
// unchanged. Each call first checks that a service was given, so constructing with null is allowed
// and shows up as an error value, not a crash. The object keeps no other state.
QMSyncJournalCryptoService::QMSyncJournalCryptoService(std::shared_ptr<QMSyncCryptoService> service)
    : m_service(std::move(service))
{
}

QMResult<QMWebJournal> QMSyncJournalCryptoService::decryptedJournal(const QMWebJournal& journal)
{
    if (!m_service)
        return QMSyncErrorMake(QMSyncError::encryptionKeyNotFound);
    return m_service->decryptedJournal(journal);
}

QMResult<QMWebJournal> QMSyncJournalCryptoService::encryptedJournal(const QMWebJournal& journal)
{
    if (!m_service)
        return QMSyncErrorMake(QMSyncError::encryptionKeyNotFound);
    return m_service->encryptedJournal(journal);
}

// Success carries no value here: the imported keys stay with the service, and the record passed in
// is const and so not updated.
QMStatus QMSyncJournalCryptoService::importKeysFromJournal(const QMWebJournal& journal)
{
    if (!m_service)
        return QMSyncErrorMake(QMSyncError::encryptionKeyNotFound);
    return m_service->importKeysFromJournal(journal);
}

QMResult<QByteArray> QMSyncJournalCryptoService::extractVaultKeyFromJournal(const QMWebJournal& journal)
{
    if (!m_service)
        return QMSyncErrorMake(QMSyncError::encryptionKeyNotFound);
    return m_service->extractVaultKeyFromJournal(journal);
}
