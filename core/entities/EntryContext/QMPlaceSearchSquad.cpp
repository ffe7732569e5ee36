// The location picker's engine: the user's position, the place search service, the journal's nearby
// places and the results.
#include "core/entities/EntryContext/QMPlaceSearchSquad.h"

#include "core/entities/EntryContext/QMVisit.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/ManagedObjects/QMDetachedObjects.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Weather/QMWeatherCodes.h"
#include "core/foundation/Scheduling/QMBlockThrottle.h"

#include <QSet>

#include <algorithm>

namespace {

// Each input (date, chosen place, typed term, position answer) is stored in the squad first, and
// service answers are kept as raw results. rebuildBriefcase then derives every folder again from
// that stored state, so distances follow the current centre, and updateHandler runs once the
// briefcase holds the new folders. Text searches go through a throttle and carry a generation
// number that marks older ones as cancelled. Work that finishes later holds only a weak pointer to
// the squad, so a pending answer neither keeps it alive nor touches it after it is gone.
constexpr double kTextSearchInterval = 0.7;
constexpr double kVenueRadius = 100;
constexpr double kRestrictedSavedRadius = 16093;
constexpr double kFullSavedRadius = 160934;
constexpr int kRestrictedSavedCount = 5;
constexpr int kFullSavedCount = 30;
// Where a saved place without a location sorts.
constexpr double kUnplacedSavedDistance = 100000;

// Null comes back both for an empty handle and for an object of another type, so callers need one
// test. The pointer is borrowed and lives no longer than the detached object behind it.
QMLocation* asLocation(const QMDetachedObject& object)
{
    return dynamic_cast<QMLocation*>(object.get());
}

} // namespace

std::shared_ptr<QMPlaceSearchSquad> QMPlaceSearchSquad::create(platform::ManagedObjectContext& context,
    std::shared_ptr<QMPlaceSearchClient> client, LocationFetcher fetchLocation, std::shared_ptr<QMClock> clock)
{
    if (!client)
        client = QMPlaceSearchClient::fromSettings();
    if (!fetchLocation)
        fetchLocation = [](QMLocationManager::LocationBlock block) {
            QMLocationManager::shared().fetchLocation(std::move(block));
        };
    // The throttle is attached after construction because its block needs a weak pointer to the
    // squad, and none exists until a shared_ptr owns it.
    auto squad = std::make_shared<QMPlaceSearchSquad>(Passkey(), context, std::move(client), std::move(fetchLocation));
    // The squad owns the throttle, so a strong capture in the throttle's block would form a cycle
    // and neither would be freed.
    const std::weak_ptr<QMPlaceSearchSquad> weak = squad;
    squad->m_searchThrottle = QMBlockThrottle::create(
        platform::DispatchQueue::main(), kTextSearchInterval,
        [weak] {
            if (const auto self = weak.lock())
                self->runTextSearch();
        },
        std::move(clock));
    return squad;
}

QMPlaceSearchSquad::QMPlaceSearchSquad(Passkey, platform::ManagedObjectContext& context,
    std::shared_ptr<QMPlaceSearchClient> client, LocationFetcher fetchLocation)
    : m_context(context)
    , m_client(std::move(client))
    , m_fetchLocation(std::move(fetchLocation))
{
}

void QMPlaceSearchSquad::setCurrentDate(const std::optional<QDateTime>& date)
{
    m_currentDate = date;
    m_briefcase.currentDate = date;
}

QMLocation* QMPlaceSearchSquad::selectedLocation() const
{
    return asLocation(m_selectedLocation);
}

QMDetachedObject QMPlaceSearchSquad::currentLocation() const
{
    return m_usersCurrentLocation ? detachedCopy(*m_usersCurrentLocation) : nullptr;
}

// Null when there is neither a chosen place nor a position. The result points into one of the two
// stored objects, so fetch it again after either is replaced.
QMLocation* QMPlaceSearchSquad::searchCentre() const
{
    if (QMLocation* selected = selectedLocation())
        return selected;
    return asLocation(m_usersCurrentLocation);
}

void QMPlaceSearchSquad::setSelectedLocation(QMLocation* location)
{
    // Keeps the previous place alive for the comparison below, after the member has been
    // overwritten.
    const QMDetachedObject old = m_selectedLocation;
    m_selectedLocation = location ? detachedCopy(*location) : nullptr;
    QMLocation* selected = selectedLocation();
    // The briefcase still holds the folders of the last rebuild here, so picking a place from the
    // list starts no new search that would replace that list. Clearing the choice only rebuilds.
    if (selected && !m_briefcase.containsEssentiallySameLocation(selected)
        && selected->significantDifference(asLocation(old))) {
        runTextSearch();
        requestNearbyVenues();
    }
    rebuildBriefcase();
}

// Before activation the term is only stored; activate() schedules the search that uses it.
void QMPlaceSearchSquad::setSearchTerm(const std::optional<QString>& term)
{
    m_searchTerm = term;
    if (m_isActive)
        restartThrottledSearch();
}

void QMPlaceSearchSquad::restartThrottledSearch()
{
    // Raising the number at once, not when the throttle fires, makes a running search count as
    // cancelled from this keystroke on. If it started as 4, the counter is now 5 and its check
    // answers true.
    ++m_searchGeneration;
    m_searchThrottle->scheduleWork();
}

void QMPlaceSearchSquad::activate()
{
    if (m_isActive)
        return;
    // Set before the fetcher is called: an answer given inside that call reaches locationAnswered,
    // which starts searches only when the engine is active.
    m_isActive = true;
    const std::weak_ptr<QMPlaceSearchSquad> weak = weak_from_this();
    m_fetchLocation([weak](const QMDetachedObject& location, bool isFinal) {
        if (const auto self = weak.lock())
            self->locationAnswered(location, isFinal);
    });
    restartThrottledSearch();
    // Does nothing while there is no centre; the first position answer then asks for the venues.
    requestNearbyVenues();
}

void QMPlaceSearchSquad::locationAnswered(const QMDetachedObject& location, bool isFinal)
{
    QMLocation* previous = asLocation(m_usersCurrentLocation);
    QMLocation* answered = asLocation(location);
    // A provisional answer close to the known position is dropped without telling the handler. A
    // final one goes on even when nothing moved, so the handler still hears that the position is
    // settled.
    if (previous && answered && !answered->significantDifference(previous) && !isFinal)
        return;
    // True for a first position, a lost position or a significant move; false when there was none
    // and still is none. It is worked out before the assignment below, which may release the
    // object that previous points to.
    const bool changed = previous ? (!answered || answered->significantDifference(previous)) : answered != nullptr;
    m_usersCurrentLocation = answered ? location : nullptr;
    if (searchCentre() && m_isActive)
        restartThrottledSearch();
    // With a chosen place the venues are centred on that place, so a move of the user does not
    // affect them.
    if (!selectedLocation() && changed)
        requestNearbyVenues();
    if (currentLocationHandler)
        currentLocationHandler(*this);
}

void QMPlaceSearchSquad::forceSearch()
{
    runTextSearch();
}

void QMPlaceSearchSquad::runTextSearch()
{
    // Taken even when the term turns out too short, so a search still running is cancelled and
    // cannot refill the results cleared below.
    const quint64 generation = ++m_searchGeneration;
    // The length is tested after trimming: "a " counts as one character and sends nothing.
    const QString term = m_searchTerm.value_or(QString()).trimmed();
    if (term.size() < 2 || !m_client->isAvailable()) {
        // No answer will come on this path, so the old results are dropped and the rebuild happens
        // here. Without them the nearby saved places return to the wide radius.
        m_searchResults.reset();
        rebuildBriefcase();
        return;
    }
    std::optional<QMLocationCoordinate2D> centre;
    if (QMLocation* location = searchCentre())
        centre = location->coordinate();
    const std::weak_ptr<QMPlaceSearchSquad> weak = weak_from_this();
    // searchRadius is in miles and the client is given metres: the default 25 becomes about 40234.
    // Without a centre the search is still sent, with an empty one.
    m_client->search(
        term, centre, searchRadius * METERS_PER_MILE,
        [weak](const QMResult<QList<QMPlaceSearchResult>>& results) {
            const auto self = weak.lock();
            if (!self)
                return;
            if (!results)
                QMLogError("Place search failed with error: %@", results.error().description());
            // A failure leaves no results, so those of an earlier term do not linger under the new
            // one.
            self->m_searchResults = results ? std::optional(*results) : std::nullopt;
            self->rebuildBriefcase();
        },
        [weak, generation] {
            // A squad that no longer exists also counts as cancelled.
            const auto self = weak.lock();
            return !self || self->m_searchGeneration != generation;
        });
}

void QMPlaceSearchSquad::requestNearbyVenues()
{
    QMLocation* centre = searchCentre();
    if (!m_isActive || !centre || !m_client->isAvailable())
        return;
    const QMLocationCoordinate2D coordinate = centre->coordinate();
    QMLocationLogInfo("Requesting venues for %@, %@",
        { QString::number(coordinate.latitude), QString::number(coordinate.longitude) });
    const std::weak_ptr<QMPlaceSearchSquad> weak = weak_from_this();
    m_client->nearby(coordinate, kVenueRadius, [weak](const QMResult<QList<QMPlaceSearchResult>>& results) {
        const auto self = weak.lock();
        if (!self)
            return;
        if (!results)
            QMLogWarn("Error fetching venues: %@", results.error().description());
        // A failure empties the list, so venues of a former centre are not shown around the new
        // one.
        self->m_nearbyVenues = results ? *results : QList<QMPlaceSearchResult>();
        QMLocationLogDebug("Got %@ venues", { QString::number(self->m_nearbyVenues.size()) });
        self->rebuildBriefcase();
    });
}

QList<QMPlaceSearchFile> QMPlaceSearchSquad::mapFiles(
    const QList<QMPlaceSearchResult>& results, QMPlaceSearchFolder type) const
{
    QMLocation* centre = searchCentre();
    QList<QMPlaceSearchFile> files;
    for (const QMPlaceSearchResult& result : results) {
        QMPlaceSearchFile file = QMPlaceSearchMapKitResult(result, type);
        file.calculateDistanceFromLocation(centre);
        files.append(file);
    }
    // A file without a distance counts as 0 and comes first: 300, none, 120 becomes none, 120,
    // 300. Equal distances keep the service's order.
    std::stable_sort(files.begin(), files.end(), [](const QMPlaceSearchFile& a, const QMPlaceSearchFile& b) {
        return a.distance.value_or(0) < b.distance.value_or(0);
    });
    return files;
}

QList<QMPlaceSearchFile> QMPlaceSearchSquad::savedFiles(const QList<QMLocation*>& locations) const
{
    QList<QMPlaceSearchFile> files;
    for (QMLocation* location : locations) {
        QMPlaceSearchFile file = QMPlaceSearchSaved(location);
        // Measured from the chosen place alone, not from searchCentre(); for files left without a
        // distance, sortSaved measures from the centre itself.
        file.calculateDistanceFromLocation(selectedLocation());
        files.append(file);
    }
    return files;
}

void QMPlaceSearchSquad::sortSaved(QList<QMPlaceSearchFile>& files) const
{
    // Without a centre the incoming order stands, which for places found by name means prefix
    // matches first.
    QMLocation* centre = searchCentre();
    if (!centre)
        return;
    auto key = [centre](const QMPlaceSearchFile& file) {
        if (file.distance)
            return *file.distance;
        // A place with no location sorts behind one 40 km away but ahead of one 120 km away.
        return file.location ? file.location->distanceFromLocation(centre) : kUnplacedSavedDistance;
    };
    std::stable_sort(files.begin(), files.end(),
        [&](const QMPlaceSearchFile& a, const QMPlaceSearchFile& b) { return key(a) < key(b); });
}

void QMPlaceSearchSquad::rebuildBriefcase()
{
    const auto wanted = [this](QMPlaceSearchFolder folder) { return briefcaseFolders.contains(folder); };
    // A folder gets a key only when it has something to show, so the contains() test further down
    // also means "not empty".
    QMap<QMPlaceSearchFolder, QList<QMPlaceSearchFile>> folders;
    if (wanted(QMPlaceSearchFolder::userLocation) && m_usersCurrentLocation)
        folders.insert(QMPlaceSearchFolder::userLocation, { QMPlaceSearchUserLocation(m_usersCurrentLocation) });
    if (wanted(QMPlaceSearchFolder::currentPlace) && m_selectedLocation)
        folders.insert(QMPlaceSearchFolder::currentPlace, { QMPlaceSearchCurrent(m_selectedLocation) });
    if (wanted(QMPlaceSearchFolder::locationHistory) && m_currentDate) {
        // Only a visit whose arrival equals the date exactly is found; otherwise the folder is
        // left out.
        if (QMVisit* visit = QMVisit::existingVisitWithArrivalDate(*m_currentDate, &m_context))
            folders.insert(QMPlaceSearchFolder::locationHistory, { QMPlaceSearchVisit(visit) });
    }
    if (wanted(QMPlaceSearchFolder::searchedPlaces) && m_searchResults && !m_searchResults->isEmpty())
        folders.insert(
            QMPlaceSearchFolder::searchedPlaces, mapFiles(*m_searchResults, QMPlaceSearchFolder::searchedPlaces));
    if (wanted(QMPlaceSearchFolder::nearbyVenues) && !m_nearbyVenues.isEmpty())
        folders.insert(QMPlaceSearchFolder::nearbyVenues, mapFiles(m_nearbyVenues, QMPlaceSearchFolder::nearbyVenues));
    QMLocation* centre = searchCentre();
    if (wanted(QMPlaceSearchFolder::nearbySavedPlaces) && centre) {
        // Reads the folders filled so far, so searchedPlaces must be handled before this block.
        const bool restricted
            = folders.contains(QMPlaceSearchFolder::searchedPlaces) && !showFullResultsForSavedSearchProvider;
        // savedSearchRadius replaces the radius but not the count: set to 500 while search results
        // are shown, it still lists at most five places.
        const double radius = savedSearchRadius.value_or(restricted ? kRestrictedSavedRadius : kFullSavedRadius);
        QList<QMPlaceSearchFile> files
            = savedFiles(QMLocation::uniqueLocationsNearLocation(centre, radius, centre->altitude(), m_context));
        // The cut follows the look-up's order; the sort afterwards only arranges the places that
        // were kept.
        files = files.mid(0, restricted ? kRestrictedSavedCount : kFullSavedCount);
        if (!files.isEmpty()) {
            sortSaved(files);
            folders.insert(QMPlaceSearchFolder::nearbySavedPlaces, files);
        }
    }
    // Uses the term untrimmed and from one character on, so "m" already lists journal places
    // although the service is not asked.
    if (wanted(QMPlaceSearchFolder::searchedSavedPlaces) && m_searchTerm && !m_searchTerm->isEmpty()) {
        // Places whose address or locality begins with the term come first,
        // then the other places whose names contain it.
        QList<QMLocation*> matches;
        // A place can match by address, locality and name; it is listed once, at its first match.
        QSet<QMLocation*> seen;
        for (const QString& attribute : { QStringLiteral("address"), QStringLiteral("localityName") }) {
            for (QMLocation* location : QMLocation::locationsWithPrefix(*m_searchTerm, attribute, m_context).keys()) {
                if (!seen.contains(location)) {
                    seen.insert(location);
                    matches.append(location);
                }
            }
        }
        for (QMLocation* location : QMLocation::search(*m_searchTerm, m_context)) {
            if (!seen.contains(location)) {
                seen.insert(location);
                matches.append(location);
            }
        }
        QList<QMPlaceSearchFile> files = savedFiles(matches);
        if (!files.isEmpty()) {
            sortSaved(files);
            folders.insert(QMPlaceSearchFolder::searchedSavedPlaces, files);
        }
    }
    // The briefcase is replaced before the handler runs, so the handler reads the new folders. A
    // handler that calls setSelectedLocation enters this method again.
    m_briefcase.setFolders(std::move(folders));
    if (updateHandler)
        updateHandler(*this);
}

// Built from the chosen place directly, so it does not depend on briefcaseFolders or on a rebuild.
std::optional<QMPlaceSearchFile> QMPlaceSearchSquad::currentPlace() const
{
    if (!m_selectedLocation)
        return std::nullopt;
    return QMPlaceSearchCurrent(m_selectedLocation);
}
