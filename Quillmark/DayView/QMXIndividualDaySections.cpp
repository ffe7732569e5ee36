// Choosing the day page's sections, feed items and permission rows for one day.
#include "Quillmark/DayView/QMXIndividualDaySections.h"

QMXIndividualDaySections QMXIndividualDaySections::make(const Facts& facts)
{
    QMXIndividualDaySections result;
    result.sections = { SectionType::entries };

    // The day's photos show whatever the authorisation says; only an empty
    // day asks for access.
    if (facts.mediaCount > 0)
        result.feedItems.append(ActivityFeedType::media);
    else if (facts.photoStatus != photoAuthorized)
        result.permissionsItems.append(PermissionsType::media);

    // Visits without usable coordinates still list their places.
    if (facts.hasMappablePlaces || facts.visitCount > 0)
        result.feedItems.append(ActivityFeedType::places);

    // Visits are recorded only with "always" access; restricted access
    // cannot be changed by the user, so asking would be pointless.
    switch (facts.locationStatus) {
    case locationNotDetermined:
    case locationDenied:
    case locationWhenInUse:
        result.permissionsItems.append(PermissionsType::visits);
        break;
    default:
        break;
    }

    if (facts.eventCount > 0)
        result.feedItems.append(ActivityFeedType::events);
    else if (facts.calendarStatus != calendarAuthorized)
        result.permissionsItems.append(PermissionsType::events);

    if (facts.onThisDayCount > 0)
        result.feedItems.append(ActivityFeedType::onThisDay);

    if (!result.feedItems.isEmpty())
        result.sections.append(SectionType::activityFeed);
    if (!result.permissionsItems.isEmpty())
        result.sections.append(SectionType::permissions);
    return result;
}
