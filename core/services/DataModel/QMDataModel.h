#pragma once
// The object-store stack of one process: the process-wide model, one store
// coordinator, the main context, and the services that start once the store
// is open. Every process opens the shared store through it (the kit's
// subclass chooses the file).
//
// Opening and migrating a store file happens under the store lock
// ("<store file>.quillmarklock" beside it), an advisory exclusive lock that
// serialises adding and migrating the store among the processes of the
// container. Only an in-memory store (a path under "/dev/null/") is added
// without it; a real store whose lock file cannot be opened is not opened.
//
// Ownership: data models are shared (std::shared_ptr); preparation keeps the
// model alive until its completion has run. Destroy a data model on the main
// thread (or while the main queue runs elsewhere) once no preparation of it
// is running: the history replay merges on the main queue.

#include "qmcoreservices_export.h"
#include "core/model/History/QMHistoryReplay.h"
#include "core/model/History/QMHistoryReplayHost.h"
#include "core/model/Store/QMManagedObjectContext.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/foundation/QMError.h"
#include "platform/objectstore/model/ManagedObjectModel.h"
#include "platform/objectstore/model/VersionedModel.h"
#include "platform/objectstore/store/PersistentStoreCoordinator.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QMSearchMaintainer;
class QMSanitationEngineer;
class QMMissingMetadataFetcher;
class QMMediaMatchmakerManager;
namespace platform {
class OperationQueue;
}

// The transaction author of every data model's main context.
inline const QString QMMainContextTransactionAuthor = QStringLiteral("Main Context");
// The file beside the store whose modification date tells the time of the
// last insertion notified by a process outside the main application.
inline const QString QMDataModelInsertionSentinelName = QStringLiteral("_DataModelInsertionSentinel");
// Set in the environment (tests of the process's exit only): the post-open
// missing-thumbnail pass waits on its queue until the data model is torn
// down or the program's composition has ended.
inline constexpr char QMHoldThumbnailPassUntilTearDownVariable[] = "QM_HOLD_THUMBNAIL_PASS_UNTIL_TEARDOWN";
// Appended to the store file's name to name its lock file.
inline const QString QMDataModelLockFileSuffix = QStringLiteral(".quillmarklock");
// The model versions and the mapping of the combined-attachments fallback.
inline const QString QMModelVersionPreAttachment = QStringLiteral("2019-01-pre-attachment");
inline const QString QMModelVersionPostAttachment = QStringLiteral("2019-01-post-attachment");
inline const QString QMMappingToCombineAttachmentsName = QStringLiteral("MappingToCombineAttachments");

class QMCORESERVICES_EXPORT QMDataModel : public QMHistoryReplayHost, public std::enable_shared_from_this<QMDataModel> {
public:
    // (data model or null, error or none); exactly one of the two is set.
    using Completion = std::function<void(std::shared_ptr<QMDataModel>, std::optional<QMError>)>;
    using PreparedBlock = Completion;
    // Makes the data model for a store URL (empty: in memory); lets a
    // subclass get instances of itself from the class operations.
    using Factory = std::function<std::shared_ptr<QMDataModel>(const QUrl& storeURL)>;

    // ---- Process-wide values ----

    // The model resource "Quillmark.qmmodeld" of the core bundle.
    static QUrl quillmarkModelURL();
    // The resource with every version; loaded once, on first use. A missing
    // or broken resource is fatal (the installation is unusable).
    static const platform::VersionedModel& quillmarkVersionedModel();
    // The current version: the model of every data model of the process.
    static const platform::ManagedObjectModel& quillmarkModel();

    static std::shared_ptr<QMDataModel> sharedDataModel();
    // Logs "Set shared data model: %@"; a null value, or one without a
    // coordinator, also logs the error lines with the call stack. The value
    // is stored as given.
    static void setSharedDataModel(std::shared_ptr<QMDataModel> dataModel);

    // One operation at a time; the queue file-presenter work runs on.
    static platform::OperationQueue& presentedItemOperationQueue();

    // ---- Preparation (class operations) ----

    // On the global default-priority queue: makes a data model for `storeURL`
    // (with `factory`, default a plain QMDataModel). With `allowMigration`
    // runs its prepareForUse (migrations, post-open setup, prepared blocks);
    // without, only adds the store (history options only) and calls the
    // completion on that queue. The completion runs exactly once, never on
    // the main thread; the end of the process's store work (QMStoreWork.h)
    // waits until it has returned. Asked while an end runs, nothing is
    // opened and the completion gets QMStoreWork::endedError().
    static void prepareDataModelAllowingMigration(
        bool allowMigration, const QUrl& storeURL, Completion completion, Factory factory = {});
    static void prepareDataModelWithStoreURL(const QUrl& storeURL, Completion completion, Factory factory = {});
    // Synchronous: adds the store with migration, then sets up file
    // coordination; nothing else of the post-open setup.
    static QMResult<std::shared_ptr<QMDataModel>> prepareBaseContextWithStoreURL(
        const QUrl& storeURL, Factory factory = {});
    // Synchronous: adds the store read-only; no migration.
    static QMResult<std::shared_ptr<QMDataModel>> prepareReadOnlyBaseContextWithStoreURL(
        const QUrl& storeURL, Factory factory = {});
    // Full preparation on a new in-memory store, waiting at most 60 s; null
    // on failure or timeout (logged). `makeShared` installs the result as
    // the shared data model.
    static std::shared_ptr<QMDataModel> prepareInMemoryStoreForTesting(bool makeShared = true);
    static std::shared_ptr<QMDataModel> prepareIsolatedInMemoryStoreForTesting();

    // Runs `block` holding the store lock of `storeURL`. Answers the error
    // of opening the lock file (the block then does not run), except for an
    // in-memory store URL, whose block runs without a lock. The lock is
    // released when the block returns or throws.
    static QMStatus withDataModelLockForStoreURL(const QUrl& storeURL, const std::function<void()>& block);
    // "<directory>/<store file name>.quillmarklock".
    static QString lockFilePathForStoreURL(const QUrl& storeURL);
    // Whether `storeURL` names a store kept in memory ("/dev/null/…").
    static bool isInMemoryStoreURL(const QUrl& storeURL);

    // ---- Instance ----

    // A new data model without a store; touches no file.
    explicit QMDataModel(const QUrl& storeURL = {});

    // The journals of imports that a killed process left half-way, which
    // this model's opening removed (QMImportsInProgress.h); the windows
    // tell the user. Empty before the opening's set-up has run.
    QStringList interruptedImportJournalNames() const;
    ~QMDataModel() override;
    QMDataModel(const QMDataModel&) = delete;
    QMDataModel& operator=(const QMDataModel&) = delete;

    // QMHistoryReplayHost
    platform::PersistentStoreCoordinator& coordinator() override { return *m_coordinator; }
    QMManagedObjectContext& mainContext() override { return *m_mainContext; }
    // A new context of `type` on the coordinator with the data model's merge
    // behaviour; no author, name or undo settings of its own.
    std::unique_ptr<QMManagedObjectContext> contextWithConcurrencyType(
        platform::ManagedObjectContextConcurrencyType type) override;

    QUrl storeURL() const;
    void setStoreURL(const QUrl& storeURL);

    // Adds the store, migrates, runs the ordered post-open setup and the
    // prepared blocks, then reports success; any failure to add the store is
    // reported instead and nothing else runs. The completion is dispatched on
    // the global utility-priority queue. An end of the process's store work
    // (QMStoreWork.h) stops the preparation at its next step (the services
    // it started are stopped): the completion gets (null, the end's error)
    // and the data model has gone before the end goes on. Subclasses that
    // override it call this one. Call once.
    virtual void prepareForUse(Completion completion);

    // Adds the SQLite store at `storeURL` with automatic and inferred
    // migration (plus history tracking and remote-change notifications),
    // under the store lock, with the combined-attachments fallback.
    QMResult<std::shared_ptr<platform::PersistentStore>> prepareStoreAtURL(const QUrl& storeURL);
    // The same with the caller's options (copied; the two history options
    // are added to the copy).
    QMResult<std::shared_ptr<platform::PersistentStore>> prepareStoreAtURL(
        const QUrl& storeURL, const QVariantMap& options);
    // The four-step fallback for stores from before the attachment entities
    // were combined: lightweight migration to the pre-attachment version,
    // mapping migration into a temporary file, replacing the store file with
    // it, adding the store (lightweight migration to the current model).
    // Each failure is logged and returned. Runs without taking the lock:
    // prepareStoreAtURL calls it while holding it.
    QMResult<std::shared_ptr<platform::PersistentStore>> attemptMigrationToCombinedAttachmentsWithStoreURL(
        const QUrl& storeURL, const QVariantMap& options);

    // Blocks waiting for the end of preparation. Before it ends they are
    // queued and later called in order with (this, none) after the post-open
    // setup, on the preparation's utility queue, or with (null, error) when
    // the store could not be added. Added after preparation ended, the block
    // is called at once on the caller's thread with the stored result.
    void addDataModelPreparedBlock(PreparedBlock block);

    // Touches the insertion sentinel (modification date := now) under the
    // sentinel's lock; failures are ignored. Call after saving an insertion
    // from a process other than the main application.
    void notifyGroupProcessesOfInsertion();
    // The sentinel beside the first store; empty while no store is added.
    QUrl presentedItemURL() const;

    // Stops the services of the post-open setup (file presenter, search
    // maintainer, sanitation, metadata fetcher, media matchmaker).
    // Idempotent; also run by the destructor.
    void tearDown();
    // Waits for the blocks already queued on the services' own contexts (the
    // missing-thumbnail pass), so none runs while the process ends. Call after
    // tearDown(), which lets a held pass go; any thread but those contexts'.
    void waitForQueuedServiceWork();
    // The end of the process's shared data model, on the road every program
    // ends by (QMXEndStoreWork): takes it out of its slot, stops its
    // services, lets the search index hand what it has not written over to
    // the next start and waits for the work queued on the services; the
    // data model goes here when nothing else holds it. Nothing happens when
    // none is shared. Main thread (the history replay merges on the main
    // queue).
    static void endSharedDataModel();
    // Clears the shared reference when this is the shared data model, tears
    // down and destroys the SQLite files of its stores (not under the lock).
    void deleteDataModel();

    // ---- Post-open steps (each runs once, in this order, from prepareForUse) ----
    void recordCoreBundleVersion();
    void collectMigrationTemporaryFiles();
    void setupRemoteChangeObserver();
    void updateCurrentDeviceIfNeeded();
    void setupSearchMaintainer();
    void setupSanitation();
    void setupFileCoordination();
    void setupMissingMetadataFetcher();
    void reconcileAttachmentsWithFilesystem();
    void removeStaleImportingMarkers();
    void removeInterruptedImports();
    void setupSyncGlobals();
    void setupMediaMatchmaker();
    void generateMissingAttachmentThumbnails();

    // Maps archived class names of the core's values to their classes for
    // the keyed unarchiver (process-wide, idempotent).
    static void setupClassesForUnarchiver();

    // ---- Services (null until their post-open step ran) ----
    QMSearchMaintainer* searchMaintainer() const;
    QMSanitationEngineer* sanitation() const;
    QMMissingMetadataFetcher* missingMetadataFetcher() const;
    QMMediaMatchmakerManager* matchmaker() const;
    // The history replay's private context; null before the first replay.
    QMManagedObjectContext* historyProcessingContext() const;
    QMHistoryReplay* historyReplay() const;
    // Whether the sentinel's presenter is registered.
    bool isPresentingSentinel() const;

    // ---- Hooks for tests and hosts ----

    // Which process counts as a test host (only steps 1 and 2 of the
    // post-open setup run there). Default: isTestingProcess().
    static void setTestingProcessCheck(std::function<bool()> check);
    static bool isTestHost();
    // Replaces the run of the registered data-model migrations (default: the
    // shared migration manager's performMigrationsIfNecessary). `run` calls
    // its callback exactly once. An empty function restores the default.
    using MigrationRunner = std::function<void(platform::PersistentStoreCoordinator*, std::function<void()> callback)>;
    static void setMigrationRunner(MigrationRunner run);

private:
    struct Services;

    // Calls the queued blocks in order with the result, then marks the
    // preparation ended (later blocks are called at once).
    void endPreparation(const std::optional<QMError>& error);
    // prepareStoreAtURL without taking the lock (the caller holds it).
    QMResult<std::shared_ptr<platform::PersistentStore>> addStoreUnlocked(
        const QUrl& storeURL, const QVariantMap& options);
    void runOrderedPostOpenSetup();

    std::unique_ptr<platform::PersistentStoreCoordinator> m_coordinator;
    std::unique_ptr<QMManagedObjectContext> m_mainContext;

    mutable std::mutex m_mutex;
    QStringList m_interruptedImportJournalNames;
    QUrl m_storeURL;
    QList<PreparedBlock> m_dataModelPreparedBlocks;
    bool m_preparationEnded = false;
    std::optional<QMError> m_preparationError;

    std::unique_ptr<Services> m_services;
};
