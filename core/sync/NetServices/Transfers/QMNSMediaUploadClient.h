#pragma once
// Puts media files into the account's object storage: one PUT per file to
// the journal's upload base URL (or the client's endpoint) with the path
// component "v2-<journal>-<entry>-<moment>", the file as the body, the
// object store's metadata, digest, access and encryption headers, and no
// credentials (the storage checks the digest and keeps the metadata). The
// file comes from the upload delegate when the task is built; a temporary
// copy is deleted after the upload, whatever its outcome.

#include "qmcoresync_export.h"
#include "core/sync/NetServices/Transfers/QMNSMediaClient.h"

#include <QUrl>

class QMNSMediaUploadClient;

class QMCORESYNC_TESTING_EXPORT QMNSMediaUploadClientDelegate : public QMNSMediaClientDelegate {
public:
    // The file to send for `request`, or the error that prevents it.
    virtual QMResult<QMMediaUploadContents> contentsForUploadRequest(const QMNSMediaUploadClientRequest& request) = 0;
};

class QMCORESYNC_TESTING_EXPORT QMNSMediaUploadClient : public QMNSMediaClient {
    struct Passkey {
        explicit Passkey() = default;
    };

public:
    QMNSMediaUploadClient(Passkey, QMURLSessionConfiguration configuration, std::shared_ptr<QMWebClient> webClient,
        std::weak_ptr<QMNSMediaUploadClientDelegate> delegate, std::shared_ptr<platform::OperationQueue> delegateQueue,
        QUrl mediaUploadEndpoint, Options options);

    // A resumed client; null (after a parameter assertion naming it) without
    // a web client or an endpoint.
    static std::shared_ptr<QMNSMediaUploadClient> create(const QMURLSessionConfiguration& configuration,
        std::shared_ptr<QMWebClient> webClient, std::weak_ptr<QMNSMediaUploadClientDelegate> delegate,
        std::shared_ptr<platform::OperationQueue> delegateQueue, const QUrl& mediaUploadEndpoint, Options options = {});

    const QUrl& mediaUploadEndpoint() const { return m_mediaUploadEndpoint; }

    // The PUT for `request` sending `contents`, or none when the digest is
    // not hexadecimal. 900 seconds unless the session is a background one.
    std::optional<QMHTTPRequest> urlRequest(
        const QMNSMediaUploadClientRequest& request, const QMMediaUploadContents& contents) const;

protected:
    QMNSSessionTaskResult taskForRequest(
        const std::shared_ptr<QMNSMediaClientRequest>& request, QMURLSession& session) override;
    std::shared_ptr<QMNSMediaClientResponse> responseForCompletedTask(const QMURLSessionTaskPtr& task,
        const std::shared_ptr<QMNSMediaClientRequest>& request, const std::optional<QMError>& error) override;

private:
    const QUrl m_mediaUploadEndpoint;
    const std::weak_ptr<QMNSMediaUploadClientDelegate> m_uploadDelegate;
};
