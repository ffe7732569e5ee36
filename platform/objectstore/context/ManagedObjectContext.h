#pragma once
// A scratch pad of managed objects over a store coordinator: one object per
// ID (the identity map), unsaved inserts, updates and deletions, and saving
// them to the store in one transaction.
//
// Every call except perform and performAndWait must be made from a block the
// context runs (or, for a main-queue context, on the main thread); test and
// sanitizer builds stop the process on any other use (ContextConfinement.h). Objects
// registered with a context belong to it and live as long as it does. A
// block given to perform whose context is destroyed before it runs is
// dropped; one already running delays the destruction until it returns.
//
// Conflicts: a row a save updates or deletes that changed in the store
// since this context read it is resolved by the context's merge policy
// (MergePolicy below). Merging another context's did-save
// notification refreshes the objects held here, "property-level, in-memory
// wins": properties changed here keep their values, the others take the
// saved ones.
//
// A child context (one with a parent context) loads objects from its parent
// instead of the store, so it sees the parent's unsaved state; its save
// pushes its changes into the parent (the store is untouched until the
// parent saves). Calls into the parent are made with the parent's
// performAndWait.

#include "platform_objectstore_export.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/foundation/QMError.h"
#include "platform/objectstore/ObjectStoreError.h"
#include "platform/objectstore/context/FetchRequest.h"
#include "platform/objectstore/context/ManagedObject.h"
#include "platform/objectstore/store/PersistentStoreCoordinator.h"
#include "platform/objectstore/store/SaveNotification.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace platform {

struct ContextLiveness;
class UndoManager;
namespace detail {
struct PendingChanges;
struct UndoRecord;
}

// Posted by a context (the sender) once per change event, by
// processPendingChanges: the IDs of the objects inserted, updated, deleted
// and refreshed (taking saved values, keeping their own changes) since the
// previous event, under NSInsertedObjectsKey, NSUpdatedObjectsKey,
// NSDeletedObjectsKey and NSRefreshedObjectsKey (each a QVariantList of
// ManagedObjectID; a missing key reads as empty). Also posted after merging
// another context's save, with the refreshed and removed objects and the
// IDs of the objects inserted there (which are not registered here).
inline const QString ManagedObjectContextObjectsDidChangeNotification
    = QStringLiteral("NSObjectsChangedInManagingContextNotification");
inline const QString NSRefreshedObjectsKey = QStringLiteral("refreshed");

enum ManagedObjectContextErrorCode : int {
    // QMCocoaErrorDomain: a deleted object still has members in a
    // relationship with the deny rule.
    NSValidationRelationshipDeniedDeleteError = 1600,
};
// ObjectStoreErrorDomain: willSave kept changing values for
// ManagedObjectContext::maximumWillSavePasses passes.
inline constexpr ObjectStoreErrorCode ObjectStoreWillSaveLoopError = ObjectStoreErrorCode(20);

enum class ManagedObjectContextConcurrencyType { MainQueue, PrivateQueue };

// How a save treats an object whose row changed in the store since the
// context read it (a conflict). Objects that are not in conflict always
// save as they are.
enum class MergePolicy {
    // No policy set. Saves as Error does; callers treat it as a mistake.
    None,
    // The save fails with NSManagedObjectMergeError (133020), listing the
    // conflicts; nothing is written and the context keeps its changes.
    Error,
    // Property by property: a property changed both here and in the store
    // takes the store's value; one changed only here keeps its value; the
    // others take the store's. A deletion made here still goes through.
    MergeByPropertyStoreTrump,
    // Property by property: properties changed here keep their values, the
    // others take the store's. A deletion made here goes through.
    MergeByPropertyObjectTrump,
    // The object's whole in-memory state replaces the stored row, also the
    // properties it did not change.
    Overwrite,
    // The object's changes (a deletion included) are discarded and it takes
    // the stored row; the rest of the save goes through. Only the conflicting
    // object's own state is rolled back, not changes its deletion made to
    // other objects.
    Rollback,
};
// With every policy but Error and None, an object updated here whose row
// another writer deleted fails the save with NSManagedObjectMergeError
// (there is no row left to merge into), except under Rollback, which drops
// the object; an object deleted on both sides is dropped from the save.

class PLATFORM_OBJECTSTORE_EXPORT ManagedObjectContext {
public:
    static constexpr int maximumWillSavePasses = 100;
    static constexpr int maximumMergeAttempts = 20;

    // A handle that tells whether a context still exists, for code that
    // keeps a context pointer past the context's own lifetime guarantees
    // (completions of asynchronous work). Copies are cheap; any thread may
    // use one at any time, also while the context is being destroyed on
    // another thread.
    //
    // lock() pins the context: while the returned Lock is held the context's
    // destructor waits, so the pointer stays valid. Hold it only briefly
    // (typically around a perform() call) and never on the thread that may
    // destroy the context or while waiting for that thread. Once destruction
    // has begun lock() returns an empty Lock.
    class WeakRef {
    public:
        class Lock {
        public:
            Lock() = default;
            ~Lock();
            Lock(Lock&& other) noexcept;
            Lock& operator=(Lock&& other) noexcept;
            Lock(const Lock&) = delete;
            Lock& operator=(const Lock&) = delete;

            ManagedObjectContext* get() const { return m_context; }
            ManagedObjectContext* operator->() const { return m_context; }
            ManagedObjectContext& operator*() const { return *m_context; }
            explicit operator bool() const { return m_context != nullptr; }

        private:
            friend class WeakRef;
            void release();
            std::shared_ptr<ContextLiveness> m_liveness;
            ManagedObjectContext* m_context = nullptr;
            std::thread::id m_thread; // the pinning thread
        };

        // A handle to no context: never alive.
        WeakRef() = default;
        // False once the context's destruction has begun.
        bool isAlive() const;
        Lock lock() const;

    private:
        friend class ManagedObjectContext;
        explicit WeakRef(std::shared_ptr<ContextLiveness> liveness)
            : m_liveness(std::move(liveness))
        {
        }
        std::shared_ptr<ContextLiveness> m_liveness;
    };

    explicit ManagedObjectContext(ManagedObjectContextConcurrencyType type);
    ~ManagedObjectContext();
    ManagedObjectContext(const ManagedObjectContext&) = delete;
    ManagedObjectContext& operator=(const ManagedObjectContext&) = delete;

    ManagedObjectContextConcurrencyType concurrencyType() const { return m_type; }

    // A handle that outlives the context and reports whether it still
    // exists; callable from any thread.
    WeakRef weakRef() const { return WeakRef(m_liveness); }

    // Queues `block` on the context's queue and returns at once.
    void perform(std::function<void()> block);
    // Runs `block` on the context's queue and returns once it has run; runs
    // it at once when the caller is already on that queue.
    // The end of an outermost perform or performAndWait block ends a change
    // event (processPendingChanges).
    void performAndWait(const std::function<void()>& block);

    // Ends the current change event: posts
    // ManagedObjectContextObjectsDidChangeNotification with what changed
    // since the previous event (nothing when nothing changed), registers the
    // event's inverse with the undo manager as one action, and starts a new
    // event (ManagedObject::changedValuesForCurrentEvent starts empty).
    // Called at the end of every outermost perform block and at the start of
    // save; on a main-queue context, changes made outside any perform block
    // end their event from a block queued on the main queue (the end of the
    // main thread's current event-loop pass). Callers may call it at any
    // time on the context's queue.
    void processPendingChanges();

    // Optional; not owned (it must outlive the context or be unset first).
    // When set, every change event with changes registers one undo action;
    // undoing it re-applies the previous values through the context (inserts
    // are deleted, deletions re-inserted with their values and
    // relationships), which forms an event of its own and registers the
    // redo. Undo and redo must run on the context's queue once the pending
    // changes have been processed. Without an undo manager nothing is
    // recorded. rollback and reset remove every action of the manager.
    UndoManager* undoManager() const { return m_undoManager; }
    void setUndoManager(UndoManager* undoManager);

    // Null once the coordinator has gone: a context that outlived it (kept
    // by a queued block) has no store. Pin persistentStoreCoordinatorRef()
    // to use it from work that may run while it goes.
    PersistentStoreCoordinator* persistentStoreCoordinator() const
    {
        return m_coordinatorRef.isAlive() ? m_coordinator : nullptr;
    }
    const PersistentStoreCoordinator::WeakRef& persistentStoreCoordinatorRef() const { return m_coordinatorRef; }
    // Makes this context a child of `parent`, whose coordinator it uses for
    // its model. Set before first use; the parent must outlive the child.
    void setParentContext(ManagedObjectContext* parent);
    ManagedObjectContext* parentContext() const { return m_parent; }
    // Set before first use. A save of a context whose coordinator has gone
    // fails; a coordinator going away waits for a save under way.
    void setPersistentStoreCoordinator(PersistentStoreCoordinator* coordinator)
    {
        m_coordinator = coordinator;
        m_coordinatorRef = coordinator ? coordinator->weakRef() : PersistentStoreCoordinator::WeakRef();
        m_faultEntity = nullptr;
    }

    // Posts are made on this centre (the default one unless set).
    NotificationCenter& notificationCenter() const { return *m_center; }
    void setNotificationCenter(NotificationCenter& center) { m_center = &center; }

    // Error for a new context.
    MergePolicy mergePolicy() const { return m_mergePolicy; }
    void setMergePolicy(MergePolicy policy) { m_mergePolicy = policy; }

    const QString& transactionAuthor() const { return m_transactionAuthor; }
    void setTransactionAuthor(const QString& author) { m_transactionAuthor = author; }
    // A name for logs and history records (each saved transaction carries it).
    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    // A map for per-context caches and marks of the code using the context.
    QVariantMap& userInfo() { return m_userInfo; }
    // Whether this context's fetches and faults read through the stores'
    // side reader (see PersistentStoreCoordinator::SideReads): for a
    // context of long counts on a queue of its own. Off unless set; set
    // before first use. A child context reads through its parent.
    bool readsOnSideConnection() const { return m_readsOnSideConnection; }
    void setReadsOnSideConnection(bool side) { m_readsOnSideConnection = side; }

    // A new object of the named concrete entity with its default values and
    // a temporary ID; null for an unknown or abstract entity.
    ManagedObject* insertNewObjectForEntityForName(const QString& entityName);
    // Marks `object` deleted, calls prepareForDeletion and applies its
    // relationships' delete rules (nullify and cascade at once, deny at
    // save). An object inserted since the last save is simply discarded.
    void deleteObject(ManagedObject* object);

    // The registered object of `objectID`, else a new fault for it (not
    // checked against the store). Null for an invalid ID or unknown entity.
    ManagedObject* objectWithID(const ManagedObjectID& objectID);
    // The object with its values loaded; NSManagedObjectReferentialIntegrityError
    // (133000) when its row does not exist.
    QMResult<ManagedObject*> existingObjectWithID(const ManagedObjectID& objectID);
    // The objects of `ids` whose rows exist, with their values loaded: the
    // faults among them read together, a batch of rows per store query
    // rather than one query each. Registered loaded objects come as they
    // are; deleted ones and IDs naming no row are left out.
    QList<ManagedObject*> existingObjectsWithIDs(const QList<ManagedObjectID>& ids);
    // Turns those of `objects` that are registered here, saved, loaded and
    // unchanged back into faults, without any event: their values are the
    // stored ones, so what is read of them stays the same (it is read again
    // when touched, each on its own). For callers that loaded many rows only to read a few of
    // their keys, so that those rows' values are not kept.
    void refaultUnchangedObjects(const QList<ManagedObject*>& objects);
    // The registered object of `objectID`, or null; never creates one.
    ManagedObject* objectRegisteredForID(const ManagedObjectID& objectID) const;
    // The objects of `ids` (registered ones as they are, else new faults;
    // invalid IDs left out), the faults grouped `batchSize` at a time in
    // this order, so touching one loads its group in one query (the first
    // group loaded now with `loadFirstGroup`).
    QList<ManagedObject*> faultsForIDs(const QList<ManagedObjectID>& ids, int batchSize, bool loadFirstGroup = false);

    // Loads the to-many `relationship` of those of `objects` whose members
    // are not loaded yet with one store query for all of them, where
    // reading each would query once per object; the members come back as
    // faults that load together. What the objects read afterwards is the
    // same either way. Inserted objects, objects of another context, and
    // every object of a child context (whose parent answers instead) are
    // left to load as they are read.
    QMStatus loadToManyOfObjects(const QList<ManagedObject*>& objects, const QString& relationship);

    QMResult<FetchRequestResult> executeFetchRequest(const FetchRequest& request);
    QMResult<qint64> countForFetchRequest(const FetchRequest& request);

    bool hasChanges() const;
    QList<ManagedObject*> insertedObjects() const;
    QList<ManagedObject*> updatedObjects() const;
    QList<ManagedObject*> deletedObjects() const;
    QList<ManagedObject*> registeredObjects() const;

    // Writes every change in one store transaction; conflicts are resolved
    // by the merge policy (at most maximumMergeAttempts times, since other
    // writers may conflict again). Posts
    // ManagedObjectContextWillSaveNotification before and
    // ManagedObjectContextDidSaveNotification after a successful save (the
    // context as sender). On failure nothing is written and the context keeps
    // its changes.
    QMStatus save();
    // The save running now (during willSave), else the last one begun: a
    // number unique across the process's contexts, raised as each save()
    // with changes begins.
    quint64 saveSerial() const { return m_saveSerial; }
    // Discards every unsaved change: inserted objects are unregistered,
    // deleted and changed ones turn back into faults. The next
    // ManagedObjectContextObjectsDidChangeNotification reports the inserted
    // ones as deleted and the others as refreshed.
    void rollback();
    // Unregisters every object. The objects themselves stay until the
    // context goes, so a pointer taken before still reads its values.
    void reset();
    // reset(), and every object the context made is destroyed at once: for
    // a caller that keeps no object pointer across it (a pass that copies
    // what it read), so a context used for pass after pass holds one pass.
    void resetDestroyingObjects();
    // Objects the context keeps alive, registered or not.
    qsizetype keptObjectCount() const { return qsizetype(m_objects.size()); }
    // With mergeChanges false the object turns into a fault and loses its
    // changes; with true it takes the saved values of the properties it has
    // not changed and keeps its changes.
    void refreshObject(ManagedObject* object, bool mergeChanges);
    // Every registered object, keeping changes.
    void refreshAllObjects();
    // Applies another context's did-save notification to this one.
    void mergeChangesFromContextDidSaveNotification(const Notification& notification);
    // Merges `changes` (a did-save notification's user information, e.g. of
    // PersistentHistoryTransaction::objectIDNotification()) into each
    // context on its own queue (performAndWait). Any thread may call it.
    static void mergeChangesFromRemoteContextSave(
        const QVariantMap& changes, const QList<ManagedObjectContext*>& contexts);

private:
    friend class ManagedObject;

    // Stops the process when the calling thread may not use this context
    // now (ContextConfinement.cpp; reached through QM_CHECK_CONFINED).
    void checkConfinement(const char* operation) const;
    static int confinementThreadID();

    ManagedObject* registerObject(std::unique_ptr<ManagedObject> object);
    void unregister(ManagedObject* object);
    // The objects leave the context. Those never saved give back their
    // values after the current event unless `keepValues` (by default while
    // an undo manager may bring them back).
    void unregisterObjects(const QSet<ManagedObject*>& objects);
    void unregisterObjects(const QSet<ManagedObject*>& objects, bool keepValues);
    // Gives back the values of the discarded inserts noted so far.
    void releaseDiscardedInserts();
    ManagedObject* faultForID(const ManagedObjectID& id, const std::shared_ptr<QList<ManagedObjectID>>& group);
    // Groups the faults among `objects` `size` at a time, in their order.
    void groupFaultsIntoBatches(const QList<ManagedObject*>& objects, qsizetype size);
    // The steps of executeFetchRequest (ContextFetch.cpp).
    void fireFetchedFaults(const FetchRequest& request, QMResult<FetchRequestResult>& result);
    void formFetchBatches(const QList<ManagedObject*>& objects, qsizetype batchSize);
    bool fetchReachesPendingChanges(const FetchRequest& request, const EntityDescription* entity) const;
    QMResult<FetchRequestResult> fetchFromStore(const FetchRequest& request, bool batched);
    // The coordinator's entity named `name`; remembers the last one asked
    // for, as a fetch's rows nearly always share one name.
    const EntityDescription* entityForFault(const QString& name);
    void fulfillFault(ManagedObject* object);
    void applySnapshot(ManagedObject* object, const RowSnapshot& snapshot, bool keepChanges);
    void turnIntoFault(ManagedObject* object);
    QList<ManagedObject*> loadToMany(ManagedObject* object, const RelationshipDescription* relationship);
    void objectDidChange(ManagedObject* object);
    void applyDeleteRules(ManagedObject* object);
    void markCommitted(ManagedObject* object);
    void markCommittedFromRow(ManagedObject* object, PropertyValues&& row);
    static void commitRelationships(ManagedObject* object, PropertyValues&& committed);

    QMStatus runWillSave();
    // Applies the merge policy to the conflicts of a failed store save
    // (`conflict`, NSManagedObjectMergeError); an error when the save must
    // fail as it is.
    QMStatus resolveConflicts(const QMError& conflict);
    QMStatus validateDeletions() const;
    // The steps of save() after validation (ContextSave.cpp).
    struct SaveBatch;
    QMStatus announceAndRunWillSave();
    static void addRelationshipChange(SaveRequest& request, ManagedObject* object,
        const RelationshipDescription* relationship, const QList<ManagedObjectID>& before);
    static void addInsertedRow(SaveRequest& request, ManagedObject* object);
    static void addUpdatedRow(SaveRequest& request, ManagedObject* object);
    void buildSaveRequest(SaveBatch& batch);
    QMResult<SaveResult> executeSaveMergingConflicts(SaveBatch& batch);
    void commitSavedObjects(SaveBatch& batch, const SaveResult& result);
    void postDidSave(const SaveBatch& batch, const SaveResult& result);
    void adoptPermanentIDs(const QHash<ManagedObjectID, ManagedObjectID>& permanentIDs);
    void rekey(ManagedObject* object, const ManagedObjectID& id);

    // Change-event bookkeeping (ManagedObjectContextChanges.cpp); each is
    // called before the change it announces.
    void noteWillChangeKey(ManagedObject* object, const QString& key);
    void noteWillSetAttribute(ManagedObject* object, const QString& key);
    void noteWillLink(ManagedObject* a, const RelationshipDescription* relationship, ManagedObject* b, qsizetype index);
    void noteWillUnlink(ManagedObject* a, const RelationshipDescription* relationship, ManagedObject* b);
    void noteInserted(ManagedObject* object, bool recordForUndo);
    void noteWillDelete(ManagedObject* object);
    void noteRefreshed(ManagedObject* object, bool keptChanges);
    void discardPendingChanges();
    void scheduleEventEnd();
    QVariantMap changedValuesForCurrentEvent(ManagedObject* object);
    bool hasCurrentEventChanges(ManagedObject* object, const detail::PendingChanges& event) const;
    // Undo (ManagedObjectContextUndo.cpp).
    void recordUndo(detail::UndoRecord record);
    void registerUndoForEvent(std::vector<detail::UndoRecord> records);
    void applyUndoRecords(const std::vector<detail::UndoRecord>& records);
    void runBlock(const std::function<void()>& block);
    void reinsertObject(ManagedObject* object);

    bool hasPendingChangesFor(const EntityDescription* entity, bool includesSubentities) const;
    // m_inserted and its count by entity change only through these.
    void listInserted(ManagedObject* object);
    void unlistedInserted(const ManagedObject* object);
    void clearInserted();
    QMResult<FetchRequestResult> fetchWithPendingChanges(const FetchRequest& request, const EntityDescription* entity);
    QList<ManagedObject*> objectsForSnapshots(const QList<RowSnapshot>& snapshots);

    // Where values come from: the store, or the parent context.
    QMResult<QList<RowSnapshot>> rowsFor(const QList<ManagedObjectID>& ids);
    QMResult<QList<ManagedObjectID>> destinationIDs(const ManagedObjectID& id, const QString& relationship);
    QMResult<QList<ManagedObject*>> baseObjects(const FetchRequest& request);
    // The object's current values as a row (parent side of a child's load).
    RowSnapshot snapshotOf(ManagedObject* object);
    QMStatus pushToParent();
    // The part of a push that runs on the parent's queue (ContextParent.cpp).
    class ParentPush;
    // Whether `target`, the parent's new copy of `child`, may take the child's attribute values in one piece.
    bool takesValuesWhole(const ManagedObject& target, const ManagedObject& child) const;
    // insertNewObjectForEntityForName without awakeFromInsert (`awake`
    // false), for objects whose values come from elsewhere; without the
    // attributes' defaults too (`defaults` false) when every value is set
    // right after.
    ManagedObject* insertNewObject(const QString& entityName, bool awake, bool defaults = true);

    std::shared_ptr<ContextLiveness> m_liveness;
    ManagedObjectContextConcurrencyType m_type;
    DispatchQueue m_queue;
    UndoManager* m_undoManager = nullptr;
    // The current change event; see ManagedObjectContextChanges.h.
    std::unique_ptr<detail::PendingChanges> m_pending;
    // The event being posted, while observers may read its changes.
    detail::PendingChanges* m_posting = nullptr;
    // Nesting of perform blocks on the context's queue.
    int m_performDepth = 0;
    // The thread running the context's innermost perform block, while the
    // confinement check runs (0: none); for its report only.
    std::atomic<int> m_performingThread = 0;
    // A block ending the event is queued on the main queue.
    bool m_eventEndScheduled = false;
    // Refreshes made by a merge are posted by the merge itself.
    bool m_merging = false;
    PersistentStoreCoordinator* m_coordinator = nullptr;
    PersistentStoreCoordinator::WeakRef m_coordinatorRef;
    bool m_readsOnSideConnection = false;
    // Around each read of the coordinator: on the side reader when the
    // context reads there.
    class StoreReadScope {
    public:
        explicit StoreReadScope(bool side)
        {
            if (side)
                m_side.emplace();
        }

    private:
        std::optional<PersistentStoreCoordinator::SideReads> m_side;
    };
    ManagedObjectContext* m_parent = nullptr;
    NotificationCenter* m_center;
    MergePolicy m_mergePolicy = MergePolicy::Error;
    QString m_transactionAuthor;
    QString m_name;
    QVariantMap m_userInfo;

    QHash<ManagedObjectID, ManagedObject*> m_registered;
    // Of the current coordinator's model (see entityForFault).
    QString m_faultEntityName;
    const EntityDescription* m_faultEntity = nullptr;
    std::vector<std::unique_ptr<ManagedObject>> m_objects;
    // Insertion order, for stable save and fetch orders.
    QList<ManagedObject*> m_inserted;
    // How many of m_inserted are of each entity: a fetch learns at once
    // whether an unsaved insertion may be among its results, without a
    // scan of every insertion (thousands in a sync's or import's context).
    QHash<const EntityDescription*, qsizetype> m_insertedPerEntity;
    QSet<ManagedObject*> m_changed;
    QList<ManagedObject*> m_deleted;
    // Inserts discarded before a save, whose values go once their event
    // has been posted.
    std::vector<ManagedObject*> m_discardedInserts;
    // Raised whenever a value really changes; willSave passes compare it.
    quint64 m_changeCount = 0;
    quint64 m_saveSerial = 0;
};

} // namespace platform

// The context's codes are codes of QMCocoaErrorDomain.
template <>
inline constexpr bool QMErrorCodeBelongsTo<platform::ManagedObjectContextErrorCode, QMCocoaErrorCode> = true;
