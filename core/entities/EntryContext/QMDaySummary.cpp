// A day summary's contents: entries, photo and video counts, chosen images and their requests, and
// loaded-image callbacks.
#include "core/entities/EntryContext/QMDaySummary.h"

#include "core/entities/Attachments/PhotoLibrary/QMPhotoImageManager.h"

#include <algorithm>

// Holds one day's collections and hands the display pictures to a single waiting callback,
// whichever of the two comes first. `setImages` stores the pictures and serves a waiter already
// registered, while `onImagesLoaded` answers from the stored pictures or becomes the waiter. The
// request identifiers stay here with their manager so that destruction can cancel them. Entries
// and visits are plain pointers that the summary does not delete.
QMDaySummary::QMDaySummary(QList<QMEntry*> entries, QList<platform::PhotoAsset> mediaAssets,
    QList<platform::PhotoAsset> displayAssets, QList<QMVisit*> visits, QList<platform::CalendarEvent> events,
    std::optional<platform::CalendarEventStore> eventStore, QList<QMEntry*> onThisDayEntries)
    : entries(std::move(entries))
    , mediaAssets(std::move(mediaAssets))
    , displayAssets(std::move(displayAssets))
    , visits(std::move(visits))
    , events(std::move(events))
    , onThisDayEntries(std::move(onThisDayEntries))
    , m_eventStore(std::move(eventStore))
{
}

QMDaySummary::~QMDaySummary()
{
    // The manager is a plain pointer, null until `setImageRequests`; once set, it must outlive the
    // summary.
    if (m_imageManager) {
        for (qint32 identifier : std::as_const(m_imageRequestIDs))
            m_imageManager->cancelImageRequest(identifier);
    }
}

// Counts all of the day's assets, not just the few chosen for display.
int QMDaySummary::photoCount() const
{
    return int(std::count_if(mediaAssets.begin(), mediaAssets.end(),
        [](const platform::PhotoAsset& asset) { return asset.mediaType == platform::PhotoMediaType::Image; }));
}

int QMDaySummary::videoCount() const
{
    return int(std::count_if(mediaAssets.begin(), mediaAssets.end(),
        [](const platform::PhotoAsset& asset) { return asset.mediaType == platform::PhotoMediaType::Video; }));
}

void QMDaySummary::setImages(const QList<QImage>& images)
{
    m_images = images;
    // The member is emptied before the call, so a waiter runs at most once.
    if (ImagesCallback waiter = std::exchange(m_imagesWaiter, {})) {
        m_imageRequestIDs.clear();
        waiter(*m_images);
    }
}

void QMDaySummary::onImagesLoaded(ImagesCallback callback)
{
    // An empty list counts as arrived; only an unset optional makes the callback wait.
    if (m_images) {
        if (callback)
            callback(*m_images);
        return;
    }
    m_imagesWaiter = std::move(callback);
}

void QMDaySummary::setImageRequests(QMPhotoImageManager* manager, QList<qint32> identifiers)
{
    m_imageManager = manager;
    m_imageRequestIDs = std::move(identifiers);
}
