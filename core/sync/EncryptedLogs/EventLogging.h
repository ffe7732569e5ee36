#pragma once
// The encrypted-log service for a host that wants log files delivered: it
// keeps a copy of each log in the queue folder and, one at a time and oldest
// first, encrypts the copy into an envelope (LogEncryptor) right before the
// attempt and POSTs it (EventLoggingUploadManager). Failed attempts wait
// 2 seconds, doubling up to an hour (ExponentialBackoffTimer); an envelope
// that cannot be made counts as a failed attempt, so a log that cannot be
// encrypted is retried at the same pace, never in a tight loop. A new
// service first purges copies created more than 30 days ago.
//
// Threads: passes run on the background dispatch queue, one at a time; an
// attempt runs on the serial queue "event-logging-upload" while its pass
// waits. The delegate hears didQueueLogForUpload on the enqueuing thread,
// everything else on those two. Pending passes and wake-ups keep the service
// alive until they have run.

#include "qmcoresync_export.h"
#include "core/model/HTTP/QMHTTPClient.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/sync/EncryptedLogs/EventLoggingProtocols.h"
#include "core/sync/EncryptedLogs/EventLoggingUploadManager.h"
#include "core/sync/EncryptedLogs/EventLoggingUploadQueue.h"
#include "core/sync/EncryptedLogs/ExponentialBackoffTimer.h"

#include "platform/dispatch/DispatchQueue.h"

#include <QDateTime>
#include <QList>

#include <atomic>
#include <mutex>
#include <memory>
#include <mutex>
#include <optional>

class QMCORESYNC_EXPORT EventLogging : public std::enable_shared_from_this<EventLogging> {
    struct Passkey { };

public:
    // What the service runs on; tests replace each part.
    struct Environment {
        std::shared_ptr<QMHTTPClient> http; // default: QtNetwork
        std::shared_ptr<QMClock> clock; // default: the system clock
        EventLoggingUploadQueue::CreationDateReader creationDate; // default: logFileCreationDate
    };

    // Reads the queue folder from the data source once, purges it and
    // starts a pass. Both are held for the life of the service.
    static std::shared_ptr<EventLogging> create(std::shared_ptr<EventLoggingDataSource> dataSource,
        std::shared_ptr<EventLoggingDelegate> delegate, Environment environment = {});
    EventLogging(Passkey, std::shared_ptr<EventLoggingDataSource> dataSource,
        std::shared_ptr<EventLoggingDelegate> delegate, Environment environment);

    // Copies the log into the queue folder under its uuid, tells the
    // delegate and starts a pass. Fails, with nothing queued and the
    // delegate not told, when the uuid is not canonical UUID text (it names
    // the copy and goes into the envelope verbatim), that uuid is already
    // queued or the copy cannot be made.
    QMStatus enqueueLogForUpload(const LogFile& log);

    // Starts a pass in the background and returns at once.
    void uploadNextLogFileIfNeeded();

    // The queued copies in upload order.
    QList<LogFile> queuedLogFiles() const;

    // When the back-off ends, while it runs; any thread.
    std::optional<QDateTime> uploadsPausedUntil() const;

    // True while a pass is queued or running (wake-ups set for later are
    // not counted).
    bool hasPendingPass() const { return m_pendingPasses.load() > 0; }
    int pendingPassCount() const { return m_pendingPasses.load(); }

    const EventLoggingDataSource& dataSource() const { return *m_dataSource; }
    const EventLoggingDelegate& delegate() const { return *m_delegate; }

private:
    void runUploadPass();
    void attemptUpload(const LogFile& queued);
    void schedulePass(QMClock::TimePoint at);
    void endPass();
    // Releases the pass lock; runs the pass again when asked to or when
    // one came meanwhile.
    void releasePass(bool runAgain = false);

    std::shared_ptr<EventLoggingDataSource> m_dataSource;
    std::shared_ptr<EventLoggingDelegate> m_delegate;
    std::shared_ptr<QMClock> m_clock;
    EventLoggingUploadQueue m_uploadQueue;
    EventLoggingUploadManager m_uploadManager;
    platform::DispatchQueue m_processingQueue;

    // The pass lock: taken on the pass's thread and released by the
    // follow-up step on another one, so it is a flag, not a held mutex. A
    // pass that finds it taken leaves a request for one more, so a log queued
    // while the running pass had already found the queue empty is not left.
    std::mutex m_passMutex;
    bool m_passRunning = false;
    bool m_passRequested = false;
    std::atomic<int> m_pendingPasses { 0 };

    // Written only by the pass holding the pass lock; the mutex makes the
    // reads of uploadsPausedUntil() safe.
    mutable std::mutex m_timerMutex;
    ExponentialBackoffTimer m_timer;
};
