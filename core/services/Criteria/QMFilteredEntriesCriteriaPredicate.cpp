// The store predicate, sort descriptors and entry order of a criteria. Every
// fragment comes from the entity classes' predicate builders, so the SQL
// store and the in-memory evaluator select the same entries.

#include "core/services/Criteria/QMFilteredEntriesCriteriaValues.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Records/QMNamedRegion.h"
#include "core/entities/Sharing/QMParticipant.h"
#include "core/model/Store/QMPredicateRelationship.h"
#include "core/entities/Tags/QMTag.h"

#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/context/SortOrder.h"

#include <QTimeZone>

using platform::Predicate;
using platform::SortDescriptor;

namespace {

// An absent set gives an empty list. The order is that of the QSet, which is unspecified, so
// callers must not rely on it.
template <class T> QList<T*> criteriaObjectList(const std::optional<QSet<T*>>& objects)
{
    return objects ? QList<T*>(objects->cbegin(), objects->cend()) : QList<T*>();
}

} // namespace

// With a context, the building runs inside performAndWait(), since it reads managed objects and
// looks up locations; result is filled before that call returns, so capturing it by reference
// works. Without a context it runs directly.
Predicate QMFilteredEntriesCriteria::predicate() const
{
    platform::ManagedObjectContext* ownContext = context();
    if (!ownContext)
        return createPredicateWithoutPerformBlockInContext();
    Predicate result;
    ownContext->performAndWait([&] { result = createPredicateWithoutPerformBlockInContext(); });
    return result;
}

// Must run where the context may be used, which predicate() arranges. The fragments of the keys in
// effect are joined with AND, so several filters narrow the result together. The journal branch
// adds a fragment in either case, so the list is never empty.
Predicate QMFilteredEntriesCriteria::createPredicateWithoutPerformBlockInContext() const
{
    const Values& v = *m_values;
    platform::ManagedObjectContext* ownContext = context();
    QList<Predicate> fragments;

    if (v.journals && !v.journals->isEmpty())
        fragments.append(QMEntryQueries::predicateForInAnyJournal(criteriaObjectList(v.journals)));
    else
        fragments.append(QMEntryQueries::predicateForEntriesInVisibleJournal());
    if (v.authors && !v.authors->isEmpty())
        fragments.append(QMEntryQueries::predicateForCreatedByParticipantInSet(criteriaObjectList(v.authors)));
    // matchAllTags has no effect on its own. With tags A and B chosen it asks for entries carrying
    // both, otherwise for entries carrying at least one.
    if (v.tags && !v.tags->isEmpty()) {
        const QList<QMTag*> tags = criteriaObjectList(v.tags);
        fragments.append(v.matchAllTags ? QMEntryQueries::predicateForHasAllTagsInSet(tags)
                                        : QMEntryQueries::predicateForHasAnyTagInSet(tags));
    }
    if (v.starred)
        fragments.append(QMEntryQueries::predicateForIsStarred());
    if (v.published)
        fragments.append(QMEntryQueries::predicateForIsPublished());
    // The region predicate is written for QMLocation, so it is moved behind the entry's location
    // relationship before it joins the entry fragments.
    if (hasRegionSet()) {
        fragments.append(predicateForRelationshipWithPrefix(
            QMLocation::predicateForLocationsInCoordinateRegion(v.region, std::nullopt),
            QMEntryRelationships::location()));
    }
    // One valid bound is enough; the other is passed on as an invalid QDateTime.
    if (v.startDate.isValid() || v.endDate.isValid())
        fragments.append(QMEntryQueries::predicateForNormalizedDateBetweenStartDate(v.startDate, v.endDate));
    if (!v.activityName.isNull())
        fragments.append(QMEntryQueries::predicateForActivityName(v.activityName));
    if (v.noActivity)
        fragments.append(QMEntryQueries::predicateForHasNoActivity());
    if (v.hasMusic)
        fragments.append(QMEntryQueries::predicateForHasMusic());
    // The stored day is turned into a date in the local time zone on each build, so a predicate
    // should be built anew after a zone change.
    if (v.matchesOnThisDay)
        fragments.append(QMEntryQueries::predicateForOnGregorianDayOfDate(v.matchesOnThisDay->dateInLocalTimeZone()));
    if (v.matchesDate)
        fragments.append(QMEntryQueries::predicateForInSameDayAsDate(v.matchesDate->dateInLocalTimeZone()));
    // searchKeyword adds no fragment; a search narrows the entries through this set of matches.
    if (v.entriesMatchingSearch && !v.entriesMatchingSearch->isEmpty())
        fragments.append(QMEntryQueries::predicateForEntriesInSet(criteriaObjectList(v.entriesMatchingSearch)));
    // A place filter without stored matches selects nothing, never everything.
    if (QMLocation* place = v.location.get()) {
        // The matches are looked up while building, so locations stored later are not part of this
        // predicate. Without a context there is nothing to look in and the list stays empty.
        const QList<QMLocation*> matching
            = ownContext ? QMLocation::locationsMatching(place, *ownContext) : QList<QMLocation*>();
        fragments.append(QMEntryQueries::predicateForHasAnyLocation(matching));
    }
    if (!v.locality.isNull())
        fragments.append(QMEntryQueries::predicateForHasLocality(v.locality));
    // A location and a named region can both be set; an entry must then satisfy both fragments.
    if (QMNamedRegion* namedRegion = v.namedRegion.get()) {
        const QList<QMLocation*> inside
            = ownContext ? QMNamedRegion::allLocationsMatchingRegion(namedRegion, *ownContext) : QList<QMLocation*>();
        fragments.append(QMEntryQueries::predicateForHasAnyLocation(inside));
    }
    if (!v.promptID.isNull())
        fragments.append(QMEntryQueries::predicateForHasPromptWithPromptId(v.promptID));
    if (v.allPrompts)
        fragments.append(QMEntryQueries::predicateForHasDailyPrompt());
    if (v.noLocation)
        fragments.append(QMEntryQueries::predicateForHasNoLocation());
    if (v.noTags)
        fragments.append(QMEntryQueries::predicateForTaglessEntriesInJournals(std::nullopt));
    if (v.hasAudio)
        fragments.append(QMEntryQueries::predicateForHasAudio());
    if (v.hasVideo)
        fragments.append(QMEntryQueries::predicateForHasVideo());
    if (v.hasPDF)
        fragments.append(QMEntryQueries::predicateForHasPDF());
    if (v.hasPhoto)
        fragments.append(QMEntryQueries::predicateForHasPhotos());
    // An empty set of codes is no filter, as for the other sets.
    if (v.weatherCodes && !v.weatherCodes->isEmpty()) {
        const QStringList codes(v.weatherCodes->cbegin(), v.weatherCodes->cend());
        fragments.append(QMEntryQueries::predicateForHasWeatherCodes(codes, std::nullopt));
    }
    if (v.noWeather)
        fragments.append(QMEntryQueries::predicateForHasNoWeather());
    if (!v.creationDevice.isNull())
        fragments.append(QMEntryQueries::predicateForHasCreationDevice(v.creationDevice, std::nullopt));
    if (v.noCreationDevice)
        fragments.append(QMEntryQueries::predicateForHasNoCreationDevice());
    if (v.hasChecklist)
        fragments.append(QMEntryQueries::predicateForHasChecklist());
    if (!v.associatedTemplate.isNull())
        fragments.append(QMEntryQueries::predicateForHasAssociatedTemplate(v.associatedTemplate));
    if (v.sharedJournalsEntriesFilter != QMSharedJournalsEntriesFilterAll)
        fragments.append(QMEntryQueries::predicateForEntriesInSharedJournals(v.sharedJournalsEntriesFilter));
    return Predicate::andPredicate(fragments);
}

// Any sortBy other than the entry date sorts by the modified date, the flat variant included.
SortDescriptor QMFilteredEntriesCriteria::sortDescriptor() const
{
    SortDescriptor primary;
    primary.key = m_values->sortBy != QMFilteredEntriesSortByEntryDate ? QMEntryAttributes::modifiedDate()
                                                                       : QMEntrySortingKeyPath;
    primary.ascending = m_values->sortAscending;
    return primary;
}

// Pinned entries come first whatever the direction, as false means descending here. With the
// newest edit first, a pinned entry edited in January stands above an unpinned one edited in
// March; in the flat mode the March one leads.
QList<SortDescriptor> QMFilteredEntriesCriteria::sortDescriptors() const
{
    QList<SortDescriptor> descriptors;
    if (m_values->sortBy != QMFilteredEntriesSortByEditDateFlat)
        descriptors.append(SortDescriptor { QMEntryAttributes::isPinned(), false });
    descriptors.append(sortDescriptor());
    // The uuid makes the order total.
    descriptors.append(SortDescriptor { QMEntryAttributes::uuid(), true });
    return descriptors;
}

// Returns -1 when first comes before second, 1 when it comes after, and 0 for the same entry. Null
// sorts before an entry, and two nulls are equal through the pointer test.
int QMFilteredEntriesCriteria::orderingForEntry(QMEntry* first, QMEntry* second) const
{
    if (first == second)
        return 0;
    if (!first)
        return -1;
    if (!second)
        return 1;
    // The store's own in-memory order, so the list and its fetch agree.
    const int result = platform::compareBySortDescriptors(first, second, sortDescriptors());
    // Brings the comparison down to its sign, so callers may test for exactly -1 or 1.
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}
