// The throttled geocoder: the latest position only, at most one lookup per
// second, and what reaches the placemark handler.

#include "core/entities/Places/Geocoding/QMLocationGeocoder.h"

#include "core/entities/Places/tests/QMFakeLocationServices.h"
#include "core/model/Transformers/QMArchiveTransformers.h"

#include <gtest/gtest.h>

namespace {

using fakeplaces::QMFakeLocationServices;
using fakeplaces::spinUntil;

// Runs geocoders against a fake reverse geocoding service and checks both what the service was
// asked and what came back. The handler made by the fixture counts its calls and keeps the last
// placemark in two members, so a test that makes several geocoders has to reset them. Answers
// arrive later, so tests first spin until the awaited event shows and then drain the main queue
// before they compare exact counts. The test of water names swaps the shared service for each row
// and puts the fixture's own back afterwards.
class QMLocationGeocoderTest : public ::testing::Test {
protected:
    void SetUp() override { QMRegisterValueTransformers(); }

    std::shared_ptr<QMLocationGeocoder> makeGeocoder()
    {
        // The handler captures the fixture, so it must not run after the test has ended. It counts
        // a call without a placemark too, which lets a test tell "called with none" from "not
        // called".
        return QMLocationGeocoder::create([this](const std::optional<QMPlacemark>& placemark) {
            ++handled;
            received = placemark;
        });
    }

    QMTestStore store;
    QMFakeLocationServices services;
    int handled = 0;
    std::optional<QMPlacemark> received;
    const QMLocationCoordinate2D first { 10, 20 };
    const QMLocationCoordinate2D second { 11, 21 };
    const QMLocationCoordinate2D last { 12, 22 };
};

TEST_F(QMLocationGeocoderTest, positions_handed_over_before_a_run_are_geocoded_once_the_last)
{
    // Only the last position has a placemark in the fake, so the name "Last" shows that this
    // position was looked up.
    services.geocoding->add(last, QStringLiteral("Last"));
    const auto geocoder = makeGeocoder();
    EXPECT_FALSE(geocoder->isGeocoding());
    // Nothing spins between these three calls: 10, 20 and 11, 21 are replaced before the lookup
    // runs, and the service sees 12, 22 alone.
    geocoder->updateWithCoordinate(first);
    geocoder->updateWithCoordinate(second);
    geocoder->updateWithCoordinate(last);
    ASSERT_TRUE(spinUntil([&] { return handled > 0; }));
    // The first wait ends with the first handler call. Draining until nothing is left lets a
    // second call that is already queued show up before the count is compared with 1.
    spinUntil([] { return platform::DispatchQueue::drainMainQueue() == 0; });
    ASSERT_EQ(services.geocoding->asked.size(), 1);
    EXPECT_EQ(services.geocoding->asked[0].latitude, last.latitude);
    EXPECT_EQ(handled, 1);
    ASSERT_TRUE(received.has_value());
    EXPECT_EQ(received->name, QStringLiteral("Last"));
    EXPECT_FALSE(geocoder->isGeocoding());
}

// No placemark leaves the handler uncalled; an error calls it once with
// none.
TEST_F(QMLocationGeocoderTest, answers_without_a_placemark)
{
    const struct {
        const char* what;
        bool fails;
        int handled;
    } cases[] = { { "no placemark", false, 0 }, { "an error", true, 1 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        handled = 0;
        // A placemark is put in first, so the error row passes only if the handler really
        // overwrites it with none.
        received = QMPlacemark {};
        const int before = services.geocoding->requestCount();
        if (c.fails)
            services.geocoding->failure = QMError::fromRecord(QStringLiteral("Geocoding"), 2);
        const auto geocoder = makeGeocoder();
        geocoder->updateWithCoordinate(first);
        // The row without a placemark never calls the handler, so the wait is for the request. The
        // request count runs on over the rows and is compared with its value before.
        ASSERT_TRUE(spinUntil([&] { return services.geocoding->requestCount() > before; }));
        spinUntil([] { return platform::DispatchQueue::drainMainQueue() == 0; });
        EXPECT_EQ(handled, c.handled);
        if (c.fails) {
            EXPECT_FALSE(received.has_value());
        }
        EXPECT_FALSE(geocoder->isGeocoding());
        // The rows share one fake, so a failure left set would carry over into the next lookup.
        services.geocoding->failure.reset();
    }
}

// The placemark's names and zone on a location at the fix.
TEST_F(QMLocationGeocoderTest, location_for_a_placemark_carries_its_names_and_zone)
{
    QMPlacemark placemark;
    // The placemark lies at 10, 20 but the fix at 35.6717, 139.765. The latitude check at the end
    // therefore shows that the fix, not the placemark, gives the location its coordinate.
    placemark.coordinate = first;
    placemark.name = QStringLiteral("Ginza");
    placemark.locality = QStringLiteral("Chuo");
    placemark.country = QStringLiteral("Japan");
    placemark.timeZone = QTimeZone("Asia/Tokyo");
    const QMDetachedObject object
        = QMLocationGeocoder::locationForPlacemark(placemark, QMLocationFix::withCoordinate(35.6717, 139.765));
    // The detached object owns the location; this pointer is good only as long as it is held.
    auto* location = dynamic_cast<QMLocation*>(object.get());
    ASSERT_NE(location, nullptr);
    EXPECT_EQ(location->placeName(), QStringLiteral("Ginza"));
    EXPECT_EQ(location->localityName(), QStringLiteral("Chuo"));
    EXPECT_EQ(location->country(), QStringLiteral("Japan"));
    EXPECT_EQ(location->timeZoneName(), QStringLiteral("Asia/Tokyo"));
    EXPECT_DOUBLE_EQ(location->coordinate().latitude, 35.6717);
}

// Answers every lookup with one fixed placemark.
class OnePlacemarkService : public QMReverseGeocodingService {
public:
    explicit OnePlacemarkService(QMPlacemark answer)
        : m_answer(std::move(answer))
    {
    }
    void reverseGeocode(const QMLocationCoordinate2D&, Completion completion) override
    {
        // Completes before returning, with one placemark and no error, whatever position was asked
        // for.
        completion({ m_answer }, std::nullopt);
    }

private:
    QMPlacemark m_answer;
};

// A place without a name of its own, off land, is named after the water it
// lies in: the lake before the sea. Asked as a location's details are.
TEST_F(QMLocationGeocoderTest, a_placemark_without_a_name_takes_the_name_of_its_water)
{
    const struct {
        const char* what;
        const char* name;
        const char* inlandWater;
        const char* ocean;
        const char* placeName;
    } cases[] = {
        { "a name", "Pier 39", "San Francisco Bay", "Pacific Ocean", "Pier 39" },
        { "a lake", "", "Lake Geneva", "", "Lake Geneva" },
        { "a lake in a sea", "", "Wadden Sea", "North Sea", "Wadden Sea" },
        { "a sea", "", "", "Atlantic Ocean", "Atlantic Ocean" },
        { "nothing", "", "", "", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QMPlacemark placemark;
        placemark.coordinate = first;
        placemark.name = QString::fromUtf8(c.name);
        placemark.inlandWater = QString::fromUtf8(c.inlandWater);
        placemark.ocean = QString::fromUtf8(c.ocean);
        QMReverseGeocodingService::setShared(std::make_shared<OnePlacemarkService>(placemark));
        const QMDetachedObject asked = QMLocation::locationForCLLocation(QMLocationFix::withCoordinate(46.45, 6.55));
        auto* place = dynamic_cast<QMLocation*>(asked.get());
        ASSERT_NE(place, nullptr);
        // The outer optional tells "not answered yet" from an answer that holds no object.
        std::optional<QMDetachedObject> answer;
        place->fetchDetailsWithCompletion([&](QMDetachedObject found) { answer = std::move(found); });
        ASSERT_TRUE(spinUntil([&] { return answer.has_value(); }));
        auto* detailed = dynamic_cast<QMLocation*>(answer->get());
        ASSERT_NE(detailed, nullptr);
        EXPECT_EQ(detailed->placeName(), QString::fromUtf8(c.placeName));
        EXPECT_EQ(detailed->hasDetails(), c.placeName[0] != 0);
    }
    // The shared service outlives the loop, so the last row's service is replaced by the fixture's
    // fake.
    QMReverseGeocodingService::setShared(services.geocoding);
}

} // namespace
