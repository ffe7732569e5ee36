// The operation fetching a calendar day's picture from the shared image cache and delivering it
// unless cancelled.
#include "core/services/Lists/QMCalendarImageFetchOperation.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/ImageCache/QMImageCache.h"
#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/entities/Entries/Media/QMAttachmentDayMedia.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/entities/Places/QMWallClockDate.h"
#include "core/model/Store/QMPredicateRelationship.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QTimeZone>

// Only stores its arguments; the work starts in main(), which moves to the context's queue, looks
// up the attachment and asks the cache, whose answers arrive in deliver(). The context is held as
// a plain pointer and is not owned.
QMCalendarImageFetchOperation::QMCalendarImageFetchOperation(QDateTime date, QMCacheImageType cacheType,
    platform::ManagedObjectContext* context, std::shared_ptr<QMFilteredEntriesResultsController> filter,
    Callback callback)
    : m_date(std::move(date))
    , m_cacheType(std::move(cacheType))
    , m_context(context)
    , m_filter(std::move(filter))
    , m_callback(std::move(callback))
{
}

void QMCalendarImageFetchOperation::main()
{
    // main() may return before the block below has run, so the operation remains executing until
    // one of the paths calls markFinished(). A path that left this out would keep it unfinished.
    markExecuting();
    // The blocks hold this reference, which keeps the operation alive until the cache has
    // answered. It requires the operation to be owned by a shared_ptr.
    auto self = std::static_pointer_cast<QMCalendarImageFetchOperation>(shared_from_this());
    m_context->perform([self] {
        const QMWallClockDate day(self->m_date, QTimeZone::systemTimeZone());
        std::optional<platform::Predicate> filter;
        // The criteria describe entries while the search is for attachments, so the predicate is
        // moved behind the attachment's "entry" relationship. Without a filter it stays empty.
        if (self->m_filter && self->m_filter->criteria())
            filter = predicateForRelationshipWithPrefix(
                self->m_filter->criteria()->createPredicateWithoutPerformBlockInContext(), QStringLiteral("entry"));
        if (self->isCancelled())
            return self->markFinished();
        QMAttachment* attachment = fetchRevealableVisualMediaInEntries(day, true, *self->m_context, filter);
        const std::shared_ptr<QMImageCache> cache = QMImageCache::sharedImageCache();
        if (!attachment || !cache)
            return self->markFinished();
        cache->fetchImageForAttachment(attachment, self->m_cacheType,
            [self](const QImage& image, bool isPlaceholder, bool) { self->deliver(image, isPlaceholder); });
    });
}

void QMCalendarImageFetchOperation::deliver(const QImage& image, bool isPlaceholder)
{
    if (!isCancelled() && !isPlaceholder && !image.isNull()) {
        Callback callback;
        {
            // The callback is taken out under the lock, so of two deliveries only one gets it. It
            // is called after the lock is released and can therefore take its time or lead to
            // another delivery without a deadlock.
            const std::lock_guard lock(m_callbackMutex);
            callback = std::move(m_callback);
            // A moved-from std::function is left in an unspecified state, so it is cleared
            // explicitly for the check of a later delivery.
            m_callback = nullptr;
        }
        if (callback)
            callback(image);
    }
    markFinished();
}
