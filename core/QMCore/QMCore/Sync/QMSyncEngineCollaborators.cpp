#include "QMCore/Sync/QMSyncEngineCollaborators.h"

#include "QMCore/NetServices/QMNSEntryUploadClient.h"
#include "QMCore/NetServices/QMNSWebEntryUpload.h"
#include "QMCore/Sync/QMBlockOperation.h"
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

} // namespace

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

std::shared_ptr<QMSyncEngineFeedPulling> QMSyncEngineCollaboratorFactory::makeFeedPuller(const Inputs&)
{
    return std::make_shared<QMSyncEngineFeedPulling>();
}

std::shared_ptr<QMSyncEngineJournalUpdating> QMSyncEngineCollaboratorFactory::makeJournalUpdater(const Inputs&)
{
    return std::make_shared<QMSyncEngineJournalUpdating>();
}

std::shared_ptr<QMSyncEngineRequestsProcessing> QMSyncEngineCollaboratorFactory::makeSyncRequestsProcessor(const Inputs&)
{
    return std::make_shared<QMSyncEngineRequestsProcessing>();
}

std::shared_ptr<QMSyncEngineDeferredItemsProcessing>
QMSyncEngineCollaboratorFactory::makeDeferredItemsProcessor(const Inputs&)
{
    return std::make_shared<QMSyncEngineDeferredItemsProcessing>();
}

std::shared_ptr<QMSyncEngineUserKeyFetching> QMSyncEngineCollaboratorFactory::makeUserKeyFetcher(const Inputs&)
{
    return std::make_shared<QMSyncEngineUserKeyFetching>();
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
    return idleOperation(workName(work));
}

std::shared_ptr<platform::Operation> QMSyncEngineCollaboratorFactory::makeEntryFetch(const Inputs&, const QString&,
                                                                                     const QString&, bool)
{
    return idleOperation(QStringLiteral("entryFetch"));
}

QMResult<std::shared_ptr<QMNSEntryUploadClient>> QMSyncEngineCollaboratorFactory::makeEntryUploadClient(
    const Inputs& inputs, const QString& workingDirectory, std::weak_ptr<QMNSEntryUploadClientDelegate> delegate)
{
    return QMNSEntryUploadClient::create(
        QMURLSessionConfiguration::defaultConfiguration(), workingDirectory,
        std::make_shared<QMNSWebEntryUploadWebClient>(QMWebClient::clientForWebSession(inputs.session)),
        std::move(delegate));
}
