#pragma once
// The process's one owner of the position service. Callers ask for the
// present place with fetchLocation; one search (position updates plus one
// time-out) serves every waiting caller, who is called back as fixes and
// placemarks arrive, the last time with the final flag.
//
// A fix is only used while it is fresh (younger than 45 s). A place is
// built from the geocoder's placemark when that lies within 20 m of the
// fix, else from the bare fix. A fix precise to 5 m with such a placemark
// is final; otherwise the search goes on until a final fix, a failure of
// the service (other than "location unknown" and "heading failure") or the
// time-out.
//
// Authorisation: this system has no permission prompt of its own; a
// position source that is installed is authorised (unless it reports a
// refusal), no source means denied. Every report posts
// QMLocationManagerDidChangeAuthorizationNotificationName.
//
// Every caller is answered finally; a wait for a placemark without a search
// ends one search time-out later, also when the placemark never comes.
//
// State lives on the main thread: callbacks run on the main queue (or at
// once, inside fetchLocation on the main thread, when a fresh fix is held);
// a call from another thread is moved to the main queue first.

#include "qmcoreentities_export.h"
#include "core/model/ManagedObjects/QMJSONPropTable.h"
#include "core/entities/Places/Positioning/QMLocationFix.h"
#include "core/entities/Places/Geocoding/QMLocationGeocoder.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// Object: the manager; no user info. Posted on the main thread.
inline const QString QMLocationManagerDidChangeAuthorizationNotificationName
    = QStringLiteral("QMLocationManagerDidChangeAuthorizationNotificationName");

enum class QMLocationAuthorizationStatus : quint8 {
    unknown = 0,
    notDetermined = 1,
    denied = 2,
    restricted = 3,
    authorizedAlways = 4,
    authorizedWhenInUse = 5,
    notPrecise = 6,
};

// The platform's status numbers (0 not determined, 1 restricted, 2 denied,
// 3 always, 4 when in use) with its accuracy (0 full, 1 reduced); any
// other pair is `unknown`.
QMCOREENTITIES_EXPORT QMLocationAuthorizationStatus QMLocationAuthorizationStatusFromPlatform(int status, int accuracy);

// A position as the position service reports it.
struct QMPositionUpdate {
    QMLocationFix fix;
    // Radius in metres; negative when unknown.
    double horizontalAccuracy = -1;
    QDateTime timestamp;
};

// Error codes of the position service.
enum class QMPositionErrorCode : int {
    locationUnknown = 0, // no fix yet; the search goes on
    denied = 1,
    network = 2,
    headingFailure = 3, // the search goes on
};

// The platform position service, installed at start-up (tests install a
// fake). It reports through the handlers the manager installs, on the main
// thread.
class QMCOREENTITIES_EXPORT QMPositionSource {
public:
    virtual ~QMPositionSource() = default;
    virtual void startUpdates() = 0;
    virtual void stopUpdates() = 0;
    // The newest fix the service holds, of any age.
    virtual std::optional<QMPositionUpdate> lastPosition() const = 0;

    // What the service allows; a source that is there is allowed unless
    // it says otherwise.
    virtual QMLocationAuthorizationStatus authorizationStatus() const
    {
        return QMLocationAuthorizationStatus::authorizedAlways;
    }

    std::function<void()> positionUpdated;
    std::function<void(QMPositionErrorCode code, const QString& description)> errorOccurred;
    std::function<void()> authorizationChanged;
};

class QMCOREENTITIES_EXPORT QMLocationManager {
public:
    static constexpr std::chrono::seconds freshFixAge { 45 };
    static constexpr std::chrono::seconds defaultSearchTimeout { 45 };
    static constexpr double placemarkMatchDistance = 20;
    static constexpr double finalAccuracy = 5;

    // Called with a new, unsaved location (or none) and whether this is
    // the last call.
    using LocationBlock = std::function<void(const QMDetachedObject& location, bool isFinal)>;

    using ApproximateBlock = std::function<void(const QMDetachedObject& location)>;
    using AuthStatusObserver = std::function<void(QMLocationAuthorizationStatus status)>;

    static QMLocationManager& shared();

    // unknown until a source is installed or the first search chooses one.
    QMLocationAuthorizationStatus authStatus() const { return m_authStatus; }
    // authorizedAlways, authorizedWhenInUse or notPrecise.
    bool isAuthorized() const;
    // notDetermined only.
    bool shouldPromptForAuthorization() const;
    // Reads the source's status again (there is no prompt to show).
    void requestAuthorization();
    // Called with every new status, in order, on the main thread; returns an
    // identifier for removeAuthStatusObserver.
    int addAuthStatusObserver(AuthStatusObserver observer);
    void removeAuthStatusObserver(int identifier);
    // Stores the source's status, tells the observers, posts the
    // notification (also when the status did not change).
    void didChangeAuthorization();

    // Installs the position service (null: none, every search then ends at
    // once without a place). Ends a running search and forgets the waiting
    // callers and the last placemark. Main thread. Without a call the first
    // search installs the platform's service (QMPlatformPositionSource.h).
    void setPositionSource(std::shared_ptr<QMPositionSource> source);
    // The search time-out (45 s by default).
    void setSearchTimeout(std::chrono::milliseconds timeout);

    void fetchLocation(LocationBlock block);
    // Called exactly once, with the first answer (a fresh bare fix at once).
    void fetchApproximateLocation(ApproximateBlock block);
    // Below 5 s: the handler is called once, final, with the first answer;
    // otherwise as fetchLocation.
    void startWithTimeout(double seconds, LocationBlock handler);
    // True while a search runs.
    bool isSearching() const;
    // The present place from a fresh fix, or none.
    QMDetachedObject location() const;
    // Ends the search; waiting callers stay registered.
    void stop();

    // The position service's reports (also reachable through the source's
    // handlers).
    void didUpdateLocations();
    void didFailWithError(QMPositionErrorCode code, const QString& description);

private:
    QMLocationManager();
    enum class NotifyReason { finished, updated };

    std::optional<QMPositionUpdate> freshFix() const;
    std::optional<QMPlacemark> currentPlacemark() const;
    void beginUpdates();
    void timeoutFired(quint64 generation);
    void notifyBlocks(NotifyReason reason);
    void endSearch();
    void placemarkArrived(const std::optional<QMPlacemark>& placemark);
    void adoptSource(std::shared_ptr<QMPositionSource> source);
    void chooseSourceIfNeeded();
    // Bounds a wait without a search: callers still waiting when the
    // time-out passes are answered finally.
    void armWaitLimit();

    std::shared_ptr<QMPositionSource> m_source;
    bool m_sourceChosen = false;
    std::shared_ptr<QMLocationGeocoder> m_geocoder;
    std::optional<QMPlacemark> m_placemark;
    QList<LocationBlock> m_locationBlocks;
    QList<ApproximateBlock> m_approximateBlocks;
    QMLocationAuthorizationStatus m_authStatus = QMLocationAuthorizationStatus::unknown;
    QList<std::pair<int, AuthStatusObserver>> m_authObservers;
    int m_nextObserver = 0;
    quint64 m_waitGeneration = 0;
    std::chrono::milliseconds m_timeout = defaultSearchTimeout;
    bool m_searching = false;
    // Tells the time-out of the running search from stale ones.
    quint64 m_searchGeneration = 0;
};
