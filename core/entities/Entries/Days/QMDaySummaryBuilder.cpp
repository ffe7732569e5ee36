// Building a day summary on "quillmark_daySummaryQueue": entries, photo assets and the four to
// show, visits and events.
#include "core/entities/Entries/Days/QMDaySummaryBuilder.h"

#include "core/entities/Attachments/PhotoLibrary/QMAssetGroup.h"
#include "core/entities/Attachments/PhotoLibrary/QMPhotoImageManager.h"
#include "core/foundation/Dates/QMCalendar.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/EntryContext/QMActivityFeedSettings.h"
#include "core/entities/Entries/Days/QMOnThisDayManager.h"
#include "core/entities/EntryContext/QMVisit.h"
#include "core/entities/Places/Records/QMLocation.h"

#include "platform/dispatch/DispatchGroup.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <mutex>

namespace {

constexpr int kMaximumDisplayAssets = 4;

// Assets are the same when their local identifiers match; the other fields are not compared.
bool containsAsset(const QList<platform::PhotoAsset>& assets, const platform::PhotoAsset& asset)
{
    return std::any_of(assets.begin(), assets.end(),
        [&](const platform::PhotoAsset& taken) { return taken.localIdentifier == asset.localIdentifier; });
}

// Gives a null string for a visit without a stored location, which dayVisits treats as no name to
// compare.
QString placeNameOf(QMVisit* visit)
{
    QMLocation* location = visit->storedLocation();
    return location ? location->placeName() : QString();
}

} // namespace

// The context is held weakly. A null context gives an empty reference, so every later lock fails
// and the store reads are skipped.
QMDaySummaryBuilder::QMDaySummaryBuilder(
    QDateTime date, QSize imageSize, std::optional<QList<QMJournal*>> journals, platform::ManagedObjectContext* context)
    : m_date(std::move(date))
    , m_imageSize(imageSize)
    , m_journals(std::move(journals))
    , m_context(context ? context->weakRef() : platform::ManagedObjectContext::WeakRef())
{
}

platform::DispatchQueue& QMDaySummaryBuilder::daySummaryQueue()
{
    // Serial, so builds run one after another in the order they were queued.
    static platform::DispatchQueue queue = platform::DispatchQueue::serial(
        QStringLiteral("quillmark_daySummaryQueue"), platform::QualityOfService::UserInitiated);
    return queue;
}

QMActivityFeedDataInputTimeSpan QMDaySummaryBuilder::timeSpan() const
{
    // Takes the current calendar at each call. build() calls this once and uses the same span for
    // photos, visits and events.
    const QMCalendar calendar = QMCalendar::current();
    return { calendar.startOfDay(m_date), calendar.endOfDay(m_date) };
}

std::shared_ptr<QMDaySummaryOperation> QMDaySummaryBuilder::buildDaySummary(Completion completion) const
{
    // Shared by the operation and the queued block, so the block can still read the flag after the
    // operation has been released.
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    auto operation = std::make_shared<QMDaySummaryOperation>(cancelled);
    // The block works on a copy of the builder, so later setter calls do not reach a build already
    // queued. An image manager set by pointer is not copied and must live until the build has used
    // it.
    daySummaryQueue().async([builder = *this, cancelled, completion = std::move(completion)] {
        // The flag is read this once, before any work. The caller has to hold the returned
        // operation until the build starts, since dropping it sets the flag.
        if (cancelled->load())
            return;
        const std::shared_ptr<QMDaySummary> summary = builder.build();
        // Runs on the serial queue, so a slow callback holds up the builds queued behind it. An
        // empty completion is allowed.
        if (completion)
            completion(summary);
    });
    return operation;
}

bool QMDaySummaryBuilder::isScreenshot(const platform::PhotoAsset& asset)
{
    if (asset.mediaType != platform::PhotoMediaType::Image)
        return false;
    // Only the last path component counts, so a folder called Screenshots does not matter.
    // "screenshot_2.png" matches whatever its case; "My Screenshot.png" does not, as the word must
    // come first.
    const QString name = QFileInfo(asset.filePath).fileName();
    return name.startsWith(QStringLiteral("Screenshot"), Qt::CaseInsensitive)
        || name.startsWith(QStringLiteral("Screen Shot"), Qt::CaseInsensitive);
}

QList<platform::PhotoAsset> QMDaySummaryBuilder::selectDisplayAssets(const QList<platform::PhotoAsset>& assets)
{
    // With fewer than four assets the limit is their number: two assets give a limit of 2, and an
    // empty list gives an empty result.
    const int limit = std::min<int>(kMaximumDisplayAssets, int(assets.size()));
    QList<platform::PhotoAsset> result;
    // Favourites come first, in input order and without grouping. With six favourites the first
    // four fill the result and the rest of the method is not reached.
    for (const platform::PhotoAsset& asset : assets) {
        if (result.size() >= limit)
            return result;
        if (asset.isFavorite)
            result.append(asset);
    }
    if (result.size() < limit) {
        // Screenshots are held back here and used only if favourites and ordinary pictures leave
        // room.
        QList<platform::PhotoAsset> ordinary;
        for (const platform::PhotoAsset& asset : assets) {
            if (!asset.isFavorite && !isScreenshot(asset))
                ordinary.append(asset);
        }
        if (!ordinary.isEmpty()) {
            QList<QList<platform::PhotoAsset>> groups;
            for (const std::shared_ptr<QMAssetGroup>& group :
                QMAssetGroup::createGroups(ordinary, QMAssetGroupingMethod::todayViewGroupingMethod()))
                groups.append(group->assets());
            // One from each group in turn, so the pictures show the day's
            // different moments before a second of any.
            bool tookAny = true;
            // With limit 4, one favourite F and the groups [A1, A2] and [B1], the first round adds
            // A1 and B1 and the second adds A2, giving F, A1, B1, A2. A round that adds nothing
            // clears tookAny, which ends the loop when all groups are used up.
            while (result.size() < limit && tookAny) {
                tookAny = false;
                for (const QList<platform::PhotoAsset>& group : std::as_const(groups)) {
                    if (result.size() >= limit)
                        break;
                    for (const platform::PhotoAsset& asset : group) {
                        // The result itself records what was taken: each round skips past the
                        // earlier picks of a group to its first unused asset.
                        if (!containsAsset(result, asset)) {
                            result.append(asset);
                            tookAny = true;
                            break;
                        }
                    }
                }
            }
        }
    }
    // Last resort for the remaining places. A day with only two screenshots still shows both.
    for (const platform::PhotoAsset& asset : assets) {
        if (result.size() >= limit)
            break;
        if (!asset.isFavorite && isScreenshot(asset))
            result.append(asset);
    }
    return result;
}

QList<QMVisit*> QMDaySummaryBuilder::dayVisits(QList<QMVisit*> visits, const QDateTime& date)
{
    // Orders pointers by the visits' dates. The sorts are stable, so visits with equal dates keep
    // their incoming order.
    const auto bySortingDate = [](QMVisit* a, QMVisit* b) { return a->sortingDate() < b->sortingDate(); };
    std::stable_sort(visits.begin(), visits.end(), bySortingDate);

    QHash<QString, QList<QMVisit*>> byDevice;
    for (QMVisit* visit : std::as_const(visits)) {
        const QString device = visit->deviceIdentifier();
        // Visits without a device identifier belong to no group, so the open-stay rule below never
        // removes them.
        if (!device.isNull())
            byDevice[device].append(visit);
    }
    const QMCalendar calendar = QMCalendar::current();
    const QDateTime dayStart = calendar.startOfDay(date);
    for (QList<QMVisit*>& group : byDevice) {
        std::stable_sort(group.begin(), group.end(), bySortingDate);
        QMVisit* latest = group.last();
        // Only the device's last visit is tested. For 5 May, a last visit that arrived on 4 May at
        // 22:00 and has no departure is removed, while the device's earlier visits stay.
        const QDateTime arrival = latest->arrivalDate();
        // A stay still open that began on another day is where the device
        // was, not a place of this day.
        if (!latest->departureDate().isValid() && arrival.isValid() && calendar.startOfDay(arrival) != dayStart)
            visits.removeOne(latest);
    }

    // Runs after the removals, so a visit dropped above cannot hide its neighbour. Cafe, Cafe,
    // Park, Cafe becomes Cafe, Park, Cafe: only direct repeats go, and the first of a run is kept.
    QList<QMVisit*> kept;
    for (qsizetype i = 0; i < visits.size(); ++i) {
        if (i > 0) {
            const QString name = placeNameOf(visits[i]);
            const QString previous = placeNameOf(visits[i - 1]);
            // Unnamed visits are always kept, and one standing between two visits to the same
            // place keeps both of those as well.
            if (!name.isEmpty() && !previous.isEmpty() && name == previous)
                continue;
        }
        kept.append(visits[i]);
    }
    return kept;
}

std::shared_ptr<QMDaySummary> QMDaySummaryBuilder::build() const
{
    const QMActivityFeedDataInputTimeSpan span = timeSpan();

    QList<QMEntry*> entries;
    // The context is locked separately for each store read, so it is not kept alive during the
    // photo and calendar work. If it goes away midway, the later reads add nothing.
    if (auto context = m_context.lock()) {
        context->performAndWait([&] {
            if (QMResult<QList<QMEntry*>> found = QMEntryQueries::entriesOnDay(m_date, m_journals, *context))
                entries = *found;
        });
    }

    const platform::PhotoLibrary library = m_photoLibrary.value_or(platform::PhotoLibrary::shared());
    QList<platform::PhotoAsset> mediaAssets;
    if (library.authorizationStatus() == platform::PhotoAuthorizationStatus::Authorized) {
        platform::PhotoFetchOptions options;
        options.createdFrom = span.startDate;
        // The span's end is its last instant, not an exclusive bound.
        options.createdBefore = span.endDate.addMSecs(1);
        mediaAssets = library.fetchAssets(options);
    }
    QList<platform::PhotoAsset> displayAssets = selectDisplayAssets(mediaAssets);

    QList<QMVisit*> visits;
    // A function set on the builder takes precedence over the shared activity feed settings.
    const bool visitsEnabled
        = m_visitsEnabled ? m_visitsEnabled() : QMActivityFeedSettings::sharedSettings().visitsEnabled();
    if (visitsEnabled) {
        if (auto context = m_context.lock()) {
            context->performAndWait(
                [&] { visits = dayVisits(QMVisitsThatShouldDisplayInTimeSpan(span, *context), m_date); });
        }
    }

    QList<platform::CalendarEvent> events;
    std::optional<platform::CalendarEventStore> eventStore;
    const platform::CalendarEventStore store = m_eventStore.value_or(platform::CalendarEventStore::shared());
    if (store.authorizationStatus() == platform::CalendarAuthorizationStatus::Authorized) {
        // The summary receives the store only when access is authorised; otherwise it stays empty
        // along with the events.
        eventStore = store;
        events = store.events(span.startDate, span.endDate);
    }

    QList<QMEntry*> onThisDay;
    // No performAndWait here, because onThisDayEntries does its own waiting on the context's
    // queue.
    if (auto context = m_context.lock())
        onThisDay = QMOnThisDayManager::onThisDayEntries(m_date, false, *context);

    auto summary = std::make_shared<QMDaySummary>(std::move(entries), std::move(mediaAssets), std::move(displayAssets),
        std::move(visits), std::move(events), std::move(eventStore), std::move(onThisDay));
    // Pictures are skipped only when both sides are 0; a size with one zero side still requests
    // them.
    if (m_imageSize.width() != 0 || m_imageSize.height() != 0)
        summary->setImageRequests(
            m_imageManager ? m_imageManager : &QMPhotoImageManager::shared(), loadImages(summary));
    return summary;
}

QList<qint32> QMDaySummaryBuilder::loadImages(const std::shared_ptr<QMDaySummary>& summary) const
{
    struct Pictures {
        std::mutex lock;
        QList<QImage> images;
    };
    // Shared by all image callbacks and the final block, so it outlives this method, which returns
    // without waiting for pictures.
    auto pictures = std::make_shared<Pictures>();
    QMPhotoImageManager& manager = m_imageManager ? *m_imageManager : QMPhotoImageManager::shared();
    const platform::DispatchGroup group;
    QList<qint32> identifiers;
    const QList<platform::PhotoAsset> assets = summary->displayAssets;
    // Sized before the first request, so each callback writes to its own index and the pictures
    // keep the order of displayAssets whichever arrives first. A failed picture leaves a null
    // image in its place.
    pictures->images.resize(assets.size());
    for (qsizetype i = 0; i < assets.size(); ++i) {
        // Entered before the request, so the matching leave can never come first, even if the
        // callback runs at once.
        group.enter();
        identifiers.append(
            manager.requestImage(assets[i], m_imageSize, [pictures, group, i](const QMPhotoImageResult& result) {
                if (!result.image.isNull()) {
                    std::lock_guard lock(pictures->lock);
                    pictures->images[i] = result.image;
                }
                // A degraded picture is a preview with a better one to follow, so the group is
                // left only on the final or cancelled result. Leaving on both would unbalance the
                // enter above.
                if (result.isDegraded && !result.isCancelled)
                    return;
                group.leave();
            }));
    }
    // Held weakly so that outstanding pictures do not keep a summary alive that nobody uses; its
    // images are then dropped.
    const std::weak_ptr<QMDaySummary> weakSummary = summary;
    // With no assets the group was never entered, so the block is still queued and delivers an
    // empty list.
    group.notify(platform::DispatchQueue::main(), [pictures, weakSummary] {
        QList<QImage> images;
        {
            std::lock_guard lock(pictures->lock);
            images = pictures->images;
        }
        if (const std::shared_ptr<QMDaySummary> summary = weakSummary.lock())
            summary->setImages(images);
    });
    return identifiers;
}
