#pragma once
// What the entry feed needs of the crypto service: the entry carried by a
// record's payload bytes.

#include "qmcoresync_export.h"
#include "core/sync/WebRecords/Entries/QMWebEntry.h"

#include "platform/foundation/QMError.h"

#include <QByteArray>

#include <memory>

class QMSyncCryptoService;

class QMCORESYNC_EXPORT QMSyncFeedEntryDecrypting {
public:
    virtual ~QMSyncFeedEntryDecrypting() = default;

    // The entry of `payload`: a sealed payload is opened with the journal key
    // it names, plain bytes are read as they are. When `requiresEncryption`
    // (the feed's journal wants encryption) plain bytes are refused with
    // QMSyncError contentNotEncrypted, so nobody can slip a plain entry into
    // an encrypted journal. Decryption failures are QMSyncError values; an
    // undecodable entry is the decoder's error.
    virtual QMResult<QMWebEntry> decryptedEntry(const QByteArray& payload, bool requiresEncryption) = 0;
    // Whether several threads may call decryptedEntry at once.
    virtual bool opensConcurrently() const { return false; }
};

// The crypto service in that role.
class QMCORESYNC_EXPORT QMSyncCryptoFeedEntryDecryptor : public QMSyncFeedEntryDecrypting {
public:
    explicit QMSyncCryptoFeedEntryDecryptor(std::shared_ptr<QMSyncCryptoService> service);

    QMResult<QMWebEntry> decryptedEntry(const QByteArray& payload, bool requiresEncryption) override;
    // The crypto service takes calls from any thread.
    bool opensConcurrently() const override { return true; }

private:
    std::shared_ptr<QMSyncCryptoService> m_service;
};
