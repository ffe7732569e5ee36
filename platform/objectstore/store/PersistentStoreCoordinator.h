#pragma once
// The store coordinator: the stores of one model, and the row-level
// operations contexts load and save objects through.
//
// Thread-safe: any thread may call any operation. Each store serializes
// writes on its writer connection and reads on its reader connection.
// Requests that name no store (a null `store` member, IDs without a store
// identifier) go to the only added store, and fail with
// NSPersistentStoreIncompatibleSchemaError while none or several are added.
// Errors are QMCocoaErrorDomain errors with the codes of StoreConstants.h,
// or ObjectStoreErrorDomain errors for invalid requests and SQLite failures.

#include "platform_objectstore_export.h"
#include "platform/foundation/QMError.h"
#include "platform/objectstore/history/HistoryConstants.h"
#include "platform/objectstore/history/PersistentHistoryChangeRequest.h"
#include "platform/objectstore/model/ManagedObjectModel.h"
#include "platform/objectstore/store/BatchRequests.h"
#include "platform/objectstore/store/RowFetch.h"
#include "platform/objectstore/store/PersistentStore.h"
#include "platform/objectstore/store/RowCache.h"
#include "platform/objectstore/store/RowReader.h"
#include "platform/objectstore/store/SaveRequest.h"
#include "platform/objectstore/store/StoreConstants.h"

#include <QHash>
#include <QList>
#include <QUrl>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace platform {

class RemoteChangeMonitor;
struct ObjectLiveness;

class PLATFORM_OBJECTSTORE_EXPORT PersistentStoreCoordinator {
public:
    // `migrationSourceModels`: earlier versions of the model that store files
    // may still be in; automatic migration starts from the one matching a
    // store (VersionedModel::models() gives them all).
    explicit PersistentStoreCoordinator(ManagedObjectModel model, QList<ManagedObjectModel> migrationSourceModels = {});
    // The same with the source models given only when a store needs them:
    // reading earlier models costs a starting process more than opening a
    // store that is already in `model`.
    PersistentStoreCoordinator(
        ManagedObjectModel model, std::function<QList<ManagedObjectModel>()> migrationSourceModels);
    ~PersistentStoreCoordinator();
    PersistentStoreCoordinator(const PersistentStoreCoordinator&) = delete;
    PersistentStoreCoordinator& operator=(const PersistentStoreCoordinator&) = delete;

    // A handle that tells whether the coordinator still exists, for the
    // contexts and queued saves that may outlive it; any thread. lock()
    // pins the coordinator: while the pin is held its destructor waits
    // (unless it runs on the pinning thread), so the pointer stays valid.
    // Once destruction has begun lock() gives an empty pin.
    class PLATFORM_OBJECTSTORE_EXPORT WeakRef {
    public:
        class PLATFORM_OBJECTSTORE_EXPORT Pin {
        public:
            Pin() = default;
            ~Pin();
            Pin(Pin&& other) noexcept;
            Pin& operator=(Pin&& other) noexcept;
            Pin(const Pin&) = delete;
            Pin& operator=(const Pin&) = delete;

            PersistentStoreCoordinator* get() const { return m_coordinator; }
            PersistentStoreCoordinator* operator->() const { return m_coordinator; }
            explicit operator bool() const { return m_coordinator != nullptr; }

        private:
            friend class WeakRef;
            void release();
            std::shared_ptr<ObjectLiveness> m_liveness;
            PersistentStoreCoordinator* m_coordinator = nullptr;
            std::thread::id m_thread;
        };

        // A handle to no coordinator: never alive.
        WeakRef() = default;
        // False once the coordinator's destruction has begun.
        bool isAlive() const;
        Pin lock() const;

    private:
        friend class PersistentStoreCoordinator;
        explicit WeakRef(std::shared_ptr<ObjectLiveness> liveness)
            : m_liveness(std::move(liveness))
        {
        }
        std::shared_ptr<ObjectLiveness> m_liveness;
    };
    WeakRef weakRef() const { return WeakRef(m_liveness); }

    const ManagedObjectModel& managedObjectModel() const { return m_model; }

    // Opens the store at `path`, creating file and schema when it does not
    // exist (unless read-only). A path under "/dev/null/" is a fresh memory
    // store. A store written with another model fails with
    // NSPersistentStoreIncompatibleVersionHashError (134100) and its file is
    // left as it was. With NSMigratePersistentStoresAutomaticallyOption and
    // NSInferMappingModelAutomaticallyOption, a store in one of the
    // migration source models is first migrated in place (see
    // migration/AutomaticMigration.h); a migration that cannot be done fails
    // with NSMigrationError (134110) and leaves the file as it was. Only
    // SQLiteStoreType is known.
    QMResult<std::shared_ptr<PersistentStore>> addPersistentStore(
        const QString& type, const QString& path, const QVariantMap& options = {});
    QList<std::shared_ptr<PersistentStore>> persistentStores() const;
    // Closes the store's connections once no request uses them.
    QMStatus removePersistentStore(const std::shared_ptr<PersistentStore>& store);

    QVariantMap metadataForPersistentStore(const std::shared_ptr<PersistentStore>& store) const;
    // Written to the store at once; keys the store maintains are ignored.
    QMStatus setMetadata(const QVariantMap& metadata, const std::shared_ptr<PersistentStore>& store);
    // The metadata of a store file without adding it.
    static QMResult<QVariantMap> metadataForPersistentStoreOfType(const QString& type, const QString& path);

    // Replaces the store file at `destinationPath` with a consistent copy of
    // the store at `sourcePath` (including what is still in its WAL). Neither
    // may be added to this coordinator.
    QMStatus replacePersistentStore(
        const QString& destinationPath, const QString& sourcePath, const QString& type = SQLiteStoreType);
    // Deletes the store file and its -wal, -shm and -journal companions; a
    // missing file is not an error. A store added at that path is removed
    // from this coordinator first.
    QMStatus destroyPersistentStore(const QString& path, const QString& type = SQLiteStoreType);

    // "x-coredata://<store UUID>/<Entity>/p<pk>"; an empty URL for temporary
    // IDs and IDs of no added store.
    QUrl URIRepresentation(const ManagedObjectID& objectID) const;
    // The ID a URI names, only when it is well formed, its store is added to
    // this coordinator and its entity is a concrete entity of the model. The
    // row itself is not looked up.
    std::optional<ManagedObjectID> managedObjectIDForURIRepresentation(const QUrl& url) const;

    // Permanent IDs for the temporary ones (others pass unchanged), in order,
    // allocated in one transaction of `store`.
    QMResult<QList<ManagedObjectID>> obtainPermanentIDs(
        const QList<ManagedObjectID>& ids, const std::shared_ptr<PersistentStore>& store = {});

    // While one lives on a thread, that thread's fetches, faults and member
    // look-ups read each file store through its side reader
    // (PersistentStore::sideReader), so they neither wait for nor hold up
    // the reader the other contexts share; they go around the row cache,
    // which answers for the reader's view only. Scoped by each context that
    // reads this way (ManagedObjectContext::setReadsOnSideConnection).
    class PLATFORM_OBJECTSTORE_EXPORT SideReads {
    public:
        SideReads();
        ~SideReads();
        SideReads(const SideReads&) = delete;
        SideReads& operator=(const SideReads&) = delete;

    private:
        bool m_outer;
    };

    QMResult<FetchResult> fetchRows(const RowFetch& spec);
    // See RowReader::rowsForObjectIDs; IDs of several stores are allowed.
    QMResult<QList<RowSnapshot>> rowsForObjectIDs(const QList<ManagedObjectID>& ids);
    QMResult<QList<ManagedObjectID>> destinationObjectIDs(const ManagedObjectID& source, const QString& relationship);
    // The members of `relationship` of each of `sources` (any stores and
    // entities that have it), keyed by the source as given, each list as
    // destinationObjectIDs gives it; one query per store and entity.
    // Sources without members are left out.
    QMResult<QHash<ManagedObjectID, QList<ManagedObjectID>>> destinationObjectIDsOfSources(
        const QList<ManagedObjectID>& sources, const QString& relationship);
    // Queries run for the members of to-many relationships (by the two
    // calls above) since the coordinator was made.
    qint64 destinationQueryCount() const { return m_destinationQueryCount.load(std::memory_order_relaxed); }
    // Rows read once for a passing use (a live list placing rows another
    // context saved) leave the row cache, so that a long run of such reads
    // does not keep the newest rows' values up to the cache's bounds.
    void forgetCachedRows(const QList<ManagedObjectID>& ids) { m_rowCache.remove(ids); }
    // A snapshot this coordinator read before, if it is of `version`.
    std::optional<RowSnapshot> cachedSnapshot(const ManagedObjectID& id, qint64 version) const;
    // Rows handed out as snapshots (by fetchRows and rowsForObjectIDs, read
    // from a store or the row cache) since the coordinator was made; shows
    // how much a fetch or fault really loaded.
    qint64 loadedRowCount() const { return m_loadedRowCount.load(std::memory_order_relaxed); }
    // Of those, the rows taken from the row cache instead of decoded again:
    // rows read earlier (at the same version, for fetches) while no
    // connection has committed to the store since.
    qint64 rowCacheHitCount() const { return m_rowCacheHitCount.load(std::memory_order_relaxed); }

    // Applies one save in one transaction (see RowWriter::executeSave). All
    // saved IDs must belong to one store.
    QMResult<SaveResult> executeSave(const SaveRequest& request, const std::shared_ptr<PersistentStore>& store = {});
    QMResult<BatchResult> executeBatchUpdate(const BatchUpdateRequest& request);
    QMResult<BatchResult> executeBatchDelete(const BatchDeleteRequest& request);

    // --- Persistent history (history/) ---
    // Fetches or deletes history. A fetch after a token older than deleted
    // history fails with NSPersistentHistoryTokenExpiredError; a token of a
    // store not added here with NSPersistentStoreIncompatibleSchemaError.
    QMResult<PersistentHistoryResult> executeHistoryRequest(const PersistentHistoryChangeRequest& request);
    // The token of the newest transaction of the first of `stores` (empty:
    // of the first added store); nothing when there is no such store.
    std::optional<PersistentHistoryToken> currentPersistentHistoryToken(
        const QList<std::shared_ptr<PersistentStore>>& stores = {}) const;

private:
    // Posts NSPersistentStoreRemoteChangeNotification for commits of other
    // writers to `store` (file stores opened with
    // NSPersistentStoreRemoteChangeNotificationPostOptionKey).
    QMStatus startRemoteChangeMonitor(const std::shared_ptr<PersistentStore>& store);
    void stopRemoteChangeMonitor(const PersistentStore* store);

    // Under the reader's lock: asks for `store`'s data version and notes it
    // in the row cache, which then answers for no row stored before another
    // connection's commit.
    QMStatus noteDataVersion(PersistentStore& store);
    // Under the reader's lock: rows `reader` has just read enter the cache.
    void cacheReadRows(PersistentStore& store, const RowReader& reader, const QList<RowSnapshot>& rows);
    // rowsForObjectIDs for IDs of one store.
    QMResult<QList<RowSnapshot>> rowsOfStore(PersistentStore& store, const QList<ManagedObjectID>& ids);
    // The same for one ID, under the reader's lock its caller holds.
    QMResult<QList<RowSnapshot>> oneRowOfStore(PersistentStore& store, const ManagedObjectID& id);
    // The same through the side reader, without the row cache.
    QMResult<QList<RowSnapshot>> rowsOfStoreOnSide(
        PersistentStore& store, StoreConnection& side, const QList<ManagedObjectID>& ids);
    // The side reader of `store` when this thread reads on it (SideReads)
    // and it opens; else null, and the shared reader is used.
    static StoreConnection* sideReaderFor(PersistentStore& store);

    QMResult<std::shared_ptr<PersistentStore>> storeFor(const std::shared_ptr<PersistentStore>& requested) const;
    QMResult<std::shared_ptr<PersistentStore>> storeForIdentifier(const QString& identifier) const;
    struct WritableStore {
        std::shared_ptr<PersistentStore> store;
        StoreConnection* writer = nullptr;
    };
    QMResult<WritableStore> writableStoreFor(const std::shared_ptr<PersistentStore>& requested) const;

    // Ended first thing by the destructor (see WeakRef).
    std::shared_ptr<ObjectLiveness> m_liveness;
    ManagedObjectModel m_model;
    std::function<QList<ManagedObjectModel>()> m_migrationSourceModels;
    mutable std::mutex m_storesMutex;
    QList<std::shared_ptr<PersistentStore>> m_stores;
    RowCache m_rowCache;
    std::atomic<qint64> m_loadedRowCount { 0 };
    std::atomic<qint64> m_destinationQueryCount { 0 };
    std::atomic<qint64> m_rowCacheHitCount { 0 };
    // Declared last: stopped (threads joined) before anything else goes.
    std::mutex m_monitorsMutex;
    QHash<const PersistentStore*, std::shared_ptr<RemoteChangeMonitor>> m_changeMonitors;
};

} // namespace platform
