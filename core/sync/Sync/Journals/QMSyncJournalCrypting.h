#pragma once
// What the journal sync operations need of the crypto service: journal
// records opened and sealed, and the keys of a record's vault imported.
// The operations hold this interface so that a pass can run against any
// implementation; QMSyncJournalCryptoService forwards to the crypto service.
//
// Every call may come from any thread. Failures are QMSyncError values.

#include "qmcoresync_export.h"
#include "core/sync/WebRecords/Journals/QMWebJournal.h"

#include "platform/foundation/QMError.h"

#include <QByteArray>

#include <memory>

class QMSyncCryptoService;

class QMCORESYNC_TESTING_EXPORT QMSyncJournalCrypting {
public:
    virtual ~QMSyncJournalCrypting() = default;

    // The record with name and description opened; the record itself when
    // it carries no encryption information. encryptionKeyNotFound when no
    // key of this device opens it, decryptionFailed when the right key does
    // not.
    virtual QMResult<QMWebJournal> decryptedJournal(const QMWebJournal& journal) = 0;
    // A copy with name and description sealed, carrying the journal's
    // encryption information (keys made when needed).
    virtual QMResult<QMWebJournal> encryptedJournal(const QMWebJournal& journal) = 0;
    // Stores the keys of the record's vault whose signatures check.
    virtual QMStatus importKeysFromJournal(const QMWebJournal& journal) = 0;
    // The journal's vault key, from a grant this device can open.
    virtual QMResult<QByteArray> extractVaultKeyFromJournal(const QMWebJournal& journal) = 0;
};

// Without a crypto service every call fails with encryptionKeyNotFound, so
// a journal that wants encryption never goes up with its name in the clear.
class QMCORESYNC_TESTING_EXPORT QMSyncJournalCryptoService : public QMSyncJournalCrypting {
public:
    explicit QMSyncJournalCryptoService(std::shared_ptr<QMSyncCryptoService> service);

    QMResult<QMWebJournal> decryptedJournal(const QMWebJournal& journal) override;
    QMResult<QMWebJournal> encryptedJournal(const QMWebJournal& journal) override;
    QMStatus importKeysFromJournal(const QMWebJournal& journal) override;
    QMResult<QByteArray> extractVaultKeyFromJournal(const QMWebJournal& journal) override;

private:
    std::shared_ptr<QMSyncCryptoService> m_service;
};
