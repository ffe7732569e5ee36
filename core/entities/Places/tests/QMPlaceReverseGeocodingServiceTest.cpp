// The place service's reverse geocoding: what is asked (the coordinate as
// query items on the fixed path), what each reply gives, and that a
// failure is an answer too (the location manager waits for one).
#include "core/model/HTTP/tests/FakeHTTPServer.h"
#include "core/entities/Places/Geocoding/QMPlaceReverseGeocodingService.h"
#include "core/entities/Places/tests/QMFakeLocationServices.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

using testsupport::FakeHTTPReply;
using testsupport::FakeHTTPRequest;
using testsupport::FakeHTTPServer;

namespace {

// Runs the reverse geocoding service against a fake HTTP server and checks the request it sends
// and the answer it hands back. A test sets a reply, calls ask for the shared coordinate, spins
// until the callback has been counted, then reads the Answer under its lock. The wait must come
// first, because the callback may arrive after ask has returned. The same coordinate is also the
// expected fallback for results that bring no usable one.
const QMLocationCoordinate2D zurich { 47.3769, 8.5417 };

// Holds what the callback delivered. It is captured by reference, so it has to outlive the
// request. The atomic count can be polled without the lock, while the list and the error need it.
struct Answer {
    std::mutex lock;
    std::atomic<int> calls = 0;
    QList<QMPlacemark> placemarks;
    std::optional<QMError> error;
};

void ask(QMPlaceReverseGeocodingService& service, Answer& answer)
{
    service.reverseGeocode(
        zurich, [&answer](const QList<QMPlacemark>& placemarks, const std::optional<QMError>& error) {
            {
                // The lock is released before the count goes up, so a test woken by the count
                // finds the lock free.
                std::lock_guard guard(answer.lock);
                answer.placemarks = placemarks;
                answer.error = error;
            }
            // Counted last: once calls is above 0, placemarks and error are already stored.
            // Counting first would let a test read them while still empty.
            ++answer.calls;
        });
}

} // namespace

TEST(QMPlaceReverseGeocodingService, asks_the_reverse_path_with_the_coordinate_and_reads_the_names)
{
    FakeHTTPServer server;
    server.setHandler([](const FakeHTTPRequest&) {
        return FakeHTTPReply { 200, R"({"results": [{"name": "Lindenhof", "locality": "Zürich",
            "administrativeArea": "ZH", "country": "Switzerland", "postalCode": "8001",
            "areasOfInterest": ["Old Town", 3], "latitude": 47.373, "longitude": 8.541},
            {"name": "Second"}]})" };
    });
    QMPlaceReverseGeocodingService service(server.baseURL());
    Answer answer;
    ask(service, answer);
    ASSERT_TRUE(fakeplaces::spinUntil([&] { return answer.calls > 0; }));
    EXPECT_EQ(answer.calls, 1);

    ASSERT_EQ(server.requests().size(), 1);
    // The target holds path and query together; QUrl splits them so they can be checked apart.
    const QUrl asked(QString::fromUtf8(server.requests().first().target));
    EXPECT_EQ(asked.path(), QStringLiteral("/places/reverse"));
    const QUrlQuery query(asked);
    // Compared as numbers, so the test does not fix how many digits the service writes.
    EXPECT_DOUBLE_EQ(query.queryItemValue(QStringLiteral("latitude")).toDouble(), zurich.latitude);
    EXPECT_DOUBLE_EQ(query.queryItemValue(QStringLiteral("longitude")).toDouble(), zurich.longitude);

    std::lock_guard guard(answer.lock);
    EXPECT_FALSE(answer.error.has_value());
    // An ASSERT, because first() and at(1) below need both entries to exist.
    ASSERT_EQ(answer.placemarks.size(), 2);
    const QMPlacemark& first = answer.placemarks.first();
    EXPECT_EQ(first.name, QStringLiteral("Lindenhof"));
    EXPECT_EQ(first.locality, QStringLiteral("Zürich"));
    EXPECT_EQ(first.administrativeArea, QStringLiteral("ZH"));
    EXPECT_EQ(first.country, QStringLiteral("Switzerland"));
    EXPECT_EQ(first.postalCode, QStringLiteral("8001"));
    EXPECT_EQ(first.areasOfInterest, QStringList { QStringLiteral("Old Town") }) << "a non-text area is left out";
    EXPECT_DOUBLE_EQ(first.coordinate.latitude, 47.373);
    // The reply names no zone, so this one can come only from the coordinate. The ASSERT also
    // guards the dereference in the next check.
    ASSERT_TRUE(first.timeZone.has_value()) << "the zone comes from the offline table";
    EXPECT_EQ(first.timeZone->id(), QByteArray("Europe/Zurich"));
    // A result without its own coordinate lies where it was asked for.
    EXPECT_DOUBLE_EQ(answer.placemarks.at(1).coordinate.latitude, zurich.latitude);
    // isNull is stricter than isEmpty: a key missing from the reply must leave a null string, not
    // an empty one.
    EXPECT_TRUE(answer.placemarks.at(1).locality.isNull());
}

TEST(QMPlaceReverseGeocodingService, replies_give_placemarks_none_or_an_error)
{
    const struct {
        const char* name;
        FakeHTTPReply reply;
        // 0 and none differ: an empty results array is a success with no placemarks. The 503 row
        // carries a well-formed body, so its status alone must make it an error.
        std::optional<int> placemarks; // none: an error
    } cases[] = {
        { "empty", { 200, R"({"results": []})" }, 0 },
        { "a non-object result skipped", { 200, R"({"results": [7, {"name": "A"}]})" }, 1 },
        { "out of range coordinate kept at the asked one",
            { 200, R"({"results": [{"latitude": 91, "longitude": 0}]})" }, 1 },
        { "malformed", { 200, R"({"results": [)" }, std::nullopt },
        { "no results array", { 200, R"({"results": {}})" }, std::nullopt },
        { "server error", { 503, R"({"results": [{"name": "A"}]})" }, std::nullopt },
    };
    FakeHTTPServer server;
    QMPlaceReverseGeocodingService service(server.baseURL());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the previous row's handler before the next request goes out.
        server.setHandler([&](const FakeHTTPRequest&) { return c.reply; });
        Answer answer;
        ask(service, answer);
        ASSERT_TRUE(fakeplaces::spinUntil([&] { return answer.calls > 0; }));
        std::lock_guard guard(answer.lock);
        // Tests whether a count is present, not whether it is zero, so the "empty" row goes on to
        // the success checks.
        if (!c.placemarks) {
            EXPECT_TRUE(answer.error.has_value());
            EXPECT_TRUE(answer.placemarks.isEmpty());
            continue;
        }
        EXPECT_FALSE(answer.error.has_value());
        EXPECT_EQ(answer.placemarks.size(), *c.placemarks);
        // For the row with latitude 91, beyond the limit of 90, this shows that the bad value was
        // not passed on.
        for (const QMPlacemark& placemark : answer.placemarks)
            EXPECT_TRUE(QMLocationCoordinateIsValid(placemark.coordinate));
    }
}

TEST(QMPlaceReverseGeocodingService, an_unreachable_service_answers_with_an_error)
{
    // Keeps the port number of a server that is destroyed at the end of the block, so the request
    // goes to a port that was just given up instead of a guessed one.
    quint16 closedPort = 0;
    {
        FakeHTTPServer gone;
        closedPort = quint16(gone.baseURL().port());
    }
    QMPlaceReverseGeocodingService service(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closedPort)));
    Answer answer;
    ask(service, answer);
    ASSERT_TRUE(fakeplaces::spinUntil([&] { return answer.calls > 0; }));
    std::lock_guard guard(answer.lock);
    EXPECT_TRUE(answer.error.has_value());
}
