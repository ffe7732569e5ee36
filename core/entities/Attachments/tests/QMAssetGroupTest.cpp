// Photo-library assets into moments: where groups split for each method, the
// group's dates, titles and locations, and day sections with their flat
// index. Place titles are tested beside the place formatter, in Import/.

#include "core/entities/Attachments/PhotoLibrary/QMAssetGroup.h"

#include "core/entities/Places/QMLocationCoordinate.h"

#include "platform/photos/PhotoLibrary.h"
#include "platform/photos/tests/PhotoLibraryFixtures.h"
#include "platform/testsupport/TestHome.h"

#include <QDir>
#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Method = QMAssetGroupingMethod;

// Feeds pictures to the grouping of photo assets and checks where groups split, what a group
// reports about itself and how groups fall into day sections. The helper picture() places a
// picture by seconds after a fixed local noon and metres north of a fixed point, so time and
// distance vary independently. The last test writes real picture files and groups them through a
// photo library. Two tests change settings shared by the whole process, the today method and the
// default locale, and set them again before they end.
const QDateTime kNoon(QDate(2024, 5, 14), QTime(12, 0));
constexpr double kBaseLatitude = 48.0;
constexpr double kBaseLongitude = 11.0;
// Metres per degree of latitude near kBaseLatitude, close enough for
// placing pictures well inside or outside a threshold.
constexpr double kMetresPerDegree = 111200.0;

// Only the latitude moves, so the distance does not depend on how meridians converge: 400 m is 400
// / 111200, about 0.0036 degrees.
platform::PhotoAssetLocation northOfBase(double metres)
{
    return { kBaseLatitude + metres / kMetresPerDegree, kBaseLongitude, std::nullopt };
}

// A picture `seconds` after noon (none: no date), `metres` north of the base
// (none: no place), standing for the library asset `identifier`.
QMGroupableAsset picture(std::optional<double> seconds, std::optional<double> metres, const QString& identifier = {})
{
    QMGroupableAsset asset;
    if (seconds)
        asset.creationDate = kNoon.addMSecs(qint64(*seconds * 1000));
    if (metres)
        asset.location = northOfBase(*metres);
    // Without an identifier the inner asset stays empty. Such a picture can be grouped, but it
    // stands for nothing in the library and has no place in a section's flat index.
    if (!identifier.isEmpty()) {
        platform::PhotoAsset photo;
        photo.localIdentifier = identifier;
        photo.creationDate = asset.creationDate;
        photo.location = asset.location;
        asset.asset = photo;
    }
    return asset;
}

// Counts testableAssets, which includes pictures without a library asset, so the expected sizes
// match the pictures passed in.
QList<qsizetype> groupSizes(const QList<std::shared_ptr<QMAssetGroup>>& groups)
{
    QList<qsizetype> sizes;
    for (const auto& group : groups)
        sizes.append(group->testableAssets().size());
    return sizes;
}

// The expected sizes are in group order: { 3, 1 } means that the first three pictures share a
// group and the fourth starts a new one.
struct GroupingCase {
    const char* name;
    Method method;
    QList<QMGroupableAsset> assets;
    QList<qsizetype> sizes;
};

TEST(QMAssetGroupTest, groups_split_where_each_method_says)
{
    const Method today = Method::todayViewGroupingMethod();
    const QDateTime lateEvening(QDate(2024, 5, 14), QTime(23, 59));
    // Makes a picture from a full date and no place, for the cases where the clock time itself
    // matters, such as two minutes across midnight.
    auto at = [](const QDateTime& date) {
        QMGroupableAsset asset;
        asset.creationDate = date;
        return asset;
    };
    // The today method needs both limits kept, 3600 s and 500 m: 3600 s with 400 m joins, 60 s
    // with 800 m does not. In the case about the end, the first three pictures end at 100 s, and
    // 3750 - 100 = 3650 s is over the hour; measured from the middle picture it would be 750 s and
    // join. In the anchoring case the picture at 5050 m joins because its group starts at 5000 m.
    const QList<GroupingCase> cases = {
        { "no assets, no groups", today, {}, {} },
        { "one asset, one group", today, { picture(0, 0) }, { 1 } },
        { "exactly an hour later and near joins", today, { picture(0, 0), picture(3600, 400) }, { 2 } },
        { "an hour and a second later starts a group", today, { picture(0, 0), picture(3601, 0) }, { 1, 1 } },
        { "more than an hour earlier starts a group", today, { picture(0, 0), picture(-3601, 0) }, { 1, 1 } },
        { "within the hour but far away starts a group", today, { picture(0, 0), picture(60, 800) }, { 1, 1 } },
        { "no date falls through to the distance", today, { picture(0, 0), picture(std::nullopt, 800) }, { 1, 1 } },
        { "no date and no place joins", today, { picture(0, 0), picture(std::nullopt, std::nullopt) }, { 2 } },
        // The end is the later of the first and last pictures' dates: 100 s,
        // not the 3,000 s of the middle one.
        { "the end is taken from the first and last only", today,
            { picture(0, 0), picture(3000, 0), picture(100, 0), picture(3750, 0) }, { 3, 1 } },
        { "no place always joins by distance", Method::locationOnly(100),
            { picture(0, 0), picture(0, std::nullopt), picture(0, 50) }, { 3 } },
        { "a group without places takes the next picture, which then anchors it", Method::locationOnly(100),
            { picture(0, std::nullopt), picture(0, 0), picture(0, 5000), picture(0, 5050) }, { 2, 2 } },
        { "days split at midnight", Method::dayOnly(), { at(lateEvening), at(lateEvening.addSecs(120)) }, { 1, 1 } },
        { "a picture without a date joins the day in progress", Method::dayOnly(),
            { at(lateEvening), picture(std::nullopt, 0), at(lateEvening.addSecs(-3600)) }, { 3 } },
        { "places do not split days", Method::dayOnly(), { picture(0, 0), picture(10, 90000) }, { 2 } },
    };
    // The case name is added to the message, since a failure in a loop would otherwise not tell
    // which row it came from.
    for (const GroupingCase& c : cases)
        EXPECT_EQ(groupSizes(QMAssetGroup::createGroups(c.assets, c.method)), c.sizes) << c.name;
}

TEST(QMAssetGroupTest, the_distance_threshold_itself_joins)
{
    const QMGroupableAsset first = picture(0, 0);
    const QMGroupableAsset next = picture(0, 100);
    // The centroid of a single place is calculated and may differ from that place in the last
    // digits, so the distance is measured from the centroid to hit the threshold exactly.
    const auto middle = QMAssetGroup::centroid({ *first.location });
    ASSERT_TRUE(middle);
    const double distance = QMLocationCoordinateDistance(
        { next.location->latitude, next.location->longitude }, { middle->latitude, middle->longitude });
    // The limit equals the measured distance, not the nominal 100 m, which is only approximate.
    // Joining here shows that the comparison includes the threshold.
    EXPECT_EQ(groupSizes(QMAssetGroup::createGroups({ first, next }, Method::locationOnly(distance))),
        QList<qsizetype> { 2 });
    // nextafter gives the largest double below the distance, so the same picture now lies beyond
    // the limit by the smallest possible step.
    EXPECT_EQ(
        groupSizes(QMAssetGroup::createGroups({ first, next }, Method::locationOnly(std::nextafter(distance, 0.0)))),
        (QList<qsizetype> { 1, 1 }));
}

TEST(QMAssetGroupTest, the_today_method_is_an_hour_within_500_metres_until_set)
{
    const Method today = Method::todayViewGroupingMethod();
    EXPECT_EQ(today.kind(), Method::Kind::LocationAndTimeInterval);
    EXPECT_EQ(today.distance(), 500.0);
    EXPECT_EQ(today.timeInterval(), 3600.0);
    // The setting is shared by the process; the value read at the start is put back below so that
    // other tests still see the default.
    Method::setTodayViewGroupingMethod(Method::dayOnly());
    EXPECT_EQ(Method::todayViewGroupingMethod().kind(), Method::Kind::DayOnly);
    Method::setTodayViewGroupingMethod(today);
}

TEST(QMAssetGroupTest, the_centroid_is_the_mean_direction)
{
    const auto none = QMAssetGroup::centroid({});
    // No places give no centroid, rather than a point at zero degrees.
    EXPECT_FALSE(none);
    const auto across = QMAssetGroup::centroid({ { 10, 179, std::nullopt }, { 10, -179, std::nullopt } });
    ASSERT_TRUE(across);
    // Across the date line the middle is at 180 degrees, not at 0.
    EXPECT_NEAR(std::abs(across->longitude), 180.0, 1e-9);
    // The tolerance is wider here because the mean direction of two points on one parallel lies
    // slightly nearer the pole, at about 10.0015 degrees.
    EXPECT_NEAR(across->latitude, 10.0, 0.01);
    // Two directions at right angles on the equator have their mean halfway between them, at 45
    // degrees, with no pull to north or south.
    const auto equator = QMAssetGroup::centroid({ { 0, 0, std::nullopt }, { 0, 90, std::nullopt } });
    ASSERT_TRUE(equator);
    EXPECT_NEAR(equator->longitude, 45.0, 1e-9);
    EXPECT_NEAR(equator->latitude, 0.0, 1e-9);
}

TEST(QMAssetGroupTest, only_day_groups_have_several_locations_largest_cluster_first)
{
    // One picture at the base, then three 10 km north: two clusters.
    const QList<QMGroupableAsset> pictures
        = { picture(0, 0), picture(60, 10000), picture(120, 10050), picture(180, 10100) };
    // The day method ignores distance, so pictures 10 km apart still share one group, and that
    // group can have more than one place.
    const auto days = QMAssetGroup::createGroups(pictures, Method::dayOnly());
    ASSERT_EQ(days.size(), 1);
    EXPECT_TRUE(days.first()->isEligibleForMultipleLocations());
    const QList<platform::PhotoAssetLocation> locations = days.first()->locations();
    ASSERT_EQ(locations.size(), 2);
    // The larger cluster comes first although its pictures were taken later. Its place is the mean
    // of 10000, 10050 and 10100 m, which is 10050 m; the tolerance of 1e-6 degrees is about 0.1 m.
    EXPECT_NEAR(locations[0].latitude, northOfBase(10050).latitude, 1e-6);
    EXPECT_NEAR(locations[1].latitude, kBaseLatitude, 1e-6);
    // The representative location agrees with the first entry of the list, so it follows the
    // largest cluster and not the first picture.
    EXPECT_NEAR(days.first()->representativeLocation()->latitude, northOfBase(10050).latitude, 1e-6);

    // Clusters of equal size keep their order.
    const auto even = QMAssetGroup::createGroups({ picture(0, 0), picture(60, 10000) }, Method::dayOnly());
    ASSERT_EQ(even.first()->locations().size(), 2);
    EXPECT_NEAR(even.first()->locations()[0].latitude, kBaseLatitude, 1e-6);

    // A limit of 100 km holds all four pictures in one group. They are as spread out as before,
    // yet a group made by location reports a single place.
    const auto places = QMAssetGroup::createGroups(pictures, Method::locationOnly(100000));
    ASSERT_EQ(places.size(), 1);
    EXPECT_FALSE(places.first()->isEligibleForMultipleLocations());
    EXPECT_EQ(places.first()->locations().size(), 1);
}

TEST(QMAssetGroupTest, the_representative_is_the_first_nearest_to_the_centroid)
{
    // Centroid at 100 m: the two pictures at 0 and 200 m are equally near,
    // the one at 100 m is nearest.
    const auto group
        = QMAssetGroup::createGroups({ picture(0, 0, QStringLiteral("A")), picture(1, 100, QStringLiteral("B")),
                                         picture(2, 200, QStringLiteral("C")) },
            Method::locationOnly(1000));
    ASSERT_EQ(group.size(), 1);
    ASSERT_TRUE(group.first()->representativeAsset());
    // "B" lies on the centroid, so it wins over "A", which comes first in the group but is 100 m
    // away.
    EXPECT_EQ(group.first()->representativeAsset()->asset->localIdentifier, QStringLiteral("B"));

    // "X" comes first but has no place, so it cannot be the representative. "A" and "C" are both
    // at distance zero, and the earlier of the two is chosen.
    const auto tie
        = QMAssetGroup::createGroups({ picture(0, std::nullopt, QStringLiteral("X")),
                                         picture(1, 0, QStringLiteral("A")), picture(2, 0, QStringLiteral("C")) },
            Method::locationOnly(1000));
    ASSERT_TRUE(tie.first()->representativeAsset());
    EXPECT_EQ(tie.first()->representativeAsset()->asset->localIdentifier, QStringLiteral("A"));

    // A group can hold pictures and still have no representative: without any place there is no
    // centroid to measure from.
    const auto nowhere = QMAssetGroup::createGroups({ picture(0, std::nullopt) }, Method::locationOnly(1000));
    EXPECT_FALSE(nowhere.first()->representativeAsset());
    EXPECT_TRUE(nowhere.first()->locations().isEmpty());
    EXPECT_FALSE(nowhere.first()->representativeLocation());
}

TEST(QMAssetGroupTest, date_interval_and_time_range_title)
{
    // Titles are compared as text, so the locale is fixed to one with a 24-hour clock before any
    // title is made.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    struct Case {
        const char* name;
        QList<QMGroupableAsset> assets;
        QString title;
    };
    // The offsets count from noon: 1800 s is 12:30, while 10 s and 50 s both read 12:00 and
    // collapse into one time. With an undated last picture only the first picture's 600 s is left,
    // giving 12:10.
    const QList<Case> cases = {
        { "two times", { picture(0, 0), picture(1800, 0) }, QStringLiteral("12:00-12:30") },
        { "the same minute, no hyphen", { picture(10, 0), picture(50, 0) }, QStringLiteral("12:00") },
        { "first and last out of order", { picture(1800, 0), picture(0, 0) }, QStringLiteral("12:00-12:30") },
        { "a last picture without a date", { picture(600, 0), picture(std::nullopt, 0) }, QStringLiteral("12:10") },
        { "no dates at all", { picture(std::nullopt, 0) }, QString() },
    };
    for (const Case& c : cases) {
        const auto groups = QMAssetGroup::createGroups(c.assets, Method::dayOnly());
        // Checked before first() is called, which needs a list that is not empty.
        ASSERT_EQ(groups.size(), 1) << c.name;
        EXPECT_EQ(groups.first()->timeRangeTitle(), c.title) << c.name;
    }
    // The start is the earlier of the two dates even when the pictures come in the opposite order,
    // so the interval never runs backwards here.
    const auto reversed = QMAssetGroup::createGroups({ picture(1800, 0), picture(0, 0) }, Method::dayOnly());
    ASSERT_TRUE(reversed.first()->dateInterval());
    EXPECT_EQ(reversed.first()->dateInterval()->start, kNoon);
    EXPECT_EQ(reversed.first()->dateInterval()->end, kNoon.addSecs(1800));
    // Goes back to the system's locale, so later tests do not format dates in the one set above.
    QLocale::setDefault(QLocale::system());
}

TEST(QMAssetGroupTest, sections_follow_runs_of_days_with_a_flat_index)
{
    const qint64 day = 24 * 3600;
    // The last picture returns to the first day after three of the next. Days are taken as runs in
    // the given order, so "A3" gets its own group and section instead of joining "A1" and "A2".
    const QList<QMGroupableAsset> pictures = {
        picture(0, 0, QStringLiteral("A1")),
        picture(60, 0, QStringLiteral("A2")),
        picture(day, 0, QStringLiteral("B1")),
        picture(day + 60, 0),
        picture(day + 120, 0, QStringLiteral("B2")),
        picture(0, 0, QStringLiteral("A3")),
    };
    const auto groups = QMAssetGroup::createGroups(pictures, Method::dayOnly());
    ASSERT_EQ(groupSizes(groups), (QList<qsizetype> { 2, 3, 1 }));
    // Set before the sections are made, because the first section takes its title from this group.
    // The second group is left untitled to show that its section then has none.
    groups[0]->setTitle(QStringLiteral("Morning"));
    const QList<QMAssetSection> sections = QMAssetSection::createSections(groups);
    ASSERT_EQ(sections.size(), 3);
    // A section's date is the start of its day, not the time of its first picture, which is noon
    // here.
    EXPECT_EQ(sections[0].date, kNoon.date().startOfDay());
    EXPECT_EQ(sections[1].date, kNoon.date().addDays(1).startOfDay());
    EXPECT_EQ(sections[0].title, QStringLiteral("Morning"));
    EXPECT_FALSE(sections[1].title);

    // Two groups of one day in one section, with a picture that stands for
    // no library asset in the second.
    const auto merged = QMAssetSection::createSections(QMAssetGroup::createGroups(
        { pictures[0], pictures[1], picture(7200, 0), picture(7260, 0, QStringLiteral("A4")) },
        Method::locationAndTimeInterval(500, 3600)));
    // The picture at 7200 s comes 7140 s after "A2", more than the hour allowed, and so starts a
    // second group that "A4" joins. Both groups fall on one day and share a section.
    ASSERT_EQ(merged.size(), 1);
    ASSERT_EQ(merged[0].assetGroups.size(), 2);
    const QMAssetSection& section = merged[0];
    // The section holds four pictures, but the one without a library asset is not counted.
    EXPECT_EQ(section.countOfAssets(), 3);
    struct IndexCase {
        qsizetype index;
        QString identifier;
    };
    // The index runs on across the two groups and skips the picture without an asset, so 2 is
    // "A4". Both 3, which equals the count, and -1 give no asset.
    const QList<IndexCase> indexes = {
        { 0, QStringLiteral("A1") },
        { 1, QStringLiteral("A2") },
        { 2, QStringLiteral("A4") },
        { 3, QString() },
        { -1, QString() },
    };
    for (const IndexCase& c : indexes) {
        const std::optional<platform::PhotoAsset> asset = section.assetForIndex(c.index);
        // A missing asset is turned into an empty identifier, so rows inside and outside the range
        // can be compared in the same way.
        EXPECT_EQ(asset ? asset->localIdentifier : QString(), c.identifier) << c.index;
        if (asset) {
            // Looking the asset up again must give back the same index, so the two methods agree
            // on which pictures they skip.
            EXPECT_EQ(section.indexOfAsset(*asset), c.index);
        }
    }
    // "B1" belongs to the next day and is not in this section, so the lookup has to return nothing
    // rather than some position.
    platform::PhotoAsset stranger;
    stranger.localIdentifier = QStringLiteral("B1");
    EXPECT_FALSE(section.indexOfAsset(stranger));
    EXPECT_TRUE(QMAssetSection::createSections({}).isEmpty());
}

TEST(QMAssetGroupTest, library_pictures_group_by_their_own_dates_and_places)
{
    const QString folder = testsupport::makeScratchDirectory(QStringLiteral("asset-groups"));
    const QString pictures = QDir(folder).filePath(QStringLiteral("Pictures"));
    QDir().mkpath(pictures);
    // Writes a picture file with its own capture time and place. The lambda returns nothing
    // because ASSERT_TRUE can only be used in a function without a return value.
    auto add = [&](const QString& name, int minutes, double latitude) {
        photofixtures::PictureRecipe recipe;
        recipe.captured = kNoon.addSecs(minutes * 60);
        recipe.place = std::make_pair(latitude, kBaseLongitude);
        ASSERT_TRUE(photofixtures::writePicture(QDir(pictures).filePath(name), recipe));
    };
    // All three are within the hour, so distance alone decides: 0.001 degrees is about 111 m and
    // joins, 0.5 degrees is about 55 km and starts a new group.
    add(QStringLiteral("a.jpg"), 0, kBaseLatitude);
    add(QStringLiteral("b.jpg"), 10, kBaseLatitude + 0.001);
    add(QStringLiteral("c.jpg"), 20, kBaseLatitude + 0.5);
    const platform::PhotoLibrary library(pictures, QDir(folder).filePath(QStringLiteral("index.json")));
    const auto groups = QMAssetGroup::createGroups(library, {}, Method::todayViewGroupingMethod());
    ASSERT_EQ(groupSizes(groups), (QList<qsizetype> { 2, 1 }));
    // Unlike the hand-made pictures, these come from the library, so assets() has an entry for
    // each of the two.
    EXPECT_EQ(groups[0]->assets().size(), 2);
    EXPECT_EQ(groups[1]->assets().first().originalFilename(), QStringLiteral("c.jpg"));

    // Neither this folder nor its index file is created, and a library over them gives no groups
    // instead of failing.
    const platform::PhotoLibrary missing(
        QDir(folder).filePath(QStringLiteral("gone")), QDir(folder).filePath(QStringLiteral("index2.json")));
    EXPECT_TRUE(QMAssetGroup::createGroups(missing, {}, Method::todayViewGroupingMethod()).isEmpty());
}

} // namespace
