#pragma once
// The application's one entry point for usage analytics. Each process that
// records usage calls start() on the shared manager once; every user-facing
// subsystem then reports through the class-level track operations.
//
// The gate (trackEvent): without the user's consent (QMPrefs
// reportUsageMetrics) an event is dropped unless forced. An admitted event
// is published on eventsSubject() (QMAnalyticsEventPublisher::shared(), on
// the calling thread) and, once started, recorded by the process's
// PathlogService when the developer switch shouldLogEvents is on too, or the
// event is forced; recorded events carry "local_dateymd" (yyyyMMdd, local
// time). A test-runner process (isTestingProcess) never records or sends.
//
// The tracked user follows the net services' signed-in state. The alias
// event that links an account to this installation's anonymous identifier
// is made only while the user consents to usage metrics, and not again for
// a notice about the account already tracked.

#include "QMCore/Analytics/Experiments/Variora.h"
#include "QMCore/Analytics/Pathlog/PathlogService.h"
#include "QMCore/Configuration/QMPathlogEvent.h"
#include "QMCore/Configuration/QMAnalyticsEventPublisher.h"

#include "platform/foundation/ObserverToken.h"

#include <QDateTime>
#include <QMap>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

enum class QMAttachmentType : int;
class QMBaseNetServices;

inline const QString QMEventNamePrefix = QStringLiteral("quillmark");
inline const QString QMAuthenticatedUserTypeKey = QStringLiteral("quillmark:user_id");
inline const QString QMLocalDateEventPropertyKey = QStringLiteral("local_dateymd");

class QMEventTrackingManager {
public:
    struct StartOptions {
        // Empty: the process's Application Support folder.
        QString storeDirectory;
        PathlogService::Dependencies service;
        Variora::Dependencies experiments;
    };

    static QMEventTrackingManager& sharedManager();
    static const std::shared_ptr<QMAnalyticsEventPublisher>& eventsSubject();

    // Every step runs on each call; a second call replaces the service.
    void start();
    void start(StartOptions options);
    bool isStarted() const;

    // An absent value removes the key; nothing before start().
    void setUserProperty(const QString& key, const std::optional<QString>& value);
    // `object`: the notification's sender; the shared net services switch to
    // their user, anything else to the anonymous identifier.
    void signedInStateChanged(const void* object);
    void updateTrackedUser(const std::shared_ptr<QMBaseNetServices>& netServices);
    // The service; the test harness reaches it through this.
    std::shared_ptr<PathlogService> pathlogService() const;

    static void trackEvent(const QMPathlogEvent& event, bool forceTracking = false);
    // An event of `name` with `properties` (none when empty).
    static void trackEvent(const QString& name, const QMap<QString, QString>& properties, bool forceTracking = false);
    static void forceSendQueuedEvents();
    static QString formattedDateString(const QDateTime& date);
    static void sendAnonymousAliasingEvent();

    // "mac_attachment_import" with "attachment_type" (the type's name) and
    // "status" ("success" or "failed").
    static void trackAttachmentImportSuccessWithType(QMAttachmentType type);
    static void trackAttachmentImportFailedWithType(QMAttachmentType type);

private:
    QMEventTrackingManager() = default;
    static bool shouldRecord();

    mutable std::mutex m_mutex;
    std::shared_ptr<PathlogService> m_pathlogService;
    bool m_isStarted = false;
    std::vector<platform::ObserverToken> m_signedInObservations;
};

// The label of the place where the current user action started; cleared at
// the next turn of the main queue after each write of a value.
class QMCurrentEventOrigin {
public:
    static std::optional<QString> eventOrigin();
    static void setEventOrigin(const std::optional<QString>& origin);
    // The origin, else "none" (logged at debug level).
    static QString resolvedEventOrigin();
};
