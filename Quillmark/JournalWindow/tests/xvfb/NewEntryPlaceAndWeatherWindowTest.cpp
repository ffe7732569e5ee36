// On an X server: New Entry in a journal window (the window's own command;
// the program's Ctrl+N is driven in Quillmark/tests/xvfb) gives the entry
// its place and the weather there as the services answer:
// the position source reports a fix, the place service (HTTP on
// 127.0.0.1) names it and the weather service (HTTP on 127.0.0.1, with a
// token from the token source) describes the sky. The bar under the entry
// shows both, and a fresh read of the store keeps them. A failing weather
// service leaves the place and no weather. Screenshot in
// docs/screenshots/journal-window/.

#include "Quillmark/EntryDisplay/QMXEntryDisplayViewController.h"
#include "Quillmark/EntryDisplay/QMXEntryMetadataDetailViewController.h"
#include "Quillmark/EntryDisplay/QMXMetadataFieldRow.h"
#include "Quillmark/JournalWindow/JournalWindowRootViewController.h"
#include "Quillmark/JournalWindow/MainWindowController.h"
#include "Quillmark/Windows/QMXMainWindow.h"
#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"

#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/services/DataModel/QMDataModel.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/model/HTTP/tests/FakeHTTPServer.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Geocoding/QMPlaceReverseGeocodingService.h"
#include "core/entities/Places/Weather/QMWeather.h"
#include "core/entities/Places/Weather/QMWeatherKitAPIClient.h"
#include "core/entities/Places/tests/QMFakeLocationServices.h"

#include "platform/testsupport/LetTimePass.h"
#include "platform/ui/WindowFrames.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace platform::uitest;
using testsupport::FakeHTTPReply;
using testsupport::FakeHTTPRequest;
using testsupport::FakeHTTPServer;

namespace new_entry_place_weather_test {

const QMLocationCoordinate2D lindenhof { 47.3731, 8.5409 };

class StaticTokenSource : public QMWeatherTokenSource {
public:
    void fetchToken(Completion completion) override
    {
        completion(
            QMWeatherAccessToken { QStringLiteral("weather-token"), QDateTime::currentDateTimeUtc().addSecs(3600) },
            std::nullopt);
    }
};

struct Stored {
    int entries = 0;
    QString placeName;
    std::optional<double> temperature;
    QString conditions;
};

Stored storedNewest()
{
    std::unique_ptr<QMManagedObjectContext> fresh = QMDataModel::sharedDataModel()->contextWithConcurrencyType(
        platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    Stored stored;
    fresh->performAndWait([&] {
        const QMResult<platform::FetchRequestResult> fetched = fresh->executeFetchRequest(QMEntry::fetchRequest());
        for (platform::ManagedObject* object : fetched ? fetched->objects : QList<platform::ManagedObject*>()) {
            auto* entry = dynamic_cast<QMEntry*>(object);
            if (!entry)
                continue;
            ++stored.entries;
            if (QMLocation* place = entry->location())
                stored.placeName = place->placeName();
            if (QMWeather* weather = entry->weather()) {
                stored.temperature = weather->temperatureCelsius();
                stored.conditions = weather->conditionsDescription();
            }
        }
    });
    return stored;
}

// The services of the window's process for one test: a position source,
// the place service and the weather service, all answering from here.
class PlaceAndWeatherServices {
public:
    PlaceAndWeatherServices()
    {
        places.setHandler([](const FakeHTTPRequest& request) {
            if (!request.target.startsWith("/places/reverse"))
                return FakeHTTPReply { 404, "{}" };
            return FakeHTTPReply { 200, R"({"results": [{"name": "Lindenhof", "locality": "Zürich",
                "country": "Switzerland", "latitude": 47.3731, "longitude": 8.5409}]})" };
        });
        QMLocationManager::shared().setPositionSource(position);
        QMReverseGeocodingService::setShared(std::make_shared<QMPlaceReverseGeocodingService>(places.baseURL()));
        client->setServiceBaseURL(weather.baseURL());
        client->setTokenSource(std::make_shared<StaticTokenSource>());
        const std::shared_ptr<QMWeatherKitAPIClient> chosen = client;
        QMWeatherManager::setServiceClientChooser([chosen](const QDateTime&) { return chosen; });
    }
    ~PlaceAndWeatherServices()
    {
        QMLocationManager::shared().setPositionSource(nullptr);
        QMReverseGeocodingService::setShared(nullptr);
        QMWeatherManager::setServiceClientChooser(nullptr);
        client->setTokenSource(nullptr);
        client->setServiceBaseURL(QUrl());
    }

    FakeHTTPServer places;
    FakeHTTPServer weather;
    const std::shared_ptr<fakeplaces::FakePositionSource> position = std::make_shared<fakeplaces::FakePositionSource>();
    const std::shared_ptr<QMWeatherKitAPIClient> client = QMWeatherKitAPIClient::shared();
};

class NewEntryPlaceAndWeatherWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        // New entries read the preference through the core's shared
        // preferences, which the program's composition installs.
        if (!QMPrefs::sharedPrefs()) {
            QMResult<std::shared_ptr<QMXPrefs>> prefs = QMXPrefs::createAndRegisterDefaults(true);
            ASSERT_TRUE(prefs.ok());
            QMPrefs::setSharedPrefs(*prefs);
            installedPrefs = true;
        }
        QMXPrefs::s().setSelectedJournalIDs(std::nullopt);
        QMXPrefs::s().setAddLocationAutomatically(true);
        QMXPrefs::s().setShouldShowFahrenheit(false);
    }
    void TearDown() override
    {
        platform::WindowFrames::removeFrame(QMXMainWindowFrameDefaultsName);
        if (installedPrefs)
            QMPrefs::setSharedPrefs(nullptr);
    }
    bool installedPrefs = false;

    // A new entry made by the shown journal window's New Entry; once the
    // capture asks for a position, the source reports one.
    void newEntryWithPosition(MainWindowController& controller, PlaceAndWeatherServices& services)
    {
        QWidget* window = controller.window();
        controller.showWindow();
        window->resize(1180, 640);
        ASSERT_TRUE(showAndActivate(window));
        ASSERT_NE(controller.rootViewController()->newEntries().handleNewEntry(), nullptr);
        ASSERT_TRUE(waitUntil([&] { return services.position->updating; }, 20000)) << "nobody asked for a position";
        services.position->deliver(lindenhof, 3);
    }
};

TEST_F(NewEntryPlaceAndWeatherWindowTest, a_new_entry_gets_the_answered_place_and_weather_and_the_bar_shows_them)
{
    QM_REQUIRE_XVFB();
    journalwindowtest::SharedStore store;
    PlaceAndWeatherServices services;
    services.weather.setHandler([](const FakeHTTPRequest& request) {
        if (!request.target.startsWith("/api/v1/weather/"))
            return FakeHTTPReply { 404, "{}" };
        return FakeHTTPReply { 200, R"({"currentWeather": {"temperature": 17.0, "conditionCode": "MostlyCloudy",
            "humidity": 0.6, "pressure": 1012, "windSpeed": 9, "windDirection": 270, "visibility": 10000}})" };
    });
    MainWindowController controller(nullptr);
    controller.applyDefaults();
    controller.setSaveDefaultsOnClose(false);
    newEntryWithPosition(controller, services);

    Stored stored;
    EXPECT_TRUE(waitUntil(
        [&] {
            stored = storedNewest();
            return stored.placeName == QStringLiteral("Lindenhof") && stored.temperature.has_value();
        },
        30000))
        << "stored place: " << stored.placeName.toStdString() << ", weather: " << stored.temperature.has_value();
    EXPECT_EQ(stored.entries, 1);
    EXPECT_NEAR(stored.temperature.value_or(-99), 17.0, 0.01);
    EXPECT_EQ(stored.conditions, QStringLiteral("Mostly Cloudy"));

    // The weather service was asked for the place's coordinate with the token.
    ASSERT_FALSE(services.weather.requests().isEmpty());
    const FakeHTTPRequest asked = services.weather.requests().last();
    EXPECT_TRUE(asked.target.startsWith("/api/v1/weather/en/47.3731/8.5409")) << asked.target.toStdString();
    EXPECT_EQ(asked.headers.value("authorization"), QByteArray("Bearer weather-token"));

    // The bar under the new entry shows both.
    QMXEntryMetadataDetailViewController* bar
        = controller.rootViewController()->entryDisplayController()->metadataController();
    EXPECT_TRUE(waitUntil([&] {
        return bar->placeTextField()->isVisible() && bar->placeTextField()->text().contains(QStringLiteral("Lindenhof"))
            && bar->weatherTextField()->isVisible() && bar->weatherTextField()->text().contains(QStringLiteral("17"));
    })) << "place field: "
        << bar->placeTextField()->text().toStdString()
        << ", weather field: " << bar->weatherTextField()->text().toStdString();
    // The bar's new fields reach the screen with the next paint.
    EXPECT_TRUE(journalwindowtest::screenSettles(controller.window()->frameGeometry())) << "the window keeps changing";
    const Screenshot shot = saveScreenshot(grabScreenImage(controller.window()->frameGeometry()),
        QStringLiteral("journal-window"), QStringLiteral("new-entry-place-and-weather"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
    controller.window()->close();
}

TEST_F(NewEntryPlaceAndWeatherWindowTest, a_failing_weather_service_leaves_the_place_and_no_weather)
{
    QM_REQUIRE_XVFB();
    journalwindowtest::SharedStore store;
    PlaceAndWeatherServices services;
    services.weather.setHandler([](const FakeHTTPRequest&) { return FakeHTTPReply { 503, R"({"reason": "busy"})" }; });
    MainWindowController controller(nullptr);
    controller.applyDefaults();
    controller.setSaveDefaultsOnClose(false);
    newEntryWithPosition(controller, services);

    Stored stored;
    ASSERT_TRUE(waitUntil([&] { return (stored = storedNewest()).placeName == QStringLiteral("Lindenhof"); }, 30000))
        << "stored place: " << stored.placeName.toStdString();
    ASSERT_TRUE(waitUntil([&] { return !services.weather.requests().isEmpty(); }, 30000)) << "no weather asked";
    // The capture is over once the bar has settled; nothing more arrives.
    testsupport::letTimePass(std::chrono::milliseconds(500));
    EXPECT_FALSE(storedNewest().temperature.has_value()) << "a weather came from a failing service";
    controller.window()->close();
}

} // namespace new_entry_place_weather_test
