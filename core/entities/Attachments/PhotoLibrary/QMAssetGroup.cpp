// Grouping photo-library assets into moments by day, place, or place and time, with date titles,
// locations and geocoded place titles.
#include "core/entities/Attachments/PhotoLibrary/QMAssetGroup.h"

#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/QMLocationCoordinate.h"
#include "core/entities/Places/Geocoding/QMLocationGeocoder.h"
#include "core/foundation/Support/Threadsafe.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchSemaphore.h"
#include "platform/photos/PhotoLibrary.h"

#include <QHash>
#include <QLocale>
#include <QPair>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Clusters of a day group are this far apart, in metres.
constexpr double kClusterDistance = 2000.0;

// Guards todayMethodSlot(). Both are function-local statics, so they are built on first use and do
// not depend on the order in which other static objects are initialised.
std::mutex& todayMethodLock()
{
    static std::mutex lock;
    return lock;
}

std::optional<QMAssetGroupingMethod>& todayMethodSlot()
{
    static std::optional<QMAssetGroupingMethod> method;
    return method;
}

double metresBetween(const platform::PhotoAssetLocation& from, const platform::PhotoAssetLocation& to)
{
    return QMLocationCoordinateDistance({ from.latitude, from.longitude }, { to.latitude, to.longitude });
}

// Days are those of the local time zone. At UTC+2, 21:30 and 22:30 UTC on the same date are 23:30
// and 00:30 local time, and so fall on different days.
bool sameCalendarDay(const QDateTime& a, const QDateTime& b)
{
    return a.toLocalTime().date() == b.toLocalTime().date();
}

QDateTime startOfCalendarDay(const QDateTime& date)
{
    return date.toLocalTime().date().startOfDay();
}

// Places already resolved in this process, by coordinate and altitude.
using PlaceKey = QPair<QPair<double, double>, QPair<bool, double>>;

// The flag keeps an unknown altitude apart from sea level: no altitude gives (false, 0), an
// altitude of 0 gives (true, 0). Coordinates are compared as they are, so two pictures taken a few
// metres apart are looked up separately.
PlaceKey placeKey(const platform::PhotoAssetLocation& location)
{
    return { { location.latitude, location.longitude },
        { location.altitude.has_value(), location.altitude.value_or(0) } };
}

Threadsafe<QHash<PlaceKey, QMDetachedObject>>& placeCache()
{
    static Threadsafe<QHash<PlaceKey, QMDetachedObject>> cache { QHash<PlaceKey, QMDetachedObject> {} };
    return cache;
}

Threadsafe<QMAssetGroup::PlaceTitleFormatter>& placeTitleFormatter()
{
    static Threadsafe<QMAssetGroup::PlaceTitleFormatter> formatter { QMAssetGroup::PlaceTitleFormatter {} };
    return formatter;
}

} // namespace

// ---- Assets and methods ----

QMGroupableAsset QMGroupableAsset::fromAsset(const platform::PhotoAsset& asset)
{
    // Grouping looks only at the date and location copied here; the asset itself is carried along
    // for assets().
    return { asset.creationDate, asset.location, asset };
}

QMAssetGroupingMethod QMAssetGroupingMethod::locationAndTimeInterval(double distance, double timeInterval)
{
    return { Kind::LocationAndTimeInterval, distance, timeInterval };
}

QMAssetGroupingMethod QMAssetGroupingMethod::locationOnly(double distance)
{
    return { Kind::LocationOnly, distance, 0 };
}

QMAssetGroupingMethod QMAssetGroupingMethod::dayOnly()
{
    return { Kind::DayOnly, 0, 0 };
}

// Falls back to 500 metres and 3600 seconds until a method has been set. The default is stored on
// first use, under the same lock as the setter.
QMAssetGroupingMethod QMAssetGroupingMethod::todayViewGroupingMethod()
{
    std::lock_guard lock(todayMethodLock());
    if (!todayMethodSlot())
        todayMethodSlot() = locationAndTimeInterval(500.0, 3600.0);
    return *todayMethodSlot();
}

void QMAssetGroupingMethod::setTodayViewGroupingMethod(const QMAssetGroupingMethod& method)
{
    std::lock_guard lock(todayMethodLock());
    todayMethodSlot() = method;
}

// ---- Grouping ----

QList<std::shared_ptr<QMAssetGroup>> QMAssetGroup::createGroups(
    const QList<platform::PhotoAsset>& assets, const QMAssetGroupingMethod& method)
{
    QList<QMGroupableAsset> wrapped;
    wrapped.reserve(assets.size());
    for (const platform::PhotoAsset& asset : assets)
        wrapped.append(QMGroupableAsset::fromAsset(asset));
    return createGroups(wrapped, method);
}

QList<std::shared_ptr<QMAssetGroup>> QMAssetGroup::createGroups(const platform::PhotoLibrary& library,
    const platform::PhotoFetchOptions& options, const QMAssetGroupingMethod& method)
{
    // Without authorisation the library is not queried, and the result looks the same as for a
    // library without matching assets.
    if (!library.isAuthorized())
        return {};
    return createGroups(library.fetchAssets(options), method);
}

// One pass in the given order, comparing each asset with the last group only. Pictures at home, at
// work and at home again make three groups under a location method, because an earlier group is
// not reopened. The assets should therefore arrive sorted by date.
QList<std::shared_ptr<QMAssetGroup>> QMAssetGroup::createGroups(
    const QList<QMGroupableAsset>& assets, const QMAssetGroupingMethod& method)
{
    QList<std::shared_ptr<QMAssetGroup>> groups;
    for (const QMGroupableAsset& asset : assets) {
        QMAssetGroup* current = groups.isEmpty() ? nullptr : groups.last().get();
        if (!current || shouldStartNewGroup(asset, current, method))
            startNewGroup(asset, method, groups);
        else
            current->m_testableAssets.append(asset);
    }
    return groups;
}

void QMAssetGroup::startNewGroup(
    const QMGroupableAsset& asset, const QMAssetGroupingMethod& method, QList<std::shared_ptr<QMAssetGroup>>& groups)
{
    auto group = std::make_shared<QMAssetGroup>();
    group->m_testableAssets.append(asset);
    // Only a day group may cover several places; the flag makes locations() report clusters
    // instead of a single point.
    group->m_eligibleForMultipleLocations = method.kind() == QMAssetGroupingMethod::Kind::DayOnly;
    groups.append(std::move(group));
}

bool QMAssetGroup::shouldStartNewGroup(
    const QMGroupableAsset& asset, const QMAssetGroup* current, const QMAssetGroupingMethod& method)
{
    switch (method.kind()) {
    case QMAssetGroupingMethod::Kind::LocationAndTimeInterval: {
        // The time gap is measured from the later end of the group, not from its start, so a group
        // can grow longer than the interval. With 3600 seconds, pictures at 10:00, 10:50 and 11:40
        // stay together, since each gap is 3000 seconds. A gap of exactly the interval still
        // joins, and a missing date skips this test and leaves the decision to the distance.
        const std::optional<QMAssetDateInterval> interval = current ? current->dateInterval() : std::nullopt;
        if (asset.creationDate && interval) {
            const double gap = std::abs(interval->end.msecsTo(*asset.creationDate) / 1000.0);
            if (gap > method.timeInterval())
                return true;
        }
        return isOutsideGroup(asset, current, method.distance());
    }
    case QMAssetGroupingMethod::Kind::LocationOnly:
        return isOutsideGroup(asset, current, method.distance());
    case QMAssetGroupingMethod::Kind::DayOnly:
        // Always against the group's first picture, so a day group never
        // drifts across midnight one picture at a time.
        if (!current || current->m_testableAssets.isEmpty())
            return false;
        // A picture without a date joins the group in progress. If the first picture has none,
        // there is no day to compare with, and everything that follows joins too.
        if (const auto& first = current->m_testableAssets.first().creationDate; first && asset.creationDate)
            return !sameCalendarDay(*first, *asset.creationDate);
        return false;
    }
    return false;
}

// An asset without a location, or a group that has none yet, does not count as outside. The centre
// moves as the group grows: after pictures at 0 and 400 metres along a line it lies at 200, so
// with a limit of 500 one at 690 metres still joins, being 490 away.
bool QMAssetGroup::isOutsideGroup(const QMGroupableAsset& asset, const QMAssetGroup* current, double distance)
{
    if (!asset.location || !current)
        return false;
    const std::optional<platform::PhotoAssetLocation> middle = current->centroid();
    if (!middle)
        return false;
    return metresBetween(*asset.location, *middle) > distance;
}

// ---- Derived values ----

QList<platform::PhotoAsset> QMAssetGroup::assets() const
{
    QList<platform::PhotoAsset> result;
    for (const QMGroupableAsset& asset : m_testableAssets)
        if (asset.asset)
            result.append(*asset.asset);
    return result;
}

// Looks at the first and last entries only, which is enough when the assets came in date order,
// ascending or descending. If one of the two has no date the other stands in for both and the
// interval has no length; if neither has one there is no interval, whatever lies between.
std::optional<QMAssetDateInterval> QMAssetGroup::dateInterval() const
{
    if (m_testableAssets.isEmpty())
        return std::nullopt;
    std::optional<QDateTime> first = m_testableAssets.first().creationDate;
    std::optional<QDateTime> last = m_testableAssets.last().creationDate;
    if (!first)
        first = last;
    if (!last)
        last = first;
    if (!first)
        return std::nullopt;
    // Swaps the ends for assets listed newest first, so start is not later than end.
    return *first <= *last ? QMAssetDateInterval { *first, *last } : QMAssetDateInterval { *last, *first };
}

// Empty without dates. Two times that read the same in the locale's short format are shown once,
// so a burst within one minute has no "9:05-9:05" title.
QString QMAssetGroup::timeRangeTitle() const
{
    const std::optional<QMAssetDateInterval> interval = dateInterval();
    if (!interval)
        return QString();
    const QLocale locale;
    const QString start = locale.toString(interval->start.toLocalTime().time(), QLocale::ShortFormat);
    const QString end = locale.toString(interval->end.toLocalTime().time(), QLocale::ShortFormat);
    return start == end ? start : start + QLatin1Char('-') + end;
}

QList<platform::PhotoAssetLocation> QMAssetGroup::assetLocations() const
{
    QList<platform::PhotoAssetLocation> result;
    for (const QMGroupableAsset& asset : m_testableAssets)
        if (asset.location)
            result.append(*asset.location);
    return result;
}

// Averages the positions as points on a unit sphere and turns the mean back into angles. Averaging
// the degrees directly would fail at the date line: longitudes 179 and -179 would give 0, while
// here the y parts cancel, x stays negative and the result is 180 degrees, give or take the sign.
// The altitude is not averaged and comes back empty.
std::optional<platform::PhotoAssetLocation> QMAssetGroup::centroid(const QList<platform::PhotoAssetLocation>& locations)
{
    if (locations.isEmpty())
        return std::nullopt;
    constexpr double toRadians = std::numbers::pi / 180.0;
    double x = 0, y = 0, z = 0;
    for (const platform::PhotoAssetLocation& location : locations) {
        const double phi = location.latitude * toRadians;
        const double lambda = location.longitude * toRadians;
        x += std::cos(phi) * std::cos(lambda);
        y += std::cos(phi) * std::sin(lambda);
        z += std::sin(phi);
    }
    const double count = double(locations.size());
    x /= count;
    y /= count;
    z /= count;
    const double longitude = std::atan2(y, x) / toRadians;
    const double latitude = std::atan2(z, std::hypot(x, y)) / toRadians;
    // A coordinate that is not a number spreads through the sums to this point; it gives no centre
    // instead of a broken one.
    if (std::isnan(longitude) || std::isnan(latitude))
        return std::nullopt;
    return platform::PhotoAssetLocation { latitude, longitude, std::nullopt };
}

std::optional<platform::PhotoAssetLocation> QMAssetGroup::centroid() const
{
    return centroid(assetLocations());
}

// The picture nearest to the centre, so that a group is represented by a place where a picture was
// really taken, not by a computed point between them. With equal distances the earlier asset wins.
std::optional<QMGroupableAsset> QMAssetGroup::representativeAsset() const
{
    const std::optional<platform::PhotoAssetLocation> middle = centroid();
    if (!middle)
        return std::nullopt;
    std::optional<QMGroupableAsset> best;
    double bestDistance = 0;
    for (const QMGroupableAsset& asset : m_testableAssets) {
        if (!asset.location)
            continue;
        const double distance = metresBetween(*asset.location, *middle);
        if (!best || distance < bestDistance) {
            best = asset;
            bestDistance = distance;
        }
    }
    return best;
}

// Regroups the group's own assets by distance alone and returns the centres, largest cluster
// first. Clusters of 3, 5 and 3 pictures come out as second, first, third, since the stable sort
// keeps equal sizes in their order. A place visited twice with another in between appears as two
// clusters.
QList<platform::PhotoAssetLocation> QMAssetGroup::clusterLocations() const
{
    QList<std::shared_ptr<QMAssetGroup>> clusters
        = createGroups(m_testableAssets, QMAssetGroupingMethod::locationOnly(kClusterDistance));
    std::stable_sort(clusters.begin(), clusters.end(),
        [](const std::shared_ptr<QMAssetGroup>& a, const std::shared_ptr<QMAssetGroup>& b) {
            return a->m_testableAssets.size() > b->m_testableAssets.size();
        });
    QList<platform::PhotoAssetLocation> result;
    for (const std::shared_ptr<QMAssetGroup>& cluster : clusters)
        if (std::optional<platform::PhotoAssetLocation> middle = cluster->centroid())
            result.append(*middle);
    return result;
}

// A day group gives the centres of its clusters, other groups at most one picture's own location.
// Empty when no asset has a location.
QList<platform::PhotoAssetLocation> QMAssetGroup::locations() const
{
    if (m_eligibleForMultipleLocations)
        return clusterLocations();
    if (const std::optional<QMGroupableAsset> asset = representativeAsset(); asset && asset->location)
        return { *asset->location };
    return {};
}

// For a day group this is the centre of the largest cluster, because clusterLocations() sorts by
// size.
std::optional<platform::PhotoAssetLocation> QMAssetGroup::representativeLocation() const
{
    const QList<platform::PhotoAssetLocation> all = locations();
    if (all.isEmpty())
        return std::nullopt;
    return all.first();
}

// ---- Titles ----

struct QMAssetGroup::TitleSubscribers : platform::ObserverRegistry,
                                        std::enable_shared_from_this<QMAssetGroup::TitleSubscribers> {
    // Guards the two fields below. It is separate from the group's m_titleLock, and where both are
    // held, in subscribeToTitle(), m_titleLock is taken first; keep that order to avoid a
    // deadlock.
    std::mutex lock;
    quint64 nextID = 1;
    // Callbacks are held by shared pointer, so one that is removed during a delivery stays alive
    // until that delivery is done.
    QHash<quint64, std::shared_ptr<TitleSubscriber>> subscribers;

    void removeObserver(quint64 id) override
    {
        std::lock_guard guard(lock);
        subscribers.remove(id);
    }

    // Returns a snapshot, so callbacks can run without the lock and may add or remove subscribers
    // themselves. One that is removed after the snapshot can still get this last call. The order
    // is that of the hash, not of subscribing.
    QList<std::shared_ptr<TitleSubscriber>> current()
    {
        std::lock_guard guard(lock);
        return subscribers.values();
    }
};

std::optional<QString> QMAssetGroup::title() const
{
    std::lock_guard lock(m_titleLock);
    return m_title;
}

// Stores the title at once but tells subscribers later, on the main queue. A group that no shared
// pointer owns keeps the title but notifies nobody.
void QMAssetGroup::setTitle(const std::optional<QString>& title)
{
    {
        std::lock_guard lock(m_titleLock);
        m_title = title;
    }
    std::weak_ptr<QMAssetGroup> weak = weak_from_this();
    platform::DispatchQueue::main().async([weak] {
        std::shared_ptr<QMAssetGroup> group = weak.lock();
        if (!group)
            return;
        std::shared_ptr<TitleSubscribers> subscribers;
        std::optional<QString> current;
        {
            std::lock_guard lock(group->m_titleLock);
            subscribers = group->m_subscribers;
            // The title is read at delivery, not captured when it was set. If "10:00" and then
            // "Park" are set before the main queue gets to run, both deliveries report "Park", so
            // subscribers do not end up with an outdated title.
            current = group->m_title;
        }
        if (!subscribers)
            return;
        // The title lock is released by now; a callback that calls title() or subscribeToTitle()
        // would otherwise block on it.
        for (const std::shared_ptr<TitleSubscriber>& subscriber : subscribers->current())
            (*subscriber)(current);
    });
}

// The subscriber is not called with the present title, only after later setTitle() calls, or ones
// whose delivery is still pending. Identifiers count upwards and are not reused, so removing an
// old one cannot hit a newer subscriber.
platform::ObserverToken QMAssetGroup::subscribeToTitle(TitleSubscriber subscriber)
{
    std::lock_guard lock(m_titleLock);
    if (!m_subscribers)
        m_subscribers = std::make_shared<TitleSubscribers>();
    std::lock_guard guard(m_subscribers->lock);
    const quint64 id = m_subscribers->nextID++;
    m_subscribers->subscribers.insert(id, std::make_shared<TitleSubscriber>(std::move(subscriber)));
    return platform::ObserverToken(m_subscribers, id);
}

// Shows the time range right away and replaces it with the place once that is known; without a
// place the time range stays. The group must be owned by a shared pointer, as shared_from_this()
// throws otherwise.
void QMAssetGroup::beginUpdatingTitleWithLocation()
{
    setTitle(timeRangeTitle());
    std::shared_ptr<QMAssetGroup> self = shared_from_this();
    // Geocoding blocks its thread, so it runs on a global queue. The strong reference keeps the
    // group alive until the lookup is over, even if its owner has let go of it.
    platform::DispatchQueue::global().async([self] {
        const QString place = locationTitle(self->locations());
        if (place.isEmpty())
            return;
        platform::DispatchQueue::main().async([self, place] { self->setTitle(place); });
    });
}

void QMAssetGroup::setPlaceTitleFormatter(PlaceTitleFormatter formatter)
{
    placeTitleFormatter().write(std::move(formatter));
}

// Blocks until every location has been looked up, so it should not run on the main thread.
// Locations that fail or have no place are skipped, and the title is made from the rest; it is
// empty if none is left or no formatter is set.
QString QMAssetGroup::locationTitle(const QList<platform::PhotoAssetLocation>& locations)
{
    QList<QMDetachedObject> places;
    // One request at a time, in the locations' order.
    for (const platform::PhotoAssetLocation& location : locations) {
        QMResult<QMDetachedObject> place = placeFor(location);
        if (place.ok() && place.value())
            places.append(place.value());
    }
    const PlaceTitleFormatter formatter = placeTitleFormatter().read();
    if (!formatter || places.isEmpty())
        return QString();
    // These are plain pointers into the objects held by places, which must stay in scope until the
    // formatter has returned.
    QList<QMLocation*> named;
    for (const QMDetachedObject& place : places)
        if (auto* location = dynamic_cast<QMLocation*>(place.get()))
            named.append(location);
    return formatter(named);
}

// Turns the asynchronous geocoder into a blocking call by waiting on a semaphore that its callback
// signals. The wait has no time limit, so the caller must not occupy the thread on which the
// answer is delivered. Gives an error if the service reports one, and a null place if it knows
// none.
QMResult<QMDetachedObject> QMAssetGroup::placeFor(const platform::PhotoAssetLocation& location)
{
    const PlaceKey key = placeKey(location);
    if (QMDetachedObject known = placeCache().read().value(key))
        return known;

    struct Answer {
        QList<QMPlacemark> placemarks;
        std::optional<QMError> error;
    };
    // Shared by this function and the callback, so both objects outlive whichever of the two
    // finishes first.
    auto answer = std::make_shared<Answer>();
    auto done = std::make_shared<platform::DispatchSemaphore>(0);
    QMReverseGeocodingService::shared()->reverseGeocode({ location.latitude, location.longitude },
        [answer, done](const QList<QMPlacemark>& placemarks, const std::optional<QMError>& error) {
            answer->placemarks = placemarks;
            answer->error = error;
            done->signal();
        });
    done->wait();
    if (answer->error)
        return *answer->error;
    if (answer->placemarks.isEmpty())
        return QMDetachedObject();
    QMLocationFix fix = QMLocationFix::withCoordinate(location.latitude, location.longitude);
    QMDetachedObject place = QMLocationGeocoder::locationForPlacemark(answer->placemarks.first(), fix);
    if (!place)
        return QMDetachedObject();
    // Only places that were found are remembered; errors and empty answers are asked for again
    // next time. The lock is not held during the request, so two threads may look up the same
    // place at once, and the later insertion replaces the earlier.
    placeCache().access([&](QHash<PlaceKey, QMDetachedObject>& cache) { cache.insert(key, place); });
    return place;
}

// ---- Sections ----

QList<QMAssetSection> QMAssetSection::createSections(const QList<std::shared_ptr<QMAssetGroup>>& groups)
{
    QList<QMAssetSection> sections;
    for (const std::shared_ptr<QMAssetGroup>& group : groups) {
        const std::optional<QMAssetDateInterval> interval = group->dateInterval();
        QMAssetSection* current = sections.isEmpty() ? nullptr : &sections.last();
        // A group without dates stays with the section in progress.
        if (current && (!interval || (current->date && sameCalendarDay(interval->start, *current->date)))) {
            current->assetGroups.append(group);
            continue;
        }
        QMAssetSection section;
        if (interval)
            section.date = startOfCalendarDay(interval->start);
        // The title is the one its first group has at this moment; a place title found later is
        // not carried over.
        section.title = group->title();
        section.assetGroups.append(group);
        sections.append(std::move(section));
    }
    return sections;
}

qsizetype QMAssetSection::countOfAssets() const
{
    qsizetype count = 0;
    for (const std::shared_ptr<QMAssetGroup>& group : assetGroups)
        count += group->assets().size();
    return count;
}

// Counts through the groups as if their assets were one list, and matches by local identifier.
// With groups of 3 and 4 assets, the second asset of the second group has index 3 + 1 = 4.
std::optional<qsizetype> QMAssetSection::indexOfAsset(const platform::PhotoAsset& asset) const
{
    qsizetype base = 0;
    for (const std::shared_ptr<QMAssetGroup>& group : assetGroups) {
        const QList<platform::PhotoAsset> assets = group->assets();
        for (qsizetype i = 0; i < assets.size(); ++i)
            if (assets[i].localIdentifier == asset.localIdentifier)
                return base + i;
        base += assets.size();
    }
    return std::nullopt;
}

// The reverse of indexOfAsset(). For index 4 in groups of 3 and 4, the first group ends at 2 and
// is passed, the second covers 3 to 6 and gives its asset 4 - 3 = 1. An empty group cannot match,
// because base does not exceed index here. An index past the end gives nothing.
std::optional<platform::PhotoAsset> QMAssetSection::assetForIndex(qsizetype index) const
{
    if (index < 0)
        return std::nullopt;
    qsizetype base = 0;
    for (const std::shared_ptr<QMAssetGroup>& group : assetGroups) {
        const QList<platform::PhotoAsset> assets = group->assets();
        if (base + assets.size() - 1 >= index)
            return assets[index - base];
        base += assets.size();
    }
    return std::nullopt;
}
