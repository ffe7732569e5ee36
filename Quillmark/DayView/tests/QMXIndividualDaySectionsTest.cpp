// The day page's sections: feed items for what the day holds, in a fixed
// order, and permission rows only where access is missing and the day has
// nothing of that kind.

#include "Quillmark/DayView/QMXIndividualDaySections.h"

#include <gtest/gtest.h>

namespace {

using Sections = QMXIndividualDaySections;
using S = Sections::SectionType;
using F = Sections::ActivityFeedType;
using P = Sections::PermissionsType;

// Baseline for the tests that vary one fact: full access and the default counts, which give no
// feed items. Location has to be "always" here, because "when in use" still produces a permission
// row.
Sections::Facts allGranted()
{
    Sections::Facts facts;
    facts.photoStatus = Sections::photoAuthorized;
    facts.calendarStatus = Sections::calendarAuthorized;
    facts.locationStatus = Sections::locationAlways;
    return facts;
}

TEST(QMXIndividualDaySectionsTest, an_empty_day_with_every_access_shows_only_the_entries_section)
{
    // The entries section needs no content to appear; the other two are left out when their item
    // lists are empty.
    const Sections sections = Sections::make(allGranted());
    EXPECT_EQ(sections.sections, QList<S> { S::entries });
    EXPECT_TRUE(sections.feedItems.isEmpty());
    EXPECT_TRUE(sections.permissionsItems.isEmpty());
}

TEST(QMXIndividualDaySectionsTest, feed_order_is_photos_places_events_on_this_day)
{
    Sections::Facts facts = allGranted();
    facts.onThisDayCount = 2;
    facts.eventCount = 1;
    facts.visitCount = 1;
    facts.mediaCount = 5;
    const Sections sections = Sections::make(facts);
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_EQ(sections.feedItems, (QList<F> { F::media, F::places, F::events, F::onThisDay }));
    EXPECT_EQ(sections.sections, (QList<S> { S::entries, S::activityFeed }));
}

TEST(QMXIndividualDaySectionsTest, permission_order_is_photos_location_calendar_after_the_feed)
{
    // Default facts carry no granted access, so all three permission rows appear. On this day has
    // no permission of its own, so it fills the feed without removing any of those rows.
    Sections::Facts facts;
    facts.onThisDayCount = 1;
    const Sections sections = Sections::make(facts);
    EXPECT_EQ(sections.permissionsItems, (QList<P> { P::media, P::visits, P::events }));
    EXPECT_EQ(sections.sections, (QList<S> { S::entries, S::activityFeed, S::permissions }));
    EXPECT_EQ(sections.indexOfSection(S::permissions), 2);
}

TEST(QMXIndividualDaySectionsTest, location_rows_follow_the_status)
{
    // Restricted gives no row although access is missing, while "when in use" gives one although
    // access is partly there. A plain granted-or-not check would get both wrong.
    const struct {
        int status;
        bool row;
    } cases[] = {
        { Sections::locationNotDetermined, true },
        { Sections::locationRestricted, false },
        { Sections::locationDenied, true },
        { Sections::locationAlways, false },
        { Sections::locationWhenInUse, true },
    };
    for (const auto& c : cases) {
        Sections::Facts facts = allGranted();
        facts.locationStatus = c.status;
        const Sections sections = Sections::make(facts);
        EXPECT_EQ(sections.permissionsItems.contains(P::visits), c.row) << "status " << c.status;
        // Photos and calendar stay granted, so the location row alone decides whether the
        // permissions section exists.
        EXPECT_EQ(sections.sections.contains(S::permissions), c.row) << "status " << c.status;
    }
}

TEST(QMXIndividualDaySectionsTest, content_replaces_the_permission_row_whatever_the_access)
{
    // Photos in the summary show even with access denied; events likewise.
    Sections::Facts facts = allGranted();
    facts.photoStatus = 2;
    facts.calendarStatus = 2;
    facts.mediaCount = 1;
    facts.eventCount = 3;
    Sections sections = Sections::make(facts);
    EXPECT_EQ(sections.feedItems, (QList<F> { F::media, F::events }));
    EXPECT_TRUE(sections.permissionsItems.isEmpty());

    // The statuses stay as they were and just the counts drop to zero, which shows that it was the
    // content that held the two rows back. Location is still "always", so no visits row joins
    // them.
    facts.mediaCount = 0;
    facts.eventCount = 0;
    sections = Sections::make(facts);
    EXPECT_TRUE(sections.feedItems.isEmpty());
    EXPECT_EQ(sections.permissionsItems, (QList<P> { P::media, P::events }));
}

TEST(QMXIndividualDaySectionsTest, places_show_for_visits_without_coordinates_and_for_located_entries)
{
    // Either fact is enough by itself: two visits without a mappable place show the item, and so
    // does a mappable place with no visits. It is absent when both are missing.
    const struct {
        bool mappable;
        int visits;
        bool places;
    } cases[] = { { false, 0, false }, { false, 2, true }, { true, 0, true }, { true, 1, true } };
    for (const auto& c : cases) {
        Sections::Facts facts = allGranted();
        facts.hasMappablePlaces = c.mappable;
        facts.visitCount = c.visits;
        EXPECT_EQ(Sections::make(facts).feedItems.contains(F::places), c.places)
            << "mappable " << c.mappable << " visits " << c.visits;
    }
}

} // namespace
