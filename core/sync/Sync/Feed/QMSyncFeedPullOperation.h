#pragma once
// Pulls one journal's entry feed: one streaming GET of the feed after a
// stored position, parsed chunk by chunk as it arrives (QMSyncFeedParser)
// and handed out in batches to the results block. The operation writes
// nothing to the store; it reads the journal's stored cursor once, to skip a
// pull that is already up to date, and whether the journal wants encryption,
// so that plain entries for it are refused.
//
// Each operation has its own URL session (QtNetwork through QMURLSession);
// its delegate calls, and with them the results block, run one at a time on
// the session's serial delegate queue. Creation, use and invalidation of the
// session are serialised on the queue "QMSyncFeedPull.URLSession". Every
// path finishes the operation exactly once; a transfer that ends early (the
// connection dropped, a cancellation) is an error, never a quiet end.

#include "qmcoresync_export.h"
#include "core/sync/NetServices/Sessions/QMURLSession.h"
#include "core/sync/NetServices/QMAsynchronousSyncOperation.h"
#include "core/sync/Sync/Feed/QMSyncFeedParser.h"
#include "core/sync/WebClient/QMWebSession.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/OperationQueue.h"
#include "platform/foundation/QMError.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

struct QMSyncFeedPullOperationResult {
    enum class Kind { didNotComplete, alreadyUpToDate, success, error };

    Kind kind = Kind::didNotComplete;
    // Set for `error` only.
    std::optional<QMError> error;

    static QMSyncFeedPullOperationResult failure(QMError error) { return { Kind::error, std::move(error) }; }
};

// Errors a feed pull reports for one record; the sync engine tests errors
// for unableToDecrypt. Domain "QMCore.QMSyncFeedPullError".
enum class QMSyncFeedPullError : int {
    unableToDecrypt = 0,
    unableToParsePayload = 1,
};
inline const QMErrorDomainOf<QMSyncFeedPullError> QMSyncFeedPullErrorDomain
    = QStringLiteral("QMCore.QMSyncFeedPullError");
QMCORESYNC_TESTING_EXPORT QMError QMSyncFeedPullErrorMake(QMSyncFeedPullError error);

class QMCORESYNC_TESTING_EXPORT QMSyncFeedPullOperation : public QMAsynchronousSyncOperation,
                                                          public QMURLSessionDelegate {
    struct Token { };

public:
    using ResultsBlock = std::function<void(const QMSyncFeedParser::Records& records)>;

    // `cursor`: the feed position to start after (none: from the start);
    // `targetCursor`: the position the caller knows the feed has reached;
    // `onlySyncTrashed`: the journal's trashed entries only. The session
    // trusts the certificate authorities of the session's web client.
    static std::shared_ptr<QMSyncFeedPullOperation> create(std::shared_ptr<platform::ManagedObjectContext> context,
        const QString& journalID, const QMWebSession& webSession, std::optional<QString> cursor,
        std::optional<QString> targetCursor, std::shared_ptr<QMSyncFeedEntryDecrypting> cryptoService,
        bool onlySyncTrashed);

    QMSyncFeedPullOperation(Token, std::shared_ptr<platform::ManagedObjectContext> context, const QString& journalID,
        const QMWebSession& webSession, std::optional<QString> cursor, std::optional<QString> targetCursor,
        std::shared_ptr<QMSyncFeedEntryDecrypting> cryptoService, bool onlySyncTrashed);
    ~QMSyncFeedPullOperation() override;

    const QString& journalID() const { return m_journalID; }
    const std::optional<QString>& cursor() const { return m_cursor; }
    const std::optional<QString>& targetCursor() const { return m_targetCursor; }
    bool onlySyncTrashed() const { return m_onlySyncTrashed; }

    // Called on the delegate queue with each non-empty batch, in feed order.
    // Set before the operation starts.
    void setResultsBlock(ResultsBlock block) { m_resultsBlock = std::move(block); }

    // Valid once the operation has finished.
    QMSyncFeedPullOperationResult result() const;

    // Cancels the transfer; the transfer's end then finishes the operation
    // with the cancellation error. Not called from the session queue.
    void cancel();
    const char* typeName() const override { return "QMSyncFeedPullOperation"; }

    // The session's delegate calls.
    void sessionTaskDidReceiveData(QMURLSession&, const QMURLSessionTaskPtr& task, const QByteArray& data) override;
    void sessionTaskDidFinishCollectingMetrics(QMURLSession&, const QMURLSessionTaskPtr& task, double seconds) override;
    void sessionTaskDidComplete(
        QMURLSession&, const QMURLSessionTaskPtr& task, const std::optional<QMError>& error) override;

protected:
    void main() override;

private:
    // The response check of the service's routes; the error when status or
    // headers are not acceptable for the request.
    std::optional<QMError> checkResponse(const QMURLSessionTaskPtr& task) const;
    bool isUpToDateAndNoteEncryption();
    void setResult(QMSyncFeedPullOperationResult result);
    void deliver(const QMSyncFeedParser::Records& records);
    // Invalidates and drops the session; with `keepUntilCompletion` the
    // session lives on until its cancelled task reports its end.
    void invalidateSession(bool keepUntilCompletion);
    void finishOnce();

    const QString m_journalID;
    const QMWebSession m_webSession;
    const std::optional<QString> m_cursor;
    const std::optional<QString> m_targetCursor;
    const std::shared_ptr<QMSyncFeedEntryDecrypting> m_cryptoService;
    const bool m_onlySyncTrashed;
    ResultsBlock m_resultsBlock;
    const platform::DispatchQueue m_urlSessionQueue;
    const std::shared_ptr<platform::OperationQueue> m_delegateQueue;
    QMSyncFeedParser m_feedParser;

    // Session queue only.
    std::shared_ptr<QMURLSession> m_urlSession;
    std::shared_ptr<QMURLSession> m_cancelledSession;

    // Delegate queue only.
    bool m_responseChecked = false;
    bool m_failed = false;

    mutable std::mutex m_mutex;
    QMSyncFeedPullOperationResult m_result;
    bool m_finished = false;
};
