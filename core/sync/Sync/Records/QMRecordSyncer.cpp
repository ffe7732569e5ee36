// The record syncers' base: description, starting, stopping and resetting, children, and finishing
// context work.
#include "core/sync/Sync/Records/QMRecordSyncer.h"

#include "core/sync/NetServices/QMBaseNetServices.h"
#include "core/sync/Encryption/Service/QMSyncCryptoService.h"
#include "core/sync/NetServices/Account/QMCryptoKeySyncer.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/model/Store/QMContextChanges.h"
#include "core/model/Store/QMContextMarks.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/Store/QMManagedObjectContext.h"
#include "core/model/SyncRecords/RecordSync/QMJuniperSyncQueue.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/model/SyncRecords/Stored/QMSyncSettings.h"
#include "core/model/SyncRecords/Stored/QMSyncTombstone.h"
#include "core/foundation/Scheduling/QMBlockThrottle.h"

#include "platform/objectstore/store/SaveNotification.h"

namespace {

const QString kRecordSyncPollNotification = QStringLiteral("QMNetServicesPollNowNotification");
const QString kRecordSyncTombstoneEntity = QStringLiteral("SyncTombstone");

} // namespace

bool QMDateIsLaterAccordingToServer(const QDateTime& date, const QDateTime& other)
{
    // The server keeps milliseconds, so half of one is the smallest
    // difference it can tell; dates here are whole milliseconds.
    return other.msecsTo(date) >= 1;
}

QMRecordSyncerBase::QMRecordSyncerBase(std::shared_ptr<const QMRecordSyncerConfiguration> configuration, QString kind,
    QString entityName, QString typeName, bool requiresParentRecord)
    : m_configuration(std::move(configuration))
    , m_kind(std::move(kind))
    , m_entityName(std::move(entityName))
    , m_typeName(std::move(typeName))
    , m_requiresParentRecord(requiresParentRecord)
    , m_syncContext(
          std::make_shared<QMManagedObjectContext>(platform::ManagedObjectContextConcurrencyType::PrivateQueue))
{
    QMManagedObjectContext& context = *m_syncContext;
    context.setPersistentStoreCoordinator(m_configuration->coordinator);
    context.setMergePolicy(platform::MergePolicy::MergeByPropertyObjectTrump);
    setMakesAutomatedChanges(context, true);
    setContextName(context, QStringLiteral("Record sync ") + m_kind);
}

QMRecordSyncerBase::~QMRecordSyncerBase()
{
    stopObserving();
}

QString QMRecordSyncerBase::description() const
{
    return QStringLiteral("QMRecordSyncer<%1>").arg(m_entityName);
}

void QMRecordSyncerBase::start(const QMWebSession& session, Completion completion)
{
    // A client of its own that trusts what the session's shared client
    // trusts.
    auto client = std::make_shared<QMWebClient>(session);
    client->addCertificateAuthorities(QMWebClient::clientForWebSession(session)->certificateAuthorities());
    {
        std::lock_guard lock(m_mutex);
        m_client = std::move(client);
    }
    startObserving();
    if (completion)
        completion();
}

void QMRecordSyncerBase::stop(Completion completion)
{
    {
        std::lock_guard lock(m_mutex);
        m_client.reset();
    }
    stopObserving();
    if (!completion)
        return;
    // Passes end on the juniper queue, so there the guard cannot change
    // under this check.
    std::weak_ptr<QMRecordSyncerBase> weak = weak_from_this();
    juniperSyncQueue().async([weak, completion = std::move(completion)]() mutable {
        std::shared_ptr<QMRecordSyncerBase> self = weak.lock();
        if (self) {
            std::unique_lock lock(self->m_mutex);
            if (self->m_syncInProgress.load()) {
                self->m_stopCompletions.push_back(std::move(completion));
                return;
            }
            lock.unlock();
            self->finishContextWork();
        }
        completion();
    });
}

void QMRecordSyncerBase::finishContextWork()
{
    // A stopped syncer leaves nothing on its context: the store may close
    // once the stop completed, and a pending throttled save is made now
    // rather than dropped.
    QMManagedObjectContext& context = *m_syncContext;
    context.performAndWait([&context] {
        cancelThrottledSave(context);
        saveIfPossible(context);
    });
}

void QMRecordSyncerBase::reset(Completion completion)
{
    if (completion)
        completion();
}

void QMRecordSyncerBase::addChild(const std::shared_ptr<QMRecordSyncerBase>& child)
{
    m_children.push_back(child);
    child->m_parent = std::static_pointer_cast<QMRecordSyncerProtocol>(shared_from_this());
}

void QMRecordSyncerBase::startObserving()
{
    std::weak_ptr<QMRecordSyncerBase> weak = weak_from_this();
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    std::shared_ptr<QMBlockThrottle> throttle
        = QMBlockThrottle::create(juniperSyncQueue(), m_configuration->workInterval, [weak] {
              if (std::shared_ptr<QMRecordSyncerBase> self = weak.lock())
                  self->syncRecords();
          });
    std::shared_ptr<QMBlockThrottle> replaced;
    bool mergesResumed = false;
    {
        std::lock_guard lock(m_mutex);
        if (!m_mergeObserver.isValid()) {
            m_mergeObserver = addMergeObserver(center);
            mergesResumed = true;
        }
        if (!m_pushChangesObserver.isValid()) {
            m_pushChangesObserver = center.addObserver(platform::ManagedObjectContextDidSaveNotification, nullptr, {},
                [weak](const platform::Notification& notification) {
                    if (std::shared_ptr<QMRecordSyncerBase> self = weak.lock())
                        self->contextDidSave(notification);
                });
        }
        replaced = std::exchange(m_throttle, throttle);
        // A poll, and newly imported keys (which let a create refused for
        // want of a content key go out, and sealed records open), ask for
        // a pass. A child kind is driven by its parent's passes.
        const auto askForPass = [weak](const platform::Notification&) {
            std::shared_ptr<QMRecordSyncerBase> self = weak.lock();
            if (self && !self->m_requiresParentRecord)
                self->syncRecordsThrottled();
        };
        if (!m_pollingObserver.isValid())
            m_pollingObserver = center.addObserver(kRecordSyncPollNotification, nullptr, {}, askForPass);
        if (!m_importedKeysObserver.isValid())
            m_importedKeysObserver = center.addObserver(QMImportedCryptoKeysNotification, nullptr, {}, askForPass);
    }
    if (replaced)
        replaced->cancelScheduledWork();
    // Saves made while stopped were not merged: the objects the context
    // still holds may be older than the store's. Queued before any pass.
    if (mergesResumed)
        m_syncContext->perform([weakContext = std::weak_ptr<QMManagedObjectContext>(m_syncContext)] {
            if (std::shared_ptr<QMManagedObjectContext> context = weakContext.lock())
                context->reset();
        });
    throttle->scheduleWork();
}

platform::ObserverToken QMRecordSyncerBase::addMergeObserver(platform::NotificationCenter& center)
{
    // What other contexts save reaches this one, so a pass never works on
    // values older than the store's. Queued, not waited for: two syncers
    // saving at once would otherwise each wait for the other's context.
    std::weak_ptr<QMManagedObjectContext> weakContext = m_syncContext;
    return center.addObserver(platform::ManagedObjectContextDidSaveNotification, nullptr, {},
        [weakContext](const platform::Notification& notification) {
            std::shared_ptr<QMManagedObjectContext> receiver = weakContext.lock();
            if (!receiver || !qm_saveNotificationContainsVisibleChanges(*receiver, notification))
                return;
            receiver->perform([weakContext, notification] {
                if (std::shared_ptr<QMManagedObjectContext> alive = weakContext.lock())
                    alive->mergeChangesFromContextDidSaveNotification(notification);
            });
        });
}

void QMRecordSyncerBase::stopObserving()
{
    platform::ObserverToken polling;
    platform::ObserverToken importedKeys;
    platform::ObserverToken saves;
    platform::ObserverToken merges;
    std::shared_ptr<QMBlockThrottle> throttle;
    {
        std::lock_guard lock(m_mutex);
        polling = std::exchange(m_pollingObserver, {});
        importedKeys = std::exchange(m_importedKeysObserver, {});
        saves = std::exchange(m_pushChangesObserver, {});
        merges = std::exchange(m_mergeObserver, {});
        throttle = std::exchange(m_throttle, nullptr);
    }
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    center.removeObserver(polling);
    center.removeObserver(importedKeys);
    center.removeObserver(saves);
    center.removeObserver(merges);
    if (throttle)
        throttle->cancelScheduledWork();
}

void QMRecordSyncerBase::syncRecordsThrottled()
{
    std::shared_ptr<QMBlockThrottle> throttle;
    {
        std::lock_guard lock(m_mutex);
        throttle = m_throttle;
    }
    if (throttle)
        throttle->scheduleWork();
}

void QMRecordSyncerBase::contextDidSave(const platform::Notification& notification)
{
    // The sync contexts' own saves go first: they never ask for a pass, and
    // must not wait here for the shared settings' context.
    auto* saved = static_cast<platform::ManagedObjectContext*>(const_cast<void*>(notification.object));
    if (!saved || saved->persistentStoreCoordinator() != m_configuration->coordinator || makesAutomatedChanges(*saved))
        return;
    bool concerned = false;
    for (const QString& key :
        { platform::NSInsertedObjectsKey, platform::NSUpdatedObjectsKey, platform::NSDeletedObjectsKey }) {
        for (const platform::ManagedObjectID& id : qm_savedObjectIDs(notification, key)) {
            if (id.entityName() == m_entityName) {
                concerned = true;
            } else if (id.entityName() == kRecordSyncTombstoneEntity && key != platform::NSDeletedObjectsKey) {
                // Posted on the saving context's queue: its objects may be
                // read here. A deleted tombstone has no kind left to read.
                auto* tombstone = dynamic_cast<QMSyncTombstone*>(saved->objectRegisteredForID(id));
                concerned = tombstone && !tombstone->kind().isNull() && tombstone->kind() == m_kind;
            }
            if (concerned)
                break;
        }
        if (concerned)
            break;
    }
    if (!concerned || QMSyncSettings::sharedUserHasOptedOutOfSync() || QMBaseNetServices::syncPaused(now()))
        return;
    QMSync2LogDebug(
        "%@", QStringLiteral("scheduling ") + m_kind + QStringLiteral(" sync because of a core data change"));
    syncRecordsThrottled();
}

void QMRecordSyncerBase::syncRecords()
{
    if (!syncIsAvailable() || QMBaseNetServices::syncPaused(now()))
        return;
    bool idle = false;
    if (!m_syncInProgress.compare_exchange_strong(idle, true)) {
        QMSync2LogDebug(
            "%@", QStringLiteral("Deferring sync of ") + m_typeName + QStringLiteral(" because it's already active"));
        syncRecordsThrottled();
        return;
    }
    std::shared_ptr<QMRecordSyncerBase> self = shared_from_this();
    platform::DispatchGroup group;
    // The pull is a member too, so the pass ends only after it, however it
    // ends, and after every request the pushes sent.
    group.enter();
    fetchChanges([self, group](bool reachedEnd) {
        if (reachedEnd) {
            self->pushDeletions(group);
            self->pushChanges(group);
        }
        group.leave();
    });
    group.notify(juniperSyncQueue(), [self] { self->endPass(); });
}

void QMRecordSyncerBase::endPass()
{
    std::vector<Completion> stops;
    {
        std::lock_guard lock(m_mutex);
        ++m_completedPasses;
        m_syncInProgress.store(false);
        stops = std::exchange(m_stopCompletions, {});
    }
    if (!stops.empty())
        finishContextWork();
    for (const Completion& stopped : stops)
        stopped();
    for (const std::shared_ptr<QMRecordSyncerProtocol>& child : m_children)
        child->syncRecordsThrottled();
}

void QMRecordSyncerBase::requestKeySync()
{
    if (m_configuration->cryptoKeySyncer)
        m_configuration->cryptoKeySyncer->requestUpdatedKeys();
}

void QMRecordSyncerBase::requestParentPass()
{
    if (std::shared_ptr<QMRecordSyncerProtocol> parent = m_parent.lock())
        parent->syncRecordsThrottled();
}

void QMRecordSyncerBase::setStatus(const QMNetServicesStatusValue& status)
{
    if (m_configuration->status)
        m_configuration->status->setJuniperStatus(status, m_kind);
}

QDateTime QMRecordSyncerBase::now() const
{
    if (m_configuration->status && m_configuration->status->clock())
        return m_configuration->status->clock()->now();
    return QMClock::system()->now();
}

std::shared_ptr<QMWebClient> QMRecordSyncerBase::client() const
{
    std::lock_guard lock(m_mutex);
    return m_client;
}
