#pragma once
// Reverse geocoding: a placemark (place name, address parts, time zone) for
// a coordinate.
//
// QMReverseGeocodingService is the geocoding service itself, installed at
// start-up (tests install fakes). The built-in service works offline: it
// knows no names and answers the coordinate's zone from the time-zone
// polygons.
//
// QMLocationGeocoder feeds the service the latest position of interest
// without flooding it: positions may be handed over as often as callers
// like; it geocodes at most once per second, always the latest position,
// and hands each answer to its placemark handler on the main queue.

#include "qmcoreentities_export.h"
#include "core/model/ManagedObjects/QMJSONPropTable.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/QMLocationCoordinate.h"
#include "core/entities/Places/Positioning/QMLocationFix.h"

#include "platform/foundation/QMError.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QMBlockThrottle;

struct QMPlacemark {
    QMLocationCoordinate2D coordinate;
    QString name;
    QString locality;
    QString administrativeArea;
    QString country;
    std::optional<QTimeZone> timeZone;
    // The sea or lake a coordinate off land lies in; empty when unknown.
    QString ocean;
    QString inlandWater;
    // Further address parts a service may give; a null string is absent,
    // an empty one present.
    QStringList areasOfInterest;
    QString postalCode;
    QString subLocality;
    QString subAdministrativeArea;
};

class QMCOREENTITIES_EXPORT QMReverseGeocodingService {
public:
    virtual ~QMReverseGeocodingService() = default;

    // Answers exactly once, on any thread: the placemarks found (possibly
    // none) or an error.
    using Completion = std::function<void(const QList<QMPlacemark>& placemarks, const std::optional<QMError>& error)>;
    virtual void reverseGeocode(const QMLocationCoordinate2D& coordinate, Completion completion) = 0;

    // The installed service. Reached before the program's composition
    // installed one it is a wiring fault, reported, and the built-in answers.
    static std::shared_ptr<QMReverseGeocodingService> shared();
    // Null removes the installed service.
    static void setShared(std::shared_ptr<QMReverseGeocodingService> service);
    // The built-in service: the place's time zone from the offline table,
    // no names. One object for the process.
    static std::shared_ptr<QMReverseGeocodingService> builtIn();
};

class QMCOREENTITIES_EXPORT QMLocationGeocoder : public std::enable_shared_from_this<QMLocationGeocoder> {
    struct Passkey {
        explicit Passkey() = default;
    };

public:
    using PlacemarkHandler = std::function<void(const std::optional<QMPlacemark>& placemark)>;

    QMLocationGeocoder(Passkey, PlacemarkHandler handler);
    static std::shared_ptr<QMLocationGeocoder> create(PlacemarkHandler handler);

    // Sets the position to geocode next and schedules a run.
    void updateLocation(const QMLocationFix& fix);
    void updateWithCoordinate(const QMLocationCoordinate2D& coordinate);
    // The pending position. Setting it schedules nothing (scheduleWork does).
    std::optional<QMLocationFix> location() const;
    void setLocation(const std::optional<QMLocationFix>& fix);
    void scheduleWork();

    // A request is out and has not answered. Any thread.
    bool isGeocoding() const;

    // A new detached location at the fix with the placemark's names and
    // zone (the zone of the coordinate when the placemark has none); none
    // where locationForCLLocation gives none.
    static QMDetachedObject locationForPlacemark(const QMPlacemark& placemark, const QMLocationFix& fix);
    // A details lookup (QMLocation::setDetailsLookup) over the shared
    // service: the first placemark as a location, or none.
    static QMLocation::DetailsLookup detailsLookup();

private:
    void geocodeLatest();

    PlacemarkHandler m_handler;
    std::shared_ptr<QMBlockThrottle> m_throttle;
    mutable std::mutex m_lock;
    std::optional<QMLocationFix> m_location;
    // Identifies the request in flight (0: none).
    quint64 m_activeRequest = 0;
    quint64 m_lastRequest = 0;
};
