// The location picker's list: place titles, subtitles and distances, and titled sections of fixed
// kinds.
#include "core/entities/EntryContext/QMPlaceSearchBriefcase.h"

#include "core/entities/EntryContext/QMVisit.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/foundation/Localization/QMLocalizedString.h"

#include <QLocale>

namespace {

// Builds the location picker's rows and serves them by section and row. The free functions make
// one `QMPlaceSearchFile` each, from a detached location, a visit, a saved place or a search
// result. `setFolders` takes the rows grouped by kind and derives the section list, through which
// the section-based readers turn an index into a kind. Titles and tracking identifiers come from
// one table indexed by the kind's raw value.
struct FolderText {
    const char* key;
    const char* comment;
    const char* identifier;
};

// Entries must stay in the order of `QMPlaceSearchFolder`, because the raw value is the index.
const FolderText kFolderTexts[] = {
    { "Marked Location", "Section header for result where location pin on map is", "currentPlace" },
    { "Location History at %@", "Will read like Location History at 3:45 PM", "locationHistory" },
    { "Search Results", "Section header for search results in nearby location editor", "searchedPlaces" },
    { "Found in My Journal", "Section header for saved locations in nearby location editor", "searchedSavedPlaces" },
    { "Nearby", "Section header for nearby results in location editor", "nearbyVenues" },
    { "Nearby Locations in My Journal", "Section header for nearby results in nearby location editor",
        "nearbySavedPlaces" },
    { "Current Location", "Section header for users current location", "userLocation" },
};

const FolderText& folderText(QMPlaceSearchFolder folder)
{
    // There is no range check here, so a kind made from a number has to pass
    // `QMPlaceSearchFolderFromRawValue` first.
    return kFolderTexts[int(folder)];
}

QMPlaceSearchFile fileWithDetached(QMPlaceSearchFolder type, const QMDetachedObject& location)
{
    QMPlaceSearchFile file;
    file.type = type;
    // The file keeps the detached object because `location` is only a plain pointer to it; that
    // pointer is null if the object is no `QMLocation`.
    file.ownedLocation = location;
    file.location = dynamic_cast<QMLocation*>(location.get());
    return file;
}

} // namespace

std::optional<QMPlaceSearchFolder> QMPlaceSearchFolderFromRawValue(int raw)
{
    // The limit is the last enumerator, so a kind added after `userLocation` must take its place
    // here.
    if (raw < 0 || raw > int(QMPlaceSearchFolder::userLocation))
        return std::nullopt;
    return QMPlaceSearchFolder(raw);
}

QString QMPlaceSearchFolderTitle(QMPlaceSearchFolder folder)
{
    const FolderText& text = folderText(folder);
    return QMCoreLocalizedString(QString::fromUtf8(text.key), QString::fromUtf8(text.comment));
}

QString QMPlaceSearchFolderEventTrackingIdentifier(QMPlaceSearchFolder folder)
{
    return QString::fromLatin1(folderText(folder).identifier);
}

QString QMPlaceSearchFile::title() const
{
    if (!location)
        return {};
    if (!location->userLabel().isEmpty())
        return location->userLabel();
    // A nameless place gives an empty but non-null string, which keeps it apart from the null
    // string of a row without a location.
    return location->placeName().isNull() ? QString("") : location->placeName();
}

QString QMPlaceSearchFile::subtitle() const
{
    if (!location)
        return {};
    const QString address = location->contextString();
    return address.isNull() ? QString("") : address;
}

void QMPlaceSearchFile::calculateDistanceFromLocation(QMLocation* from)
{
    // When either place is missing, `distance` keeps the value it had.
    if (location && from)
        distance = location->distanceFromLocation(from);
}

QMPlaceSearchFile QMPlaceSearchCurrent(const QMDetachedObject& location)
{
    return fileWithDetached(QMPlaceSearchFolder::currentPlace, location);
}

QMPlaceSearchFile QMPlaceSearchUserLocation(const QMDetachedObject& location)
{
    return fileWithDetached(QMPlaceSearchFolder::userLocation, location);
}

// `visit` must not be null. The row only points to the visit's location and leaves `ownedLocation`
// unset.
QMPlaceSearchFile QMPlaceSearchVisit(QMVisit* visit)
{
    QMPlaceSearchFile file;
    file.type = QMPlaceSearchFolder::locationHistory;
    file.location = visit->storedLocation();
    file.duration = visit->duration();
    return file;
}

QMPlaceSearchFile QMPlaceSearchSaved(QMLocation* location)
{
    QMPlaceSearchFile file;
    file.type = QMPlaceSearchFolder::searchedSavedPlaces;
    file.location = location;
    return file;
}

QMPlaceSearchFile QMPlaceSearchMapKitResult(const QMPlaceSearchResult& result, QMPlaceSearchFolder type)
{
    QMDetachedObject location = QMLocation::locationForCLLocation(
        QMLocationFix::withCoordinate(result.coordinate.latitude, result.coordinate.longitude));
    if (auto* place = dynamic_cast<QMLocation*>(location.get())) {
        // Empty result fields are not written, so the new location keeps its own value for them.
        if (!result.name.isEmpty())
            place->setPlaceName(result.name);
        if (!result.address.isEmpty())
            place->setAddress(result.address);
    }
    QMPlaceSearchFile file = fileWithDetached(type, location);
    file.mapItem = result;
    return file;
}

// The default formatter converts to local time and uses the default locale. A replacement must be
// callable, since `sectionTitle` calls it whenever `currentDate` is set.
QMPlaceSearchBriefcase::QMPlaceSearchBriefcase()
    : timeFormatter(
        [](const QDateTime& date) { return QLocale().toString(date.toLocalTime().time(), QLocale::ShortFormat); })
{
}

void QMPlaceSearchBriefcase::setFolders(QMap<QMPlaceSearchFolder, QList<QMPlaceSearchFile>> folders)
{
    // Both members must change together, as section indexes are resolved through `m_sections`.
    // Given `userLocation` and `searchedPlaces`, section 0 is `searchedPlaces` (2) and section 1
    // `userLocation` (6). A kind with an empty list still gets a section.
    m_folders = std::move(folders);
    // QMap keeps its keys in ascending raw-value order.
    m_sections = m_folders.keys();
}

QString QMPlaceSearchBriefcase::eventTrackingIdentifier(int section) const
{
    return QMPlaceSearchFolderEventTrackingIdentifier(m_sections.at(section));
}

QString QMPlaceSearchBriefcase::sectionTitle(int section) const
{
    const QMPlaceSearchFolder folder = m_sections.at(section);
    QString title = QMPlaceSearchFolderTitle(folder);
    // The time goes in after the title lookup, so a translation can put the placeholder anywhere.
    if (folder == QMPlaceSearchFolder::locationHistory)
        title.replace(QStringLiteral("%@"), currentDate ? timeFormatter(*currentDate) : QString());
    return title;
}

int QMPlaceSearchBriefcase::countForFolderType(QMPlaceSearchFolder folder) const
{
    // A kind that is absent yields a default empty list, hence 0.
    return int(m_folders.value(folder).size());
}

int QMPlaceSearchBriefcase::rowCountForSection(int section) const
{
    return countForFolderType(m_sections.at(section));
}

void QMPlaceSearchBriefcase::enumerateFiles(const std::function<void(const QMPlaceSearchFile*, int)>& block) const
{
    for (int section = 0; section < m_sections.size(); ++section) {
        // The head call also comes for a section without rows, so the block must expect a null
        // file.
        block(nullptr, section);
        for (const QMPlaceSearchFile& file : m_folders[m_sections.at(section)])
            block(&file, section);
    }
}

const QMPlaceSearchFile& QMPlaceSearchBriefcase::itemForRow(int row, int section) const
{
    // `find` reaches the stored list, so the returned reference stays valid after the call;
    // `value` would return a temporary copy. Row and section must both be in range.
    return m_folders.find(m_sections.at(section))->at(row);
}

std::optional<QList<QMPlaceSearchFile>> QMPlaceSearchBriefcase::itemsOfType(QMPlaceSearchFolder folder) const
{
    const auto found = m_folders.find(folder);
    // Tells an absent kind (none) from a present one without rows (an empty list), which
    // `countForFolderType` reports alike as 0.
    if (found == m_folders.end())
        return std::nullopt;
    return *found;
}

bool QMPlaceSearchBriefcase::containsEssentiallySameLocation(QMLocation* location) const
{
    for (const QList<QMPlaceSearchFile>& files : m_folders) {
        for (const QMPlaceSearchFile& file : files) {
            // Rows without a location are passed over, and the first match ends the search.
            if (file.location && file.location->isEssentiallySameLocation(location))
                return true;
        }
    }
    return false;
}
