// The process's net services: the account cache, the shared instance, the common services and the
// ordered register.
#include "core/sync/NetServices/QMBaseNetServices.h"

#include "core/sync/Encryption/KeyStore/CryptoKeyManager.h"
#include "core/sync/Encryption/KeyStore/CryptoKeyManagerSyncStore.h"
#include "core/sync/NetServices/Account/QMCryptoKeySyncer.h"
#include "core/foundation/BuildAndDevice/QMKeychain.h"
#include "core/sync/Encryption/Service/QMSyncCryptoService.h"
#include "core/sync/Encryption/UserKeys/UserMasterKey.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/sync/NetServices/Network/QMNetPollingManager.h"
#include "core/sync/NetServices/Account/QMNetServicesAuthManager.h"
#include "core/sync/NetServices/Status/QMNetServicesStatus.h"
#include "core/sync/NetServices/Account/QMUserRefresher.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/foundation/Preferences/QMWebBaseURLs.h"
#include "core/model/Store/QMContextMarks.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/foundation/Support/Threadsafe.h"
#include "core/sync/NetServices/QMSyncStateReset.h"
#include "core/sync/WebClient/QMWebClient.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Notifications/NotificationCenter.h"

#include <QFile>

#include <utility>

namespace {

std::mutex& sharedMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Every access must hold sharedMutex(); the function hands out a bare reference and takes no lock
// itself.
std::shared_ptr<QMBaseNetServices>& sharedServices()
{
    static std::shared_ptr<QMBaseNetServices> services;
    return services;
}

// The context has a private queue, so work on it goes through performAndWait. When a save meets a
// conflict, the in-memory values win property by property.
std::unique_ptr<QMManagedObjectContext> newAutomatedContext(platform::PersistentStoreCoordinator& coordinator)
{
    auto context
        = std::make_unique<QMManagedObjectContext>(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    context->setPersistentStoreCoordinator(&coordinator);
    context->setMergePolicy(platform::MergePolicy::MergeByPropertyObjectTrump);
    setMakesAutomatedChanges(*context, true);
    return context;
}

// Both functions start out empty, so a caller tests the one it wants before calling it.
Threadsafe<QMNetServicesAccountCache>& installedAccountCache()
{
    static Threadsafe<QMNetServicesAccountCache> cache { {} };
    return cache;
}

} // namespace

void QMBaseNetServices::setAccountCache(QMNetServicesAccountCache cache)
{
    installedAccountCache().access([&](QMNetServicesAccountCache& installed) { installed = std::move(cache); });
}

// Hands back a copy, so the functions run outside the cache's lock.
QMNetServicesAccountCache QMBaseNetServices::accountCache()
{
    return installedAccountCache().read();
}

// The object has no shared pointer yet, so weak_from_this() would be empty here; whatever needs it
// waits for didConstruct(). The URL is copied into the member, not moved, because the body still
// passes it to the key syncer.
QMBaseNetServices::QMBaseNetServices(ConstructionKey, platform::PersistentStoreCoordinator& coordinator,
    QUrl defaultServerURL, std::shared_ptr<QMClock> clock)
    : m_coordinator(coordinator)
    , m_cryptoKeyService(
          std::make_shared<QMSyncCryptoService>(coordinator, std::make_shared<CryptoKeyManagerSyncStore>()))
    , m_status([&clock] {
        QMNetServicesStatus::Environment environment;
        environment.clock = std::move(clock);
        return std::make_shared<QMNetServicesStatus>(std::move(environment));
    }())
    , m_pollingManager(std::make_shared<QMNetPollingManager>())
    , m_serverURL(defaultServerURL)
{
    // Sync errors travel as bare error values: their texts come from the
    // provider, which must be there before any service reports one.
    QMSyncErrorRegisterUserInfoProvider();
    // The key syncer keeps the URL it was made with.
    m_cryptoKeySyncer = QMCryptoKeySyncer::create(defaultServerURL, coordinator, m_cryptoKeyService, m_status);
}

// Defined here because the header only forward-declares the context type, and destroying a
// unique_ptr needs the complete type.
QMBaseNetServices::~QMBaseNetServices() = default;

void QMBaseNetServices::didConstruct()
{
    m_authManager = std::make_shared<QMNetServicesAuthManager>(weak_from_this(), newAutomatedContext(m_coordinator));
    m_userRefresher = std::make_shared<QMUserRefresher>(weak_from_this());
    // The master key of the signed-in account is the one of this token.
    UserMasterKey::setSignedInUserIDProvider([weak = weak_from_this()]() -> std::optional<QString> {
        // The provider is installed through a static call and may outlast these services, so it
        // holds them weakly. Services that are gone and services without a token give the same
        // answer, no user.
        std::shared_ptr<QMBaseNetServices> self = weak.lock();
        if (!self)
            return std::nullopt;
        const std::optional<QMWebAuthToken> token = self->authToken();
        return token ? std::optional(token->userID) : std::nullopt;
    });
    registerService(m_cryptoKeySyncer);
    registerService(m_pollingManager);
    registerService(m_userRefresher);
}

std::shared_ptr<QMBaseNetServices> QMBaseNetServices::sharedNetServices()
{
    std::lock_guard lock(sharedMutex());
    return sharedServices();
}

void QMBaseNetServices::setSharedNetServices(std::shared_ptr<QMBaseNetServices> services)
{
    // Declared before the lock: the previous services end outside it.
    std::shared_ptr<QMBaseNetServices> previous;
    std::lock_guard lock(sharedMutex());
    // Letting the old services end under the lock would deadlock if their destruction asked for
    // sharedNetServices(), as the mutex is not recursive.
    previous = std::exchange(sharedServices(), std::move(services));
}

bool QMBaseNetServices::syncPaused(const QMClock& clock)
{
    return syncPaused(clock.now());
}

bool QMBaseNetServices::syncPaused(const QDateTime& now)
{
    const QDateTime until = QMPrefs::shared().pauseSyncUntilDate();
    // An invalid date means no pause, which is what unpauseSync() stores. A pause ending exactly
    // now is over.
    return until.isValid() && until > now;
}

void QMBaseNetServices::pauseSync(double numberOfDays, const QMClock& clock)
{
    pauseSync(numberOfDays, clock.now());
}

void QMBaseNetServices::pauseSync(double numberOfDays, const QDateTime& now)
{
    // The product is a double from its first factor on, so 30 days, or 2,592,000,000 ms, never
    // passes through a 32-bit int. Half a day gives 43,200,000 ms; a fraction of a millisecond is
    // cut off.
    const qint64 milliseconds = qint64(numberOfDays * 24 * 60 * 60 * 1000);
    QMPrefs::shared().setPauseSyncUntilDate(now.addMSecs(milliseconds));
}

void QMBaseNetServices::unpauseSync()
{
    QMPrefs::shared().setPauseSyncUntilDate(QDateTime());
}

// The launch start and the start that saves the token both call this, so those two need a
// subclass; a plain start() does not.
QString QMBaseNetServices::keychainServiceName() const
{
    qFatal("This must be overridden by subclasses");
    return {};
}

QString QMBaseNetServices::keychainAccessGroup()
{
    return QMKeychain::accessGroup();
}

QUrl QMBaseNetServices::serverURL() const
{
    std::lock_guard lock(m_mutex);
    return m_serverURL;
}

// Reaches only sessions and clients made afterwards. No notification is posted, and the key syncer
// stays with its first URL.
void QMBaseNetServices::setServerURL(const QUrl& url)
{
    std::lock_guard lock(m_mutex);
    m_serverURL = url;
}

std::optional<QMWebAuthToken> QMBaseNetServices::authToken() const
{
    std::lock_guard lock(m_mutex);
    return m_authToken;
}

void QMBaseNetServices::setAuthToken(std::optional<QMWebAuthToken> token)
{
    {
        std::lock_guard lock(m_mutex);
        // A start sets the token before validating and again once validated; the second call ends
        // here, so observers hear of one change.
        if (m_authToken == token)
            return;
        m_authToken = std::move(token);
    }
    // Posted after the lock is released. Observers run later and read the token as it is then,
    // which may already differ from the one set here.
    postOnMain(QMNetServicesSignedInStateChanged);
}

bool QMBaseNetServices::netServicesStartupCompletedAfterLaunch() const
{
    std::lock_guard lock(m_mutex);
    return m_startupCompletedAfterLaunch;
}

void QMBaseNetServices::setNetServicesStartupCompletedAfterLaunch(bool completed)
{
    std::lock_guard lock(m_mutex);
    m_startupCompletedAfterLaunch = completed;
}

// Needs a living shared owner: shared_from_this() throws during construction and destruction, so
// the token must not change there.
void QMBaseNetServices::postOnMain(const QString& name)
{
    // The notification names these services; they outlive the post because
    // the block holds them.
    platform::DispatchQueue::main().async(
        [self = shared_from_this(), name] { platform::NotificationCenter::defaultCenter().post(name, self.get()); });
}

QMWebSession QMBaseNetServices::createSession() const
{
    // One lock covers both fields, so the token is paired with the URL of the same moment. The
    // fields are read directly because serverURL() and authToken() would lock the same
    // non-recursive mutex again.
    std::lock_guard lock(m_mutex);
    return { m_serverURL, m_authToken };
}

std::optional<QMWebSession> QMBaseNetServices::createAuthorizedSession() const
{
    QMWebSession session = createSession();
    // Tests the session's own copy, so a sign-out on another thread cannot slip in between test
    // and return.
    if (!session.authToken)
        return std::nullopt;
    return session;
}

std::shared_ptr<QMWebClient> QMBaseNetServices::createClient() const
{
    return QMWebClient::clientForWebSession(createSession());
}

std::shared_ptr<QMWebClient> QMBaseNetServices::createUnauthenticatedClient() const
{
    return QMWebClient::clientForWebSession({ serverURL(), std::nullopt });
}

void QMBaseNetServices::registerService(const std::shared_ptr<QMNetService>& service)
{
    m_register.registerService(service);
}

void QMBaseNetServices::stopServices(std::function<void()> completion)
{
    m_register.stop([completion = std::move(completion)] {
        if (completion)
            completion();
    });
}

QMManagedObjectContext& QMBaseNetServices::context()
{
    // Made on first use, by one thread even if several ask at once, and kept until these services
    // end.
    std::call_once(m_contextOnce, [this] { m_context = newAutomatedContext(m_coordinator); });
    return *m_context;
}

QString QMBaseNetServices::normalizedHost(const QUrl& url)
{
    // Lower case comes first because the list lookup is case-sensitive. A URL without a host gives
    // an empty string, which the mismatch check refuses once the store names a server.
    const QString host = url.host().toLower();
    static const QStringList legacyHosts = { QStringLiteral("api.quillmarkapp.com"), QMLegacyServerDomain };
    if (legacyHosts.contains(host))
        return QMWebBaseURLs::productionURL().host().toLower();
    return host;
}

void QMBaseNetServices::discardAllSyncState(std::function<void()> completion)
{
    std::weak_ptr<QMBaseNetServices> weak = weak_from_this();
    auto afterReset = [weak, completion = std::move(completion)] {
        std::shared_ptr<QMBaseNetServices> self = weak.lock();
        // With the services gone nothing is deleted, yet the caller still gets its completion.
        if (!self) {
            if (completion)
                completion();
            return;
        }
        CryptoKeyManager keys;
        for (const CryptoKeyID& keyID : keys.listAvailableKeys()) {
            if (const std::optional<QString> file = CryptoKeyManager::keyFileURL(keyID))
                QFile::remove(*file);
        }
        // Follows the file removal, so no key read before it stays behind in memory.
        CryptoKeyManager::clearCaches();
        self->m_status->markAllServicesUnknown();

        // From here the strong reference keeps the services alive until the token is cleared. The
        // store work waits on a utility thread, not the main one, in a context of its own.
        platform::DispatchQueue::global(platform::QualityOfService::Utility).async([self, completion] {
            std::unique_ptr<QMManagedObjectContext> context = newAutomatedContext(self->m_coordinator);
            context->performAndWait([&] {
                QMSyncStateReset::discardRecordSyncState(*context, *self->m_status->clock());
                // A failed save is only logged: the token is still cleared and the completion runs
                // without an error.
                if (const QMStatus saved = context->save(); !saved)
                    QMLogWarn("Unable to save discarding current sync state: %@.", saved.error().description());
            });
            platform::DispatchQueue::main().async([self, completion] {
                // The change notification is queued behind this block, so the completion runs
                // before observers hear of the sign-out, with signedIn() already false.
                self->setAuthToken(std::nullopt);
                if (completion)
                    completion();
            });
        });
    };
    const QMNetServicesRegister& services = m_register;
    // The lambda captures a copy of the register, so the reset covers the services registered now
    // and begins only when all have stopped.
    services.stop([services, afterReset = std::move(afterReset)] { services.reset(afterReset); });
    // Crash reports stop naming the account at once, not when the walks end.
    if (const QMNetServicesAccountCache cache = accountCache(); cache.discard)
        cache.discard();
}
