#pragma once
// The present place and its weather for one new entry, reported to one
// handler as they become known: provisional values first, then final ones
// (final once both the place and the weather are settled). A provisional
// place may already bring weather; a later place brings new weather only
// when it lies more than a mile from the previous one. One provider serves
// one fetch; cancelFetch ends the reports and allows a new start.
//
// Every fetch ends with a final report: a place that cannot be found
// (time-out, geocoding failure) settles as none with no weather.
//
// Start, cancel and place answers run on the main thread; weather answers
// (and so reports) may come on a background thread.

#include "qmcoreentities_export.h"
#include "core/model/ManagedObjects/QMJSONPropTable.h"
#include "core/entities/Places/QMLocationCoordinate.h"

#include <QDateTime>

#include <functional>
#include <memory>
#include <mutex>

class QMLocationGeocoder;

namespace platform {
class ManagedObjectContext;
}

class QMCOREENTITIES_EXPORT QMLocationAndWeatherProvider
    : public std::enable_shared_from_this<QMLocationAndWeatherProvider> {
public:
    using Handler
        = std::function<void(const QMDetachedObject& location, const QMDetachedObject& weather, bool isFinal)>;

    static std::shared_ptr<QMLocationAndWeatherProvider> create();

    // Seconds handed to the location manager (15).
    double timeOut = 15;
    // Where saved places are looked up; kept by reference, may be null.
    platform::ManagedObjectContext* context = nullptr;

    // For the user's present position. Ignored (logged) while a fetch is
    // set or the location manager searches for someone else; without
    // position service one report (none, none, final).
    void startFetchWithHandler(Handler handler);
    // For a given coordinate, through a geocoder of its own; `date` is not
    // used.
    void startFetchForCoordinate(const QMLocationCoordinate2D& coordinate, const QDateTime& date, Handler handler);
    void cancelFetch();

    void updateLocalLocation(const QMDetachedObject& location, bool lookForPlace, bool isFinal);
    void updateWeatherFromLocation(const QMDetachedObject& location, const QDateTime& date);
    void notifyHandler();

    QMDetachedObject location() const;
    QMDetachedObject weather() const;
    bool hasFinalLocation() const;
    bool hasFinalWeather() const;

private:
    QMLocationAndWeatherProvider() = default;
    bool acceptStart();
    void beginFetch(Handler handler);

    mutable std::mutex m_mutex;
    Handler m_handler;
    QMDetachedObject m_location;
    QMDetachedObject m_weather;
    bool m_hasFinalLocation = false;
    bool m_hasFinalWeather = false;
    // Tells the answer of the latest weather lookup from older ones.
    quint64 m_weatherGeneration = 0;
    // Main thread only.
    std::shared_ptr<QMLocationGeocoder> m_geocoder;
};
