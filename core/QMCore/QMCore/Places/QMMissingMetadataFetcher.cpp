#include "QMCore/Places/QMMissingMetadataFetcher.h"

#include <chrono>

QMMissingMetadataFetcher::QMMissingMetadataFetcher(std::unique_ptr<QMManagedObjectContext> context,
                                                   platform::OperationQueue& visitOperationQueue)
    : m_context(std::move(context))
    , m_visitQueue(visitOperationQueue)
{
}

QMMissingMetadataFetcher::~QMMissingMetadataFetcher()
{
    stopUpdatingMetadata();
    m_context->performAndWait([] {});
}

void QMMissingMetadataFetcher::startUpdatingMetadata()
{
    std::lock_guard lock(m_mutex);
    if (m_timer)
        return;
    QMManagedObjectContext* context = m_context.get();
    m_timer = platform::DispatchTimer::repeating(platform::DispatchQueue::global(platform::QualityOfService::Utility),
                                                 std::chrono::seconds(60), [context] {
                                                     // Nothing to fill until places and weather exist.
                                                     context->perform([] {});
                                                 });
    m_timer->start();
}

void QMMissingMetadataFetcher::stopUpdatingMetadata()
{
    std::lock_guard lock(m_mutex);
    if (!m_timer)
        return;
    m_timer->cancel();
    m_timer.reset();
}

bool QMMissingMetadataFetcher::isUpdatingMetadata() const
{
    std::lock_guard lock(m_mutex);
    return m_timer.has_value();
}
