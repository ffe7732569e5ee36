// The encrypted-log service: enqueueing log copies and uploading them one at a time, oldest first,
// with paused retries.
#include "core/sync/EncryptedLogs/EventLogging.h"

#include "core/model/HTTP/QMNetworkHTTPClient.h"
#include "core/sync/EncryptedLogs/LogEncryptor.h"
#include "platform/foundation/Archives/QMBase64.h"

#include <QFile>

namespace {

// Drains the upload queue through a chain of short background passes, each trying at most one
// file. Creation, a newly queued log, a finished attempt and a due retry time all start a pass
// through uploadNextLogFileIfNeeded. Two flags under m_passMutex let one pass work at a time and
// fold triggers that arrive meanwhile into one later pass. The outcome of each attempt goes into
// m_timer, under m_timerMutex, and its next time holds back the passes that follow.
constexpr int kPurgeDays = 30;

platform::DispatchQueue passQueue()
{
    return platform::DispatchQueue::global(platform::QualityOfService::Background);
}

// Fills in only what the caller left empty, so the rest of the class can use the clock without
// checking for null.
EventLogging::Environment completed(EventLogging::Environment environment)
{
    if (!environment.http)
        environment.http = std::make_shared<QMNetworkHTTPClient>();
    if (!environment.clock)
        environment.clock = QMClock::system();
    if (!environment.creationDate)
        environment.creationDate = logFileCreationDate;
    return environment;
}

} // namespace

// The purge and the first pass happen here and not in the constructor, because a pass calls
// shared_from_this(), which works only once a shared_ptr owns the object.
std::shared_ptr<EventLogging> EventLogging::create(std::shared_ptr<EventLoggingDataSource> dataSource,
    std::shared_ptr<EventLoggingDelegate> delegate, Environment environment)
{
    auto logging = std::make_shared<EventLogging>(
        Passkey {}, std::move(dataSource), std::move(delegate), completed(std::move(environment)));
    // A folder that is not there yet has nothing to purge.
    (void)logging->m_uploadQueue.purgeFiles(kPurgeDays, logging->m_clock->now());
    logging->uploadNextLogFileIfNeeded();
    return logging;
}

// The parameters are moved from first, so later initializers must read the members m_dataSource
// and m_delegate, which therefore have to be declared ahead of the queue and the upload manager.
EventLogging::EventLogging(Passkey, std::shared_ptr<EventLoggingDataSource> dataSource,
    std::shared_ptr<EventLoggingDelegate> delegate, Environment environment)
    : m_dataSource(std::move(dataSource))
    , m_delegate(std::move(delegate))
    , m_clock(environment.clock)
    , m_uploadQueue(m_dataSource->logUploadQueueStorageURL(), environment.creationDate)
    , m_uploadManager(*m_dataSource, *m_delegate, EventLoggingNetworkService(environment.http))
    , m_processingQueue(platform::DispatchQueue::serial(QStringLiteral("event-logging-upload")))
    , m_timer(*environment.clock)
{
}

QMStatus EventLogging::enqueueLogForUpload(const LogFile& log)
{
    // If the copy fails, the delegate is not told and no pass starts.
    if (QMStatus copied = m_uploadQueue.enqueueCopy(log); !copied)
        return copied;
    m_delegate->didQueueLogForUpload(log);
    uploadNextLogFileIfNeeded();
    return {};
}

void EventLogging::uploadNextLogFileIfNeeded()
{
    // Counted before the pass is queued, so waiting passes are included; each must reach endPass
    // exactly once.
    ++m_pendingPasses;
    passQueue().async([self = shared_from_this()] { self->runUploadPass(); });
}

QList<LogFile> EventLogging::queuedLogFiles() const
{
    return m_uploadQueue.listQueuedFiles();
}

std::optional<QDateTime> EventLogging::uploadsPausedUntil() const
{
    const QDateTime now = m_clock->now();
    std::lock_guard lock(m_timerMutex);
    // Compares calendar dates for display to callers, while the passes themselves go by the
    // monotonic time in m_timer.next.
    if (m_timer.nextDate > now)
        return m_timer.nextDate;
    return std::nullopt;
}

void EventLogging::endPass()
{
    --m_pendingPasses;
}

void EventLogging::releasePass(bool runAgain)
{
    bool again = false;
    {
        std::lock_guard lock(m_passMutex);
        m_passRunning = false;
        // The exchange stands first so that the request is cleared even when runAgain is already
        // true; the other way round, || would skip it.
        again = std::exchange(m_passRequested, false) || runAgain;
    }
    // The follow-up pass is counted before this one is counted off, so m_pendingPasses does not
    // touch zero in between.
    if (again)
        uploadNextLogFileIfNeeded();
    endPass();
}

void EventLogging::runUploadPass()
{
    {
        std::lock_guard lock(m_passMutex);
        if (m_passRunning) {
            // The running pass starts another when it is done.
            m_passRequested = true;
            // Only the count is given back. releasePass would clear m_passRunning, which belongs
            // to the other pass.
            endPass();
            return;
        }
        m_passRunning = true;
    }
    const QList<LogFile> queued = m_uploadQueue.listQueuedFiles();
    if (queued.isEmpty()) {
        releasePass();
        return;
    }
    const LogFile& next = queued.first();
    QMClock::TimePoint due;
    {
        std::lock_guard lock(m_timerMutex);
        due = m_timer.next;
    }
    if (due > m_clock->monotonicNow()) {
        schedulePass(due);
        releasePass();
        return;
    }
    if (!m_delegate->shouldUploadLogFiles()) {
        // Only a new trigger tries again.
        m_delegate->uploadCancelledByDelegate(next);
        releasePass();
        return;
    }
    // Blocks until the attempt is over, which keeps the reference into `queued` valid.
    m_processingQueue.sync([this, &next] { attemptUpload(next); });
    // After an attempt the next pass looks at the queue again.
    passQueue().async([self = shared_from_this()] { self->releasePass(true); });
}

void EventLogging::attemptUpload(const LogFile& queued)
{
    // The due time is copied out so that the timer's lock is released before the clock is called.
    const auto recordFailure = [this] {
        QMClock::TimePoint due;
        {
            std::lock_guard lock(m_timerMutex);
            m_timer.recordFailure(*m_clock);
            due = m_timer.next;
        }
        schedulePass(due);
    };

    // A key that is not Base64, or decodes to other than 32 bytes, counts as a failed attempt: it
    // is logged and retried after the pause, with the log still queued.
    const std::optional<QByteArray> key = QMBase64Decode(m_dataSource->loggingEncryptionKey());
    QMResult<QUrl> envelopeURL = key && key->size() == 32
        ? LogEncryptor(*key).encryptToTemporaryFile(queued)
        : QMResult<QUrl>(QMError::withDescription(LogEncryptorErrorDomain, LogEncryptorError::unableToEncryptFile,
            QStringLiteral("The log encryption key is not Base64 text of a 32-byte key.")));
    if (!envelopeURL) {
        m_delegate->logError(envelopeURL.error(),
            { { QStringLiteral("errorFile"), QStringLiteral(__FILE__) }, { QStringLiteral("errorLine"), __LINE__ },
                { QStringLiteral("logFileUUID"), queued.uuid } });
        recordFailure();
        return;
    }

    const LogFile envelope(*envelopeURL, queued.uuid);
    // The callback captures locals by reference and the envelope is deleted just below, so it has
    // to run before sendLogFile returns.
    m_uploadManager.sendLogFile(envelope, [&](const QMStatus& sent) {
        if (!sent) {
            recordFailure();
            return;
        }
        // A copy that cannot be deleted is uploaded again later.
        (void)m_uploadQueue.dequeue(queued);
        std::lock_guard lock(m_timerMutex);
        m_timer.recordSuccess(*m_clock);
    });
    // Every attempt makes a fresh envelope; an old one is never sent again.
    QFile::remove(envelopeURL->toLocalFile());
}

void EventLogging::schedulePass(QMClock::TimePoint at)
{
    // The callback only requests a pass, which checks the due time and the queue afresh. It also
    // keeps the service alive for as long as the clock holds it.
    m_clock->schedule(at, [self = shared_from_this()] { self->uploadNextLogFileIfNeeded(); });
}
