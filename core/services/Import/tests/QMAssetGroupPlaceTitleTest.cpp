// Place titles of photo moments: each location reverse-geocoded once per
// process, failures skipped, the title the time range first and the place
// text after, published on the main queue.

#include "core/entities/Attachments/PhotoLibrary/QMAssetGroup.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Places/QMLocationFormatter.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/tests/QMFakeLocationServices.h"
#include "core/model/Transformers/QMArchiveTransformers.h"

#include "platform/dispatch/DispatchQueue.h"

#include <QDeadlineTimer>
#include <QLocale>

#include <gtest/gtest.h>

namespace {

using Method = QMAssetGroupingMethod;

// Drives the place titles of asset groups against a fake geocoder that counts its requests and can
// be told to fail. One test asks for titles of bare locations and follows the request count to
// tell a cached place from a new lookup. The other builds groups from pictures dated relative to
// this noon, starts the title update and waits for the place to replace the time range. The
// fixture installs the formatter that turns places into text, which has to be in place before a
// title is asked for.
const QDateTime kPlaceNoon(QDate(2024, 5, 14), QTime(12, 0));

// A picture `seconds` after noon (none: no date) at `location` (none: no
// place).
QMGroupableAsset placedPicture(std::optional<double> seconds, std::optional<platform::PhotoAssetLocation> location)
{
    QMGroupableAsset asset;
    // The offset is turned into whole milliseconds, so fractions of a second survive: 600 becomes
    // 600000 ms and gives 12:10.
    if (seconds)
        asset.creationDate = kPlaceNoon.addMSecs(qint64(*seconds * 1000));
    asset.location = location;
    return asset;
}

class QMAssetGroupPlaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QMRegisterValueTransformers();
        QMAssetGroup::setPlaceTitleFormatter([](const QList<QMLocation*>& places) {
            return QMLocationFormatter().localLocationStringForLocations(places);
        });
    }
    // The formatter is set through a static function and would otherwise outlast the fixture and
    // reach the tests that run after it.
    void TearDown() override { QMAssetGroup::setPlaceTitleFormatter(nullptr); }

    QMTestStore store;
    fakeplaces::QMFakeLocationServices services;
};

TEST_F(QMAssetGroupPlaceTest, places_are_looked_up_once_and_failures_skipped)
{
    // Coordinates of this test only: the place cache lives for the process.
    const platform::PhotoAssetLocation harbour { 53.54, 9.98, std::nullopt };
    // This location is never given a name in the geocoder, so a lookup for it yields no place.
    const platform::PhotoAssetLocation sea { 54.9, 7.5, std::nullopt };
    services.geocoding->add({ harbour.latitude, harbour.longitude }, QStringLiteral("Harbour"));

    // Both locations are new, which makes two requests; the one without a name drops out and
    // leaves no gap or separator in the title.
    EXPECT_EQ(QMAssetGroup::locationTitle({ sea, harbour }), QStringLiteral("Harbour"));
    EXPECT_EQ(services.geocoding->requestCount(), 2);
    // The harbour is cached; the sea named nothing and is asked again.
    EXPECT_EQ(QMAssetGroup::locationTitle({ harbour, sea }), QStringLiteral("Harbour"));
    EXPECT_EQ(services.geocoding->requestCount(), 3);

    // From here on the geocoder fails its requests. The sea gives an error and an empty title,
    // while the harbour still has its name, which can then only come from the cache.
    services.geocoding->failure = QMError::fromRecord(QStringLiteral("Geocoding"), 2);
    const QMResult<QMDetachedObject> failed = QMAssetGroup::placeFor(sea);
    EXPECT_FALSE(failed.ok());
    EXPECT_EQ(QMAssetGroup::locationTitle({ sea }), QString());
    EXPECT_EQ(QMAssetGroup::locationTitle({ harbour }), QStringLiteral("Harbour"));
}

TEST_F(QMAssetGroupPlaceTest, the_title_is_the_time_range_then_the_place_published_on_the_main_queue)
{
    // The expected range "12:00-12:10" needs a locale with a 24-hour short time, so the default is
    // fixed here and set back to the system's at the end.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    const platform::PhotoAssetLocation bridge { 51.5055, -0.0754, std::nullopt };
    services.geocoding->add({ bridge.latitude, bridge.longitude }, QStringLiteral("Bridge"));
    // Only the first picture has a location, yet both land in one group. The range therefore spans
    // both pictures, while the place comes from one.
    const auto groups = QMAssetGroup::createGroups(
        { placedPicture(0, bridge), placedPicture(600, std::nullopt) }, Method::locationOnly(100));
    ASSERT_EQ(groups.size(), 1);
    const std::shared_ptr<QMAssetGroup> group = groups.first();

    // The subscriber writes to this list by reference. It is declared before the token, so it
    // outlives the subscription.
    QList<std::optional<QString>> published;
    platform::ObserverToken token = group->subscribeToTitle([&](const std::optional<QString>& title) {
        EXPECT_TRUE(platform::DispatchQueue::isMainThread());
        published.append(title);
    });
    // The time range is there as soon as the call returns; the place follows later, once the
    // lookup is done. The title and its publication are awaited separately, as one need not arrive
    // with the other.
    group->beginUpdatingTitleWithLocation();
    EXPECT_EQ(group->title(), QStringLiteral("12:00-12:10"));
    ASSERT_TRUE(fakeplaces::spinUntil([&] { return group->title() == QStringLiteral("Bridge"); }));
    ASSERT_TRUE(fakeplaces::spinUntil([&] { return published.contains(QStringLiteral("Bridge")); }));

    // Without places the time range stays.
    const auto nowhere = QMAssetGroup::createGroups({ placedPicture(0, std::nullopt) }, Method::dayOnly());
    nowhere.first()->beginUpdatingTitleWithLocation();
    EXPECT_EQ(nowhere.first()->title(), QStringLiteral("12:00"));
    token.reset();
    const qsizetype seen = published.size();
    group->setTitle(QStringLiteral("Later"));
    // Nothing is expected to happen, so there is no condition to wait for. The queue runs for 300
    // ms to let a late publication arrive before the counts are compared.
    QDeadlineTimer settle(300);
    fakeplaces::spinUntil([&] { return settle.hasExpired(); });
    EXPECT_EQ(published.size(), seen);
    EXPECT_EQ(nowhere.first()->title(), QStringLiteral("12:00"));
    QLocale::setDefault(QLocale::system());
}

} // namespace
