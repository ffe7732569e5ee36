#pragma once
// Which sections, feed items and permission rows the individual-day page
// shows for one day: entries always; then the activity feed (photos,
// places, events, on this day, in that order) for what the day has; then a
// row for each authorisation that is missing where the day has nothing of
// that kind to show (photos, location, calendar). The decision reads only
// counts and authorisation numbers, so the page asks it after every
// summary and every authorisation change.

#include <QList>

class QMXIndividualDaySections {
public:
    // The order of each enumeration is the order on the page.
    enum class SectionType { entries, activityFeed, permissions };
    enum class ActivityFeedType { media, places, events, onThisDay };
    enum class PermissionsType { media, visits, events };

    // The platform's authorisation numbers.
    static constexpr int photoAuthorized = 3;
    static constexpr int calendarAuthorized = 3;
    enum LocationStatus : int {
        locationNotDetermined = 0,
        locationRestricted = 1,
        locationDenied = 2,
        locationAlways = 3,
        locationWhenInUse = 4,
    };

    // What the day holds and what the platform allows.
    struct Facts {
        int mediaCount = 0;
        // Some entry or visit of the day has a coordinate that is not (0, 0).
        bool hasMappablePlaces = false;
        int visitCount = 0;
        int eventCount = 0;
        int onThisDayCount = 0;
        int photoStatus = 0;
        int locationStatus = locationNotDetermined;
        int calendarStatus = 0;
    };

    // No facts stands for a day whose summary has not arrived: nothing of
    // its own, authorisations as given.
    static QMXIndividualDaySections make(const Facts& facts);

    QList<SectionType> sections;
    QList<ActivityFeedType> feedItems;
    QList<PermissionsType> permissionsItems;

    // The index of `type` in `sections`, or -1.
    int indexOfSection(SectionType type) const { return int(sections.indexOf(type)); }
    bool operator==(const QMXIndividualDaySections&) const = default;
};
