// Weather lookups take their token from the sync server's token route, once
// for as long as it lasts; signed out, a lookup fails at once.

#include "core/sync/Sync/QMWeatherTokenFetcher.h"

#include "core/model/HTTP/QMNetworkHTTPClient.h"
#include "core/model/HTTP/tests/FakeHTTPServer.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Places/tests/QMFakeLocationServices.h"
#include "core/sync/Sync/tests/QMFakeSyncServerTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>

namespace weather_token_fetcher_test {

using fake_sync_server_test::Device;
using fakeplaces::spinUntil;

// Runs a real weather client against two local servers: the fake weather service answers lookups
// and the fake sync server hands out tokens. Both keep a log of requests, so a test can check what
// each was asked as well as how the lookup ended.
class QMWeatherTokenFetcherTest : public testing::Test {
protected:
    void SetUp() override
    {
        weatherService.setHandler([](const testsupport::FakeHTTPRequest&) {
            return testsupport::FakeHTTPReply { 200, R"({"currentWeather": {"conditionCode": "Rain"}})" };
        });
        client.setServiceBaseURL(weatherService.baseURL());
    }

    // Runs one lookup to its end; the number of successes (-1 for a failure).
    int lookUp()
    {
        // Zero means still pending, so a lookup that never finishes returns 0 and matches neither
        // the 1 nor the -1 a test expects.
        std::atomic<int> outcome = 0;
        client.weather(
            46.2, 6.1, QDateTime::currentDateTimeUtc(), [&](const QMDetachedObject&) { outcome = 1; },
            [&](const QMError&) { outcome = -1; });
        EXPECT_TRUE(spinUntil([&] { return outcome != 0; }));
        return outcome;
    }

    qsizetype tokenRequests() const
    {
        qsizetype count = 0;
        for (const testsupport::QMFakeRequest& request : syncServer.requests())
            count += request.path == "/api/weather/token" ? 1 : 0;
        return count;
    }

    // Members are built in this order and destroyed in reverse: the device is made from the sync
    // server, so the server must be declared before it.
    QMTestStore store;
    testsupport::QMFakeSyncServer syncServer;
    Device device { syncServer };
    testsupport::FakeHTTPServer weatherService;
    QMWeatherKitAPIClient client { std::make_shared<QMNetworkHTTPClient>() };
};

TEST_F(QMWeatherTokenFetcherTest, ten_lookups_fetch_one_token_from_the_sync_server)
{
    // The lambda holds its own shared pointer, which keeps the web client alive as long as the
    // token source can ask for it.
    const std::shared_ptr<QMWebClient> web = device.client;
    client.setTokenSource(std::make_shared<QMWeatherTokenFetcher>([web] { return web; }));
    // Each lookup is waited for before the next starts, so this covers reuse of a token already
    // fetched, not lookups that overlap.
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(lookUp(), 1) << i;
    EXPECT_EQ(tokenRequests(), 1);
    ASSERT_EQ(weatherService.requests().size(), 10);
    EXPECT_EQ(weatherService.requests().last().headers.value("authorization"), "Bearer wk-token");
}

TEST_F(QMWeatherTokenFetcherTest, signed_out_a_lookup_fails_without_asking_anyone)
{
    // A null web client is how the fetcher learns that nobody is signed in.
    client.setTokenSource(std::make_shared<QMWeatherTokenFetcher>([] { return std::shared_ptr<QMWebClient>(); }));
    EXPECT_EQ(lookUp(), -1);
    EXPECT_EQ(tokenRequests(), 0);
    // A refused request would also give -1; the two empty counts show that the lookup failed
    // before reaching either server.
    EXPECT_TRUE(weatherService.requests().isEmpty());
}

} // namespace weather_token_fetcher_test
