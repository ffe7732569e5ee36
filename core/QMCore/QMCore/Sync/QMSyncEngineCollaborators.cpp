#include "QMCore/Sync/QMSyncEngineCollaborators.h"

#include "QMCore/Encryption/QMSyncCryptoService.h"
#include "QMCore/NetServices/QMNSEntryUploadClient.h"
#include "QMCore/NetServices/QMNSWebEntryUpload.h"
#include "QMCore/Sync/QMBlockOperation.h"
#include "QMCore/Sync/QMSyncEngineCollaboratorAdapters.h"
#include "QMCore/Sync/QMSyncEngineParts.h"
#include "QMCore/Sync/QMSyncFeedEntryDecrypting.h"
#include "QMCore/Sync/QMSyncJournalCrypting.h"
#include "QMCore/Sync/QMSyncPushUnreadMarkersOperation.h"
#include "QMCore/WebClient/QMWebClient.h"

#include "platform/dispatch/OperationQueue.h"

namespace {

std::shared_ptr<platform::Operation> idleOperation(const QString& name)
{
    std::shared_ptr<QMBlockOperation> operation = QMBlockOperation::create([] {});
    operation->setName(name);
    return operation;
}

// The crypto service the real collaborators need; null when the engine was
// given another QMSyncEncrypting (their work then fails for want of keys).
std::shared_ptr<QMSyncCryptoService> cryptoServiceOf(const QMSyncEngineCollaboratorFactory::Inputs& inputs)
{
    return std::dynamic_pointer_cast<QMSyncCryptoService>(inputs.cryptoService);
}

} // namespace

bool QMUserKeyResult::masterKeyDoesNotOpenUserKey() const
{
    if (kind != Kind::error || !error)
        return false;
    return QMUserKeyFetcher::UserKeyResult::failure(*error).masterKeyDoesNotOpenUserKey();
}

QString QMSyncEngineCollaboratorFactory::workName(Work work)
{
    switch (work) {
    case Work::thumbnailDownloadScan:
        return QStringLiteral("thumbnailDownloadScan");
    case Work::resumeStoredMediaDownloads:
        return QStringLiteral("resumeStoredMediaDownloads");
    case Work::mediaDownloadScan:
        return QStringLiteral("mediaDownloadScan");
    case Work::mediaUploadScan:
        return QStringLiteral("mediaUploadScan");
    case Work::settleUnfulfilledMedia:
        return QStringLiteral("settleUnfulfilledMedia");
    case Work::thumbnailReUploadScan:
        return QStringLiteral("QMSyncThumbnailReUploadScan");
    case Work::pullUnreadMarkers:
        return QStringLiteral("QMSyncPullUnreadMarkersOperation");
    case Work::pushUnreadMarkers:
        return QStringLiteral("QMSyncPushUnreadMarkersOperation");
    case Work::unifiedFeedPull:
        return QStringLiteral("QMSyncUnifiedFeedPullOperation");
    }
    return {};
}

std::shared_ptr<QMSyncEngineFeedPulling> QMSyncEngineCollaboratorFactory::makeFeedPuller(const Inputs& inputs)
{
    return std::make_shared<QMSyncEngineFeedPullerAdapter>(QMSyncFeedPuller::create(inputs.session, inputs.coordinator,
        std::make_shared<QMSyncCryptoFeedEntryDecryptor>(cryptoServiceOf(inputs)), inputs.feedPullerDelegate));
}

std::shared_ptr<QMSyncEngineJournalUpdating> QMSyncEngineCollaboratorFactory::makeJournalUpdater(const Inputs& inputs)
{
    QMSyncJournalUpdater::Environment environment;
    environment.syncBlocked = inputs.syncIsOff;
    environment.statusBoard = inputs.statusBoard;
    auto updater = std::make_unique<QMSyncJournalUpdater>(inputs.context, inputs.session,
        std::make_shared<QMSyncJournalCryptoService>(cryptoServiceOf(inputs)), std::move(environment));
    updater->setDelegate(inputs.journalUpdaterDelegate);
    return std::make_shared<QMSyncEngineJournalUpdaterAdapter>(std::move(updater), inputs.center);
}

std::shared_ptr<QMSyncEngineRequestsProcessing> QMSyncEngineCollaboratorFactory::makeSyncRequestsProcessor(const Inputs&)
{
    return std::make_shared<QMSyncEngineRequestsProcessing>();
}

std::shared_ptr<QMSyncEngineDeferredItemsProcessing>
QMSyncEngineCollaboratorFactory::makeDeferredItemsProcessor(const Inputs& inputs)
{
    return std::make_shared<QMSyncEngineDeferredItemsAdapter>(std::make_unique<QMSyncDeferredItemsProcessor>(
        inputs.context, inputs.cryptoService, QMSyncDeferredItemsProcessor::mainQueueScheduler(), inputs.center));
}

std::shared_ptr<QMSyncEngineUserKeyFetching> QMSyncEngineCollaboratorFactory::makeUserKeyFetcher(const Inputs& inputs)
{
    // The downloads run on the engine's queue, which outlives the fetcher
    // (the engine owns both); the keys go to the crypto service's store.
    std::shared_ptr<platform::OperationQueue> engineQueue(std::shared_ptr<void>(), &inputs.queue);
    const std::shared_ptr<QMSyncCryptoService> crypto = cryptoServiceOf(inputs);
    return std::make_shared<QMSyncEngineUserKeyFetcherAdapter>(std::make_unique<QMUserKeyFetcher>(
        inputs.coordinator, std::move(engineQueue), crypto ? crypto->keyStore() : nullptr));
}

std::shared_ptr<QMSyncEngineMediaClient> QMSyncEngineCollaboratorFactory::makeMediaClient(const Inputs&, MediaClientKind,
                                                                                          bool)
{
    return std::make_shared<QMSyncEngineMediaClient>();
}

std::shared_ptr<platform::Operation> QMSyncEngineCollaboratorFactory::makeOperation(const Inputs& inputs, Work work)
{
    if (work == Work::pushUnreadMarkers) {
        auto push = std::make_shared<QMSyncPushUnreadMarkersOperation>(
            inputs.sharedContext, QMWebClient::clientForWebSession(inputs.session));
        push->setName(workName(work));
        return push;
    }
    if (work == Work::settleUnfulfilledMedia && inputs.entryWork) {
        auto settle = QMBlockOperation::create(
            [context = inputs.sharedContext, entryWork = inputs.entryWork] {
                context->performAndWait([&] { entryWork->resumeStoredUnfulfillRequests(*context); });
            });
        settle->setName(workName(work));
        return settle;
    }
    return idleOperation(workName(work));
}

void QMSyncEngineCollaboratorFactory::runOnContext(const Inputs& inputs, ContextWork work)
{
    switch (work) {
    case ContextWork::fetchStalePromisedUploads:
        if (inputs.entryWork)
            inputs.entryWork->fetchStalePromisedUploads(inputs.context);
        return;
    case ContextWork::processEntryDownloadRequests:
        if (inputs.entryWork)
            inputs.entryWork->processEntryDownloadRequests(inputs.context);
        return;
    case ContextWork::validateServerMedia:
        if (inputs.entryWork)
            inputs.entryWork->validateServerMedia(inputs.context);
        return;
    }
}

QMResult<std::shared_ptr<QMNSEntryUploadClient>> QMSyncEngineCollaboratorFactory::makeEntryUploadClient(
    const Inputs& inputs, const QString& workingDirectory, std::weak_ptr<QMNSEntryUploadClientDelegate> delegate)
{
    // Uploads trust the same authorities as the session's web client, as the
    // feed pulls do.
    const std::shared_ptr<QMWebClient> webClient = QMWebClient::clientForWebSession(inputs.session);
    QMURLSessionConfiguration configuration = QMURLSessionConfiguration::defaultConfiguration();
    configuration.additionalCACertificates = webClient->certificateAuthorities();
    return QMNSEntryUploadClient::create(configuration, workingDirectory,
        std::make_shared<QMNSWebEntryUploadWebClient>(webClient), std::move(delegate));
}
