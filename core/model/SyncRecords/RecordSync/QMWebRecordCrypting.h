#pragma once
// What the record envelopes need of the crypto service: sealing a content's
// JSON under the account's active content key and opening a sealed blob.
// The crypto service implements it and installs itself as the shared one
// when the net services start; tests install their own.
//
// The coding information travels with every envelope read or write, as the
// user information of a coder: the crypto service to use and the time the
// key syncer last imported the account's keys. Failures of sealing and
// opening are sync errors (QMSyncError.h).

#include "qmcoremodel_export.h"
#include "platform/foundation/QMError.h"

#include <QByteArray>
#include <QDateTime>

#include <memory>
#include <optional>

class QMCOREMODEL_EXPORT QMWebRecordCrypting {
public:
    virtual ~QMWebRecordCrypting() = default;

    // The content's JSON bytes sealed into an encrypted blob under the
    // account's active content key; a sync error when there is no such key
    // or sealing fails.
    virtual QMResult<QByteArray> encryptedWebContent(const QByteArray& contentJSON) = 0;
    // An encrypted blob opened with the key pair whose fingerprint it names
    // (sync error 22 when that key pair is not held here, 14 when it does
    // not open); other bytes come back unchanged.
    virtual QMResult<QByteArray> decryptedWebContent(const QByteArray& data) = 0;

    // The process's crypto service for records; null until one is installed.
    // Any thread.
    static std::shared_ptr<QMWebRecordCrypting> shared();
    static void setShared(std::shared_ptr<QMWebRecordCrypting> service);
};

struct QMCOREMODEL_EXPORT QMWebRecordCodingInfo {
    // The service under "QMSyncCryptoService"; null when absent.
    std::shared_ptr<QMWebRecordCrypting> cryptoService;
    // "CryptoKeySyncDate": when the account's keys were last imported.
    std::optional<QDateTime> cryptoKeySyncDate;

    // The record encoder's information: the shared crypto service now (if
    // any). Taken afresh on every write, so a process that replaces its
    // crypto service (a new store after sign-out) never seals with the old
    // one, whose store may be gone.
    static QMWebRecordCodingInfo recordEncoder();
    // A new record decoder's information: the shared crypto service now.
    static QMWebRecordCodingInfo juniperRecordDecoder();
    // The decoder of server replies: juniperRecordDecoder with the time the
    // crypto key syncer last imported the account's keys in this process,
    // when it did.
    static QMWebRecordCodingInfo juniperResponseDecoder();
};
