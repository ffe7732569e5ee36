// The ordered post-open setup, file coordination and the insertion sentinel.

#include "core/services/DataModel/QMDataModel.h"
#include "core/entities/Attachments/PhotoLibrary/QMPhotoLibraryAccess.h"

#include "core/entities/Attachments/PhotoLibrary/QMAssetGroup.h"
#include "core/entities/Attachments/Photos/QMThumbnailDataFixer.h"
#include "core/services/DataModel/QMDataModelServices.h"
#include "core/services/DataModel/QMSearchCatchUpDeferral.h"
#include "core/services/Import/QMImporter.h"
#include "core/services/Import/QMImportsInProgress.h"
#include "core/entities/Places/QMLocationFormatter.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/services/Migrations/QMCoreVersionBasedMigrations.h"
#include "core/services/Migrations/QMMigrationRecord.h"
#include "core/model/ManagedObjects/QMObjectsAs.h"
#include "core/entities/Places/Positioning/QMVisitProcessor.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/model/Store/QMContextMarks.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/Store/QMStoreWork.h"
#include "core/foundation/Support/QMCoreBundle.h"
#include "core/sync/Sync/CleanUp/QMWallE.h"
#include "core/model/SyncRecords/Stored/QMRemoteJournal.h"
#include "core/model/SyncRecords/Stored/QMRemoteRecord.h"
#include "core/model/SyncRecords/Stored/QMSyncGlobals.h"
#include "core/entities/Users/QMCurrentDeviceRecord.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Process/Bundle.h"
#include "platform/foundation/Files/FileLock.h"
#include "platform/foundation/SharedObjects.h"
#include "platform/objectstore/predicate/Expression.h"

#include <QDateTime>
#include <QFile>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>

using namespace platform;

void QMDataModel::runOrderedPostOpenSetup()
{
    // Photo moments name their places with the formatter of place lists,
    // which sits above the attachments.
    QMAssetGroup::setPlaceTitleFormatter(
        [](const QList<QMLocation*>& places) { return QMLocationFormatter().localLocationStringForLocations(places); });
    recordCoreBundleVersion();
    collectMigrationTemporaryFiles();
    if (isTestHost())
        return;
    // The search maintainer indexes what the history replay merges, so it
    // starts first: otherwise what other processes wrote before it started
    // would never be indexed here. Removing interrupted imports comes before
    // the stale marks go: they tell a cut-off import's journal.
    using Step = void (QMDataModel::*)();
    static constexpr Step steps[] = {
        &QMDataModel::setupSearchMaintainer,
        &QMDataModel::setupRemoteChangeObserver,
        &QMDataModel::updateCurrentDeviceIfNeeded,
        &QMDataModel::setupSanitation,
        &QMDataModel::setupFileCoordination,
        &QMDataModel::setupMissingMetadataFetcher,
        &QMDataModel::reconcileAttachmentsWithFilesystem,
        &QMDataModel::removeInterruptedImports,
        &QMDataModel::removeStaleImportingMarkers,
        &QMDataModel::setupSyncGlobals,
        &QMDataModel::setupMediaMatchmaker,
        &QMDataModel::generateMissingAttachmentThumbnails,
    };
    for (const Step step : steps) {
        // The process's end stops the set-up between two steps.
        if (QMStoreWork::ending())
            return;
        (this->*step)();
    }
}

void QMDataModel::recordCoreBundleVersion()
{
    // The recorded build is where the version-based list starts on its next
    // run. While the migration that runs the list has no record on this
    // store (a member failed, so it runs again), the build stays where it
    // was and the retry selects the same migrations.
    bool listCompleted = false;
    std::unique_ptr<QMManagedObjectContext> context
        = contextWithConcurrencyType(ManagedObjectContextConcurrencyType::PrivateQueue);
    context->performAndWait([&] {
        listCompleted = QMMigrationRecord::existingRecord(QMVersionBasedMigrationsRunnerName, *context) != nullptr;
    });
    if (!listCompleted)
        return;
    QMPrefs::shared().setPreviousCoreBundleVersion(QMCoreCurrentBuild());
}

void QMDataModel::collectMigrationTemporaryFiles()
{
    QMWallE().collectExistingTempFiles();
}

void QMDataModel::setupRemoteChangeObserver()
{
    std::lock_guard lock(m_services->mutex);
    if (m_services->historyReplay)
        return;
    m_services->historyReplay = std::make_unique<QMHistoryReplay>(*this);
    m_services->historyReplay->registerRemoteChangeObserver();
    m_services->historyReplay->replayChangesMadeWhileNotRunning();
}

void QMDataModel::updateCurrentDeviceIfNeeded()
{
    QMManagedObjectContext context(ManagedObjectContextConcurrencyType::PrivateQueue);
    context.setPersistentStoreCoordinator(m_coordinator.get());
    context.setMergePolicy(MergePolicy::MergeByPropertyObjectTrump);
    context.performAndWait([&] {
        updateNameForCurrentDeviceIfNeededIn(context);
        saveIfPossible(context);
    });
}

namespace {

std::atomic<bool> searchCatchUpDeferred { false };
std::atomic<bool> searchCatchUpAsked { false };
std::atomic<bool> searchCaughtUp { false };

// What waits for a catch-up asked before the maintainer was set up.
std::mutex& caughtUpWaitersMutex()
{
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

std::vector<std::function<void()>>& caughtUpWaiters()
{
    static auto* waiters = new std::vector<std::function<void()>>;
    return *waiters;
}

// The blocks waiting now, run (after the end is marked) once the catch-up
// this is handed to has written its rows.
std::function<void()> takeCaughtUpWaiters()
{
    std::vector<std::function<void()>> waiters;
    {
        std::lock_guard lock(caughtUpWaitersMutex());
        waiters.swap(caughtUpWaiters());
    }
    return [waiters = std::move(waiters)] {
        searchCaughtUp = true;
        for (const std::function<void()>& waiter : waiters)
            waiter();
    };
}

} // namespace

void QMSetSearchCatchUpDeferred(bool deferred)
{
    searchCatchUpDeferred = deferred;
}
bool QMSearchCatchUpDeferred()
{
    return searchCatchUpDeferred;
}
bool QMSearchCatchUpPending()
{
    return searchCatchUpDeferred && !searchCaughtUp;
}

void QMCatchUpSearchIndex(std::function<void()> caughtUp)
{
    // Noted before the maintainer is looked for, as the set-up looks for the
    // ask after installing it: one of the two catches up, and whichever
    // takes the waiting blocks runs them.
    {
        std::lock_guard lock(caughtUpWaitersMutex());
        if (caughtUp)
            caughtUpWaiters().push_back(std::move(caughtUp));
    }
    searchCatchUpAsked = true;
    if (std::shared_ptr<QMDataModel> model = QMDataModel::sharedDataModel()) {
        if (QMSearchMaintainer* maintainer = model->searchMaintainer())
            maintainer->catchUpWithStore(takeCaughtUpWaiters());
    }
}

void QMDataModel::setupSearchMaintainer()
{
    std::unique_ptr<QMSearchMaintainer> maintainer
        = QMSearchMaintainer::createSearchMaintainerWithCoordinator(*m_coordinator);
    if (!maintainer)
        return;
    maintainer->startMaintaining();
    maintainer->processPendingChanges();
    // Imports index their entries in one go when they end.
    QMImporter::setIndexingPause([](bool paused) {
        if (std::shared_ptr<QMDataModel> model = sharedDataModel()) {
            if (QMSearchMaintainer* searchMaintainer = model->searchMaintainer())
                searchMaintainer->setPaused(paused);
        }
    });
    QMSearchMaintainer* installed = maintainer.get();
    {
        std::lock_guard lock(m_services->mutex);
        m_services->searchMaintainer = std::move(maintainer);
    }
    // What other processes wrote while this one was not running; a program
    // that defers it asks once its window is drawn. An ask that came before
    // the maintainer was installed is taken here; one that came while it was
    // being installed may catch up twice, which writes nothing the second time.
    if (!searchCatchUpDeferred || searchCatchUpAsked)
        installed->catchUpWithStore(takeCaughtUpWaiters());
}

void QMDataModel::setupSanitation()
{
    auto sanitation = std::make_unique<QMSanitationEngineer>();
    sanitation->beginCollectingGarbage(*m_coordinator);
    std::lock_guard lock(m_services->mutex);
    m_services->sanitation = std::move(sanitation);
}

void QMDataModel::setupFileCoordination()
{
    const QUrl sentinel = presentedItemURL();
    if (sentinel.isEmpty() || isInMemoryStoreURL(sentinel))
        return;
    const QString path = sentinel.toLocalFile();
    if (!QFile::exists(path)) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            QMLogWarn("Unable to create the insertion sentinel at %@", path);
    }
    // Nothing reacts to the sentinel's changes; being registered only marks
    // this data model as presenting it until tear-down.
    std::shared_ptr<std::atomic<bool>> presenting = m_services->presenting;
    std::shared_ptr<std::atomic<int>> generation = m_services->presenterGeneration;
    const int registeredGeneration = generation->load();
    DispatchQueue::global(QualityOfService::Utility)
        .async([presenting, generation, registeredGeneration, hold = QMStoreWork::hold()] {
            presentedItemOperationQueue().addOperation([presenting, generation, registeredGeneration, hold] {
                if (generation->load() == registeredGeneration)
                    presenting->store(true);
            });
        });
}

void QMDataModel::notifyGroupProcessesOfInsertion()
{
    const QUrl sentinel = presentedItemURL();
    if (sentinel.isEmpty() || isInMemoryStoreURL(sentinel))
        return;
    const QString path = sentinel.toLocalFile();
    // The coordinated write: writers of the sentinel take turns.
    QMResult<FileLock> lock = FileLock::acquire(path, LockMode::Exclusive, LockWait::Block);
    if (!lock)
        return;
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), nullptr, 0);
}

void QMDataModel::setupMissingMetadataFetcher()
{
    std::unique_ptr<QMManagedObjectContext> context
        = contextWithConcurrencyType(ManagedObjectContextConcurrencyType::PrivateQueue);
    setMakesAutomatedChanges(*context, true);
    auto fetcher = std::make_unique<QMMissingMetadataFetcher>(std::move(context), QMVisitProcessor::operationQueue());
    fetcher->startUpdatingMetadata();
    std::lock_guard lock(m_services->mutex);
    m_services->missingMetadataFetcher = std::move(fetcher);
}

void QMDataModel::reconcileAttachmentsWithFilesystem()
{
    auto reconciler = std::make_unique<QMAttachmentDataReconciler>(*this);
    reconciler->reconcileAttachmentsWithFilesystem();
    std::lock_guard lock(m_services->mutex);
    m_services->reconcilers.push_back(std::move(reconciler));
}

QStringList QMDataModel::interruptedImportJournalNames() const
{
    std::lock_guard lock(m_mutex);
    return m_interruptedImportJournalNames;
}

void QMDataModel::removeInterruptedImports()
{
    std::unique_ptr<QMManagedObjectContext> context
        = contextWithConcurrencyType(ManagedObjectContextConcurrencyType::PrivateQueue);
    const QMResult<QStringList> removed
        = QMImportInProgress::removeInterruptedImports(*context, QMImportInProgress::recordsFolder(*m_coordinator));
    if (!removed) {
        QMLogError("Unable to remove the journals of interrupted imports: %@", removed.error().description());
        return;
    }
    std::lock_guard lock(m_mutex);
    m_interruptedImportJournalNames = *removed;
}

void QMDataModel::removeStaleImportingMarkers()
{
    std::unique_ptr<QMManagedObjectContext> context
        = contextWithConcurrencyType(ManagedObjectContextConcurrencyType::PrivateQueue);
    context->performAndWait([&] {
        FetchRequest request = QMJournal::fetchRequest();
        request.predicate = Expression::keyPath(QMJournalAttributes::importing()).equalTo(Expression::constant(true));
        const QMResult<FetchRequestResult> fetched = context->executeFetchRequest(request);
        if (!fetched) {
            QMLogError("Unable to fetch journals still marked as importing: %@", fetched.error().description());
        } else {
            for (QMJournal* journal : objectsAs<QMJournal>(fetched->objects))
                journal->setImportingValue(false);
        }
        saveIfPossible(*context);
    });
}

void QMDataModel::setupSyncGlobals()
{
    QMManagedObjectContext context(ManagedObjectContextConcurrencyType::PrivateQueue);
    context.setPersistentStoreCoordinator(m_coordinator.get());
    context.performAndWait([&] {
        QMSyncGlobals* globals = QMSyncGlobals::globalsInContext(context);
        if (!globals)
            return;
        bool changed = false;
        const QDateTime now = QMClock::currentDateUtc();
        if (safeCountForFetchRequest(context, QMRemoteJournal::fetchRequest()) == 0) {
            globals->setLastBasaltResetDate(now);
            QMLogInfo("Setting qmsyncglobal basalt reset date to today.");
            changed = true;
        }
        if (safeCountForFetchRequest(context, QMRemoteRecord::fetchRequest()) == 0) {
            globals->setLastJuniperResetDate(now);
            QMLogInfo("Setting qmsyncglobal juniper reset date to today.");
            changed = true;
        }
        if (changed)
            saveIfPossible(context);
    });
}

void QMDataModel::setupMediaMatchmaker()
{
    auto matchmaker = std::make_unique<QMMediaMatchmakerManager>(*m_coordinator, QMPhotoLibrary::shared());
    matchmaker->start();
    std::lock_guard lock(m_services->mutex);
    m_services->matchmaker = std::move(matchmaker);
}

void QMDataModel::generateMissingAttachmentThumbnails()
{
    std::unique_ptr<QMManagedObjectContext> context
        = contextWithConcurrencyType(ManagedObjectContextConcurrencyType::PrivateQueue);
    setMakesAutomatedChanges(*context, true);
    // For tests of the process's exit: the pass stays queued until the data
    // model is torn down or the program's composition has ended, so it still
    // runs as the process ends, as a slow pass would.
    if (qEnvironmentVariableIsSet(QMHoldThumbnailPassUntilTearDownVariable)) {
        const platform::DispatchSemaphore tornDown = m_services->tornDown;
        context->perform([tornDown] {
            // The passes behind it hold the store's work, whose end lets it go.
            while (!tornDown.wait(std::chrono::milliseconds(5)) && !platform::Composition::processCompositionEnded()
                && !QMStoreWork::ending()) { }
        });
    }
    QMThumbnailDataFixer::generateMissingThumbnailsIn(*context);
    std::lock_guard lock(m_services->mutex);
    m_services->thumbnailContexts.push_back(std::move(context));
}
