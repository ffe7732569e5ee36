#pragma once
// Keeps the account's key record on the sync server in step with the local
// key store. The server holds one named record, "cryptoKeys", whose content
// is the QMWebContentKeyVault: the user key (sealed by the master key), the
// active content key's fingerprint and every content key (sealed to and
// signed by the user key). A transfer fetches it, imports the keys this
// device lacks (signatures checked first), and pushes a new record when the
// local keys or the signed-in user's fingerprints differ from the server's.
//
// A record that cannot be decrypted is never replaced by the syncer: the
// transfer ends with the status error decryptionFailed and the record stays
// as it is until the user decides (enters the right master key, or resets
// the keys).
//
// Requests (on the session's base URL, bare token in "Authorization"):
//   GET  /api/v4/sync/named/cryptoKeys        fetch (404: no record yet)
//   POST /api/v4/sync/named/cryptoKeys        first push, record as body
//   PUT  /api/v4/sync/<syncID, percent-encoded>  later pushes
// Log lines go to the second sync context (102).

#include "QMCore/Configuration/QMHTTPClient.h"
#include "QMCore/Encryption/QMCryptoKeySyncerRecord.h"
#include "QMCore/Encryption/QMSyncCryptoService.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/QMError.h"

#include <QDateTime>
#include <QUrl>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QMBlockThrottle;
class QMManagedObjectContext;

// The state of one service as the status board keeps it.
struct QMCryptoKeySyncStatus {
    enum class State { unknown, checking, idle, uploading, error };
    State state = State::unknown;
    std::optional<QDateTime> lastUpdate; // idle
    int count = 0; // uploading
    std::optional<QMError> error; // error

    static QMCryptoKeySyncStatus idle(QDateTime lastUpdate) { return { State::idle, std::move(lastUpdate), 0, {} }; }
    static QMCryptoKeySyncStatus checking() { return { State::checking, {}, 0, {} }; }
    static QMCryptoKeySyncStatus uploading(int count) { return { State::uploading, {}, count, {} }; }
    static QMCryptoKeySyncStatus failed(QMError error) { return { State::error, {}, 0, std::move(error) }; }
};

// Where the syncer writes its status, under its status kind; the net
// services' status board answers it. Thread-safe.
class QMCryptoKeySyncStatusBoard {
public:
    virtual ~QMCryptoKeySyncStatusBoard() = default;
    virtual void setJuniperStatus(const QString& kind, const QMCryptoKeySyncStatus& status) = 0;
    // unknown when nothing was written for `kind`.
    virtual QMCryptoKeySyncStatus juniperStatus(const QString& kind) const = 0;
};

// The signed-in web session the syncer talks through.
struct QMCryptoKeySyncerSession {
    QUrl baseURL;
    QString authToken;
};

class QMCryptoKeySyncer : public std::enable_shared_from_this<QMCryptoKeySyncer> {
    struct Passkey {
        explicit Passkey() = default;
    };

public:
    // The key under which the status is written.
    static QString cryptoKeyStatusKind() { return QStringLiteral("cryptoKey"); }
    // The notification that asks the net services to poll now
    // ("QMNetServicesPollNowNotification").
    static QString pollNowNotificationName() { return QStringLiteral("QMNetServicesPollNowNotification"); }
    // The domain of HTTP failures ("QMWebErrorDomain", the status as code).
    static QString webErrorDomain() { return QStringLiteral("QMWebErrorDomain"); }
    // The name of the key record on the server.
    static QString recordName() { return QStringLiteral("cryptoKeys"); }

    QMCryptoKeySyncer(Passkey, QUrl clientURL, platform::PersistentStoreCoordinator& coordinator,
        std::shared_ptr<QMSyncCryptoService> cryptoService, std::shared_ptr<QMCryptoKeySyncStatusBoard> status,
        std::shared_ptr<QMHTTPClient> http);
    ~QMCryptoKeySyncer();

    // Creates the syncer with its throttle (one transfer at most every
    // `throttleInterval` seconds) and registers for the poll-now
    // notification.
    static std::shared_ptr<QMCryptoKeySyncer> create(QUrl clientURL, platform::PersistentStoreCoordinator& coordinator,
        std::shared_ptr<QMSyncCryptoService> cryptoService, std::shared_ptr<QMCryptoKeySyncStatusBoard> status,
        std::shared_ptr<QMHTTPClient> http, double throttleInterval = 10.0);

    // Keeps a client for `session` and runs one transfer on the calling
    // thread, then calls `completion`.
    void start(const QMCryptoKeySyncerSession& session, const std::function<void()>& completion = {});
    // Drop the client; a transfer under way fails at its push step.
    void stop(const std::function<void()>& completion = {});
    void reset(const std::function<void()>& completion = {});
    // Asks the throttle for a transfer.
    void requestUpdatedKeys();
    // One transfer, on the calling thread (the throttle's work); waits for
    // a transfer under way to end first.
    void performTransfer();

    // When keys from the server were last imported in this process.
    static std::optional<QDateTime> lastKeyImportDate();
    static void setLastKeyImportDate(std::optional<QDateTime> date);

    const std::shared_ptr<QMBlockThrottle>& transferThrottle() const { return m_transferThrottle; }
    const QUrl& clientURL() const { return m_clientURL; }

    // Longest wait for a user key generated during a transfer.
    std::chrono::milliseconds keyGenerationTimeout { 60000 };

private:
    void handleKeyRecordFetch(const QMResult<QMCryptoKeyRecord>& result, const QDateTime& startDate);
    void reportTransferError(const QMError& error);
    QMStatus pushKeysIfNeeded(const std::optional<QMCryptoKeyRecord>& existing, const QDateTime& startDate);
    QMResult<QMJuniperUserKey> makeJuniperUserKey(const std::optional<QMWebContentKeyVault>& content);
    QMResult<QMCryptoKeyRecord> makeKeyRecord(
        const std::optional<QMCryptoKeyRecord>& existing, const QMJuniperUserKey& userKey);
    void pushKeyRecord(const QMResult<QMJuniperUserKey>& userKey, const std::optional<QMCryptoKeyRecord>& existing,
        const QDateTime& startDate, const QMCryptoKeySyncerSession& client);
    void handleContentKeyPushResult(const QMResult<QMCryptoKeyRecord>& result);
    void saveKeyFingerprints(const QMCryptoKeyRecord& record);
    void setStatus(const QMCryptoKeySyncStatus& status);

    std::optional<QMCryptoKeySyncerSession> client() const;
    QMManagedObjectContext& syncContext();

    // The requests, built on the client's base URL.
    QMResult<QMCryptoKeyRecord> fetchNamedRecord(const QMCryptoKeySyncerSession& client);
    QMResult<QMCryptoKeyRecord> send(const QMCryptoKeySyncerSession& client, const QByteArray& method,
        const QString& path, const std::optional<QMCryptoKeyRecord>& record);

    QUrl m_clientURL;
    platform::PersistentStoreCoordinator& m_coordinator;
    std::shared_ptr<QMSyncCryptoService> m_cryptoService;
    std::shared_ptr<QMCryptoKeySyncStatusBoard> m_status;
    std::shared_ptr<QMHTTPClient> m_http;
    std::shared_ptr<QMBlockThrottle> m_transferThrottle;
    platform::ObserverToken m_pollingObserver;

    // One transfer at a time: the one start() runs and a throttled one
    // would otherwise race to create the same record.
    std::mutex m_transferMutex;
    mutable std::mutex m_mutex;
    std::optional<QMCryptoKeySyncerSession> m_client;
    std::unique_ptr<QMManagedObjectContext> m_syncContext;
};
