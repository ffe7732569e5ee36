// The weather REST client against a weather service on 127.0.0.1: the
// request as it goes out, the token kept until it expires, the coordinate's
// own time zone, and exactly one callback on every path.

#include "core/entities/Places/Weather/QMWeatherKitAPIClient.h"

#include "core/model/HTTP/QMNetworkHTTPClient.h"
#include "core/model/HTTP/tests/FakeHTTPServer.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Places/Weather/QMWeather.h"
#include "core/entities/Places/Weather/QMWeatherManager.h"
#include "core/entities/Places/tests/QMFakeLocationServices.h"
#include "core/foundation/Scheduling/tests/QMFakeClock.h"

#include <gtest/gtest.h>

#include <QUrlQuery>

#include <atomic>

namespace {

using fakeplaces::spinUntil;
using testsupport::FakeHTTPReply;
using testsupport::FakeHTTPRequest;
using testsupport::FakeHTTPServer;

// Checks the weather client from the text of its request up to the weather object it delivers. The
// request tests call static functions and need no server, while the fixture runs whole lookups
// with a fake token source, a fake clock and a local server. Its tests change reply, tokens or the
// clock and then call lookUp, which turns the two callbacks into one Outcome. The last test covers
// how the manager picks a client, which is process-wide state and has to be reset at the end.
const QByteArray fullReply = R"({
    "currentWeather": {"temperature": 21.0, "conditionCode": "MostlyCloudy", "humidity": 0.5,
                       "pressure": 1009, "windSpeed": 11, "windDirection": 90, "visibility": 10000},
    "forecastDaily": {"days": [{"sunrise": "2024-05-01T12:50:00Z", "sunset": "2024-05-02T03:10:00Z",
                                "moonPhase": "waningCrescent"}]}})";

// Answers every fetch with `token` (expiring at `expires`) or `error`,
// counting the fetches.
class FakeTokenSource : public QMWeatherTokenSource {
public:
    // Completes before it returns. An error wins over the token, so a test can set error and leave
    // the other fields alone.
    void fetchToken(Completion completion) override
    {
        ++fetches;
        if (error)
            completion(std::nullopt, error);
        else
            completion(QMWeatherAccessToken { token, expires }, std::nullopt);
    }
    // Atomic, so the test can read it even if the client fetches on another thread.
    std::atomic<int> fetches = 0;
    // Optional, like the expiry, so a test can hand out a token that lacks one part while the
    // fetch itself succeeds.
    std::optional<QString> token = QStringLiteral("secret-token");
    std::optional<QDateTime> expires;
    std::optional<QMError> error;
};

// Counts both kinds of callback instead of keeping a single flag, so a repeated callback, or a
// success followed by a failure, shows up.
struct Outcome {
    int successes = 0;
    int failures = 0;
    QMDetachedObject weather;
    std::optional<QMError> error;
};

class QMWeatherKitAPIClientTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Measured on the fake clock that the client also uses, so the token stays good for an
        // hour of that clock, however long the test takes.
        tokens->expires = clock->now().addSecs(3600);
        client.setTokenSource(tokens);
        client.setServiceBaseURL(server.baseURL());
        // Reads the reply member when a request arrives, so a test can just assign reply before a
        // lookup and need not set a new handler.
        server.setHandler([this](const FakeHTTPRequest&) { return reply; });
    }

    // Looks the weather up and waits for its callback; then waits a little
    // longer for a second one that must not come.
    Outcome lookUp(double latitude, double longitude, const QDateTime& date)
    {
        // Shared with the callbacks, which hold their own references: one that fires after lookUp
        // has returned still writes to live memory.
        auto outcome = std::make_shared<Outcome>();
        auto lock = std::make_shared<std::mutex>();
        client.weather(
            latitude, longitude, date,
            [outcome, lock](const QMDetachedObject& weather) {
                std::lock_guard guard(*lock);
                ++outcome->successes;
                outcome->weather = weather;
            },
            [outcome, lock](const QMError& error) {
                std::lock_guard guard(*lock);
                ++outcome->failures;
                outcome->error = error;
            });
        // Either callback ends the wait, so a lookup that fails does not have to run into the
        // timeout.
        EXPECT_TRUE(spinUntil([&] {
            std::lock_guard guard(*lock);
            return outcome->successes + outcome->failures > 0;
        }));
        // A second callback within these 100 ms raises a count, and the caller's check for exactly
        // one then fails.
        const QDeadlineTimer settle(100);
        spinUntil([&] { return settle.hasExpired(); });
        std::lock_guard guard(*lock);
        return *outcome;
    }

    // The pointer is borrowed from the Outcome, which must stay alive while it is used. The result
    // is null when the object is not a QMWeather, so tests check it before reading.
    QMWeather* weatherOf(const Outcome& outcome) { return dynamic_cast<QMWeather*>(outcome.weather.get()); }

    QMTestStore store;
    FakeHTTPServer server;
    FakeHTTPReply reply { 200, fullReply };
    // Starts at the present and is moved on by the tests, so expiry can be tested without waiting.
    // It has to be declared before client, whose initializer takes it.
    std::shared_ptr<timing_test::FakeClock> clock
        = std::make_shared<timing_test::FakeClock>(QDateTime::currentDateTimeUtc());
    std::shared_ptr<FakeTokenSource> tokens = std::make_shared<FakeTokenSource>();
    QMWeatherKitAPIClient client { std::make_shared<QMNetworkHTTPClient>(), clock };
    const QDateTime mayDay = QDateTime(QDate(2024, 5, 1), QTime(10, 0), QTimeZone::utc());
};

TEST(QMWeatherKitAPIRequest, coordinates_are_written_shortest_with_a_decimal)
{
    // Whole degrees keep one decimal (45 becomes "45.0"), other values get no padding zeros, and
    // small ones are written without an exponent (1e-7 becomes "0.0000001").
    const struct {
        double value;
        const char* text;
    } cases[] = { { 45.0, "45.0" }, { -122.0312, "-122.0312" }, { 52.52, "52.52" }, { 0.0, "0.0" }, { 13.4, "13.4" },
        { -0.1, "-0.1" }, { 1e-7, "0.0000001" }, { 37.774929, "37.774929" } };
    for (const auto& c : cases)
        EXPECT_EQ(QMWeatherKitAPIClient::coordinateText(c.value), QString::fromLatin1(c.text)) << c.text;
}

TEST(QMWeatherKitAPIRequest, the_request_carries_path_query_and_headers_exactly)
{
    const QDateTime date(QDate(2024, 5, 1), QTime(10, 0), QTimeZone::utc());
    const std::optional<QMHTTPRequest> request
        = QMWeatherKitAPIClient::weatherRequest(QUrl(QStringLiteral("https://weather.example.org")),
            QStringLiteral("tok"), 52.52, 13.4, date, QTimeZone("Europe/Berlin"));
    ASSERT_TRUE(request);
    EXPECT_EQ(request->method, "GET");
    EXPECT_EQ(request->url.path(), QStringLiteral("/api/v1/weather/en/52.52/13.4"));
    const QUrlQuery query(request->url);
    // The times are in UTC although the zone is Berlin, where 10:00Z reads 12:00 in May. The day
    // ends 24 hours after it starts. Comparing lists fixes the order of the items as well.
    const QList<QPair<QString, QString>> expected {
        { "dataSets", "currentWeather,forecastDaily" },
        { "timezone", "Europe/Berlin" },
        { "currentAsOf", "2024-05-01T10:00:00Z" },
        { "dailyStart", "2024-05-01T10:00:00Z" },
        { "dailyEnd", "2024-05-02T10:00:00Z" },
    };
    EXPECT_EQ(query.queryItems(QUrl::FullyDecoded), expected);
    EXPECT_EQ(request->headers,
        (QMHTTPHeaders { { "Content-Type", "application/json" }, { "Authorization", "Bearer tok" } }));

    // QUrl takes this text as a relative path with neither scheme nor host, so no request can be
    // built from it.
    EXPECT_EQ(QMWeatherKitAPIClient::weatherRequest(
                  QUrl(QStringLiteral("not a url")), QStringLiteral("t"), 1, 2, date, QTimeZone::utc()),
        std::nullopt);
    // NaN has no decimal form to put in the path, so the result is none instead of a broken
    // address.
    EXPECT_EQ(QMWeatherKitAPIClient::weatherRequest(QUrl(QStringLiteral("https://w.example.org")), QStringLiteral("t"),
                  std::nan(""), 2, date, QTimeZone::utc()),
        std::nullopt);
}

TEST(QMWeatherKitAPIRequest, zone_ids_with_signs_reach_the_service_letter_for_letter)
{
    // A "+" left bare in a query is read as a space by the server.
    const QDateTime date(QDate(2024, 5, 1), QTime(10, 0), QTimeZone::utc());
    // The ids cover a plus sign, a minus sign and slashes, which mean different things in a query.
    for (const char* zoneID : { "Etc/GMT+5", "Etc/GMT-14", "America/Argentina/Buenos_Aires" }) {
        const QTimeZone zone(zoneID);
        ASSERT_TRUE(zone.isValid()) << zoneID;
        const std::optional<QMHTTPRequest> request = QMWeatherKitAPIClient::weatherRequest(
            QUrl(QStringLiteral("https://weather.example.org")), QStringLiteral("tok"), 1.5, 2.5, date, zone);
        ASSERT_TRUE(request) << zoneID;
        // The encoded form is the one that is sent; a decoded one would hide whether the plus was
        // escaped.
        const QByteArray encoded = request->url.toEncoded();
        EXPECT_FALSE(encoded.contains("GMT+")) << encoded.constData();
        // What a server decoding "+" as a space reads back.
        const QString served = QUrlQuery(request->url.query(QUrl::FullyEncoded).replace('+', ' '))
                                   .queryItemValue(QStringLiteral("timezone"), QUrl::FullyDecoded);
        // An escaped %2B survives the replacement and decodes to "+". A bare plus would come back
        // as "Etc/GMT 5".
        EXPECT_EQ(served, QString::fromLatin1(zoneID)) << encoded.constData();
    }
}

TEST_F(QMWeatherKitAPIClientTest, a_place_west_of_GMT_is_asked_for_in_its_own_zone)
{
    // San Francisco; the process's own zone plays no part.
    const Outcome outcome = lookUp(37.7749, -122.4194, mayDay);
    ASSERT_EQ(outcome.successes, 1);
    EXPECT_EQ(outcome.failures, 0);
    ASSERT_EQ(server.requests().size(), 1);
    const FakeHTTPRequest sent = server.requests().first();
    const QUrl url(QString::fromLatin1(sent.target));
    EXPECT_EQ(url.path(), QStringLiteral("/api/v1/weather/en/37.7749/-122.4194"));
    const QUrlQuery query(url);
    EXPECT_EQ(
        query.queryItemValue(QStringLiteral("timezone"), QUrl::FullyDecoded), QStringLiteral("America/Los_Angeles"));
    // The zone does not shift the time: 10:00Z is 03:00 in Los Angeles, yet it is sent as 10:00Z.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("currentAsOf"), QUrl::FullyDecoded),
        QStringLiteral("2024-05-01T10:00:00Z"));
    EXPECT_EQ(
        query.queryItemValue(QStringLiteral("dailyEnd"), QUrl::FullyDecoded), QStringLiteral("2024-05-02T10:00:00Z"));
    // Looked up in lower case here, although the request is built with "Authorization".
    EXPECT_EQ(sent.headers.value("authorization"), "Bearer secret-token");
    QMWeather* weather = weatherOf(outcome);
    ASSERT_NE(weather, nullptr);
    EXPECT_EQ(weather->weatherCode(), QMWeatherCodeMostlyCloudy);
    // The service sends humidity as a fraction and visibility in metres; the weather object holds
    // percent and kilometres, so 0.5 becomes 50 and 10000 becomes 10.
    EXPECT_FLOAT_EQ(weather->relativeHumidityValue(), 50.f);
    EXPECT_FLOAT_EQ(weather->visibilityKMValue(), 10.f);
    EXPECT_EQ(weather->moonPhaseCode(), QMMoonPhaseCodeWaningCrescentMoon);
    // The local day of the sunrise is the place's own (1 May, 05:50 there).
    EXPECT_EQ(weather->sunriseDate().toTimeZone(QTimeZone("America/Los_Angeles")).date(), QDate(2024, 5, 1));
}

TEST_F(QMWeatherKitAPIClientTest, one_token_serves_ten_lookups_until_it_expires)
{
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(lookUp(45.0, 7.0, mayDay).successes, 1) << i;
    // Ten requests but one fetch: the first lookup gets the token and the other nine reuse it.
    EXPECT_EQ(tokens->fetches, 1);
    EXPECT_EQ(server.requests().size(), 10);
    EXPECT_TRUE(QUrl(QString::fromLatin1(server.requests().first().target)).path().endsWith("/45.0/7.0"));

    clock->advance(3600); // the kept token's expiry has come
    // The clock now stands exactly at the old expiry, which already counts as expired. The source
    // needs a later expiry before the next lookup, or the newly fetched token would be refused as
    // well.
    tokens->expires = clock->now().addSecs(60);
    ASSERT_EQ(lookUp(45.0, 7.0, mayDay).successes, 1);
    EXPECT_EQ(tokens->fetches, 2) << "an expired token is fetched anew";
}

TEST_F(QMWeatherKitAPIClientTest, every_failure_calls_failure_once_and_only_once)
{
    // reachesService tells failures that must stop the lookup before any weather request from
    // those found in the service's answer. The lambdas read the fixture's members when called, so
    // they act on the token source made for their own row.
    const struct {
        const char* what;
        std::function<void()> arrange;
        bool reachesService;
    } cases[] = {
        { "token already expired", [&] { tokens->expires = clock->now().addSecs(-1); }, false },
        { "token without expiry", [&] { tokens->expires = std::nullopt; }, false },
        { "token without text", [&] { tokens->token = std::nullopt; }, false },
        { "token route failed", [&] { tokens->error = QMError::fromRecord(QStringLiteral("test"), 7); }, false },
        { "no token source", [&] { client.setTokenSource(nullptr); }, false },
        { "service answers 500",
            [&] {
                reply = { 500, R"({"reason":"SERVER_ERROR"})" };
            },
            true },
        { "service answers no JSON",
            [&] {
                reply = { 200, "<html>" };
            },
            true },
        { "service answers empty",
            [&] {
                reply = { 200, "" };
            },
            true },
        { "no service address", [&] { client.setServiceBaseURL(QUrl(QStringLiteral("mailto:x"))); }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes what earlier rows changed: token source, service address and reply. arrange has
        // to run after this, or its change would be overwritten.
        tokens = std::make_shared<FakeTokenSource>();
        tokens->expires = clock->now().addSecs(3600);
        client.setTokenSource(tokens);
        client.setServiceBaseURL(server.baseURL());
        reply = { 200, fullReply };
        c.arrange();
        // The server's list of requests grows over all rows, so the check below uses the
        // difference.
        const qsizetype before = server.requests().size();
        const Outcome outcome = lookUp(48.85, 2.35, mayDay);
        EXPECT_EQ(outcome.failures, 1);
        EXPECT_EQ(outcome.successes, 0);
        EXPECT_EQ(server.requests().size() - before, c.reachesService ? 1 : 0);
    }
}

TEST_F(QMWeatherKitAPIClientTest, replies_without_visibility_or_a_known_condition_take_the_defaults)
{
    // Leaves out the visibility and the whole daily forecast and names an unknown condition. The
    // lookup must still succeed, and the temperature that was sent must be kept.
    reply = { 200, R"({"currentWeather": {"temperature": -4, "conditionCode": "Volcanic"}})" };
    const Outcome outcome = lookUp(64.1, -21.9, mayDay);
    ASSERT_EQ(outcome.successes, 1);
    QMWeather* weather = weatherOf(outcome);
    ASSERT_NE(weather, nullptr);
    EXPECT_EQ(weather->weatherCode(), QMWeatherCodeClear);
    EXPECT_EQ(weather->conditionsDescription(), QStringLiteral("Clear"));
    // A missing visibility gives a small value above zero, not 0.
    EXPECT_FLOAT_EQ(weather->visibilityKMValue(), 0.001f);
    EXPECT_FLOAT_EQ(weather->temperatureCelsiusValue(), -4.f);
}

TEST(QMWeatherKitAPIZone, open_sea_falls_back_to_the_process_zone)
{
    // The point lies in the open Atlantic. The expected zone depends on the machine, so it is
    // asked for here instead of being written as a name.
    EXPECT_EQ(QMWeatherKitAPIClient::timeZoneForCoordinate(0.0, -30.0), QTimeZone::systemTimeZone());
    EXPECT_EQ(QMWeatherKitAPIClient::timeZoneForCoordinate(52.52, 13.4).id(), QByteArray("Europe/Berlin"));
}

// The installed choice decides; with no client the one-call lookup fails
// once.
TEST(QMWeatherManagerChoice, the_installed_choice_decides_and_no_client_fails_once)
{
    QMWeatherManager::setServiceClientChooser([](const QDateTime&) { return nullptr; });
    int failures = 0;
    std::optional<QMError> error;
    // A success would add 100, so the check for exactly 1 also catches a wrong callback. Nothing
    // waits here: the failure has to arrive before the call returns.
    QMWeatherManager::weather(
        1, 2, QDateTime(), [&](const QMDetachedObject&) { failures += 100; },
        [&](const QMError& e) {
            ++failures;
            error = e;
        });
    EXPECT_EQ(failures, 1);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), QMWeatherManagerNoServiceError);

    QList<QDateTime> asked;
    const auto rest = std::make_shared<QMWeatherKitAPIClient>(std::make_shared<QMNetworkHTTPClient>());
    // Records the dates the manager passes on. The lambda refers to asked and rest, which are
    // locals of this test.
    QMWeatherManager::setServiceClientChooser([&](const QDateTime& date) {
        asked.append(date);
        return rest;
    });
    const QDateTime old(QDate(2021, 7, 31), QTime(23, 59), QTimeZone::utc());
    // The chooser's own client must come back, and below, the date must have reached it unchanged.
    EXPECT_EQ(QMWeatherManager::weatherServiceClient(old), rest);
    EXPECT_TRUE(QMWeatherManager::weatherServiceClient(QDateTime()) != nullptr);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0], old);
    EXPECT_TRUE(asked[1].isValid()) << "no date means now";
    // The chooser is static and would outlive this test, leaving it with references to locals that
    // are gone.
    QMWeatherManager::setServiceClientChooser(nullptr);
}

} // namespace
