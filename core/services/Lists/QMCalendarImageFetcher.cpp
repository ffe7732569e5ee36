// Fetching a calendar day's picture from the shared image cache, at once when it is in memory.
#include "core/services/Lists/QMCalendarImageFetcher.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/ImageCache/QMImageCache.h"
#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/entities/Entries/Media/QMAttachmentDayMedia.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/entities/Places/QMWallClockDate.h"
#include "core/model/Store/QMPredicateRelationship.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QTimeZone>

// Keeps the context without owning it, so it must outlive the fetcher.
QMCalendarImageFetcher::QMCalendarImageFetcher(platform::ManagedObjectContext* context)
    : m_context(context)
{
}

// Returns null when the picture was delivered during the call. Otherwise the caller gets a request
// to hold for as long as it wants the picture; letting go of it is the way to cancel. A request is
// also returned when the day has no picture, and then the callback does not run.
std::shared_ptr<QMCalendarImageFetcher::Request> QMCalendarImageFetcher::fetch(const QDateTime& date,
    const QMCacheImageType& cacheType, const std::shared_ptr<QMFilteredEntriesResultsController>& filter,
    Callback callback)
{
    auto request = std::make_shared<Request>(std::move(callback));
    // The cache gets only a weak reference, so a pending fetch does not keep the request alive
    // after the caller has dropped it.
    const std::weak_ptr<Request> weakRequest = request;
    // Waiting for the block makes the captures by reference valid and lets m_isDone be read right
    // after it.
    m_context->performAndWait([&] {
        const QMWallClockDate day(date, QTimeZone::systemTimeZone());
        std::optional<platform::Predicate> predicate;
        if (filter && filter->criteria())
            predicate = predicateForRelationshipWithPrefix(filter->criteria()->predicate(), QStringLiteral("entry"));
        QMAttachment* attachment = fetchRevealableVisualMediaInEntries(day, true, *m_context, predicate);
        const std::shared_ptr<QMImageCache> cache = QMImageCache::sharedImageCache();
        if (!attachment || !cache)
            return;
        cache->fetchImageForAttachment(
            attachment, cacheType, [weakRequest](const QImage& image, bool isPlaceholder, bool) {
                const std::shared_ptr<Request> held = weakRequest.lock();
                // A placeholder leaves the request open, so the real picture can still arrive
                // later.
                if (!held || isPlaceholder || image.isNull())
                    return;
                // The callback may drop the caller's hold; ours keeps it alive.
                if (held->m_callback)
                    held->m_callback(image);
                held->m_isDone = true;
            });
    });
    if (request->m_isDone)
        return nullptr;
    return request;
}
