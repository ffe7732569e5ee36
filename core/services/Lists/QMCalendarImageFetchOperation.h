#pragma once
// The one picture a calendar shows for a day: the photo or video of that
// day's entries (favourites first, within the entry list's filter) that may
// be shown, fetched from the shared image cache and handed to the callback.
// Meant for an operation queue; a caller that no longer needs the picture
// cancels it, and a cancelled operation never calls back.
//
// The operation finishes at the first delivery of the cache, a placeholder
// included; an image the cache delivers later still reaches the callback
// (once), unless the operation was cancelled by then.

#include "qmcoreservices_export.h"
#include "core/entities/Attachments/ImageCache/QMImageCacheTypes.h"
#include "core/model/SyncRecords/QMAsynchronousOperation.h"

#include <QDateTime>
#include <QImage>

#include <functional>
#include <memory>
#include <mutex>

class QMFilteredEntriesResultsController;
namespace platform {
class ManagedObjectContext;
}

class QMCORESERVICES_TESTING_EXPORT QMCalendarImageFetchOperation : public QMAsynchronousOperation {
public:
    using Callback = std::function<void(const QImage&)>;

    // `context` must outlive the operation; `filter` may be null (every
    // journal).
    QMCalendarImageFetchOperation(QDateTime date, QMCacheImageType cacheType, platform::ManagedObjectContext* context,
        std::shared_ptr<QMFilteredEntriesResultsController> filter, Callback callback);

    const char* typeName() const override { return "QMCalendarImageFetchOperation"; }

protected:
    void main() override;

private:
    void deliver(const QImage& image, bool isPlaceholder);

    QDateTime m_date;
    QMCacheImageType m_cacheType;
    platform::ManagedObjectContext* m_context;
    std::shared_ptr<QMFilteredEntriesResultsController> m_filter;
    std::mutex m_callbackMutex;
    Callback m_callback;
};
