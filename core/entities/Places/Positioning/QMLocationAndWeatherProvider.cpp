// A new entry's place and weather: starting and cancelling the fetch, provisional values first,
// then final ones.
#include "core/entities/Places/Positioning/QMLocationAndWeatherProvider.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/model/ManagedObjects/QMDetachedObjects.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Geocoding/QMLocationGeocoder.h"
#include "core/entities/Places/Positioning/QMLocationManager.h"
#include "core/entities/Places/Weather/QMWeather.h"
#include "core/entities/Places/Weather/QMWeatherManager.h"
#include "core/foundation/Scheduling/QMClock.h"

#include "platform/dispatch/DispatchQueue.h"

#include <cassert>
#include <chrono>

namespace {

// Runs one fetch at a time for a new entry's place and weather and reports changes to the stored
// handler. Position fixes and geocoder answers go through updateLocalLocation, which stores the
// place and, where needed, starts a weather lookup whose answer comes back through notifyHandler.
// The mutex guards the handler, the values, the final flags and the lookup generation, and is
// released before the handler is called. The geocoder is outside it and belongs to the main
// thread.
QMLocation* asLocation(const QMDetachedObject& object)
{
    return dynamic_cast<QMLocation*>(object.get());
}

} // namespace

// The constructor is private, which rules out make_shared; the object must be owned by a
// shared_ptr for weak_from_this to work in the callbacks.
std::shared_ptr<QMLocationAndWeatherProvider> QMLocationAndWeatherProvider::create()
{
    return std::shared_ptr<QMLocationAndWeatherProvider>(new QMLocationAndWeatherProvider());
}

// A stored handler marks the provider as busy. It stays set after the final report, so a further
// start is refused until cancelFetch clears it.
bool QMLocationAndWeatherProvider::acceptStart()
{
    {
        std::lock_guard guard(m_mutex);
        if (m_handler) {
            QMLogInfo("Ignoring duplicate location+weather fetch request.");
            return false;
        }
    }
    if (QMLocationManager::shared().isSearching()) {
        QMLogInfo("Location manager is already searching.");
        return false;
    }
    return true;
}

void QMLocationAndWeatherProvider::beginFetch(Handler handler)
{
    std::lock_guard guard(m_mutex);
    m_location = nullptr;
    m_weather = nullptr;
    m_hasFinalLocation = false;
    m_hasFinalWeather = false;
    m_handler = std::move(handler);
}

void QMLocationAndWeatherProvider::startFetchWithHandler(Handler handler)
{
    assert(handler && "Invalid parameter not satisfying: handler");
    if (!handler || !acceptStart())
        return;
    QMLocationManager& manager = QMLocationManager::shared();
    manager.requestAuthorization();
    if (!manager.isAuthorized()) {
        // The handler is called directly and never stored, so the provider stays free for another
        // start.
        handler(nullptr, nullptr, true);
        return;
    }
    beginFetch(std::move(handler));
    const std::weak_ptr<QMLocationAndWeatherProvider> weak = weak_from_this();
    // The weak pointer lets the provider be released during a search; later fixes are then
    // dropped.
    manager.startWithTimeout(timeOut, [weak](const QMDetachedObject& location, bool isFinal) {
        if (const std::shared_ptr<QMLocationAndWeatherProvider> self = weak.lock())
            self->updateLocalLocation(location, true, isFinal);
    });
}

void QMLocationAndWeatherProvider::startFetchForCoordinate(
    const QMLocationCoordinate2D& coordinate, const QDateTime& /*date*/, Handler handler)
{
    assert(handler && "Invalid parameter not satisfying: handler");
    if (!handler || !acceptStart())
        return;
    beginFetch(std::move(handler));
    // A saved place near the coordinate settles the place at once, with no geocoder and no
    // time-out.
    if (context) {
        if (QMLocation* place = QMLocation::placeNearestCoordinate(coordinate, std::nullopt, *context)) {
            updateLocalLocation(detachedCopy(*place), false, true);
            return;
        }
    }
    const std::weak_ptr<QMLocationAndWeatherProvider> weak = weak_from_this();
    // A non-null m_geocoder means the place is still open. Whichever comes first, the answer or
    // the time-out below, resets it, and the other then finds null and returns.
    m_geocoder = QMLocationGeocoder::create([weak](const std::optional<QMPlacemark>& placemark) {
        const std::shared_ptr<QMLocationAndWeatherProvider> self = weak.lock();
        if (!self || !self->m_geocoder)
            return;
        // The fix is made from the placemark's own coordinate, not the requested one. Without a
        // placemark the location is null, which settles the fetch with no place.
        const QMDetachedObject location = placemark
            ? QMLocationGeocoder::locationForPlacemark(*placemark,
                QMLocationFix::withCoordinate(placemark->coordinate.latitude, placemark->coordinate.longitude))
            : nullptr;
        self->m_geocoder.reset();
        self->updateLocalLocation(location, false, true);
    });
    m_geocoder->updateWithCoordinate(coordinate);
    // A geocoder that answers neither a placemark nor an error would leave
    // the fetch open for good: the time-out settles it without a place.
    platform::DispatchQueue::main().after(std::chrono::milliseconds(qint64(timeOut * 1000)), [weak] {
        const std::shared_ptr<QMLocationAndWeatherProvider> self = weak.lock();
        if (!self || !self->m_geocoder)
            return;
        self->m_geocoder.reset();
        self->updateLocalLocation(nullptr, false, true);
    });
}

void QMLocationAndWeatherProvider::cancelFetch()
{
    QMLocationManager::shared().stop();
    std::lock_guard guard(m_mutex);
    // Answers that arrive later may still update the stored values, but notifyHandler finds no
    // handler to report them to.
    m_handler = nullptr;
}

void QMLocationAndWeatherProvider::updateLocalLocation(
    const QMDetachedObject& newLocation, bool lookForPlace, bool isFinal)
{
    QMDetachedObject candidate = newLocation;
    // This stays the incoming fix even when a saved place takes over as the candidate, so the name
    // test further down looks at the fix itself.
    QMLocation* place = asLocation(newLocation);
    if (lookForPlace && context && place && place->latitude() && place->longitude()) {
        if (QMLocation* saved
            = QMLocation::placeNearestCoordinate({ *place->latitude(), *place->longitude() }, std::nullopt, *context))
            candidate = detachedCopy(*saved);
    }
    QMDetachedObject previous;
    {
        std::lock_guard guard(m_mutex);
        previous = m_location;
    }
    // A final location gets past this test whatever its name, and so does a provisional one with a
    // name of its own. The early return also skips the report.
    QMLocation* current = asLocation(previous);
    // A provisional fix never replaces a named place.
    if (!isFinal && current && !current->placeName().isEmpty() && !(place && !place->placeName().isEmpty()))
        return;
    // Must be worked out before m_location is overwritten, since it compares the old place with
    // the new one.
    const bool needsWeather = QMWeather::shouldUpdateWeatherWhenMovingFromLocation(previous.get(), candidate.get());
    {
        std::lock_guard guard(m_mutex);
        m_location = candidate;
        if (isFinal)
            m_hasFinalLocation = true;
        // If the lookup still out has generation 3, the counter becomes 4 and its answer no longer
        // matches.
        if (isFinal && !candidate) {
            // No place, no weather to wait for; an answer still out for an
            // earlier place is dropped.
            ++m_weatherGeneration;
            m_weather = nullptr;
            m_hasFinalWeather = true;
        }
    }
    if (needsWeather && candidate)
        updateWeatherFromLocation(candidate, QMClock::currentDateUtc());
    // Reports the place without waiting for the weather; the weather answer brings a report of its
    // own.
    notifyHandler();
}

void QMLocationAndWeatherProvider::updateWeatherFromLocation(const QMDetachedObject& location, const QDateTime& date)
{
    QMLocation* place = asLocation(location);
    if (!place || !place->latitude() || !place->longitude()) {
        {
            std::lock_guard guard(m_mutex);
            m_weather = nullptr;
        }
        notifyHandler();
        return;
    }
    const std::weak_ptr<QMLocationAndWeatherProvider> weak = weak_from_this();
    quint64 generation = 0;
    {
        std::lock_guard guard(m_mutex);
        // Raised and read under one lock, so each lookup gets its own number. If a provisional
        // place took 1 and a later one 2, the answer to 1 is dropped without a report, even when
        // it arrives last.
        generation = ++m_weatherGeneration;
    }
    QMWeatherManager::weather(
        *place->latitude(), *place->longitude(), date,
        [weak, generation](const QMDetachedObject& weather) {
            const std::shared_ptr<QMLocationAndWeatherProvider> self = weak.lock();
            if (!self)
                return;
            {
                std::lock_guard guard(self->m_mutex);
                if (generation != self->m_weatherGeneration)
                    return;
                self->m_weather = weather;
                self->m_hasFinalWeather = true;
            }
            // Called after the guard's block has ended: notifyHandler locks the same non-recursive
            // mutex and would deadlock inside it.
            self->notifyHandler();
        },
        [weak, generation](const QMError& error) {
            const std::shared_ptr<QMLocationAndWeatherProvider> self = weak.lock();
            if (!self)
                return;
            QMLogWarn("Error fetching weather: %@", error.description());
            {
                std::lock_guard guard(self->m_mutex);
                if (generation != self->m_weatherGeneration)
                    return;
                self->m_weather = nullptr;
                // A failed lookup settles the weather too, as none; otherwise the fetch would
                // never report as final.
                self->m_hasFinalWeather = true;
            }
            self->notifyHandler();
        });
}

void QMLocationAndWeatherProvider::notifyHandler()
{
    // The handler and its values are copied together under the lock and used after it, so a report
    // is consistent and the handler may itself call cancelFetch or the getters without deadlock.
    Handler handler;
    QMDetachedObject location;
    QMDetachedObject weather;
    bool isFinal = false;
    {
        std::lock_guard guard(m_mutex);
        handler = m_handler;
        location = m_location;
        weather = m_weather;
        // A final place whose weather is still out is reported with isFinal false; the report
        // after the weather answer then carries true.
        isFinal = m_hasFinalLocation && m_hasFinalWeather;
    }
    if (handler)
        handler(location, weather, isFinal);
}

QMDetachedObject QMLocationAndWeatherProvider::location() const
{
    // The getters lock too, since weather answers may write from a background thread.
    std::lock_guard guard(m_mutex);
    return m_location;
}

QMDetachedObject QMLocationAndWeatherProvider::weather() const
{
    std::lock_guard guard(m_mutex);
    return m_weather;
}

bool QMLocationAndWeatherProvider::hasFinalLocation() const
{
    std::lock_guard guard(m_mutex);
    // Also true when the search settled without finding a place; beginFetch clears it.
    return m_hasFinalLocation;
}

bool QMLocationAndWeatherProvider::hasFinalWeather() const
{
    std::lock_guard guard(m_mutex);
    return m_hasFinalWeather;
}
