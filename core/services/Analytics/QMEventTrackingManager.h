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

#include "qmcoreservices_export.h"
#include "core/services/Analytics/Experiments/Variora.h"
#include "core/services/Analytics/QMAnalyticsVocabulary.h"
#include "core/services/Analytics/Pathlog/PathlogService.h"
#include "core/model/UsageEvents/QMPathlogEvent.h"
#include "core/model/UsageEvents/QMAnalyticsEventPublisher.h"
#include "core/model/UsageEvents/QMMediaTransferEvents.h"

#include "platform/foundation/Notifications/ObserverToken.h"
#include "platform/foundation/QMError.h"

#include <QDateTime>
#include <QMap>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

enum class QMAttachmentType : int;
class QMAttachment;
class QMBaseNetServices;
class QMEmbeddedURL;
class QMEntry;
class QMJournal;
class QMTemplate;

inline const QString QMEventNamePrefix = QStringLiteral("quillmark");
inline const QString QMAuthenticatedUserTypeKey = QStringLiteral("quillmark:user_id");
inline const QString QMLocalDateEventPropertyKey = QStringLiteral("local_dateymd");

class QMCORESERVICES_EXPORT QMEventTrackingManager {
public:
    using AccountCredentialType = QMAccountCredentialType;
    using EntryInitialContent = QMEntryInitialContent;
    using FilterType = QMFilterType;
    using JournalView = QMJournalView;
    using NotificationCategory = QMNotificationCategory;
    using NotificationAction = QMNotificationAction;
    using AttachmentSource = QMAttachmentSource;
    using WidgetType = QMWidgetType;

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

    // The bookkeeping of a media matchmaking process (QMEventTrackingMediaRepair.cpp):
    // the preferences currentMatchmakingProcessStartDate and
    // currentMatchmakingProcessCount change whatever the consent.
    // "possible_deleted_media_fulfillments_list_fetched_from_server" with
    // "count" and "batched_count"; the process starts now.
    static void trackPossibleDeletedMediaFulfillmentsListFetched(qint64 count);
    // "missing_media_found_qualifying_for_local_matchmaking" with "count"
    // and "batched_count", and the process starts now; nothing below 1.
    static void trackMissingMediaFoundQualifyingForLocalMatchmaking(qint64 count);
    // "media_repair_completed" with "method", "count", "batched_count",
    // "batched_time" and "elapsed_time_in_days_rounded_up" since the
    // process began; then the process is forgotten. Local matchmaking that
    // repaired nothing tracks and forgets nothing.
    static void trackMediaRepairCompleted(QMMissingMediaRepairMethod method);
    // "0", "1 - 10", "11 - 25", … "501 - 1,000", … "10,001 - 20,000", else
    // "20,001 +" (negative counts too).
    static QString countRange(qint64 count);
    // "one_day_or_less" (0 <= t < 86401 s), "one_week_or_less",
    // "one_month_or_less", else "greater_than_one_month" (negative too).
    static QString timeRange(double seconds);
    static QString repairMethodName(QMMissingMediaRepairMethod method);
    // The service; the test harness reaches it through this.
    std::shared_ptr<PathlogService> pathlogService() const;

    static void trackEvent(const QMPathlogEvent& event, bool forceTracking = false);
    // An event of `name` with `properties` (none when empty).
    static void trackEvent(const QString& name, const QMap<QString, QString>& properties, bool forceTracking = false);
    static void forceSendQueuedEvents();
    static QString formattedDateString(const QDateTime& date);
    static void sendAnonymousAliasingEvent();

    // "mac_button_tap" with "button_identifier" and, when given,
    // "secondary_button_identifier" (QMEventTrackingTaps.cpp).
    static void trackButtonTapped(const QString& identifier, bool forceTracking = false,
        const std::optional<QString>& secondaryIdentifier = std::nullopt);
    // "mac_screen_view" with "screen" and, when given, "secondary_identifier".
    static void trackScreenViewed(const QString& screenName, bool forceTracking = false,
        const std::optional<QString>& secondaryIdentifier = std::nullopt);

    // "mac_attachment_import" with "attachment_type" (the type's name) and
    // "status" ("success" or "failed").
    static void trackAttachmentImportSuccessWithType(QMAttachmentType type);
    static void trackAttachmentImportFailedWithType(QMAttachmentType type);

    // ---- The catalogue's track operations (QMEventTrackingCatalogue.cpp) ----
    // Store totals are read when the operation runs; the session counters
    // change whether or not consent then admits the event.
    static void trackAccountCreated(QMAccountCredentialType credentialType);
    static void trackUserSignedIn(QMAccountCredentialType credentialType);
    static void trackAttachmentAdded(QMAttachment* attachment, QMAttachmentSource attachmentSource);
    static void trackDrawingAdded(QMAttachmentSource attachmentSource);
    static void trackAttachmentDeleted(QMAttachment* attachment);
    // Moment types only; any other type is logged and not tracked.
    static void trackAttachmentDeleted(const QMEmbeddedURL& embeddedURL);
    static void trackEntryCreated(QMEntry* entry, QMEntryInitialContent initialContentType);
    static void trackEntryFinishedEditing(QMEntry* entry, qint64 duration, qint64 attachmentsAddedDuringEdit,
        qint64 imagesAddedDuringEdit, qint64 videosAddedDuringEdit, qint64 audiosAddedDuringEdit);
    static void trackTemplateApplied(const std::optional<QString>& templateID,
        const std::optional<QString>& galleryTemplateID, std::optional<qint64> markdownCharacterCount,
        bool backgroundContextIsAwareEntryHasTemplate);
    static void trackTemplateAdded(QMTemplate* addedTemplate);
    // Also stores now as firstLaunchDate, whatever the consent.
    static void trackFirstLaunch();
    static void trackJournalCreated(QMJournal* journal);
    static void trackJournalSelected(bool isAllEntries, QMJournal* journal);
    static void trackFilterApplied(QMFilterType type);
    static void trackJournalViewSelected(QMJournalView view);
    static void trackMainTimelineSelected();
    static void trackMediaTimelineSelected();
    static void trackMapSelected();
    static void trackCalendarSelected();
    // Resets the seven session counters first.
    static void trackSessionStarted(QMSessionType sessionType, qint64 sessionCount);
    static void trackSessionEnded(double duration);
    static void trackNotificationTapped(
        QMNotificationCategory category, const std::optional<QMNotificationAction>& action = std::nullopt);
    static void trackURLOpened(const QString& source, const QString& identifier);
    static void trackServiceConnected(const QString& serviceName);
    static void trackTextFieldEdited(const QString& identifier);
    static void trackIntentRun(const QString& identifier);
    static void trackEntryUploadSuccess();
    // Nothing when the error is a missing internet connection.
    static void trackEntryUploadFailedIfNeeded(const QMError& error);
    static void trackEntryComment(QMOperationType operationType);
    static void trackEntryCommentReaction(QMOperationType operationType);
    static void trackEntryCommentsNotificationsSettings(bool disabled);
    static void trackPhotoLibraryPermissionRequested();
    // Authorised (3) and limited (4) grant; every other status denies.
    static void trackPhotoLibraryPermissionStatus(int status);

    // The process-wide session counters, for the session-end event.
    static QMPathlogEvent::SessionCounts sessionCounts();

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
class QMCORESERVICES_EXPORT QMCurrentEventOrigin {
public:
    static std::optional<QString> eventOrigin();
    static void setEventOrigin(const std::optional<QString>& origin);
    // The origin, else "none" (logged at debug level).
    static QString resolvedEventOrigin();
};
