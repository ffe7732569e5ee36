#pragma once
// Gathers the summary of one day (QMDaySummary) off the main thread, on the
// process's serial queue "quillmark_daySummaryQueue": the day's entries of
// the chosen journals, the photo-library assets of the day and the four to
// show, the visits (when the activity feed shows visits), the calendar
// events and the on-this-day entries. The callback gets the summary on
// that queue as soon as all but the pictures are there; the pictures
// follow on the main queue (QMDaySummary::onImagesLoaded).
//
// Whatever may not be read (photo library or calendar not authorised,
// visits switched off, a failed fetch) adds nothing; nothing is reported.
// Store reads wait for the context's queue.

#include "qmcoreentities_export.h"
#include "core/entities/EntryContext/QMActivityFeedInputs.h"
#include "core/entities/EntryContext/QMDaySummary.h"

#include "platform/calendar/CalendarEventStore.h"
#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/photos/PhotoLibrary.h"

#include <QDateTime>
#include <QSize>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QMJournal;
class QMPhotoImageManager;
namespace platform {
class DispatchQueue;
}

// One queued build; releasing it withdraws a build that has not started
// (its callback never runs). A started build runs to its end.
class QMDaySummaryOperation {
public:
    explicit QMDaySummaryOperation(std::shared_ptr<std::atomic<bool>> cancelled)
        : m_cancelled(std::move(cancelled))
    {
    }
    ~QMDaySummaryOperation() { m_cancelled->store(true); }
    QMDaySummaryOperation(const QMDaySummaryOperation&) = delete;
    QMDaySummaryOperation& operator=(const QMDaySummaryOperation&) = delete;

private:
    std::shared_ptr<std::atomic<bool>> m_cancelled;
};

class QMCOREENTITIES_EXPORT QMDaySummaryBuilder {
public:
    using Completion = std::function<void(const std::shared_ptr<QMDaySummary>& summary)>;

    // A build whose context has gone reads nothing from the store. A zero
    // `imageSize` loads no pictures. No journals: those the today view shows.
    QMDaySummaryBuilder(QDateTime date, QSize imageSize, std::optional<QList<QMJournal*>> journals,
        platform::ManagedObjectContext* context);

    const QDateTime& date() const { return m_date; }
    void setJournals(std::optional<QList<QMJournal*>> journals) { m_journals = std::move(journals); }

    // The sources; the shared ones unless set (tests set their own).
    void setPhotoLibrary(platform::PhotoLibrary library) { m_photoLibrary = std::move(library); }
    void setEventStore(platform::CalendarEventStore store) { m_eventStore = std::move(store); }
    void setImageManager(QMPhotoImageManager* manager) { m_imageManager = manager; }
    void setVisitsEnabled(std::function<bool()> visitsEnabled) { m_visitsEnabled = std::move(visitsEnabled); }

    // Queues one build; the builder may be released at once.
    [[nodiscard]] std::shared_ptr<QMDaySummaryOperation> buildDaySummary(Completion completion) const;

    // From the start of the date's day (current calendar) to one second
    // before the next day's start.
    QMActivityFeedDataInputTimeSpan timeSpan() const;

    // The builder's steps, open for tests.
    static QList<platform::PhotoAsset> selectDisplayAssets(const QList<platform::PhotoAsset>& assets);
    // Each device's latest visit is left out when it is still open and
    // arrived on another day; a visit whose place is named like the one
    // before it is left out.
    static QList<QMVisit*> dayVisits(QList<QMVisit*> visits, const QDateTime& date);
    // Pictures that file names mark as screen captures.
    static bool isScreenshot(const platform::PhotoAsset& asset);

    static platform::DispatchQueue& daySummaryQueue();

private:
    std::shared_ptr<QMDaySummary> build() const;
    QList<qint32> loadImages(const std::shared_ptr<QMDaySummary>& summary) const;

    QDateTime m_date;
    QSize m_imageSize;
    std::optional<QList<QMJournal*>> m_journals;
    // Builds run on their own queue and may outlive the context's owner.
    platform::ManagedObjectContext::WeakRef m_context;
    std::optional<platform::PhotoLibrary> m_photoLibrary;
    std::optional<platform::CalendarEventStore> m_eventStore;
    QMPhotoImageManager* m_imageManager = nullptr;
    std::function<bool()> m_visitsEnabled;
};
