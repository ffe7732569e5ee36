// The quick entry's place and weather: the present position when the user
// allows it, or the place of a coordinate (a medium's, or the one kept over
// a failed save).

#include "QMXKit/QuickEntry/QMXQuickEntryViewController.h"

#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Positioning/QMLocationAndWeatherProvider.h"
#include "core/entities/Places/Positioning/QMLocationManager.h"
#include "core/foundation/Scheduling/QMClock.h"

#include <QCoreApplication>
#include <QDateTime>

void QMXQuickEntryViewController::startUpdatingLocationAndWeather()
{
    QMLocationManager& manager = QMLocationManager::shared();
    const bool wanted = QMXPrefs::sharedPrefs().addLocationAutomatically();
    if (!manager.isAuthorized()) {
        // The authorisation notification starts the lookup again.
        if (manager.shouldPromptForAuthorization() && wanted)
            manager.requestAuthorization();
        return;
    }
    if (!wanted)
        return;
    startLookup(std::nullopt);
}

void QMXQuickEntryViewController::updateCurrentLocation()
{
    setLocation(static_cast<QMLocation*>(nullptr));
    setWeather(static_cast<QMWeather*>(nullptr));
    startUpdatingLocationAndWeather();
}

void QMXQuickEntryViewController::updateLocationForCoordinate(const QMLocationCoordinate2D& coordinate)
{
    setLocation(static_cast<QMLocation*>(nullptr));
    if (m_context) {
        if (QMLocation* stored = QMLocation::placeNearestCoordinate(coordinate, 0.0, *m_context)) {
            setLocation(stored);
            // Only the weather is looked up for a stored place.
            startLookup(coordinate);
            return;
        }
    }
    startLookup(coordinate);
}

void QMXQuickEntryViewController::startLookup(const std::optional<QMLocationCoordinate2D>& coordinate)
{
    if (m_locationLookup) {
        m_locationLookup(coordinate);
        return;
    }
    if (m_provider)
        m_provider->cancelFetch();
    m_provider = QMLocationAndWeatherProvider::create();
    m_provider->context = m_context;
    const bool keepStoredPlace = coordinate && m_location;
    QPointer<QMXQuickEntryViewController> self(this);
    // Answers may come on another thread; they only set properties, on the
    // main thread.
    auto handler = [self, keepStoredPlace](const QMDetachedObject& place, const QMDetachedObject& weather, bool) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, keepStoredPlace, place, weather] {
                if (!self)
                    return;
                if (place && !keepStoredPlace)
                    self->setLocation(place);
                if (weather)
                    self->setWeather(weather);
            },
            Qt::QueuedConnection);
    };
    if (coordinate)
        m_provider->startFetchForCoordinate(*coordinate, m_createDate.value_or(QMClock::currentDateUtc()), handler);
    else
        m_provider->startFetchWithHandler(handler);
}
