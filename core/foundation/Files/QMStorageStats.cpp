// Measuring bytes and files of chosen locations, one operation each, with one completion for all
// results.
#include "core/foundation/Files/QMStorageStats.h"

#include "platform/dispatch/DispatchQueue.h"

#include <QDirIterator>
#include <QFileInfo>

// Measures locations in the background, with one operation per request. An operation walks its
// location, fills its own result and hands it to a callback, which appends it to a shared list on
// a serial queue. A final operation depends on all the measurements and then delivers the list
// through the same queue. The identifier is copied into the result at once, so that a caller can
// tell which request it answers.
QMStorageStatsOperation::QMStorageStatsOperation(
    QMStorageStatsRequest request, std::function<void(const QMStorageStatsResult&)> callback)
    : m_request(std::move(request))
    , m_callback(std::move(callback))
{
    m_result.identifier = m_request.identifier;
}

void QMStorageStatsOperation::main()
{
    if (isCancelled())
        return;
    measure();
    // A cancel that arrives during the measurement still holds back the result.
    if (!isCancelled() && m_callback)
        m_callback(m_result);
}

void QMStorageStatsOperation::measure()
{
    const QString path = m_request.url.toLocalFile();
    const QFileInfo location(path);
    // A missing location leaves the counts untouched, and its result is still reported.
    if (path.isEmpty() || !location.exists())
        return;
    const auto accepted = [this](const QString& file) {
        return !m_request.filterBlock || m_request.filterBlock(QUrl::fromLocalFile(file));
    };
    if (!location.isDir()) {
        if (accepted(path)) {
            m_result.byteCount = location.size();
            m_result.fileCount = 1;
        }
        return;
    }
    if (isCancelled())
        return;
    // Links are counted as entries, never followed: a link to a folder
    // outside would count that folder's files here.
    QDirIterator entries(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        m_request.recursive ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    qint64 bytes = 0;
    qint64 files = 0;
    // The filter decides about single entries. Rejecting a folder does not keep the walk out of
    // it: its files are still offered to the filter one by one.
    while (entries.hasNext()) {
        const QString entry = entries.next();
        if (!accepted(entry))
            continue;
        const QFileInfo info = entries.fileInfo();
        // isDir() follows links, so without the second test a link to a folder would be skipped
        // instead of counted as a file of 0 bytes.
        if (info.isDir() && !info.isSymLink())
            continue;
        ++files;
        bytes += info.isSymLink() ? 0 : info.size();
    }
    m_result.byteCount = bytes;
    m_result.fileCount = files;
}

QMStorageStats::QMStorageStats(QList<QMStorageStatsRequest> requests)
    : m_requests(std::move(requests))
    , m_queue(std::make_shared<platform::OperationQueue>())
{
}

void QMStorageStats::beginCalculations(std::function<void(QList<QMStorageStatsResult>)> completion)
{
    // Touched only on the serial callback queue: appends, then the read.
    auto results = std::make_shared<QList<QMStorageStatsResult>>();
    const platform::DispatchQueue callbacks = platform::DispatchQueue::serial(callbackQueueLabel);
    // Each measurement queues its append before its main() returns, and this operation waits for
    // all of them, so the completion lands behind every append on the serial queue. Results stand
    // in the order the measurements finished, not in that of the requests.
    const std::shared_ptr<platform::BlockOperation> finished
        = platform::BlockOperation::create([callbacks, results, completion = std::move(completion)] {
              callbacks.async([results, completion] {
                  if (completion)
                      completion(*results);
              });
          });
    for (const QMStorageStatsRequest& request : m_requests) {
        auto measurement = std::make_shared<QMStorageStatsOperation>(
            request, [callbacks, results](const QMStorageStatsResult& result) {
                callbacks.async([results, result] { results->append(result); });
            });
        finished->addDependency(measurement);
        m_queue->addOperation(measurement);
    }
    // Added last, once its dependencies are complete; queued earlier, it could run before some
    // measurements. Without requests it has none, and the completion gets an empty list.
    m_queue->addOperation(finished);
}

void QMStorageStats::cancel()
{
    m_queue->cancelAllOperations();
}
