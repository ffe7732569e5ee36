#pragma once
// What one calendar day holds besides its entries' text: the entries, the
// photo-library assets made that day with up to four chosen for display
// and their pictures, the calendar events, the visits and the entries of
// the same day in earlier years. Made by QMDaySummaryBuilder.
//
// The pictures arrive later than the rest: `images` is none until every
// display picture was asked for, then one picture per display asset (a
// null picture where none came), set once on the main queue. Releasing the
// summary cancels the picture requests it still holds.

#include "qmcoreentities_export.h"
#include "platform/calendar/CalendarEventStore.h"
#include "platform/photos/PhotoAsset.h"

#include <QImage>
#include <QList>

#include <functional>
#include <optional>

class QMEntry;
class QMPhotoImageManager;
class QMVisit;

class QMCOREENTITIES_EXPORT QMDaySummary {
public:
    using ImagesCallback = std::function<void(const QList<QImage>& images)>;

    QMDaySummary(QList<QMEntry*> entries, QList<platform::PhotoAsset> mediaAssets,
        QList<platform::PhotoAsset> displayAssets, QList<QMVisit*> visits, QList<platform::CalendarEvent> events,
        std::optional<platform::CalendarEventStore> eventStore, QList<QMEntry*> onThisDayEntries);
    ~QMDaySummary();
    QMDaySummary(const QMDaySummary&) = delete;
    QMDaySummary& operator=(const QMDaySummary&) = delete;

    // The day's entries, oldest first.
    QList<QMEntry*> entries;
    // The assets made during the day, oldest first.
    QList<platform::PhotoAsset> mediaAssets;
    // At most four of them: favourites, then one of each group in turn,
    // then screenshots.
    QList<platform::PhotoAsset> displayAssets;
    QList<QMVisit*> visits;
    QList<platform::CalendarEvent> events;
    QList<QMEntry*> onThisDayEntries;

    int photoCount() const;
    int videoCount() const;

    // Main thread.
    const std::optional<QList<QImage>>& images() const { return m_images; }
    void setImages(const QList<QImage>& images);
    // With the images already there, calls back at once; otherwise once
    // they arrive (an empty list when none), replacing an earlier waiter,
    // which is then never called. Main thread.
    void onImagesLoaded(ImagesCallback callback);

    // The picture requests the summary owns (the builder hands them over).
    void setImageRequests(QMPhotoImageManager* manager, QList<qint32> identifiers);

private:
    std::optional<platform::CalendarEventStore> m_eventStore;
    std::optional<QList<QImage>> m_images;
    QMPhotoImageManager* m_imageManager = nullptr;
    QList<qint32> m_imageRequestIDs;
    ImagesCallback m_imagesWaiter;
};
