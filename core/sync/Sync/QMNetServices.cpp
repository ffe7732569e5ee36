// The application's net services: the sync front end and further services in their order, sign-out
// and state resets.
#include "core/sync/Sync/QMNetServices.h"
#include "core/sync/Sync/QMWeatherTokenFetcher.h"

#include "core/sync/Encryption/Service/QMSyncCryptoJournalNameServices.h"
#include "core/sync/Encryption/Service/QMSyncCryptoService.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/sync/NetServices/QMClientConfigurationUpdater.h"
#include "core/sync/NetServices/Status/QMNetServicesStatus.h"
#include "core/sync/NetServices/QMSyncStateReset.h"
#include "core/sync/NetServices/Account/QMUserRefresher.h"
#include "core/foundation/Preferences/QMSharedSettings.h"
#include "core/model/Store/QMContextMarks.h"
#include "core/model/Store/QMManagedObjectContext.h"
#include "core/sync/Sync/Sharing/QMNotificationSyncer.h"
#include "core/sync/Sync/Records/QMRecordSyncer.h"
#include "core/sync/Sync/Engine/QMSyncEngine.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/model/SyncRecords/RecordSync/QMJuniperSyncQueue.h"
#include "core/model/SyncRecords/Stored/QMSyncGlobals.h"
#include "core/entities/Users/QMUser.h"

#include "platform/dispatch/DispatchGroup.h"
#include "platform/dispatch/DispatchQueue.h"

// Runs the app's sync as a set of registered services around one syncer, and lends the signed-in
// session's crypto service to the process-wide holders that need it. Setup has two stages: the
// constructor makes the parts that need nothing else, and didConstruct adds those that need
// shared_from_this or the base's services. Both state resets share one shape: stop, reset, clear
// stored state, then start again only if an authorized session can be made. The syncer pointer is
// guarded by m_mutex; methods copy it out and work on the copy without the lock.
QMNetServices::QMNetServices(ConstructionKey key, platform::PersistentStoreCoordinator& coordinator, QUrl serverURL,
    std::shared_ptr<QMClock> clock)
    : QMBaseNetServices(key, coordinator, std::move(serverURL), std::move(clock))
    , m_notificationSyncer(std::make_shared<QMNotificationSyncer>())
    , m_clientConfigurationUpdater(std::make_shared<QMClientConfigurationUpdater>())
{
}

QMNetServices::~QMNetServices() = default;

// Kept apart from the constructor because shared_from_this works only once a shared_ptr owns the
// object.
void QMNetServices::didConstruct()
{
    // The base goes first so that its own services are registered ahead of those added here.
    QMBaseNetServices::didConstruct();
    // The delegate interface is a second base of this class, so the shared pointer is cast down to
    // QMNetServices before it can convert to that interface.
    userRefresher()->setNetDelegate(std::static_pointer_cast<QMUserRefresherNetworkDelegate>(
        std::static_pointer_cast<QMNetServices>(shared_from_this())));
    // Must come before registerService(syncer()), which would otherwise register a null pointer.
    setSyncer(QMSyncer::create(persistentStoreCoordinator()));

    // One configuration is shared by all record syncers. It holds the coordinator by plain
    // address, so the coordinator must outlive them.
    auto configuration = std::make_shared<QMRecordSyncerConfiguration>();
    configuration->coordinator = &persistentStoreCoordinator();
    configuration->cryptoKeySyncer = cryptoKeySyncer();
    configuration->clientURL = serverURL();
    configuration->status = statusBoard();

    registerService(syncer());
    registerService(m_notificationSyncer);
    registerService(m_clientConfigurationUpdater);
    // Decided once: a later change of the setting takes effect at the next
    // launch.
    const bool locationHistory = QMSharedSettings::defaultSettings().shouldEnableLocationHistorySync();
    for (const std::shared_ptr<QMRecordSyncerBase>& recordSyncer : QMMakeRecordSyncers(configuration, locationHistory))
        registerService(recordSyncer);
}

std::shared_ptr<QMNetServices> QMNetServices::s()
{
    // Null both when nothing is installed and when the installed services are of another kind.
    return std::dynamic_pointer_cast<QMNetServices>(sharedNetServices());
}

// The order differs by direction. On removal the services go first, so nobody can reach them while
// the crypto service is being cleared; on installation they come last, so whoever finds them also
// finds the crypto service, journal names and weather tokens in place.
void QMNetServices::setQuillmarkServices(std::shared_ptr<QMNetServices> services)
{
    const std::shared_ptr<QMSyncCryptoService> crypto = services ? services->cryptoKeyService() : nullptr;
    if (!services)
        setSharedNetServices(nullptr);
    // The record coders seal with the crypto service the services were made with.
    QMSyncCryptoService::setShared(crypto);
    QMWebRecordCrypting::setShared(crypto);
    // Shared journals' names and the owner's key signature open with the
    // session's keys; signed out, nothing opens.
    QMJournalNameDecryptionServices::setShared(
        crypto ? std::make_shared<QMSyncCryptoJournalNameServices>(crypto) : nullptr);
    // Weather lookups take their tokens from the signed-in session.
    QMWeatherKitAPIClient::shared()->setTokenSource(services ? std::make_shared<QMWeatherTokenFetcher>() : nullptr);
    // The pointer is moved from here, so this has to stay after the last test of services.
    if (services)
        setSharedNetServices(std::move(services));
}

std::shared_ptr<QMSyncer> QMNetServices::syncer() const
{
    std::lock_guard lock(m_mutex);
    return m_syncer;
}

void QMNetServices::setSyncer(std::shared_ptr<QMSyncer> syncer)
{
    std::lock_guard lock(m_mutex);
    m_syncer = std::move(syncer);
}

bool QMNetServices::syncEnabled() const
{
    // One copy serves both the test and the call, so a concurrent setSyncer cannot pull the syncer
    // away in between.
    std::shared_ptr<QMSyncer> current = syncer();
    return current && current->syncEnabled();
}

void QMNetServices::resetBasaltSyncState(std::function<void()> completion)
{
    std::shared_ptr<QMSyncer> current = syncer();
    // Without a syncer nothing is reset and no date is recorded; the completion runs at once on
    // the caller's thread.
    if (!current) {
        if (completion)
            completion();
        return;
    }
    QMSyncEngineLogInfo("Resetting basalt sync state");
    auto self = std::static_pointer_cast<QMNetServices>(shared_from_this());
    platform::DispatchGroup group;
    group.enter();
    // Reset is chained into stop's completion because it does not use the syncer's queue; started
    // side by side, it could delete records the engine still works on. QMSyncer::reset calls back
    // even after a failed save, so the group is still left.
    current->stop([current, group]() mutable { current->reset([group]() mutable { group.leave(); }); });
    group.notify(platform::DispatchQueue::global(), [self, current, completion = std::move(completion)] {
        auto context
            = std::make_unique<QMManagedObjectContext>(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
        context->setPersistentStoreCoordinator(&self->persistentStoreCoordinator());
        // The reset date is saved before the syncer starts again. A failed save is only logged,
        // and sync resumes regardless.
        context->performAndWait([&] {
            if (QMSyncGlobals* globals = QMSyncGlobals::globalsInContext(*context))
                globals->setLastBasaltResetDate(self->status().clock()->now());
            if (const QMStatus saved = context->save(); !saved)
                QMSyncEngineLogError(
                    "Unable to save basalt sync state reset, due to error: %@", saved.error().description());
        });
        // This start only queues a step, so the completion below may run before the new engine
        // does.
        if (const std::optional<QMWebSession> session = self->createAuthorizedSession())
            current->start(*session, {});
        if (completion)
            completion();
    });
}

void QMNetServices::resetJuniperSyncState(std::function<void()> completion)
{
    auto self = std::static_pointer_cast<QMNetServices>(shared_from_this());
    auto context
        = std::make_shared<QMManagedObjectContext>(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    context->setPersistentStoreCoordinator(&persistentStoreCoordinator());
    context->performAndWait([&] { setMakesAutomatedChanges(*context, true); });
    // The work is queued on the context's queue, which is why the caller gets control back at
    // once.
    context->perform([self, context, completion = std::move(completion)] {
        QMSyncEngineLogInfo("Resetting juniper sync state");
        std::vector<std::shared_ptr<QMNetService>> recordSyncers;
        // The list is fixed here: a record syncer registered after this point is neither stopped
        // nor restarted by this reset.
        for (const std::shared_ptr<QMNetService>& service : self->netServicesRegister().services()) {
            if (std::dynamic_pointer_cast<QMRecordSyncerBase>(service))
                recordSyncers.push_back(service);
        }
        // The group is entered once per record syncer and left when that one's reset ends. With
        // three syncers the block below waits for three leaves; with none it runs straight away
        // and still clears the bookkeeping.
        platform::DispatchGroup group;
        for (const std::shared_ptr<QMNetService>& recordSyncer : recordSyncers) {
            group.enter();
            recordSyncer->stop(
                [recordSyncer, group]() mutable { recordSyncer->reset([group]() mutable { group.leave(); }); });
        }
        // Stored bookkeeping goes only after every listed syncer has reported its reset, so none
        // of them is still at work on it.
        group.notify(juniperSyncQueue(), [self, context, recordSyncers, completion] {
            context->performAndWait(
                [&] { QMSyncStateReset::resetJuniperSyncState(*context, *self->status().clock()); });
            if (const std::optional<QMWebSession> session = self->createAuthorizedSession()) {
                // One unregistered meanwhile stays stopped.
                for (const std::shared_ptr<QMNetService>& recordSyncer : recordSyncers) {
                    if (self->netServicesRegister().hasService(recordSyncer))
                        recordSyncer->start(*session, {});
                }
            }
            if (completion)
                completion();
        });
    });
}

void QMNetServices::updateClientConfiguration()
{
    std::shared_ptr<QMWebClient> client = m_clientConfigurationUpdater->webClient();
    if (!client)
        return;
    // Held weakly so that a pending request does not keep the updater alive; a reply that arrives
    // after it is gone is dropped.
    std::weak_ptr<QMClientConfigurationUpdater> updater = m_clientConfigurationUpdater;
    client->executeDataTask(client->buildRequest(HTTPMethod::Get, QStringLiteral("/api/config/client")),
        [updater](QMResult<QByteArray> reply) {
            if (std::shared_ptr<QMClientConfigurationUpdater> strong = updater.lock())
                strong->handleConfigurationReply(reply);
        });
}

void QMNetServices::clearErrorForAccount()
{
    status().clearErrorForAccount();
}

void QMNetServices::clearErrorForEntryUpload()
{
    status().clearErrorForEntryUpload();
}

void QMNetServices::updateJournalOrderIfNecessary(QMUser& user)
{
    if (syncEnabled() && !user.hasPendingJournalOrderChangeValue())
        user.applyJournalOrder();
}

void QMNetServices::syncJournalsAndEntriesNow()
{
    const std::shared_ptr<QMSyncer> front = syncer();
    // The engine is missing before the first start and again after a stop, even though the syncer
    // itself exists.
    const std::shared_ptr<QMSyncEngine> engine = front ? front->engine() : nullptr;
    if (!engine)
        return;
    // Journals are requested before entries. The false asks for an unforced sync, and the two
    // empty values name no particular journal or cursor.
    engine->syncJournalsNow(false);
    engine->syncEntriesNow(std::nullopt, std::nullopt);
}
