// The engine's collaborator interfaces, user key results, and the factory that makes each
// collaborator.
#include "core/sync/Sync/Engine/QMSyncEngineCollaborators.h"

#include "core/sync/Encryption/Service/QMSyncCryptoService.h"
#include "core/sync/NetServices/Transfers/QMNSEntryUploadClient.h"
#include "core/sync/NetServices/Transfers/QMNSMediaDownloadClient.h"
#include "core/sync/NetServices/Transfers/QMNSMediaUploadClient.h"
#include "core/sync/NetServices/Transfers/QMNSWebEntryUpload.h"
#include "core/sync/Sync/Operations/QMBlockOperation.h"
#include "core/sync/Sync/Engine/QMSyncEngineCollaboratorAdapters.h"
#include "core/sync/Sync/Engine/QMSyncEngineParts.h"
#include "core/sync/Sync/Feed/QMSyncFeedEntryDecrypting.h"
#include "core/sync/Sync/Media/QMSyncEngineMediaTransfer.h"
#include "core/sync/Sync/Journals/QMSyncJournalCrypting.h"
#include "core/sync/Sync/Sharing/QMSyncPullUnreadMarkersOperation.h"
#include "core/sync/Sync/Sharing/QMSyncPushUnreadMarkersOperation.h"
#include "core/sync/Sync/Requests/QMSyncRequestsProcessor.h"
#include "core/sync/Sync/Media/QMSyncThumbnailOperations.h"
#include "core/sync/Sync/Feed/QMSyncUnifiedFeedPullOperation.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/entities/Users/QMUser.h"
#include "core/sync/WebClient/QMWebClient.h"

#include "platform/dispatch/OperationQueue.h"

namespace {

// Stands in for work whose collaborator is absent: the block is empty, so the operation ends
// without touching anything. Callers get a real operation they can enqueue like the others, not a
// null they would have to test for. It bears the name of the work it replaces.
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
    // The cast shares ownership with the inputs' pointer. It gives null both for an absent service
    // and for one of another class, so whatever is built on the result has to cope with null.
    return std::dynamic_pointer_cast<QMSyncCryptoService>(inputs.cryptoService);
}

// Never null as long as the system clock isn't, so callers call the result without a check.
std::shared_ptr<QMClock> clockOf(const QMSyncEngineCollaboratorFactory::Inputs& inputs)
{
    return inputs.clock ? inputs.clock : QMClock::system();
}

} // namespace

// True only for a failed fetch whose error says so. An existing key, a new key or an account
// without a key gives false, and so does Kind::error with no error attached, which a hand-built
// result can be though failed() fills both fields.
bool QMUserKeyResult::masterKeyDoesNotOpenUserKey() const
{
    if (kind != Kind::error || !error)
        return false;
    // The error is wrapped in a fetcher failure again so that the fetcher's own test decides which
    // errors count. The rule then lives in one place, and the two result types can't drift apart.
    return QMUserKeyFetcher::UserKeyResult::failure(*error).masterKeyDoesNotOpenUserKey();
}

// Gives an operation the same name whether it is the real one made by makeOperation or the idle
// one in its place. The strings follow no single pattern: some are the enumerator, others a class
// name, so thumbnailReUploadScan becomes "QMSyncThumbnailReUploadScan". Don't derive one from the
// other.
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
    // Reached only by a value outside the enum. The switch has no default, which lets the compiler
    // warn when a new enumerator lacks a name.
    return {};
}

std::shared_ptr<QMSyncEngineFeedPulling> QMSyncEngineCollaboratorFactory::makeFeedPuller(const Inputs& inputs)
{
    // The decryptor is made even when the cast service is null, so the puller always exists and
    // can be started and stopped.
    return std::make_shared<QMSyncEngineFeedPullerAdapter>(QMSyncFeedPuller::create(inputs.session, inputs.coordinator,
        std::make_shared<QMSyncCryptoFeedEntryDecryptor>(cryptoServiceOf(inputs)), inputs.feedPullerDelegate,
        clockOf(inputs)));
}

std::shared_ptr<QMSyncEngineJournalUpdating> QMSyncEngineCollaboratorFactory::makeJournalUpdater(const Inputs& inputs)
{
    QMSyncJournalUpdater::Environment environment;
    environment.syncBlocked = inputs.syncIsOff;
    environment.statusBoard = inputs.statusBoard;
    // The lambda holds the clock by value. The inputs are only a reference for this call, while
    // the updater asks for the time long after it.
    environment.now = [clock = clockOf(inputs)] { return clock->now(); };
    auto updater = std::make_unique<QMSyncJournalUpdater>(inputs.context, inputs.session,
        std::make_shared<QMSyncJournalCryptoService>(cryptoServiceOf(inputs)), std::move(environment));
    // Set before the adapter is handed out, so no pass can be started through it while the
    // delegate is still missing.
    updater->setDelegate(inputs.journalUpdaterDelegate);
    // The adapter keeps a reference to the centre, not a share of it, so the centre must outlive
    // the adapter.
    return std::make_shared<QMSyncEngineJournalUpdaterAdapter>(std::move(updater), inputs.center);
}

// The processor gets the context as a plain pointer, so the context must outlive it. The crypto
// service goes in through its interface, without the cast the feed puller needs, so another
// QMSyncEncrypting works here too.
std::shared_ptr<QMSyncEngineRequestsProcessing> QMSyncEngineCollaboratorFactory::makeSyncRequestsProcessor(
    const Inputs& inputs)
{
    // Its own client, so the processor keeps working with the session it
    // was made for.
    return std::make_shared<QMSyncRequestsProcessor>(
        SyncRequestContext { &inputs.context, std::make_shared<QMWebClient>(inputs.session), inputs.cryptoService });
}

std::shared_ptr<QMSyncEngineDeferredItemsProcessing> QMSyncEngineCollaboratorFactory::makeDeferredItemsProcessor(
    const Inputs& inputs)
{
    return std::make_shared<QMSyncEngineDeferredItemsAdapter>(std::make_unique<QMSyncDeferredItemsProcessor>(
        inputs.context, inputs.cryptoService, QMSyncDeferredItemsProcessor::mainQueueScheduler(), inputs.center));
}

// The queue pointer is built with the aliasing constructor over an empty owner: it is non-null but
// owns nothing, and copies of it neither extend the queue's life nor delete it. Giving it a normal
// owner would destroy a queue that belongs to the engine.
std::shared_ptr<QMSyncEngineUserKeyFetching> QMSyncEngineCollaboratorFactory::makeUserKeyFetcher(const Inputs& inputs)
{
    // The downloads run on the engine's queue, which outlives the fetcher
    // (the engine owns both); the keys go to the crypto service's store.
    std::shared_ptr<platform::OperationQueue> engineQueue(std::shared_ptr<void>(), &inputs.queue);
    const std::shared_ptr<QMSyncCryptoService> crypto = cryptoServiceOf(inputs);
    // Without a QMSyncCryptoService there is no key store, and the fetcher is made with null in
    // its place.
    return std::make_shared<QMSyncEngineUserKeyFetcherAdapter>(std::make_unique<QMUserKeyFetcher>(
        inputs.coordinator, std::move(engineQueue), crypto ? crypto->keyStore() : nullptr));
}

std::shared_ptr<QMSyncEngineMediaClient> QMSyncEngineCollaboratorFactory::makeMediaClient(
    const Inputs& inputs, MediaClientKind kind, bool allowsCellularAccess)
{
    // The media transfer is the delegate of each client made below, so without it there is nothing
    // to report to and no client is made.
    if (!inputs.media)
        return nullptr;
    const std::shared_ptr<QMWebClient> webClient = QMWebClient::clientForWebSession(inputs.session);
    QMURLSessionConfiguration configuration = QMURLSessionConfiguration::defaultConfiguration();
    configuration.additionalCACertificates = webClient->certificateAuthorities();
    // Whether media may travel over a cellular link is the sync blocker's
    // and the scans' business (the network monitor tells them the link).
    (void)allowsCellularAccess;
    // Download and thumbnailDownload take the same path and differ only in being separate clients:
    // each call creates a new one, so cancelling the requests of one is not asked of the other.
    if (kind != MediaClientKind::upload) {
        std::shared_ptr<QMNSMediaClient> client
            = QMNSMediaDownloadClient::create(configuration, webClient, inputs.media);
        // A failed creation must come back as null. The adapter would accept a null client and
        // quietly do nothing, and the engine would then not know to ask again.
        return client ? std::make_shared<QMSyncEngineMediaClientAdapter>(std::move(client)) : nullptr;
    }
    QUrl endpoint;
    // Used only in the warning below, when the context has no current user.
    QString userID = QStringLiteral("(null)");
    // The user is a managed object, so it is read on the context's own queue. The endpoint and ID
    // are copied out because the object must not be used after the block; capturing by reference
    // is fine since the call waits.
    inputs.context.performAndWait([&] {
        if (QMUser* user = QMUser::currentUserInContext(inputs.context)) {
            endpoint = user->syncUploadBaseURL();
            userID = user->userID();
        }
    });
    // With no user the endpoint is still a default QUrl, which is invalid, so that case ends here
    // too. The second test is needed because a bare path such as "media/up" parses as valid but
    // has no scheme or host to upload to.
    if (!endpoint.isValid() || endpoint.isRelative()) {
        QMSyncEngineLogWarn(
            "Unable to create media upload client, because user %@'s media upload endpoint is nil.", userID);
        return nullptr;
    }
    std::shared_ptr<QMNSMediaClient> client
        = QMNSMediaUploadClient::create(configuration, webClient, inputs.media, nullptr, endpoint);
    return client ? std::make_shared<QMSyncEngineMediaClientAdapter>(std::move(client)) : nullptr;
}

std::shared_ptr<platform::Operation> QMSyncEngineCollaboratorFactory::makeMediaUploadScan(
    const Inputs& inputs, const std::optional<QList<QMSyncEntryIdentifier>>& entryIDs)
{
    if (!inputs.media)
        return idleOperation(workName(Work::mediaUploadScan));
    return inputs.media->makeMediaUploadScan(entryIDs);
}

std::shared_ptr<platform::Operation> QMSyncEngineCollaboratorFactory::makeThumbnailDownloadScan(
    const Inputs& inputs, const std::optional<QMSyncEntryIdentifier>& entryID)
{
    if (!inputs.media)
        return idleOperation(workName(Work::thumbnailDownloadScan));
    return inputs.media->makeThumbnailDownloadScan(entryID);
}

std::shared_ptr<platform::Operation> QMSyncEngineCollaboratorFactory::makeMediaDownloadScan(
    const Inputs& inputs, const QMMediaDownloadRequest& request)
{
    if (!inputs.media)
        return idleOperation(workName(Work::mediaDownloadScan));
    // A null from the transfer is passed on as it is, meaning the scan is held back. Only a
    // missing transfer yields the idle operation, so callers must still test for null.
    return inputs.media->makeMediaDownloadScan(request);
}

std::shared_ptr<platform::Operation> QMSyncEngineCollaboratorFactory::makeMediaUploadScan(
    const Inputs& inputs, std::shared_ptr<QMSyncEntryScanBurst> burst)
{
    if (!inputs.media)
        return idleOperation(workName(Work::mediaUploadScan));
    // The burst is handed over unread, so entries added to it before the scan starts are still
    // covered.
    return inputs.media->makeMediaUploadScan(std::move(burst));
}

std::shared_ptr<platform::Operation> QMSyncEngineCollaboratorFactory::makeThumbnailDownloadScan(
    const Inputs& inputs, std::shared_ptr<QMSyncEntryScanBurst> burst)
{
    if (!inputs.media)
        return idleOperation(workName(Work::thumbnailDownloadScan));
    return inputs.media->makeThumbnailDownloadScan(std::move(burst));
}

std::shared_ptr<platform::Operation> QMSyncEngineCollaboratorFactory::makeMediaDownloadScan(
    const Inputs& inputs, const QMMediaDownloadRequest& request, std::shared_ptr<QMSyncEntryScanBurst> burst)
{
    if (!inputs.media)
        return idleOperation(workName(Work::mediaDownloadScan));
    return inputs.media->makeMediaDownloadScan(request, std::move(burst));
}

std::shared_ptr<QMNSProgress> QMSyncEngineCollaboratorFactory::mediaDownloadScan(
    const Inputs& inputs, const QMMediaDownloadRequest& request)
{
    // Here the transfer enqueues the scan itself and returns only its progress, so the caller must
    // not enqueue anything. Without a transfer the answer is null, not an idle operation.
    return inputs.media ? inputs.media->enqueueMediaDownloadScan(request) : nullptr;
}

// The three media scans go through the virtual make methods, so a subclass that overrides one of
// those also changes what this returns.
std::shared_ptr<platform::Operation> QMSyncEngineCollaboratorFactory::makeOperation(const Inputs& inputs, Work work)
{
    switch (work) {
    case Work::mediaUploadScan:
        // nullopt picks the overload taking entry IDs, not the one taking a burst, and stands for
        // every entry.
        return makeMediaUploadScan(inputs, std::nullopt);
    case Work::thumbnailDownloadScan:
        return makeThumbnailDownloadScan(inputs, std::nullopt);
    case Work::mediaDownloadScan:
        return makeMediaDownloadScan(inputs, QMMediaDownloadRequest::allMedia(QMMediaDownloadRequest::Reason::sync));
    case Work::resumeStoredMediaDownloads: {
        // The operation may wait in a queue for long, so it holds the transfer weakly and doesn't
        // keep it alive. A null transfer needs no check of its own: the weak pointer is then
        // empty, the lock fails and the block does nothing.
        std::shared_ptr<QMBlockOperation> resume
            = QMBlockOperation::create([media = std::weak_ptr<QMSyncEngineMediaTransfer>(inputs.media)] {
                  if (const auto strong = media.lock())
                      strong->resumeStoredMediaDownloads();
              });
        resume->setName(workName(work));
        return resume;
    }
    case Work::thumbnailReUploadScan: {
        auto scan = std::make_shared<QMSyncThumbnailReUploadScan>(inputs.sharedContext);
        scan->setName(workName(work));
        return scan;
    }
    case Work::pushUnreadMarkers: {
        auto push = std::make_shared<QMSyncPushUnreadMarkersOperation>(
            inputs.sharedContext, QMWebClient::clientForWebSession(inputs.session));
        push->setName(workName(work));
        return push;
    }
    case Work::settleUnfulfilledMedia:
        if (inputs.entryWork) {
            // Unlike the media resume above, this block owns both the context and the entry work,
            // so they last until the operation is released.
            auto settle = QMBlockOperation::create([context = inputs.sharedContext, entryWork = inputs.entryWork] {
                // Waiting keeps the operation unfinished until the store work is done, so anything
                // ordered after it sees the result.
                context->performAndWait([&] { entryWork->resumeStoredUnfulfillRequests(*context); });
            });
            settle->setName(workName(work));
            return settle;
        }
        // Without entry work the case leaves the switch for the idle operation at the end.
        break;
    case Work::pullUnreadMarkers: {
        auto pull = std::make_shared<QMSyncPullUnreadMarkersOperation>(
            inputs.sharedContext, QMWebClient::clientForWebSession(inputs.session));
        pull->setName(workName(work));
        return pull;
    }
    case Work::unifiedFeedPull: {
        auto pull = std::make_shared<QMSyncUnifiedFeedPullOperation>(
            inputs.sharedContext, QMWebClient::clientForWebSession(inputs.session), inputs.cryptoService);
        pull->setName(workName(work));
        return pull;
    }
    }
    return idleOperation(workName(work));
}

// Calls the entry work directly, with no hop to the context, which is why the caller must already
// be on its queue. Without entry work the request is dropped silently.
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
    // A failure to create the client is returned to the caller inside the result, not logged or
    // turned into null here.
    return QMNSEntryUploadClient::create(
        configuration, workingDirectory, std::make_shared<QMNSWebEntryUploadWebClient>(webClient), std::move(delegate));
}
