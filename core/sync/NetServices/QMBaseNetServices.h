#pragma once
// The process's net services: the sign-in state (session token and server
// URL), the services every configuration needs (crypto service, key syncer,
// poll manager, user refresher, sign-in manager), the one status board and
// the ordered register through which all services start, stop and reset
// together. The application creates the full kind, QMNetServices.
//
// Made only through create(), which finishes the set-up that needs the
// object's own shared pointer and registers the base services first.
//
// Threads: the launch code and the user interface use the object from the
// main queue; the token and server URL are guarded by a lock because the
// validation reads and writes them from the web client's queue. Every change
// of the token posts QMNetServicesSignedInStateChanged asynchronously on the
// main queue.

#include "qmcoresync_export.h"
#include "core/sync/NetServices/QMNetServicesRegister.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/sync/WebClient/QMWebSession.h"
#include "core/sync/WebRecords/Account/QMWebUser.h"

#include "platform/foundation/QMError.h"

#include <QDateTime>
#include <QUrl>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QMCryptoKeySyncer;
class QMManagedObjectContext;
class QMNetPollingManager;
class QMNetServicesAuthManager;
class QMNetServicesStatus;
class QMSyncCryptoService;
class QMUserRefresher;
class QMWebClient;

namespace platform {
class PersistentStoreCoordinator;
}

// Object: the net services. Posted on the main queue.
inline const QString QMNetServicesSignedInStateChanged = QStringLiteral("QMNetServicesSignedInStateChanged");
inline const QString QMNetServicesStartIfSignedInFinished = QStringLiteral("QMNetServicesStartIfSignedInFinished");

// Why a token was refused before it reached the server.
enum QMNetServicesErrorCode : int;
inline const QMErrorDomainOf<QMNetServicesErrorCode> QMNetServicesErrorDomain
    = QStringLiteral("QMNetServicesErrorDomain");
enum QMNetServicesErrorCode : int {
    QMNetServicesErrorHostMismatch = 1,
    QMNetServicesErrorUserMismatch = 3,
};

// Where the signed-in account is remembered for crash reports. The crash
// reporting layer above installs it; without it nothing is remembered.
struct QMNetServicesAccountCache {
    std::function<void(const std::optional<QString>& email, const std::optional<QString>& userID)> cache;
    std::function<void()> discard;
};

class QMCORESYNC_EXPORT QMBaseNetServices : public std::enable_shared_from_this<QMBaseNetServices> {
protected:
    // Only create() constructs net services.
    struct ConstructionKey {
        explicit ConstructionKey() = default;
    };

public:
    using Completion = std::function<void(std::optional<QMError>)>;

    // `clock` dates the status board's states and the services' own dates
    // (null: the system clock).
    QMBaseNetServices(ConstructionKey, platform::PersistentStoreCoordinator& coordinator, QUrl defaultServerURL,
        std::shared_ptr<QMClock> clock = nullptr);
    virtual ~QMBaseNetServices();
    QMBaseNetServices(const QMBaseNetServices&) = delete;
    QMBaseNetServices& operator=(const QMBaseNetServices&) = delete;

    template <typename Services = QMBaseNetServices>
    static std::shared_ptr<Services> create(platform::PersistentStoreCoordinator& coordinator, QUrl defaultServerURL,
        std::shared_ptr<QMClock> clock = nullptr)
    {
        auto services = std::make_shared<Services>(
            ConstructionKey {}, coordinator, std::move(defaultServerURL), std::move(clock));
        static_cast<QMBaseNetServices&>(*services).didConstruct();
        return services;
    }

    // The installed net services; null until created. Thread-safe.
    static std::shared_ptr<QMBaseNetServices> sharedNetServices();
    // Installs `services` for the process (null removes them).
    static void setSharedNetServices(std::shared_ptr<QMBaseNetServices> services);
    static void setAccountCache(QMNetServicesAccountCache cache);
    static QMNetServicesAccountCache accountCache();

    // True while the preference pauseSyncUntilDate lies strictly after
    // `now` (by default the clock's now, the system clock unless a test
    // gives its own). The pause lives in the shared preferences, so every
    // process sees it.
    static bool syncPaused(const QMClock& clock = *QMClock::system());
    static bool syncPaused(const QDateTime& now);
    static void pauseSync(double numberOfDays, const QMClock& clock = *QMClock::system());
    static void pauseSync(double numberOfDays, const QDateTime& now);
    static void unpauseSync();

    // The keychain service of the saved token. Every concrete kind names
    // one; asking the base is a programming error.
    virtual QString keychainServiceName() const;
    // The keychain access group of the saved token.
    static QString keychainAccessGroup();
    QString cloudKitContainerIdentifier() const { return QStringLiteral("iCloud.com.quillmarkapp.quillmark"); }

    QUrl serverURL() const;
    void setServerURL(const QUrl& url);
    bool signedIn() const { return authToken().has_value(); }
    std::optional<QMWebAuthToken> authToken() const;
    // A change (absent to present, present to absent, or to an unequal
    // token) posts QMNetServicesSignedInStateChanged on the main queue.
    void setAuthToken(std::optional<QMWebAuthToken> token);
    bool netServicesStartupCompletedAfterLaunch() const;
    void setNetServicesStartupCompletedAfterLaunch(bool completed);

    // Sessions and clients of the sign-in state at the time of the call.
    QMWebSession createSession() const;
    std::optional<QMWebSession> createAuthorizedSession() const;
    std::shared_ptr<QMWebClient> createClient() const;
    std::shared_ptr<QMWebClient> createUnauthenticatedClient() const;

    platform::PersistentStoreCoordinator& persistentStoreCoordinator() const { return m_coordinator; }
    const std::shared_ptr<QMSyncCryptoService>& cryptoKeyService() const { return m_cryptoKeyService; }
    const std::shared_ptr<QMCryptoKeySyncer>& cryptoKeySyncer() const { return m_cryptoKeySyncer; }
    const std::shared_ptr<QMNetPollingManager>& pollingManager() const { return m_pollingManager; }
    std::shared_ptr<QMUserRefresher> userRefresher() const { return m_userRefresher; }
    void setUserRefresher(std::shared_ptr<QMUserRefresher> refresher) { m_userRefresher = std::move(refresher); }
    std::shared_ptr<QMNetServicesAuthManager> authManager() const { return m_authManager; }
    void setAuthManager(std::shared_ptr<QMNetServicesAuthManager> manager) { m_authManager = std::move(manager); }

    // The one status board, for the life of the net services. Any thread.
    QMNetServicesStatus& status() { return *m_status; }
    const std::shared_ptr<QMNetServicesStatus>& statusBoard() const { return m_status; }

    // Appends the service unless that same object is registered; the
    // register's order is start, stop and reset order.
    void registerService(const std::shared_ptr<QMNetService>& service);
    const QMNetServicesRegister& netServicesRegister() const { return m_register; }
    // Stops every registered service in the register's order (the key
    // syncer, polling, the sync engine with its uploads, the record
    // syncers), each waiting for its work under way; the token and the sync
    // state stay. `completion` runs once all have stopped: on the main
    // queue, or at once without services.
    void stopServices(std::function<void()> completion);

    // ---- Start and sign-in ----

    // The launch start: with a current user in the store and a saved token,
    // validates the token and starts the services; otherwise reports why
    // not, and with nobody signed in removes the shared journals left in the
    // store (QMSharedJournalCleanupManager). Always ends by posting QMNetServicesStartIfSignedInFinished and
    // marking the launch start finished.
    virtual void startIfSignedIn(Completion completion);
    // Called after a successful launch start, before its completion.
    virtual void handleServicesBeganAfterAutoSignIn() { }
    // Called whenever a start ends signed out.
    virtual void startUnauthenticated() { }
    // Adopts `token`, validates it and starts the services.
    virtual void start(const QMWebAuthToken& token, Completion completion);
    // As start(), then saves the token in the keychain when the start
    // reported no error (the keychain's error is then the completion's).
    virtual void saveTokenAndInitializeServices(
        const QMWebUser& user, const QMWebAuthToken& token, Completion completion);

    // Stops every service, resets each, deletes the key files and the record
    // sync bookkeeping, marks the status board unknown, then clears the
    // token and runs `completion` on the main queue. The saved token stays
    // in the keychain.
    virtual void discardAllSyncState(std::function<void()> completion);
    // Restarts the record syncers from empty bookkeeping. The record
    // syncers are the application's services (QMNetServices); the base has
    // none to restart.
    virtual void resetJuniperSyncState() { }

    // The host the mismatch check compares: the legacy host names of the
    // sync service count as its current one.
    static QString normalizedHost(const QUrl& url);

protected:
    // The rest of the construction, once the object has its shared pointer:
    // the sign-in manager and user refresher (which refer back weakly), then
    // the key syncer, poll manager and user refresher are registered. A
    // subclass registers its own services after calling this.
    virtual void didConstruct();

private:
    void validateAuthToken(const QMWebAuthToken& token, Completion completion);
    std::optional<QMError> mismatchError(const QMWebAuthToken& token);
    void handleValidationFailure(const QMWebAuthToken& token, const QMError& error, const Completion& completion);
    void startWithValidatedAuthToken(const QMWebAuthToken& token, Completion completion);
    std::optional<QString> currentUserID();
    QMManagedObjectContext& context();
    void postOnMain(const QString& name);

    platform::PersistentStoreCoordinator& m_coordinator;
    std::shared_ptr<QMSyncCryptoService> m_cryptoKeyService;
    std::shared_ptr<QMNetServicesStatus> m_status;
    std::shared_ptr<QMCryptoKeySyncer> m_cryptoKeySyncer;
    std::shared_ptr<QMNetPollingManager> m_pollingManager;
    std::shared_ptr<QMUserRefresher> m_userRefresher;
    std::shared_ptr<QMNetServicesAuthManager> m_authManager;
    QMNetServicesRegister m_register;

    mutable std::mutex m_mutex;
    QUrl m_serverURL;
    std::optional<QMWebAuthToken> m_authToken;
    bool m_startupCompletedAfterLaunch = false;
    std::once_flag m_contextOnce;
    std::unique_ptr<QMManagedObjectContext> m_context;
};
