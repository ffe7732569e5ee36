// The minutely repair of place data stored without details: starting, stopping, its passes and what
// is pending.
#include "core/entities/Places/Positioning/QMMissingMetadataFetcher.h"

#include "core/foundation/Scheduling/QMDispatchRepeater.h"

// Runs the visit pass and then the location pass from a repeating timer, with m_mutex guarding the
// repeater that marks the fetcher as started. The set of pending objects lives in m_state under
// its own lock, so counting it never waits for a start or stop.
QMMissingMetadataFetcher::QMMissingMetadataFetcher(std::unique_ptr<QMManagedObjectContext> context,
    platform::OperationQueue& visitOperationQueue, std::shared_ptr<QMClock> clock)
    : m_state(std::make_shared<State>(std::move(context)))
    , m_visitQueue(visitOperationQueue)
    , m_clock(std::move(clock))
{
}

QMMissingMetadataFetcher::~QMMissingMetadataFetcher()
{
    stopUpdatingMetadata();
    // A tick under way finishes before the fetcher goes.
    QMRepeatingTimerQueue().sync([] {});
    // Follows the draining of the timer queue, since a tick still running there could hand the
    // context more work.
    m_state->context.performAndWait([] {});
}

void QMMissingMetadataFetcher::startUpdatingMetadata()
{
    std::lock_guard lock(m_mutex);
    if (m_repeater)
        return;
    m_repeater = QMDispatchRepeater::create(60, 10, [this] { runPasses(); });
}

void QMMissingMetadataFetcher::stopUpdatingMetadata()
{
    std::shared_ptr<QMDispatchRepeater> repeater;
    {
        std::lock_guard lock(m_mutex);
        // Taken out under the lock but stopped after it, so stop() never runs with m_mutex held
        // and a second caller finds nothing to stop.
        repeater = std::move(m_repeater);
        m_repeater.reset();
    }
    if (repeater)
        repeater->stop();
}

bool QMMissingMetadataFetcher::isUpdatingMetadata() const
{
    std::lock_guard lock(m_mutex);
    return m_repeater != nullptr;
}

void QMMissingMetadataFetcher::runPasses()
{
    visitPass();
    locationPass();
}

int QMMissingMetadataFetcher::pendingCount() const
{
    std::lock_guard lock(m_state->pendingLock);
    return int(m_state->pending.size());
}
