#pragma once
// Sends new revisions of entries to the sync service. For each revision it
// writes one upload file into its working directory, uploads it with a PUT
// on its session client, reads the reply into the accepted revision and
// reports success or failure to its delegate, once per upload.
//
// Reports of addRequest() (queued, or failed preparation) run on the
// delegate queue; completion reports run on the session client's delegate
// queue. Every completion deletes the upload file.

#include "qmcoresync_export.h"
#include "core/sync/NetServices/Transfers/QMNSEntryUploadContent.h"
#include "core/sync/NetServices/Transfers/QMNSEntryUploadRequest.h"
#include "core/sync/NetServices/Sessions/QMNSURLSessionClient.h"

#include "platform/dispatch/OperationQueue.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QMNSEntryUploadClient;

class QMCORESYNC_TESTING_EXPORT QMNSEntryUploadClientDelegate {
public:
    virtual ~QMNSEntryUploadClientDelegate() = default;
    virtual void entryUploadClientDidStartRequest(
        QMNSEntryUploadClient&, const std::shared_ptr<QMNSEntryUploadRequest>&)
    {
    }
    virtual void entryUploadClientRequestDidFail(
        QMNSEntryUploadClient&, const std::shared_ptr<QMNSEntryUploadRequest>&, const QMError&)
    {
    }
    virtual void entryUploadClientRequestDidSucceed(
        QMNSEntryUploadClient&, const std::shared_ptr<QMNSEntryUploadRequest>&, const QMNSEntryUploadResponse&)
    {
    }
    virtual void entryUploadClientDidFinishReconnectingToSession(QMNSEntryUploadClient&) { }
    // Asked once, at creation.
    virtual std::shared_ptr<QMNSEntryUploadEncryptor> encryptionServiceForEntryUploadClient(QMNSEntryUploadClient&)
    {
        return nullptr;
    }
};

class QMCORESYNC_TESTING_EXPORT QMNSEntryUploadClient : public QMNSURLSessionClientDelegate,
                                                        public std::enable_shared_from_this<QMNSEntryUploadClient> {
    struct Passkey {
        explicit Passkey() = default;
    };

public:
    struct Options {
        QMNSURLSessionClient::Options sessionOptions;
        // Whether uploads may start now: an error (sync paused, opted out)
        // or none. Defaults to the user's opt-out and pause settings.
        std::function<std::optional<QMError>()> syncBlocker;
    };

    QMNSEntryUploadClient(Passkey, QString workingDirectory, std::shared_ptr<QMNSEntryUploadWebClient> webClient,
        std::weak_ptr<QMNSEntryUploadClientDelegate> delegate, std::shared_ptr<platform::OperationQueue> delegateQueue,
        Options options);
    ~QMNSEntryUploadClient() override;

    // Creates the working directory (with missing parents), asks the
    // delegate for the crypto service and resumes the session client.
    static QMResult<std::shared_ptr<QMNSEntryUploadClient>> create(const QMURLSessionConfiguration& configuration,
        const QString& workingDirectory, std::shared_ptr<QMNSEntryUploadWebClient> webClient,
        std::weak_ptr<QMNSEntryUploadClientDelegate> delegate,
        std::shared_ptr<platform::OperationQueue> delegateQueue = nullptr, Options options = {});

    void addRequest(const std::shared_ptr<QMNSEntryUploadRequest>& request);
    std::shared_ptr<QMNSEntryUploadRequest> requestForEntryID(const QString& entryID, const QString& journalID) const;
    void cancelRequestForEntryID(const QString& entryID, const QString& journalID);
    int uploadCount() const;

    bool isSuspended() const;
    void resume();
    void suspend();
    void invalidateAndCancel();
    void processBackgroundEventsWithCompletionHandler(std::function<void()> handler);

    const QString& workingDirectory() const { return m_workingDirectory; }
    const std::shared_ptr<QMNSURLSessionClient>& sessionClient() const { return m_sessionClient; }
    const std::shared_ptr<platform::OperationQueue>& delegateQueue() const { return m_delegateQueue; }

    // As the session client's delegate.
    QMNSSessionTaskResult sessionClientTaskForRequest(QMNSURLSessionClient&,
        const std::shared_ptr<QMNSURLSessionClientRequest>& request, QMURLSession& session) override;
    void sessionClientDidCompleteTask(QMNSURLSessionClient&, const QMURLSessionTaskPtr& task,
        const std::shared_ptr<QMNSURLSessionClientRequest>& request, const std::optional<QMError>& error) override;
    void sessionClientDidFinishReconnectingToSession(QMNSURLSessionClient&) override;
    void sessionClientDidFinishEventsForBackgroundURLSessionClient(QMNSURLSessionClient&) override;

private:
    QMStatus prepareUploadFile(QMNSEntryUploadRequest& request);
    void removeUploadFile(const QMNSEntryUploadRequest& request);
    QMResult<QMNSEntryUploadResponse> readReply(const QMURLSessionTaskPtr& task, QMNSEntryUploadRequest& request);

    const QString m_workingDirectory;
    const std::shared_ptr<QMNSEntryUploadWebClient> m_webClient;
    std::weak_ptr<QMNSEntryUploadClientDelegate> m_delegate;
    const std::shared_ptr<platform::OperationQueue> m_delegateQueue;
    const Options m_options;
    std::shared_ptr<QMNSURLSessionClient> m_sessionClient;
    std::shared_ptr<QMNSEntryUploadEncryptor> m_encryptor;

    mutable std::mutex m_mutex;
    bool m_isInvalidated = false;
    bool m_processedBackgroundEvents = false;
    std::function<void()> m_backgroundEventCompletionHandler;
};
