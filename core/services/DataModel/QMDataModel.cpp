// The process's object-store stack: the versioned model, the shared data model, the presented-item
// queue and unarchiver classes.
#include "core/services/DataModel/QMDataModel.h"

#include "core/services/DataModel/QMDataModelServices.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/Store/QMQuillmarkModel.h"
#include "core/foundation/Support/QMWorkaroundInstaller.h"
#include "core/model/Transformers/QMArchiveTransformers.h"
#include "core/model/Transformers/QMArchivedValues.h"

#include "platform/foundation/Process/CallStack.h"
#include "platform/dispatch/OperationQueue.h"
#include "platform/foundation/Process/Bundle.h"
#include "platform/foundation/Archives/KeyedArchive.h"
#include "platform/objectstore/store/StoreConstants.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

using namespace platform;

namespace {

QString describe(const std::shared_ptr<QMDataModel>& dataModel)
{
    if (!dataModel)
        return QStringLiteral("(null)");
    return QStringLiteral("<QMDataModel: 0x%1>").arg(quintptr(dataModel.get()), 0, 16);
}

// The current call stack, 12 frames at most, one per line.
QString callStackDescription()
{
    return platform::callStackSymbols(12).join(QLatin1Char('\n'));
}

} // namespace

QUrl QMDataModel::quillmarkModelURL()
{
    return QMQuillmarkModelURL();
}

const VersionedModel& QMDataModel::quillmarkVersionedModel()
{
    return QMQuillmarkVersionedModel();
}

const ManagedObjectModel& QMDataModel::quillmarkModel()
{
    return QMQuillmarkModel();
}

std::shared_ptr<QMDataModel> QMDataModel::sharedDataModel()
{
    return std::dynamic_pointer_cast<QMDataModel>(QMStoreStack::shared());
}

void QMDataModel::setSharedDataModel(std::shared_ptr<QMDataModel> dataModel)
{
    QMLogInfo("Set shared data model: %@", describe(dataModel));
    if (!dataModel)
        QMLogError("Setting shared data model to nil: %@", callStackDescription());
    if (!dataModel || !dataModel->m_coordinator)
        QMLogError("Setting shared data model coordinator to nil: %@", callStackDescription());
    // The previous one is let go here, outside the slot's lock.
    std::shared_ptr<QMStoreStack> previous = QMStoreStack::exchangeShared(std::move(dataModel));
}

OperationQueue& QMDataModel::presentedItemOperationQueue()
{
    static OperationQueue* queue = [] {
        auto* made = new OperationQueue(QStringLiteral("QMDataModel presented item queue"));
        made->setMaxConcurrentOperationCount(1);
        return made;
    }();
    return *queue;
}

void QMDataModel::setupClassesForUnarchiver()
{
    QMBookDateSelection::registerArchiveNames();
}

void QMDataModel::setTestingProcessCheck(std::function<bool()> check)
{
    QMStoreStack::setTestingProcessCheck(std::move(check));
}

bool QMDataModel::isTestHost()
{
    return QMStoreStack::isTestHost();
}

QMDataModel::QMDataModel(const QUrl& storeURL)
    : m_services(std::make_unique<Services>())
{
    QMWorkaroundInstaller::installWorkarounds();
    // Stored transformable values can be read and written only once their
    // transformers are known, so they are registered before any store opens.
    QMRegisterValueTransformers();
    setupClassesForUnarchiver();
    const VersionedModel& versions = quillmarkVersionedModel();
    m_coordinator = std::make_unique<PersistentStoreCoordinator>(
        versions.currentModel(), [&versions] { return versions.models(); });
    m_mainContext = std::make_unique<QMManagedObjectContext>(ManagedObjectContextConcurrencyType::MainQueue);
    m_mainContext->setPersistentStoreCoordinator(m_coordinator.get());
    m_mainContext->setMergePolicy(MergePolicy::MergeByPropertyObjectTrump);
    m_mainContext->setTransactionAuthor(QMMainContextTransactionAuthor);
    m_storeURL = storeURL;
}

QMDataModel::~QMDataModel()
{
    tearDown();
    // The replay and the services' contexts go before the main context and
    // the coordinator they use.
    m_services.reset();
}

std::unique_ptr<QMManagedObjectContext> QMDataModel::contextWithConcurrencyType(
    ManagedObjectContextConcurrencyType type)
{
    auto context = std::make_unique<QMManagedObjectContext>(type);
    context->setPersistentStoreCoordinator(m_coordinator.get());
    context->setMergePolicy(MergePolicy::MergeByPropertyObjectTrump);
    return context;
}

QUrl QMDataModel::storeURL() const
{
    std::lock_guard lock(m_mutex);
    return m_storeURL;
}

void QMDataModel::setStoreURL(const QUrl& storeURL)
{
    std::lock_guard lock(m_mutex);
    m_storeURL = storeURL;
}

QMSearchMaintainer* QMDataModel::searchMaintainer() const
{
    std::lock_guard lock(m_services->mutex);
    return m_services->searchMaintainer.get();
}

QMSanitationEngineer* QMDataModel::sanitation() const
{
    std::lock_guard lock(m_services->mutex);
    return m_services->sanitation.get();
}

QMMissingMetadataFetcher* QMDataModel::missingMetadataFetcher() const
{
    std::lock_guard lock(m_services->mutex);
    return m_services->missingMetadataFetcher.get();
}

QMMediaMatchmakerManager* QMDataModel::matchmaker() const
{
    std::lock_guard lock(m_services->mutex);
    return m_services->matchmaker.get();
}

QMHistoryReplay* QMDataModel::historyReplay() const
{
    std::lock_guard lock(m_services->mutex);
    return m_services->historyReplay.get();
}

QMManagedObjectContext* QMDataModel::historyProcessingContext() const
{
    QMHistoryReplay* replay = historyReplay();
    return replay ? replay->historyProcessingContext() : nullptr;
}

bool QMDataModel::isPresentingSentinel() const
{
    return m_services->presenting->load();
}

void QMDataModel::tearDown()
{
    m_services->tornDown.signal();
    m_services->presenting->store(false);
    m_services->presenterGeneration->fetch_add(1);
    std::lock_guard lock(m_services->mutex);
    if (m_services->searchMaintainer)
        m_services->searchMaintainer->stopBackgroundHandling();
    if (m_services->sanitation)
        m_services->sanitation->stopCollectingGarbage();
    if (m_services->missingMetadataFetcher)
        m_services->missingMetadataFetcher->stopUpdatingMetadata();
    if (m_services->matchmaker)
        m_services->matchmaker->stop();
}

void QMDataModel::waitForQueuedServiceWork()
{
    std::vector<QMManagedObjectContext*> contexts;
    {
        std::lock_guard lock(m_services->mutex);
        for (const std::unique_ptr<QMManagedObjectContext>& context : m_services->thumbnailContexts)
            contexts.push_back(context.get());
    }
    // The contexts stay with the services until the data model goes; an
    // empty block waits for everything queued before it.
    for (QMManagedObjectContext* context : contexts)
        context->performAndWait([] {});
}

void QMDataModel::endSharedDataModel()
{
    std::shared_ptr<QMDataModel> dataModel = sharedDataModel();
    if (!dataModel)
        return;
    const std::shared_ptr<QMStoreStack> released = QMStoreStack::releaseSharedIf(dataModel.get());
    dataModel->tearDown();
    dataModel->waitForQueuedServiceWork();
    // What the index has not written yet (a large import's rows) is kept as
    // requests for the next start rather than holding the end; then it
    // follows no more saves.
    if (QMSearchMaintainer* maintainer = dataModel->searchMaintainer()) {
        maintainer->handOverRemainingWork();
        maintainer->waitUntilIdle();
        maintainer->stopMaintaining();
        maintainer->waitUntilIdle();
    }
    // With the last reference gone here, the destructor waits for the work
    // still queued on the other services' contexts.
}

void QMDataModel::deleteDataModel()
{
    // When the shared slot held the last reference, this data model lives
    // until the method returns instead of going in the middle of it.
    const std::shared_ptr<QMStoreStack> released = QMStoreStack::releaseSharedIf(this);
    if (!m_coordinator)
        return;
    tearDown();
    for (const std::shared_ptr<PersistentStore>& store : m_coordinator->persistentStores()) {
        const QString path = store->path();
        if (path.isEmpty() || store->type() != SQLiteStoreType || store->isInMemory())
            continue;
        const QMStatus destroyed = m_coordinator->destroyPersistentStore(path, store->type());
        if (!destroyed)
            QMLogError("Unable to destroy persistent store: %@", destroyed.error().description());
    }
}

QUrl QMDataModel::presentedItemURL() const
{
    const QList<std::shared_ptr<PersistentStore>> stores = m_coordinator->persistentStores();
    if (stores.isEmpty())
        return {};
    const QFileInfo store(stores.first()->path());
    return QUrl::fromLocalFile(store.dir().filePath(QMDataModelInsertionSentinelName));
}
