#pragma once
// Keeps the account's key record on the sync server in step with the local
// key store. The server holds one named record, "cryptoKeys", whose content
// is the QMWebContentKeyVault: the user key (sealed by the master key), the
// active content key's fingerprint and every content key (sealed to and
// signed by the user key). A transfer fetches it, imports the keys this
// device lacks (signatures checked first), and pushes a new record when the
// local keys or the signed-in user's fingerprints differ from the server's.
//
// A record that cannot be decrypted is never replaced by the syncer, nor is
// one holding a content key that did not import on this device (its
// signature or seal does not hold here): the transfer ends with the status
// error decryptionFailed and the record stays as it is until the user
// decides (enters the right master key, or replaces the record with this
// device's keys: replaceUnreadableKeyRecordWithLocalKeys). The keys that
// did import are kept.
//
// Requests, through a web client of the session made at start:
//   GET  /api/v4/sync/named/cryptoKeys        fetch (404: no record yet)
//   POST /api/v4/sync/named/cryptoKeys        first push
//   PUT  /api/v4/sync/<syncID>                later pushes
// The status goes to the status board's record-sync dictionary under
// "cryptoKey": checking, idle when the fetch or a push answers, uploading 1
// while a push is out, error on failure. Log lines go to the second sync
// context (102).
//
// A transfer runs asynchronously: its fetch and push complete on the web
// client's queue, waits for a new user key end on the global utility queue.
// One transfer at a time: a transfer asked for while one is under way runs
// once that one has ended, so two transfers never both find no record and
// both create one.

#include "qmcoresync_export.h"
#include "core/sync/Encryption/Service/QMSyncCryptoService.h"
#include "core/sync/NetServices/QMNetServicesRegister.h"
#include "core/sync/NetServices/Status/QMNetServicesStatus.h"
#include "core/sync/Encryption/QMWebRecord.h"
#include "core/sync/WebClient/QMWebClient.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/foundation/QMError.h"

#include <QDateTime>
#include <QStringList>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QMBlockThrottle;
class QMManagedObjectContext;

// The account's key record as the record sync carries it.
using QMCryptoKeyRecord = QMWebRecord<QMWebContentKeyVault>;

// GET "/api/v4/sync/named/" + the record name (one path segment), decoded as
// a key record with the reply decoder (which knows the last key import);
// `completion` runs on the client's queue.
QMCORESYNC_EXPORT void QMWebClientFetchNamedKeyRecord(
    QMWebClient& client, const QString& name, std::function<void(QMResult<QMCryptoKeyRecord>)> completion);

class QMCORESYNC_EXPORT QMCryptoKeySyncer : public QMNetService,
                                            public std::enable_shared_from_this<QMCryptoKeySyncer> {
    struct Passkey {
        explicit Passkey() = default;
    };

public:
    // Makes the web client of a session; by default one of its own (not the
    // session's shared client) that trusts the shared client's authorities.
    using ClientFactory = std::function<std::shared_ptr<QMWebClient>(const QMWebSession&)>;

    // The key under which the status is written.
    static QString cryptoKeyStatusKind() { return QStringLiteral("cryptoKey"); }
    // The notification that asks the net services to poll now.
    static QString pollNowNotificationName() { return QStringLiteral("QMNetServicesPollNowNotification"); }
    // The name of the key record on the server.
    static QString recordName() { return QStringLiteral("cryptoKeys"); }

    QMCryptoKeySyncer(Passkey, QUrl clientURL, platform::PersistentStoreCoordinator& coordinator,
        std::shared_ptr<QMSyncCryptoService> cryptoService, std::shared_ptr<QMNetServicesStatus> status,
        ClientFactory makeClient);
    ~QMCryptoKeySyncer() override;

    // Creates the syncer with its throttle (one throttled transfer at most
    // every `throttleInterval` seconds) and registers for the poll-now
    // notification. Reply decoding reads lastKeyImportDate() itself.
    static std::shared_ptr<QMCryptoKeySyncer> create(QUrl clientURL, platform::PersistentStoreCoordinator& coordinator,
        std::shared_ptr<QMSyncCryptoService> cryptoService, std::shared_ptr<QMNetServicesStatus> status,
        double throttleInterval = 10.0, ClientFactory makeClient = {});

    // QMNetService. start keeps a new client for `session`, starts a
    // transfer on the calling thread (its fetch is sent before the
    // completion runs); stop and reset drop the client, so a transfer under
    // way fails at its push step, and complete once that transfer has ended.
    void start(const QMWebSession& session, Completion completion) override;
    void stop(Completion completion) override;
    void reset(Completion completion) override;
    QString description() const override { return QStringLiteral("QMCryptoKeySyncer"); }

    // Asks the throttle for a transfer (record syncers that met content they
    // cannot open).
    void requestUpdatedKeys();
    // Starts a transfer (the throttle's work); without a client it ends at
    // once.
    void performTransfer();
    // Whether a transfer is under way or waiting for the one under way.
    bool isTransferring() const;

    // The user's answer to a record kept because it cannot be opened here:
    // the next fetch that finds such a record replaces it on the server,
    // under its syncID, with one made from this device's keys (keys only
    // the old record held are then lost to every device). Starts a
    // transfer. Without the master key nothing is replaced. The answer
    // holds for that one fetch, whatever it finds.
    void replaceUnreadableKeyRecordWithLocalKeys();
    bool replacementRequested() const { return m_replaceUnreadableRecord.load(); }
    // Whether `status` is the one a kept record leaves.
    static bool isKeptUnreadableRecordStatus(const QMNetServicesStatusValue& status);

    // When keys from the server were last imported in this process.
    static std::optional<QDateTime> lastKeyImportDate();
    static void setLastKeyImportDate(std::optional<QDateTime> date);

    const std::shared_ptr<QMBlockThrottle>& transferThrottle() const { return m_transferThrottle; }
    const QUrl& clientURL() const { return m_clientURL; }

protected:
    std::shared_ptr<QMNetService> shared() override { return shared_from_this(); }

private:
    // One transfer; the transfer ends when the last step holding it lets go.
    class Transfer;

    void beginTransfer();
    void transferEnded();

    void handleKeyRecordFetch(const QMResult<QMCryptoKeyRecord>& result, const std::shared_ptr<Transfer>& transfer);
    void reportTransferError(const QMError& error);
    // The fingerprints of the record's content keys that are not held here
    // as content keys, as the record gives them.
    QStringList contentKeysNotHeld(const QMWebContentKeyVault& content) const;
    QMStatus pushKeysIfNeeded(
        const std::optional<QMCryptoKeyRecord>& existing, const std::shared_ptr<Transfer>& transfer);
    void makeJuniperUserKey(
        const std::optional<QMWebContentKeyVault>& content, std::function<void(QMResult<QMJuniperUserKey>)> completion);
    QMResult<QMCryptoKeyRecord> makeKeyRecord(
        const std::optional<QMCryptoKeyRecord>& existing, const QMJuniperUserKey& userKey);
    void pushKeyRecord(const QMResult<QMJuniperUserKey>& userKey, const std::optional<QMCryptoKeyRecord>& existing,
        const std::shared_ptr<QMWebClient>& client, const std::shared_ptr<Transfer>& transfer);
    void handleContentKeyPushResult(const QMResult<QMCryptoKeyRecord>& result);
    void saveKeyFingerprints(const QMCryptoKeyRecord& record);
    void setStatus(const QMNetServicesStatusValue& status);

    std::shared_ptr<QMWebClient> client() const;
    QMManagedObjectContext& syncContext();

    QUrl m_clientURL;
    platform::PersistentStoreCoordinator& m_coordinator;
    std::shared_ptr<QMSyncCryptoService> m_cryptoService;
    std::shared_ptr<QMNetServicesStatus> m_status;
    ClientFactory m_makeClient;
    std::shared_ptr<QMBlockThrottle> m_transferThrottle;
    platform::ObserverToken m_pollingObserver;

    mutable std::mutex m_mutex;
    std::shared_ptr<QMWebClient> m_client;
    std::unique_ptr<QMManagedObjectContext> m_syncContext;
    bool m_transferRunning = false;
    std::atomic<bool> m_replaceUnreadableRecord { false };
    bool m_transferRequested = false;
    // Stops that wait for the running transfer to end.
    std::vector<Completion> m_stopCompletions;
};
