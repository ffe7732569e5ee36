// Opening the shared store "Quillmark.sqlite": its location, the shared model, and preparation with
// or without creating it.
#include "QMXKit/DataModel/QMXDataModel.h"

#include "QMXKit/Configuration/QuillmarkConfig.h"
#include "QMXKit/Logging/QMXLog.h"

#include "core/entities/Journals/QMJournal.h"
#include "core/model/Store/QMContextChanges.h"
#include "core/model/Store/QMStoreWork.h"
#include "core/sync/Sync/CleanUp/QMWallE.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchSemaphore.h"
#include "platform/dispatch/OperationQueue.h"
#include "platform/objectstore/store/SaveNotification.h"
#include "platform/objectstore/store/StoreConstants.h"

#include <QDir>
#include <QFileInfo>

#include <memory>
#include <mutex>

using platform::DispatchQueue;
using platform::QualityOfService;

// Opens the store, installs the resulting model as the process's shared one, and keeps that
// model's main context current. The asynchronous and blocking forms both end in
// prepareDataModelAtURL, which leaves the opening to QMDataModel and supplies a factory so that
// the object made is a QMXDataModel. Installation comes first, then the observer that queues other
// contexts' saves for merging on the main queue. prepareForUse adds the file clean-up, whose
// runner is process-wide state behind a mutex. Handlers that outlive a call hold the model weakly,
// while the clean-up keeps it alive along with a store-work hold.
QMXDataModel::QMXDataModel(const QUrl& storeURL)
    : QMDataModel(storeURL)
{
}

QMXDataModel::~QMXDataModel() = default;

QUrl QMXDataModel::dataStoreURL()
{
    // With no group folder the answer is an empty URL, not a bare relative file name. A folder
    // /data/group gives /data/group/Quillmark.sqlite.
    const QUrl folder = QuillmarkConfig::sharedConfig().groupDataDirectoryURL();
    if (folder.isEmpty())
        return {};
    return QUrl::fromLocalFile(QDir(folder.toLocalFile()).filePath(QMXDataStoreFileName));
}

std::shared_ptr<QMXDataModel> QMXDataModel::sharedDataModel()
{
    // Null in two cases: no model is installed, or the installed one is not a QMXDataModel.
    return std::dynamic_pointer_cast<QMXDataModel>(QMDataModel::sharedDataModel());
}

void QMXDataModel::prepareMacDataModelAndCreateIfNeeded(bool createIfNeeded, PrepareCompletion completion)
{
    realPrepareMacDataModelAndCreateIfNeeded(createIfNeeded, std::move(completion));
}

void QMXDataModel::realPrepareMacDataModelAndCreateIfNeeded(bool createIfNeeded, PrepareCompletion completion)
{
    prepareDataModelAtURL(dataStoreURL(), createIfNeeded, std::move(completion));
}

void QMXDataModel::prepareDataModelAtURL(const QUrl& storeURL, bool createIfNeeded, PrepareCompletion completion)
{
    // Success is always reported on a global queue, never on the caller's
    // thread; the process's end waits until the completion has returned.
    auto wrapped = std::make_shared<PrepareCompletion>([completion](std::optional<QMError> error) {
        DispatchQueue::global(QualityOfService::Default).async([completion, error, hold = QMStoreWork::hold()] {
            if (completion)
                completion(error);
        });
    });

    // The store URL is not compared: once a kit model is shared, a call for a different file also
    // reports success and opens nothing.
    if (sharedDataModel()) {
        (*wrapped)(std::nullopt);
        return;
    }
    // Checked before the core is called, so a process that may not create a store stops here with
    // nothing opened. An empty URL counts as missing too, because its local path is empty.
    if (!createIfNeeded && !QFileInfo::exists(storeURL.toLocalFile())) {
        (*wrapped)(QMError(QMErrorDomain, QMXMissingStoreFileError));
        return;
    }

    // The last argument is the factory that makes the model object; without a QMXDataModel from
    // it, the casts in this class would give null and neither save merging nor clean-up would
    // start.
    QMDataModel::prepareDataModelAllowingMigration(
        createIfNeeded, storeURL,
        [wrapped, completion](std::shared_ptr<QMDataModel> dataModel, std::optional<QMError> error) {
            if (!dataModel) {
                // The core may give neither a model nor an error; the fallback code makes sure the
                // caller still gets a failure, since an empty error means success.
                const QMError failure = error.value_or(QMError(QMErrorDomain, QMDataModelPreparationFailedError));
                if (QMStoreWork::isEndedError(failure))
                    QMXLogInfo("The store was not opened: the process is ending.");
                else
                    QMXLogError("Error creating data model: %@", failure);
                // Failures from the core go straight to the caller's completion on the thread that
                // runs this callback, not through the wrapper's global queue.
                if (completion)
                    completion(failure);
                return;
            }
            // The launch's install of the store: it exists only now.
            QMDataModel::setSharedDataModel(dataModel);
            // Observing starts before success is reported, so saves made by a caller after its
            // completion already reach the main context.
            if (auto kitModel = std::dynamic_pointer_cast<QMXDataModel>(dataModel))
                kitModel->startObservingSaves();
            (*wrapped)(std::nullopt);
        },
        [](const QUrl& url) -> std::shared_ptr<QMDataModel> { return std::make_shared<QMXDataModel>(url); });
}

QMStatus QMXDataModel::prepDataModelWithCreateIfNeeded(bool createIfNeeded)
{
    return prepDataModelAtURL(dataStoreURL(), createIfNeeded);
}

QMStatus QMXDataModel::prepDataModelAtURL(const QUrl& storeURL, bool createIfNeeded)
{
    struct Outcome {
        platform::DispatchSemaphore done { 0 };
        std::optional<QMError> error;
    };
    // Shared between this frame and the completion: the waiter may return as soon as it is
    // signalled, while signal() is still running on the other thread, so the semaphore must not
    // live on this stack.
    auto outcome = std::make_shared<Outcome>();
    prepareDataModelAtURL(storeURL, createIfNeeded, [outcome](std::optional<QMError> error) {
        if (error) {
            QMXLogError("Could not prep datamodel due to error (%@).", *error);
            outcome->error = error;
        }
        // Signalled last, on success and failure alike. The error is stored before it, so the
        // waiting thread reads a finished value.
        outcome->done.signal();
    });
    // Success and a missing file are reported from a global queue, so blocking the calling thread
    // here does not hold up those answers.
    outcome->done.wait();
    if (outcome->error)
        return *outcome->error;
    return {};
}

void QMXDataModel::prepareForUse(Completion completion)
{
    QMDataModel::prepareForUse([completion = std::move(completion)](
                                   std::shared_ptr<QMDataModel> dataModel, std::optional<QMError> error) {
        // The clean-up is started before the caller hears of the store,
        // so a caller that goes on at once (or ends) never races it.
        if (auto kitModel = std::dynamic_pointer_cast<QMXDataModel>(dataModel); kitModel && !QMStoreWork::ending()) {
            const QList<std::shared_ptr<platform::PersistentStore>> stores = kitModel->coordinator().persistentStores();
            // Only the first store is looked at. A path under /dev/null marks an SQLite store
            // without a file of its own, which gets no clean-up.
            if (!stores.isEmpty() && stores.first()->type() == platform::SQLiteStoreType
                && !stores.first()->path().startsWith(QStringLiteral("/dev/null")))
                kitModel->runGarbageCollection();
        }
        if (completion)
            completion(dataModel, error);
    });
}

namespace {

std::mutex g_garbageCollectionRunnerMutex;
QMXDataModel::GarbageCollectionRunner g_garbageCollectionRunner;

void runWallEInBackground(const std::shared_ptr<QMDataModel>& dataModel)
{
    // The process's end stops the clean-up and waits for it; the data model
    // goes before the hold.
    DispatchQueue::global(QualityOfService::Background)
        .async([dataModel = dataModel, hold = QMStoreWork::hold()]() mutable {
            {
                // The inner scope destroys the collector before the model is reset below, so its
                // use of the model is over by then.
                QMWallE collector(dataModel);
                if (QMStatus collected = collector.collect(); !collected)
                    QMXLogWarn("Error while garbage collecting (%@).", collected.error());
            }
            dataModel.reset();
        });
}

} // namespace

void QMXDataModel::setGarbageCollectionRunner(GarbageCollectionRunner runner)
{
    std::lock_guard lock(g_garbageCollectionRunnerMutex);
    g_garbageCollectionRunner = std::move(runner);
}

void QMXDataModel::runGarbageCollection()
{
    // The runner is copied under the lock and called outside it. A runner that itself calls
    // setGarbageCollectionRunner would otherwise block on the mutex this thread already holds.
    GarbageCollectionRunner runner;
    {
        std::lock_guard lock(g_garbageCollectionRunnerMutex);
        runner = g_garbageCollectionRunner;
    }
    if (runner)
        runner(shared_from_this());
    else
        runWallEInBackground(shared_from_this());
}

void QMXDataModel::startObservingSaves()
{
    // The token is a member of this model, so a strong reference in the handler would let the
    // model keep itself alive through its own observer.
    std::weak_ptr<QMDataModel> weakSelf = shared_from_this();
    // No sender is named, so saves of unrelated contexts arrive as well, and the handler has to
    // sort them out.
    m_didSaveObserver
        = platform::NotificationCenter::defaultCenter().addObserver(platform::ManagedObjectContextDidSaveNotification,
            nullptr, {}, [weakSelf](const platform::Notification& notification) {
                if (auto self = std::dynamic_pointer_cast<QMXDataModel>(weakSelf.lock()))
                    self->updateMainContextWithContextDidSave(notification);
            });
}

void QMXDataModel::updateMainContextWithContextDidSave(const platform::Notification& notification)
{
    platform::ManagedObjectContext& main = mainContext();
    // The main context's own save is already in it; only its address is compared, so the sender is
    // not touched here.
    if (notification.object == static_cast<const void*>(&main))
        return;
    // The sender is asked while it surely exists: on the posting thread it
    // is saving; by the time the main queue runs it may be gone.
    if (!qm_saveNotificationContainsVisibleChanges(main, notification))
        return;
    // Weak again for the queued step: if the model goes before the main queue gets to it, the
    // merge is dropped.
    std::weak_ptr<QMDataModel> weakSelf = shared_from_this();
    platform::OperationQueue::main().addOperation([weakSelf, notification] {
        if (std::shared_ptr<QMDataModel> self = weakSelf.lock())
            self->mainContext().mergeChangesFromContextDidSaveNotification(notification);
    });
}
