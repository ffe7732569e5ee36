// What sets the engine working: context saves, poll notices, imported keys, reachability and Low
// Data Mode changes.
#include "core/sync/Sync/Engine/QMSyncEngineCore.h"

#include "core/model/Store/QMContextChanges.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/sync/NetServices/QMNetServicesSettings.h"
#include "core/sync/NetServices/Status/QMNetServicesStatus.h"
#include "core/sync/NetServices/Network/QMNetworkMonitor.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/sync/Sync/Sharing/QMSyncPushUnreadMarkersOperation.h"
#include "core/entities/Journals/QMEntryTombstone.h"
#include "core/entities/Journals/QMJournalTombstone.h"

#include "platform/objectstore/store/SaveNotification.h"

#include <QDateTime>

namespace {

// Turns outside events into sync work. setObserversEnabled subscribes the handlers below to save,
// poll, key-import, reachability and Low Data Mode notices and to one preference, and later ends
// those subscriptions. A handler first drops events that cannot matter, then hands on the rest:
// changed entries go to the dirty checks, journal changes to a journal sync, and markers and media
// scans to the work queue. The enabled flag and the kept observers are shared between threads
// under m_observationLock.
const QString kPollNowNotification = QStringLiteral("QMNetServicesPollNowNotification");

// Reads the entity name from the object ID alone, so it also works for deleted objects, which can
// no longer be loaded.
bool anyOfEntity(const QList<platform::ManagedObjectID>& ids, const QString& entityName)
{
    return std::any_of(
        ids.begin(), ids.end(), [&](const platform::ManagedObjectID& id) { return id.entityName() == entityName; });
}

// The entry identifier an inserted or updated object gives, if any.
std::optional<QMSyncEntryIdentifier> entryIdentifier(platform::ManagedObject* object)
{
    if (auto* entry = dynamic_cast<QMEntry*>(object)) {
        QMJournal* journal = entry->journal();
        // An entry without a journal, without either identifier, or still a draft has nothing to
        // be synced under, so it is left out instead of giving a half-empty identifier.
        if (!journal || journal->syncJournalID().isEmpty() || entry->uuid().isEmpty() || entry->isDraftValue())
            return std::nullopt;
        return QMSyncEntryIdentifier(journal->syncJournalID(), entry->uuid());
    }
    // A tombstone gives the same identifier its entry would, so a deletion goes through the same
    // dirty check as an edit. Tombstones have no draft state to test.
    if (auto* tombstone = dynamic_cast<QMEntryTombstone*>(object)) {
        QMJournal* journal = tombstone->journal();
        if (!journal || journal->syncJournalID().isEmpty() || tombstone->uuid().isEmpty())
            return std::nullopt;
        return QMSyncEntryIdentifier(journal->syncJournalID(), tombstone->uuid());
    }
    return std::nullopt;
}

} // namespace

bool QMSyncEngineCore::observersEnabled() const
{
    std::lock_guard lock(m_observationLock);
    return m_observersEnabled;
}

// Works in two locked steps with the registration between them, so the notification center is
// never called while m_observationLock is held. The first step flips the flag and, when switching
// off, moves the old observers out; the second stores the new ones if the flag is still on.
void QMSyncEngineCore::setObserversEnabled(bool enabled)
{
    // Declared outside the locked block so that what is moved into them is destroyed only after
    // the lock is released.
    std::vector<platform::ObserverToken> endedTokens;
    std::vector<std::shared_ptr<QM_PFBlockObserver>> endedObjects;
    {
        std::lock_guard lock(m_observationLock);
        // Repeating the current value does nothing; a second enabling would otherwise register
        // every handler twice.
        if (m_observersEnabled == enabled)
            return;
        m_observersEnabled = enabled;
        if (!enabled) {
            endedTokens = std::move(m_observerTokens);
            endedObjects = std::move(m_observerObjects);
            m_observerTokens.clear();
            m_observerObjects.clear();
        }
    }
    if (!enabled)
        return; // the tokens end the observations outside the lock

    // The engine stores the observers, so a strong capture in their blocks would form a cycle and
    // keep the engine alive. Each block takes a strong reference just for the length of its call,
    // and does nothing once the engine is gone.
    std::weak_ptr<QMSyncEngineCore> weak = weak_from_this();
    platform::NotificationCenter& center = *m_env.center;
    const auto target = [weak](void (QMSyncEngineCore::*member)(const platform::Notification&)) {
        return [weak, member](const platform::Notification& notification) {
            if (auto self = weak.lock())
                (self.get()->*member)(notification);
        };
    };
    // Same as target, for handlers that need nothing from the notification.
    const auto plain = [weak](void (QMSyncEngineCore::*member)()) {
        return [weak, member](const platform::Notification&) {
            if (auto self = weak.lock())
                (self.get()->*member)();
        };
    };
    std::vector<platform::ObserverToken> tokens;
    tokens.push_back(center.addObserver(
        platform::ManagedObjectContextDidSaveNotification, nullptr, {}, target(&QMSyncEngineCore::contextDidSave)));
    tokens.push_back(
        center.addObserver(kPollNowNotification, nullptr, {}, plain(&QMSyncEngineCore::pollManagerSaysPollNow)));
    tokens.push_back(center.addObserver(
        QMImportedCryptoKeysNotification, nullptr, {}, plain(&QMSyncEngineCore::cryptoKeysWereImported)));
    tokens.push_back(center.addObserver(
        QMReachabilityStatusDidChangeNotification, nullptr, {}, plain(&QMSyncEngineCore::reachabilityStatusDidChange)));
    tokens.push_back(center.addObserver(
        QMLowDataModeStatusDidChangeNotification, nullptr, {}, plain(&QMSyncEngineCore::lowDataModeStatusDidChange)));
    std::shared_ptr<QM_PFBlockObserver> prefsObservation;
    // Without preferences the engine still observes the notifications; just this one observation
    // is left out.
    if (QMPrefs* prefs = m_env.prefs()) {
        prefsObservation = prefs->addObserverForProperty(
            QStringLiteral("optimizeDeviceStorage"), m_queue.get(), [weak](QMPrefsAbstract* changed, const QString&) {
                auto self = weak.lock();
                auto* corePrefs = dynamic_cast<QMPrefs*>(changed);
                if (self && corePrefs)
                    self->optimizeDeviceStorageDidChange(corePrefs->optimizeDeviceStorage());
            });
    }
    std::lock_guard lock(m_observationLock);
    // On this return the lock, declared last, is released before the local tokens are destroyed,
    // so these too end outside it.
    if (!m_observersEnabled)
        return; // switched off meanwhile: the new tokens end here
    m_observerTokens = std::move(tokens);
    if (prefsObservation)
        m_observerObjects.push_back(std::move(prefsObservation));
}

// Sorts one save into up to three kinds of work. They are independent: a save touching an entry, a
// journal and a marker starts all three.
void QMSyncEngineCore::contextDidSave(const platform::Notification& notification)
{
    if (syncIsOff())
        return;
    // The cast is unchecked: it relies on this handler being registered for the context save
    // notification alone, whose object is the saving context.
    auto* saved = static_cast<platform::ManagedObjectContext*>(const_cast<void*>(notification.object));
    // Saves of the engine's own context are skipped, or what sync writes would count as a local
    // change and be checked again. A context on another coordinator belongs to a different store.
    if (!saved || saved == m_context.get() || saved->persistentStoreCoordinator() != &m_coordinator)
        return;

    const QList<platform::ManagedObjectID> inserted = qm_savedObjectIDs(notification, platform::NSInsertedObjectsKey);
    const QList<platform::ManagedObjectID> updated = qm_savedObjectIDs(notification, platform::NSUpdatedObjectsKey);
    const QList<platform::ManagedObjectID> deleted = qm_savedObjectIDs(notification, platform::NSDeletedObjectsKey);

    // Posted on the saving context's queue, so its objects may be read here.
    QList<QMSyncEntryIdentifier> entries;
    for (const QList<platform::ManagedObjectID>* ids : { &inserted, &updated }) {
        for (const platform::ManagedObjectID& id : *ids) {
            // Tested on the ID before the object is asked for, so a save of many unrelated objects
            // costs no look-ups. The deleted list is not walked here: a removed entry is noticed
            // by the tombstone saved for it.
            if (id.entityName() != QStringLiteral("Entry") && id.entityName() != QStringLiteral("EntryTombstone"))
                continue;
            if (std::optional<QMSyncEntryIdentifier> identifier = entryIdentifier(saved->objectWithID(id)))
                entries.append(*identifier);
        }
    }
    // Empty when the save held just drafts or entries without identifiers; no check is started
    // then.
    if (!entries.isEmpty()) {
        QStringList shown;
        for (const QMSyncEntryIdentifier& identifier : entries)
            shown.append(identifier.description());
        QMSyncEngineLogDebug("Detected entry changes: %@", shown.join(QStringLiteral(", ")));
        m_dirtyChecks->add(entries);
    }

    const QString journal = QStringLiteral("Journal");
    // Deletions count too, and the three lists are tested together, so a save changing five
    // journals asks for one journal sync, not five.
    if (anyOfEntity(inserted, journal) || anyOfEntity(updated, journal) || anyOfEntity(deleted, journal)) {
        QMSyncEngineLogDebug("Detected journal changes");
        syncJournalsNow(false);
    }
    const QString marker = QStringLiteral("SyncUnreadMarker");
    // One push is queued however many markers the save touched.
    if (anyOfEntity(inserted, marker) || anyOfEntity(updated, marker) || anyOfEntity(deleted, marker)) {
        QMSyncEngineLogDebug("Detected Unread Marker Sync requests");
        enqueueWork(QMSyncEngineCollaboratorFactory::Work::pushUnreadMarkers);
    }
}

void QMSyncEngineCore::pollManagerSaysPollNow()
{
    if (m_env.userHasOptedOutOfSync())
        return;
    // A copy of the queue's list, so the count and the names logged below agree even if operations
    // finish meanwhile.
    const std::vector<std::shared_ptr<platform::Operation>> queued = m_queue->operations();
    const int count = static_cast<int>(queued.size());
    // The limit itself still passes: the poll is skipped from pollQueueLimit + 1 operations on, so
    // that polls do not pile up behind a slow queue.
    if (count <= pollQueueLimit) {
        syncEntriesNow(std::nullopt, std::nullopt);
        return;
    }
    QStringList firstTen;
    for (int i = 0; i < count && i < 10; ++i)
        firstTen.append(queued[static_cast<size_t>(i)]->name());
    QMSyncEngineLogInfo(
        "Not kicking off a new sync because there are already %d operations pending. (First 10 printed below): \n%@",
        count, firstTen.join(QLatin1Char('\n')));
}

void QMSyncEngineCore::cryptoKeysWereImported()
{
    m_entryWork->recheckEntriesAwaitingKeys();
}

void QMSyncEngineCore::reachabilityStatusDidChange()
{
    // When cellular is allowed, or no upload is waiting for wifi, the change in reachability frees
    // nothing and no scan is needed.
    if (m_env.settings->allowsMediaNetworkingOverCellular() || !m_media->uploadsWaitForWifi())
        return;
    // The notice comes for any change of status, including the loss of wifi, so the present state
    // is asked for.
    if (!m_env.networkMonitor->isReachableViaWiFi())
        return;
    QMSyncEngineLogInfo("Triggering media upload scan because wifi just became available.");
    enqueueWork(QMSyncEngineCollaboratorFactory::Work::mediaUploadScan);
}

void QMSyncEngineCore::lowDataModeStatusDidChange()
{
    // Only the switch to off can release media work; when the mode was just turned on there is
    // nothing to start.
    if (m_env.networkMonitor->isLowDataModeEnabled())
        return;
    // With the mode off, the network must still be one media may use: on cellular with the
    // cellular setting off this returns, on wifi it goes on whatever the setting.
    if (!m_env.networkMonitor->isReachableViaWiFi() && !m_env.settings->allowsMediaNetworkingOverCellular())
        return;
    QMSyncEngineLogInfo("Triggering media upload scan because low data mode was just turned off.");
    enqueueWork(QMSyncEngineCollaboratorFactory::Work::mediaUploadScan);
}

void QMSyncEngineCore::cellularSettingDidChange(const QString& keyPath)
{
    if (keyPath != QMNetServicesSettings::allowsMediaNetworkingOverCellularKey)
        return;
    // Dropping comes first; the other way round, the clients just resumed would be the ones
    // dropped.
    dropMediaClients();
    resumeMediaClients();
}

void QMSyncEngineCore::optimizeDeviceStorageDidChange(bool optimize)
{
    // With the option off, full-resolution files are wanted again, so a scan looks for those to
    // download.
    if (!optimize) {
        enqueueWork(QMSyncEngineCollaboratorFactory::Work::mediaDownloadScan);
        return;
    }
    QMSyncEngineLogInfo("Cancelling full-resolution media downloads because 'optimize device storage' was turned on.");
    // There may be no download client, and then there is nothing to cancel.
    if (std::shared_ptr<QMSyncEngineMediaClient> download = mediaClient(MediaClientKind::download))
        download->cancelAllRequests();
    scheduleStatusCounts();
    if (QMNetServicesStatus* board = m_env.statusBoard())
        board->setMediaState(QMNetServicesStatusValue::idle(m_env.clock->now()));
}
