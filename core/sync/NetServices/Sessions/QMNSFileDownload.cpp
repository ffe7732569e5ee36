// One download into a file on its own URL session, waiting for the end, for large fetches outside
// the media clients.
#include "core/sync/NetServices/Sessions/QMNSFileDownload.h"

#include <QFile>

#include <future>

namespace {

// Carries the outcome from the session's callbacks to the waiting caller. The finished-downloading
// callback moves the file and notes whether that worked; the completion callback then fulfils the
// promise with an error or the response.
class FileDownloadDelegate : public QMURLSessionDelegate {
public:
    explicit FileDownloadDelegate(QString destination)
        : m_destination(std::move(destination))
    {
    }
    void sessionDownloadTaskDidFinishDownloading(
        QMURLSession&, const QMURLSessionTaskPtr&, const QString& location) override
    {
        // QFile::rename and QFile::copy both refuse an existing target, so an older file at the
        // destination has to go first.
        QFile::remove(m_destination);
        m_moved = QFile::rename(location, m_destination) || QFile::copy(location, m_destination);
    }
    void sessionTaskDidComplete(
        QMURLSession&, const QMURLSessionTaskPtr& task, const std::optional<QMError>& error) override
    {
        // A transport error wins over a failed move. One branch runs per completion, because a
        // promise takes its value only once.
        if (error) {
            m_done.set_value(*error);
        } else if (!m_moved || !task->response()) {
            m_done.set_value(QMError::withDescription(QMCocoaErrorDomain, QMFileWriteUnknownError,
                QStringLiteral("The download could not be written to %1").arg(m_destination)));
        } else {
            m_done.set_value(QMNSFileDownloadResult { *task->response() });
        }
    }
    // A promise hands out its future only once, so this may be called a single time per delegate.
    std::future<QMResult<QMNSFileDownloadResult>> outcome() { return m_done.get_future(); }

private:
    const QString m_destination;
    bool m_moved = false;
    std::promise<QMResult<QMNSFileDownloadResult>> m_done;
};

} // namespace

QMResult<QMNSFileDownloadResult> QMNSDownloadToFile(
    const QMURLSessionConfiguration& configuration, const QMHTTPRequest& request, const QString& destinationPath)
{
    auto delegate = std::make_shared<FileDownloadDelegate>(destinationPath);
    std::future<QMResult<QMNSFileDownloadResult>> outcome = delegate->outcome();
    auto queue = std::make_shared<platform::OperationQueue>();
    // With one callback at a time, m_moved needs no lock.
    queue->setMaxConcurrentOperationCount(1);
    std::shared_ptr<QMURLSession> session = QMURLSession::create(configuration, delegate, queue);
    session->downloadTask(request)->resume();
    // Blocks the calling thread until the completion callback has set the promise.
    QMResult<QMNSFileDownloadResult> result = outcome.get();
    session->finishTasksAndInvalidate();
    // Lets callbacks still on the queue finish before the session, the delegate and the queue go
    // out of scope.
    queue->waitUntilAllOperationsAreFinished();
    return result;
}
