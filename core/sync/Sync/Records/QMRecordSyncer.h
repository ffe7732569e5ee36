#pragma once
// The record syncers of the record (juniper) sync: one per record kind
// (templates, named regions, sync settings, visits, devices), all sharing one
// configuration. A pass pulls the kind's change feed page by page from the
// stored cursor and merges each record (QMRecordSyncerPull.cpp), then sends
// the pending tombstones as deletions and creates or updates every object
// edited since the server last confirmed it (QMRecordSyncerPush.cpp), then
// asks the children for a pass.
//
//   GET  /api/v4/sync/changes/<kind>[?cursor=]   the change feed
//   POST /api/v4/sync, POST /api/v4/sync/named/<name>   creates
//   PUT  /api/v4/sync/<syncID>                  updates and deletions
//
// Threads: passes, the throttle's work and the pass-end blocks run on the
// process's juniper queue; the store is touched only on the syncer's own
// private context (which makes automated changes, so its saves trigger no
// syncer and leave no tombstones); request answers arrive on the web
// client's queue and are handled inside performAndWait on that context. The
// status of the kind goes to the board's record-sync dictionary under the
// kind; log lines to the second sync context (102).

#include "qmcoresync_export.h"
#include "core/sync/Encryption/QMWebRecord.h"
#include "core/sync/NetServices/QMNetServicesRegister.h"
#include "core/sync/NetServices/Status/QMNetServicesStatus.h"
#include "core/model/SyncRecords/RecordSync/QMSyncable.h"
#include "core/model/SyncRecords/RecordSync/QMWebRecordContent.h"
#include "core/sync/WebClient/QMWebClient.h"

#include "platform/dispatch/DispatchGroup.h"
#include "platform/foundation/Notifications/NotificationCenter.h"

#include <QDateTime>
#include <QHash>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QMBlockThrottle;
class QMCryptoKeySyncer;
class QMManagedObjectContext;
class QMSyncTombstone;

namespace platform {
class PersistentStoreCoordinator;
}

// What parents and children know of one another, and what the net services
// use to pick the record syncers out of the register.
class QMCORESYNC_EXPORT QMRecordSyncerProtocol {
public:
    virtual ~QMRecordSyncerProtocol() = default;
    // Asks for a pass through the throttle; nothing while stopped.
    virtual void syncRecordsThrottled() = 0;
    // The entity name of the records it syncs.
    virtual QString recordEntityName() const = 0;
};

struct QMRecordSyncerConfiguration {
    platform::PersistentStoreCoordinator* coordinator = nullptr;
    std::shared_ptr<QMCryptoKeySyncer> cryptoKeySyncer;
    QUrl clientURL; // a copy of the server URL when the net services were made
    std::shared_ptr<QMNetServicesStatus> status;
    // The least time between two passes of one syncer; tests shorten it.
    double workInterval = 10.0;
};

// Two edit dates differ for the server only from half a millisecond on.
QMCORESYNC_EXPORT bool QMDateIsLaterAccordingToServer(const QDateTime& date, const QDateTime& other);

// The part of a record syncer that does not depend on the record type: the
// start and stop, the observers and throttle, the pass and its guard, the
// children, the status and the log.
class QMCORESYNC_EXPORT QMRecordSyncerBase : public QMNetService,
                                             public QMRecordSyncerProtocol,
                                             public std::enable_shared_from_this<QMRecordSyncerBase> {
public:
    ~QMRecordSyncerBase() override;
    QMRecordSyncerBase(const QMRecordSyncerBase&) = delete;
    QMRecordSyncerBase& operator=(const QMRecordSyncerBase&) = delete;

    // QMNetService: start makes a client for the session and starts
    // observing (which asks for a pass); stop drops the client and the
    // observers (the merges into the sync context too) and completes once
    // no pass holds the guard and the context's queued work and pending
    // save are done; reset changes nothing (the net services reset the
    // record-sync state).
    void start(const QMWebSession& session, Completion completion) override;
    void stop(Completion completion) override;
    void reset(Completion completion) override;
    QString description() const override;

    void syncRecordsThrottled() override;
    QString recordEntityName() const override { return m_entityName; }

    // Appends a child (asked for a pass after each pass of this one) and
    // makes this syncer its parent.
    void addChild(const std::shared_ptr<QMRecordSyncerBase>& child);
    const std::vector<std::shared_ptr<QMRecordSyncerProtocol>>& children() const { return m_children; }

    // One pass, on the calling thread (the throttle calls it on the juniper
    // queue): skipped while the kind may not sync or sync is paused,
    // deferred through the throttle while another pass holds the guard.
    void syncRecords();

    const QMRecordSyncerConfiguration& configuration() const { return *m_configuration; }
    const QString& kind() const { return m_kind; }
    // Whether a pass holds the guard, and how many passes have ended.
    bool isSyncInProgress() const { return m_syncInProgress.load(); }
    int completedPasses() const { return m_completedPasses.load(); }
    // The syncer's private context (makes automated changes).
    QMManagedObjectContext& syncContext() { return *m_syncContext; }

protected:
    QMRecordSyncerBase(std::shared_ptr<const QMRecordSyncerConfiguration> configuration, QString kind,
        QString entityName, QString typeName, bool requiresParentRecord);
    std::shared_ptr<QMNetService> shared() override { return shared_from_this(); }

    // The pull: pages until an empty one, then `done(true)`; `done(false)`
    // once on any failure or without a client.
    virtual void fetchChanges(std::function<void(bool reachedEnd)> done) = 0;
    // The deletion push (queued on the context) and the change push
    // (performed and waited for); each stays in `group` until its requests
    // are answered and its end (the deletions' save, the idle status) ran.
    virtual void pushDeletions(const platform::DispatchGroup& group) = 0;
    virtual void pushChanges(const platform::DispatchGroup& group) = 0;
    // Whether the user may sync this kind now (the opt-out and the type's
    // exemption from it).
    virtual bool syncIsAvailable() const = 0;

    void contextDidSave(const platform::Notification& notification);
    void requestKeySync();
    void requestParentPass();
    void setStatus(const QMNetServicesStatusValue& status);
    QDateTime now() const;
    std::shared_ptr<QMWebClient> client() const;

private:
    void startObserving();
    void stopObserving();
    platform::ObserverToken addMergeObserver(platform::NotificationCenter& center);
    void endPass();
    // Waits on the calling (juniper) queue for the work queued on the sync
    // context and saves what a throttled save still held.
    void finishContextWork();

    std::shared_ptr<const QMRecordSyncerConfiguration> m_configuration;
    const QString m_kind;
    const QString m_entityName;
    const QString m_typeName;
    const bool m_requiresParentRecord;
    std::shared_ptr<QMManagedObjectContext> m_syncContext; // shared with its merge observer, weakly
    std::vector<std::shared_ptr<QMRecordSyncerProtocol>> m_children;
    std::weak_ptr<QMRecordSyncerProtocol> m_parent;

    mutable std::mutex m_mutex;
    std::shared_ptr<QMWebClient> m_client;
    std::shared_ptr<QMBlockThrottle> m_throttle;
    platform::ObserverToken m_pushChangesObserver;
    platform::ObserverToken m_pollingObserver;
    platform::ObserverToken m_importedKeysObserver;
    platform::ObserverToken m_mergeObserver;
    std::vector<Completion> m_stopCompletions; // waiting for the pass to end

    std::atomic<bool> m_syncInProgress { false };
    std::atomic<int> m_completedPasses { 0 };
};

// The syncer of one local record type: the pull with its merge and the
// two pushes. Instantiated for the five synced types.
template <QMSyncable T> class QMCORESYNC_EXPORT QMRecordSyncer final : public QMRecordSyncerBase {
public:
    using Binding = QMSyncableBinding<T>;
    using Content = typename Binding::WebContentType;
    using Record = QMWebRecord<Content>;

    explicit QMRecordSyncer(std::shared_ptr<const QMRecordSyncerConfiguration> configuration);

    // Merges one received (or returned) record into `context`, on its
    // queue; fails only with QMJuniperError::parentNotFound.
    QMStatus apply(const Record& record, platform::ManagedObjectContext& context);

protected:
    void fetchChanges(std::function<void(bool reachedEnd)> done) override;
    void pushDeletions(const platform::DispatchGroup& group) override;
    void pushChanges(const platform::DispatchGroup& group) override;
    bool syncIsAvailable() const override;

private:
    void handlePage(const QMResult<QMWebChangeFeedRecord<Content>>& page, std::function<void(bool)> done);
    // True when the page was merged and saved and was empty.
    std::optional<bool> applyPage(const QMWebChangeFeedRecord<Content>& page);
    void push(T& object, const platform::DispatchGroup& group);
    void handleDeletionAnswer(
        const QMResult<Record>& answer, const Record& sent, const platform::ManagedObjectID& tombstoneID);
    void handleUpdateAnswer(const QMResult<Record>& answer, const platform::ManagedObjectID& remoteID);
    void handleCreateAnswer(const QMResult<Record>& answer, const platform::ManagedObjectID& remoteID);
    // Whether a received record needs a parent (false) and has one here
    // (true); parentNotFound when it needs one that is not held.
    QMResult<bool> parentIsResolvable(const Record& record, platform::ManagedObjectContext& context);

    // An upload prepared by push(), sent once the new remote records are
    // saved and so have the identifiers their answers look them up by.
    struct PendingSend {
        Record record;
        QMRemoteRecord* remote = nullptr;
        bool isUpdate = false;
    };
    QList<PendingSend> m_sends; // only within pushChanges, on the context's queue

    // The local object of a received record: from the page's objects while
    // a page is merged (fetched once for the whole page), else fetched.
    T* localObject(const QString& clientID, platform::ManagedObjectContext& context);
    std::optional<QHash<QString, T*>> m_pageObjects; // only within applyPage
};

// The syncers the net services register, in their order: templates, named
// regions, sync settings, then visits and devices when location history
// syncs.
QMCORESYNC_EXPORT std::vector<std::shared_ptr<QMRecordSyncerBase>> QMMakeRecordSyncers(
    const std::shared_ptr<const QMRecordSyncerConfiguration>& configuration, bool withLocationHistory);
