#pragma once
// How many bytes and files chosen locations hold: one operation per
// request on an operation queue, and one completion with every result once
// all of them have finished (results in the order they were delivered).
// Unreadable locations count as zero; cancelling delivers nothing.

#include "qmcorefoundation_export.h"
#include "platform/dispatch/Operation.h"
#include "platform/dispatch/OperationQueue.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

struct QMStorageStatsRequest {
    using Filter = std::function<bool(const QUrl&)>;

    QMStorageStatsRequest(QUrl url, bool recursive, QString identifier, Filter filterBlock = {})
        : url(std::move(url))
        , recursive(recursive)
        , identifier(std::move(identifier))
        , filterBlock(std::move(filterBlock))
    {
    }

    QUrl url;
    // A folder with all its descendants, or only its own entries.
    bool recursive = false;
    QString identifier;
    // When set, only the locations it accepts count.
    Filter filterBlock;

    bool operator==(const QMStorageStatsRequest& other) const { return identifier == other.identifier; }
};

struct QMStorageStatsResult {
    QString identifier;
    qint64 byteCount = 0;
    qint64 fileCount = 0;

    bool operator==(const QMStorageStatsResult& other) const { return identifier == other.identifier; }
};

inline size_t qHash(const QMStorageStatsRequest& request, size_t seed = 0)
{
    return qHash(request.identifier, seed);
}
inline size_t qHash(const QMStorageStatsResult& result, size_t seed = 0)
{
    return qHash(result.identifier, seed);
}

// Measures one request in main(); calls back with its result when it ends,
// unless it is cancelled by then.
class QMCOREFOUNDATION_TESTING_EXPORT QMStorageStatsOperation : public platform::Operation {
public:
    QMStorageStatsOperation(QMStorageStatsRequest request, std::function<void(const QMStorageStatsResult&)> callback);

    const QMStorageStatsResult& result() const { return m_result; }

protected:
    void main() override;

private:
    void measure();

    QMStorageStatsRequest m_request;
    std::function<void(const QMStorageStatsResult&)> m_callback;
    QMStorageStatsResult m_result;
};

class QMCOREFOUNDATION_TESTING_EXPORT QMStorageStats {
public:
    static inline const QString callbackQueueLabel = QStringLiteral("com.quillmark.QMStorageStatsCallbackQueue");

    explicit QMStorageStats(QList<QMStorageStatsRequest> requests);

    // Starts the measurements and returns at once; `completion` runs on a
    // serial queue of this calculation. The value may be dropped meanwhile.
    void beginCalculations(std::function<void(QList<QMStorageStatsResult>)> completion);
    // Cancels every measurement still on the queue and the completion.
    void cancel();

    const QList<QMStorageStatsRequest>& requests() const { return m_requests; }

private:
    QList<QMStorageStatsRequest> m_requests;
    std::shared_ptr<platform::OperationQueue> m_queue;
};
