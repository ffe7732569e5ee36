#pragma once
// The one picture a calendar day shows: the day's photo or video among the
// entries the calendar's list lets through (favourites first), from the
// shared image cache in the requested kind. The answer may be at hand at
// once (the image is in the cache's memory): then the callback has run when
// fetch returns, and fetch returns no request. Otherwise fetch returns a
// request: each later image of the cache reaches the callback for as long
// as the caller holds the request; dropping it cancels. Placeholders never
// reach the callback; a day without media never calls back.
//
// Used on the main thread, where the context's queue runs inline.

#include "qmcoreservices_export.h"
#include "core/entities/Attachments/ImageCache/QMImageCacheTypes.h"

#include <QDateTime>
#include <QImage>

#include <functional>
#include <memory>

class QMFilteredEntriesResultsController;
namespace platform {
class ManagedObjectContext;
}

class QMCORESERVICES_EXPORT QMCalendarImageFetcher {
public:
    using Callback = std::function<void(const QImage&)>;

    class Request {
    public:
        explicit Request(Callback callback)
            : m_callback(std::move(callback))
        {
        }
        bool isDone() const { return m_isDone; }

    private:
        friend class QMCalendarImageFetcher;
        Callback m_callback;
        bool m_isDone = false;
    };

    // The context of the list being shown (the window's main-queue
    // context); it must outlive the fetcher.
    explicit QMCalendarImageFetcher(platform::ManagedObjectContext* context);

    platform::ManagedObjectContext* context() const { return m_context; }

    // `filter` may be null: every journal's entries count.
    std::shared_ptr<Request> fetch(const QDateTime& date, const QMCacheImageType& cacheType,
        const std::shared_ptr<QMFilteredEntriesResultsController>& filter, Callback callback);

private:
    platform::ManagedObjectContext* m_context;
};
