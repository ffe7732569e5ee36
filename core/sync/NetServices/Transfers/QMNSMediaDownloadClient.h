#pragma once
// Fetches media files (and thumbnails) from the sync service into temporary
// files: one download task per request, its GET built by the web client
// (requestForMedia), so a download reads however large the file is without
// holding it in memory. A failed download whose reply carries the server's
// error document reports that document's web error; the downloaded file is
// removed as soon as the completion report returns.

#include "qmcoresync_export.h"
#include "core/sync/NetServices/Transfers/QMNSMediaClient.h"

class QMCORESYNC_TESTING_EXPORT QMNSMediaDownloadClient : public QMNSMediaClient {
    struct Passkey {
        explicit Passkey() = default;
    };

public:
    QMNSMediaDownloadClient(Passkey, QMURLSessionConfiguration configuration, std::shared_ptr<QMWebClient> webClient,
        std::weak_ptr<QMNSMediaClientDelegate> delegate, std::shared_ptr<platform::OperationQueue> delegateQueue,
        Options options);

    // A resumed client; null (after a parameter assertion) without a web
    // client.
    static std::shared_ptr<QMNSMediaDownloadClient> create(const QMURLSessionConfiguration& configuration,
        std::shared_ptr<QMWebClient> webClient, std::weak_ptr<QMNSMediaClientDelegate> delegate,
        std::shared_ptr<platform::OperationQueue> delegateQueue = nullptr, Options options = {});

    // Error documents larger than this are not read.
    static constexpr qint64 maximumErrorDocumentBytes = 1024 * 1024;

protected:
    QMNSSessionTaskResult taskForRequest(
        const std::shared_ptr<QMNSMediaClientRequest>& request, QMURLSession& session) override;
    std::shared_ptr<QMNSMediaClientResponse> responseForCompletedTask(const QMURLSessionTaskPtr& task,
        const std::shared_ptr<QMNSMediaClientRequest>& request, const std::optional<QMError>& error) override;
};
