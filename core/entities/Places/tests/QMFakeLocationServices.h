#pragma once
// Stand-ins for the position service, the reverse-geocoding service and the
// weather service, installed into the shared location manager, geocoder and
// weather manager for the life of a QMFakeLocationServices (which puts the
// built-in services back). Position reports run on the test's (main)
// thread, like the real service's.

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Geocoding/QMLocationGeocoder.h"
#include "core/entities/Places/Positioning/QMLocationManager.h"
#include "core/entities/Places/Weather/QMWeather.h"
#include "core/entities/Places/Weather/QMWeatherManager.h"
#include "core/entities/Places/Weather/QMWeatherServiceClient.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QList>

#include <chrono>
#include <mutex>

namespace fakeplaces {

class FakePositionSource : public QMPositionSource {
public:
    void startUpdates() override
    {
        ++starts;
        updating = true;
    }
    void stopUpdates() override { updating = false; }
    std::optional<QMPositionUpdate> lastPosition() const override { return last; }

    // A fix `ageSeconds` old becomes the newest and is reported.
    void deliver(const QMLocationCoordinate2D& coordinate, double accuracy, double ageSeconds = 0)
    {
        last = QMPositionUpdate { QMLocationFix::withCoordinate(coordinate.latitude, coordinate.longitude), accuracy,
            QDateTime::currentDateTimeUtc().addMSecs(qint64(-ageSeconds * 1000)) };
        if (positionUpdated)
            positionUpdated();
    }
    void fail(QMPositionErrorCode code)
    {
        if (errorOccurred)
            errorOccurred(code, QStringLiteral("test failure"));
    }

    std::optional<QMPositionUpdate> last;
    int starts = 0;
    bool updating = false;
};

// Answers at once: a placemark named `name` (with `zone`) for a coordinate
// within 1 m of a known one, else no placemark; or `failure` when set.
class FakeGeocodingService : public QMReverseGeocodingService {
public:
    struct Known {
        QMLocationCoordinate2D coordinate;
        QString name;
        std::optional<QTimeZone> zone;
    };
    void reverseGeocode(const QMLocationCoordinate2D& coordinate, Completion completion) override
    {
        QList<QMPlacemark> found;
        std::optional<QMError> failing;
        {
            std::lock_guard guard(lock);
            ++requests;
            asked.append(coordinate);
            failing = failure;
            for (const Known& known : places) {
                if (QMLocationCoordinateDistance(known.coordinate, coordinate) <= 1) {
                    QMPlacemark placemark;
                    placemark.coordinate = known.coordinate;
                    placemark.name = known.name;
                    placemark.timeZone = known.zone;
                    found.append(placemark);
                }
            }
        }
        if (failing)
            completion({}, failing);
        else
            completion(found, std::nullopt);
    }
    void add(const QMLocationCoordinate2D& coordinate, const QString& name, std::optional<QTimeZone> zone = {})
    {
        std::lock_guard guard(lock);
        places.append({ coordinate, name, zone });
    }
    int requestCount()
    {
        std::lock_guard guard(lock);
        return requests;
    }

    std::mutex lock;
    QList<Known> places;
    int requests = 0;
    QList<QMLocationCoordinate2D> asked;
    // Every lookup fails with it while set.
    std::optional<QMError> failure;
};

// Answers every lookup with a weather of `description` (or `failure`), or,
// while `held`, keeps the callbacks for the test to answer. Thread-safe.
class FakeWeatherService : public QMWeatherServiceClient {
public:
    struct Asked {
        double latitude;
        double longitude;
        QDateTime date;
        Success success;
        Failure failure;
    };
    void weather(double latitude, double longitude, const QDateTime& date, Success success, Failure fail) override
    {
        std::unique_lock guard(lock);
        asked.append({ latitude, longitude, date, success, fail });
        if (held)
            return;
        const std::optional<QMError> failing = failure;
        const QString text = description;
        guard.unlock();
        if (failing)
            fail(*failing);
        else
            success(weatherRecord(text));
    }
    static QMDetachedObject weatherRecord(const QString& text)
    {
        QMDetachedObject weather(
            platform::ManagedObject::makeForEntity(QMTestStore::model().entityNamed(QStringLiteral("Weather"))));
        if (auto* typed = dynamic_cast<QMWeather*>(weather.get()))
            typed->setConditionsDescription(text);
        return weather;
    }
    QList<Asked> requests()
    {
        std::lock_guard guard(lock);
        return asked;
    }

    std::mutex lock;
    bool held = false;
    QString description = QStringLiteral("Sunny");
    std::optional<QMError> failure;
    QList<Asked> asked;
};

class QMFakeLocationServices {
public:
    QMFakeLocationServices()
    {
        QMLocationManager::shared().setPositionSource(position);
        QMLocationManager::shared().setSearchTimeout(std::chrono::hours(1));
        QMReverseGeocodingService::setShared(geocoding);
        QMLocation::setDetailsLookup(QMLocationGeocoder::detailsLookup());
        const std::shared_ptr<FakeWeatherService> service = weather;
        QMWeatherManager::setServiceClientChooser([service](const QDateTime&) { return service; });
    }
    ~QMFakeLocationServices()
    {
        QMLocationManager::shared().setPositionSource(nullptr);
        QMLocationManager::shared().setSearchTimeout(QMLocationManager::defaultSearchTimeout);
        QMReverseGeocodingService::setShared(nullptr);
        QMLocation::setDetailsLookup(nullptr);
        QMWeatherManager::setServiceClientChooser(nullptr);
    }
    QMFakeLocationServices(const QMFakeLocationServices&) = delete;
    QMFakeLocationServices& operator=(const QMFakeLocationServices&) = delete;

    const std::shared_ptr<FakePositionSource> position = std::make_shared<FakePositionSource>();
    const std::shared_ptr<FakeGeocodingService> geocoding = std::make_shared<FakeGeocodingService>();
    const std::shared_ptr<FakeWeatherService> weather = std::make_shared<FakeWeatherService>();
};

// Runs the main queue (and the event loop) until `done` holds; false after
// a generous wait that only stops a hang.
inline bool spinUntil(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(20000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        platform::DispatchQueue::drainMainQueue();
    }
    return true;
}

} // namespace fakeplaces
