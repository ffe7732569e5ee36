#pragma once
// The engine of the location picker: told the entry's date, the place
// chosen for it and the text typed, it learns the user's position, asks the
// place search service (QMPlaceSearchClient: text around a centre, points of
// interest right at it), looks up the journal's own places near the centre
// and by name and the visit at the entry's date, and rebuilds its briefcase,
// calling updateHandler after each rebuild. Main thread only.
//
// The centre is the chosen place, else the user's position. Text searches
// run at most once per 0.7 s while typing, each cancelling the one before;
// terms shorter than two characters send nothing.

#include "qmcoreentities_export.h"
#include "core/entities/EntryContext/QMPlaceSearchBriefcase.h"
#include "core/entities/Places/Positioning/QMLocationManager.h"
#include "core/entities/Places/Geocoding/QMPlaceSearchClient.h"
#include "core/foundation/Scheduling/QMClock.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QList>

#include <functional>
#include <memory>
#include <optional>

class QMBlockThrottle;

enum class QMPlaceSearchProvider : int { appleMaps = 0 };

class QMCOREENTITIES_EXPORT QMPlaceSearchSquad : public std::enable_shared_from_this<QMPlaceSearchSquad> {
    struct Passkey {
        explicit Passkey() = default;
    };

public:
    using Handler = std::function<void(QMPlaceSearchSquad& squad)>;
    // Asks for the user's position; answered with a place (or none) and
    // whether the answer is final, possibly several times.
    using LocationFetcher = std::function<void(QMLocationManager::LocationBlock block)>;

    // Journal places come from `context` (the main context); `client`
    // defaults to the settings' service, `fetchLocation` to the shared
    // location manager, `clock` to the system clock.
    static std::shared_ptr<QMPlaceSearchSquad> create(platform::ManagedObjectContext& context,
        std::shared_ptr<QMPlaceSearchClient> client = {}, LocationFetcher fetchLocation = {},
        std::shared_ptr<QMClock> clock = {});
    QMPlaceSearchSquad(Passkey, platform::ManagedObjectContext& context, std::shared_ptr<QMPlaceSearchClient> client,
        LocationFetcher fetchLocation);

    bool showFullResultsForSavedSearchProvider = false;
    // Radius of the nearby journal places; none: 160934 m, or 16093 m while
    // search results are shown.
    std::optional<double> savedSearchRadius;
    // Miles; the text search's region is this many miles tall and wide.
    double searchRadius = 25;
    QMPlaceSearchProvider searchProvider = QMPlaceSearchProvider::appleMaps;
    Handler updateHandler;
    Handler currentLocationHandler;
    // The kinds rebuilds fill.
    QList<QMPlaceSearchFolder> briefcaseFolders { QMPlaceSearchFolder::currentPlace,
        QMPlaceSearchFolder::searchedSavedPlaces, QMPlaceSearchFolder::nearbyVenues,
        QMPlaceSearchFolder::nearbySavedPlaces, QMPlaceSearchFolder::searchedPlaces };

    const std::optional<QDateTime>& currentDate() const { return m_currentDate; }
    // Also the briefcase's; no rebuild.
    void setCurrentDate(const std::optional<QDateTime>& date);
    QMLocation* selectedLocation() const;
    // Keeps a detached copy; searches again when the place moved more than
    // 5 m and is not listed yet; rebuilds.
    void setSelectedLocation(QMLocation* location);
    const std::optional<QString>& searchTerm() const { return m_searchTerm; }
    void setSearchTerm(const std::optional<QString>& term);

    const QMPlaceSearchBriefcase& briefcase() const { return m_briefcase; }
    bool haveCurrentLocation() const { return m_usersCurrentLocation != nullptr; }
    // A copy of the user's position.
    QMDetachedObject currentLocation() const;

    // Starts the engine once: asks for the position, schedules the text
    // search and asks for nearby venues.
    void activate();
    // The text search now, outside the throttle.
    void forceSearch();
    std::optional<QMPlaceSearchFile> currentPlace() const;
    QString sectionTitle(int section) const { return m_briefcase.sectionTitle(section); }

    // An answer of the position fetcher.
    void locationAnswered(const QMDetachedObject& location, bool isFinal);

private:
    QMLocation* searchCentre() const;
    void restartThrottledSearch();
    void runTextSearch();
    void requestNearbyVenues();
    void rebuildBriefcase();
    QList<QMPlaceSearchFile> mapFiles(const QList<QMPlaceSearchResult>& results, QMPlaceSearchFolder type) const;
    QList<QMPlaceSearchFile> savedFiles(const QList<QMLocation*>& locations) const;
    void sortSaved(QList<QMPlaceSearchFile>& files) const;

    platform::ManagedObjectContext& m_context;
    std::shared_ptr<QMPlaceSearchClient> m_client;
    LocationFetcher m_fetchLocation;
    std::shared_ptr<QMBlockThrottle> m_searchThrottle;
    QMPlaceSearchBriefcase m_briefcase;
    std::optional<QDateTime> m_currentDate;
    QMDetachedObject m_selectedLocation;
    std::optional<QString> m_searchTerm;
    bool m_isActive = false;
    QMDetachedObject m_usersCurrentLocation;
    std::optional<QList<QMPlaceSearchResult>> m_searchResults;
    // Counts text searches; an answer of an older one is dropped.
    quint64 m_searchGeneration = 0;
    QList<QMPlaceSearchResult> m_nearbyVenues;
};
