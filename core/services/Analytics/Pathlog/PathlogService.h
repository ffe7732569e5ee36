#pragma once
// The analytics service of a process: records events by name under the
// current identity (validated and stored at once) and sends the stored
// queue in batches of at most PathlogMaximumBatchSize events, oldest first.
//
// A one-shot timer of queueSendInterval seconds runs a send on the
// service's own serial queue; it is re-armed after each reply and whenever
// the network path becomes usable, and stopped while it is not. A delivered
// batch is deleted; a refused one raises its events' retry counts (an event
// is dropped after PathlogMaximumRetryCount failures). Each batch carries
// the device facts once as "commonProps"; each event only the properties
// that differ from them.
//
// Made with create(); tracking and identity switches may come from any
// thread (the identity is locked), sends from the timer or the host.

#include "qmcoreservices_export.h"
#include "core/services/Analytics/Pathlog/PathlogDeviceInformation.h"
#include "core/services/Analytics/Pathlog/PathlogEventService.h"
#include "core/services/Analytics/Pathlog/PathlogServiceRemote.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchTimer.h"
#include "platform/foundation/Notifications/ObserverToken.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class PathlogContextManager;
class QMNetworkMonitor;

inline const QString PathlogServiceWillSendQueuedEventsNotification
    = QStringLiteral("PathlogServiceWillSendQueuedEventsNotification");
inline const QString PathlogServiceDidSendQueuedEventsNotification
    = QStringLiteral("PathlogServiceDidSendQueuedEventsNotification");
inline const QString PathlogUserTypeAnonymous = QStringLiteral("anon");
inline const QString PathlogUserTypeAuthenticated = QStringLiteral("pathlog:user_id");
inline const QString PathlogLibraryVersion = QStringLiteral("2.2.0");
// The user agent names this platform in the library's shape.
inline const QString PathlogUserAgentFormat = QStringLiteral("Corvane Client for Linux %1");

inline const QString PathlogEventNameKey = QStringLiteral("_en");
inline const QString PathlogTimestampKey = QStringLiteral("_ts");
inline const QString PathlogUserTypeKey = QStringLiteral("_ut");
inline const QString PathlogUserIDKey = QStringLiteral("_ui");
inline const QString PathlogUsernameKey = QStringLiteral("_ul");
inline const QString PathlogUserAgentKey = QStringLiteral("_via_ua");

inline constexpr int PathlogMaximumBatchSize = 500;

class QMCORESERVICES_EXPORT PathlogService : public std::enable_shared_from_this<PathlogService> {
public:
    struct Dependencies {
        // Null: a QMNetworkHTTPClient.
        std::shared_ptr<QMHTTPClient> httpClient;
        // Empty: Secrets::analyticsServiceURL().
        QUrl baseURL;
        // The wall clock of event dates and "_rt"; null: the system clock.
        std::function<QDateTime()> now;
        // False: no timer is ever armed (sends only on request).
        bool timerEnabled = true;
        // Watch the platform's network path; false leaves it unknown until
        // networkPathChanged() is called.
        bool watchNetwork = true;
    };

    static std::shared_ptr<PathlogService> create(std::unique_ptr<PathlogContextManager> contextManager);
    static std::shared_ptr<PathlogService> create(
        std::unique_ptr<PathlogContextManager> contextManager, Dependencies dependencies);
    ~PathlogService();

    // `name` must not be empty; the stored name is "<prefix>_<name>".
    void trackEventName(const QString& name, const PathlogProperties& customProperties = {});
    quint64 queuedEventCount();
    // Sends the oldest stored events now, on the caller's thread (blocks
    // until the reply is handled).
    void sendQueuedEvents();
    void clearQueuedEvents();

    // At least one of `username` and `userID` non-empty. Unless skipped, an
    // alias event from the previous identifier is stored.
    void switchToAuthenticatedUser(
        const std::optional<QString>& username, const std::optional<QString>& userID, bool skipAliasEventCreation);
    void switchToAuthenticatedUser(const std::optional<QString>& username, const std::optional<QString>& userID,
        bool skipAliasEventCreation, const QString& token);
    void switchToAnonymousUser(const QString& anonymousID);

    void setQueueSendInterval(double seconds);
    double queueSendInterval() const;
    void setRemoteCallsEnabled(bool enabled);
    // Reachability report: re-enables or stops the timer on a change.
    void networkPathChanged(bool online, bool wifi);

    void setEventNamePrefix(const QString& prefix);
    QString eventNamePrefix() const;
    void setAnonymousUserTypeKey(const QString& key);
    void setAuthenticatedUserTypeKey(const QString& key);
    void setPlatform(const std::optional<QString>& platform);
    QString platformForVariora() const;

    // Attached to every later event.
    void setUserProperty(const QString& key, const std::optional<QString>& value);
    PathlogProperties userProperties() const;

    QString userAgent() const { return PathlogUserAgentFormat.arg(PathlogLibraryVersion); }
    // False when no analytics host is set: every send then fails and the
    // feature is unavailable.
    bool isRemoteAvailable() const { return m_remote.isAvailable(); }
    bool isAnonymous() const;
    std::optional<QString> userID() const;
    std::optional<QString> username() const;
    std::optional<QString> token() const;
    bool isTimerPending() const;

    PathlogDeviceInformation& deviceInformation() { return m_deviceInformation; }
    PathlogEventService& pathlogEventService() { return m_eventService; }

    // The 14 send-time facts and the 10 also recorded with each event.
    nlohmann::ordered_json immutableDeviceProperties() const;
    PathlogProperties mutableDeviceProperties() const;
    nlohmann::ordered_json commonProperties() const;
    nlohmann::ordered_json dictionaryForPathlogEvent(
        const PathlogEvent& event, const nlohmann::ordered_json& commonProps) const;

private:
    PathlogService(std::unique_ptr<PathlogContextManager> contextManager, Dependencies dependencies);
    void start();
    void resetTimer();
    void stopTimer();
    QDateTime now() const;

    std::unique_ptr<PathlogContextManager> m_contextManager;
    PathlogEventService m_eventService;
    PathlogServiceRemote m_remote;
    PathlogDeviceInformation m_deviceInformation;
    Dependencies m_dependencies;
    platform::DispatchQueue m_sendQueue;

    mutable std::mutex m_mutex;
    QString m_eventNamePrefix = QStringLiteral("pathlog");
    QString m_anonymousUserTypeKey = PathlogUserTypeAnonymous;
    QString m_authenticatedUserTypeKey = PathlogUserTypeAuthenticated;
    std::optional<QString> m_platform;
    double m_queueSendInterval = 15.0;
    PathlogProperties m_userProperties;
    std::optional<platform::DispatchTimer> m_timer;
    bool m_timerEnabled = true;
    bool m_isHostReachable = true;
    bool m_remoteCallsEnabled = false;
    std::optional<QString> m_username;
    std::optional<QString> m_userID;
    std::optional<QString> m_token;
    bool m_anonymous = true;
    std::optional<platform::ObserverToken> m_networkObservation;
};
