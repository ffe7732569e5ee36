#pragma once
// The location picker's list: places in titled sections of fixed kinds, as
// the place search (QMPlaceSearchSquad) fills it and the picker's table
// reads it section by section and row by row. Main thread only.

#include "qmcoreentities_export.h"
#include "core/model/ManagedObjects/QMJSONPropTable.h"
#include "core/entities/Places/Geocoding/QMPlaceSearchClient.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>

class QMLocation;
class QMVisit;

enum class QMPlaceSearchFolder : int {
    currentPlace = 0,
    locationHistory = 1,
    searchedPlaces = 2,
    searchedSavedPlaces = 3,
    nearbyVenues = 4,
    nearbySavedPlaces = 5,
    userLocation = 6,
};
// The kind of a raw value; none from 7 on (or below 0).
QMCOREENTITIES_EXPORT std::optional<QMPlaceSearchFolder> QMPlaceSearchFolderFromRawValue(int raw);
// The section title (from the core strings; the location history's still
// holds its "%@" placeholder) and the analytics identifier of a kind.
QMCOREENTITIES_EXPORT QString QMPlaceSearchFolderTitle(QMPlaceSearchFolder folder);
QMCOREENTITIES_EXPORT QString QMPlaceSearchFolderEventTrackingIdentifier(QMPlaceSearchFolder folder);

// One row. The location is held either as a stored place or, for places
// made from a fix or a search result, as a detached one the item keeps.
struct QMCOREENTITIES_EXPORT QMPlaceSearchFile {
    QMPlaceSearchFolder type = QMPlaceSearchFolder::currentPlace;
    QMLocation* location = nullptr;
    QMDetachedObject ownedLocation;
    // Metres from the search centre, when measured.
    std::optional<double> distance;
    // Seconds of the visit (location history).
    double duration = 0;
    // The search result a map row was made from.
    std::optional<QMPlaceSearchResult> mapItem;

    // The user label, else the place name, else empty.
    QString title() const;
    // The place's address text, else empty.
    QString subtitle() const;
    // Sets `distance` from `from` when both places exist.
    void calculateDistanceFromLocation(QMLocation* from);
};

QMCOREENTITIES_EXPORT QMPlaceSearchFile QMPlaceSearchCurrent(const QMDetachedObject& location);
QMCOREENTITIES_EXPORT QMPlaceSearchFile QMPlaceSearchUserLocation(const QMDetachedObject& location);
// The visit's stored location and its duration.
QMCOREENTITIES_EXPORT QMPlaceSearchFile QMPlaceSearchVisit(QMVisit* visit);
// Always of kind searchedSavedPlaces, also in the nearby section.
QMCOREENTITIES_EXPORT QMPlaceSearchFile QMPlaceSearchSaved(QMLocation* location);
// A detached location named after the result; `type` is searchedPlaces or
// nearbyVenues.
QMCOREENTITIES_EXPORT QMPlaceSearchFile QMPlaceSearchMapKitResult(
    const QMPlaceSearchResult& result, QMPlaceSearchFolder type);

class QMCOREENTITIES_EXPORT QMPlaceSearchBriefcase {
public:
    QMPlaceSearchBriefcase();

    std::optional<QDateTime> currentDate;
    // Replaces the sections: the kinds of `folders` in raw-value order.
    void setFolders(QMap<QMPlaceSearchFolder, QList<QMPlaceSearchFile>> folders);
    const QMap<QMPlaceSearchFolder, QList<QMPlaceSearchFile>>& folders() const { return m_folders; }

    int sectionCount() const { return int(m_sections.size()); }
    QString eventTrackingIdentifier(int section) const;
    // The location history's title names currentDate's short time (or
    // nothing, leaving a trailing blank).
    QString sectionTitle(int section) const;
    QMPlaceSearchFolder folderTypeForSection(int section) const { return m_sections.at(section); }
    int countForFolderType(QMPlaceSearchFolder folder) const;
    int rowCountForSection(int section) const;
    // For each section: once with no item (its head), then once per item.
    void enumerateFiles(const std::function<void(const QMPlaceSearchFile* file, int section)>& block) const;
    const QMPlaceSearchFile& itemForRow(int row, int section) const;
    std::optional<QList<QMPlaceSearchFile>> itemsOfType(QMPlaceSearchFolder folder) const;
    // Any row's place is at most 0.01 m from `location`.
    bool containsEssentiallySameLocation(QMLocation* location) const;

    // The time text of the location history's title (short time).
    std::function<QString(const QDateTime&)> timeFormatter;

private:
    QMap<QMPlaceSearchFolder, QList<QMPlaceSearchFile>> m_folders;
    QList<QMPlaceSearchFolder> m_sections;
};
