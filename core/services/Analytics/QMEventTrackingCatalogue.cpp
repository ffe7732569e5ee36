// The track operations of the usage catalogue: each gathers its counts and
// hands the built event to trackEvent, which applies consent.
#include "core/services/Analytics/QMEventTrackingManager.h"

#include "core/services/Analytics/QMAnalyticsStoreTotals.h"
#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Records/QMAttachmentType.h"
#include "core/entities/Editor/Embedded/QMEmbeddedURL.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/UsageEvents/QMUsageEvents.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/entities/Templates/QMTemplate.h"

#include <QDateTime>

#include <atomic>

namespace {

// Process-wide, never stored; reset by every session start.
struct SessionCounters {
    // Every counter is atomic by itself, so track operations running on different threads lose no
    // increment, but the seven are not read or reset as one unit. The second row breaks down
    // attachments: each image, video or audio also counts there, and an attachment of another type
    // raises attachments alone.
    std::atomic<qint64> entries { 0 }, journals { 0 }, templates { 0 }, attachments { 0 };
    std::atomic<qint64> images { 0 }, videos { 0 }, audios { 0 };
};

SessionCounters& counters()
{
    // Built on first use, which C++ makes thread-safe, so an operation that runs early in the
    // process still finds its counters at zero.
    static SessionCounters shared;
    return shared;
}

// Reads the store anew on each call, one total after another, so a write between two reads can
// show in one total and not in the other. Callers test sessionEventsAdmitted first to spare this
// work.
QMPathlogEvent::StoreTotals storeTotals()
{
    QMPathlogEvent::StoreTotals totals;
    totals.entryCount = QMAnalyticsStoreTotals::entries();
    totals.journalCount = QMAnalyticsStoreTotals::journals();
    totals.attachmentCount = QMAnalyticsStoreTotals::attachments();
    // Entries that use a template, not templates; it is the same count that trackTemplateApplied
    // corrects for an entry still on its way to the store.
    totals.templatesAppliedCount = QMAnalyticsStoreTotals::templateEntries();
    totals.templateCount = QMAnalyticsStoreTotals::templates();
    totals.imageCount = QMAnalyticsStoreTotals::images();
    totals.videoCount = QMAnalyticsStoreTotals::videos();
    totals.audioCount = QMAnalyticsStoreTotals::audios();
    return totals;
}

// Without the user's consent the gate drops a session's events, so the
// store is not counted for them (nine counts over every entry).
bool sessionEventsAdmitted()
{
    // Missing preferences count as no consent. The answer has to agree with the consent test in
    // trackEvent: a stricter test here would lose session events the gate would let through. The
    // session events are sent unforced, which is why consent alone decides.
    const QMPrefs* prefs = QMPrefs::sharedPrefs();
    return prefs && prefs->reportUsageMetrics();
}

QString accountOrigin()
{
    // The manager installs the function behind this call: it prefers the origin held by the
    // sign-in itself and falls back to the current event origin, which ends in "none".
    return QMUsageEvents::accountEventOrigin();
}

// Turns an empty text into an absent value, so an event can leave the property out instead of
// carrying a blank one.
std::optional<QString> nonEmpty(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

QMPathlogEvent::SessionCounts QMEventTrackingManager::sessionCounts()
{
    const SessionCounters& c = counters();
    // The values are matched by position, so a reordered or added counter must be changed here as
    // well. Each one is loaded separately; an addition running at the same time may be in the
    // attachments figure and not yet in images, or the reverse.
    return { c.entries, c.journals, c.templates, c.attachments, c.images, c.videos, c.audios };
}

void QMEventTrackingManager::trackAccountCreated(QMAccountCredentialType credentialType)
{
    trackEvent(QMPathlogEvent::accountCreated(credentialType, accountOrigin()));
}

void QMEventTrackingManager::trackUserSignedIn(QMAccountCredentialType credentialType)
{
    trackEvent(QMPathlogEvent::userSignedIn(credentialType, accountOrigin()));
}

void QMEventTrackingManager::trackAttachmentAdded(QMAttachment* attachment, QMAttachmentSource attachmentSource)
{
    if (!attachment)
        return;
    const QMAttachmentType type = attachment->attachmentType();
    // The counters rise before trackEvent asks for consent, so if the user consents in mid-session
    // the session-end event still holds the whole session. A video raises attachments and videos
    // by one each.
    ++counters().attachments;
    if (type == QMAttachmentType::image)
        ++counters().images;
    else if (type == QMAttachmentType::video)
        ++counters().videos;
    else if (type == QMAttachmentType::audio)
        ++counters().audios;
    trackEvent(QMPathlogEvent::attachmentAdded(
        QMAttachmentTypes::stringDescription(type), attachmentSource, QMAnalyticsStoreTotals::attachments()));
}

void QMEventTrackingManager::trackDrawingAdded(QMAttachmentSource attachmentSource)
{
    // A drawing comes without an attachment object to ask for its type. It is counted as an image
    // in the session, while the event names it "drawing", so the two figures group it differently.
    ++counters().attachments;
    ++counters().images;
    trackEvent(QMPathlogEvent::attachmentAdded(
        QStringLiteral("drawing"), attachmentSource, QMAnalyticsStoreTotals::attachments()));
}

void QMEventTrackingManager::trackAttachmentDeleted(QMAttachment* attachment)
{
    // Deleting leaves the session counters as they are: they count additions, not what remains.
    // Adding two images and deleting one still ends the session with two.
    if (attachment)
        trackEvent(
            QMPathlogEvent::attachmentDeleted(QMAttachmentTypes::stringDescription(attachment->attachmentType())));
}

void QMEventTrackingManager::trackAttachmentDeleted(const QMEmbeddedURL& embeddedURL)
{
    const QString type = embeddedURL.urlType();
    if (!embeddedURL.urlTypeIsMoment()) {
        QMLogError("We only track attachments for moment url types, not the type %@", type);
        return;
    }
    // A moment type that has no matching attachment type is reported under the text the URL
    // carries, so the deletion is still tracked.
    const std::optional<QMAttachmentType> kind = QMAttachmentTypes::fromEmbeddedURLType(type);
    trackEvent(QMPathlogEvent::attachmentDeleted(kind ? QMAttachmentTypes::stringDescription(*kind) : type));
}

void QMEventTrackingManager::trackEntryCreated(QMEntry* entry, QMEntryInitialContent initialContentType)
{
    ++counters().entries;
    // Has to be read while the user's action is still running: setEventOrigin queues a clear on
    // the main queue, and a read after that turn would give "none".
    const QString origin = QMCurrentEventOrigin::resolvedEventOrigin();
    // The totals are arguments, so the store is counted before trackEvent decides on consent.
    trackEvent(QMPathlogEvent::entryCreated(origin, entry, initialContentType, QMAnalyticsStoreTotals::entries(),
        QMAnalyticsStoreTotals::journals(), QMAnalyticsStoreTotals::attachments(),
        QMAnalyticsStoreTotals::templateEntries()));
}

void QMEventTrackingManager::trackEntryFinishedEditing(QMEntry* entry, qint64 duration,
    qint64 attachmentsAddedDuringEdit, qint64 imagesAddedDuringEdit, qint64 videosAddedDuringEdit,
    qint64 audiosAddedDuringEdit)
{
    if (!entry)
        return;
    // These totals describe the whole store. What belongs to the edited entry, its length, its
    // attachment count and the additions made during the edit, travels as separate arguments
    // below.
    QMPathlogEvent::EditTotals totals;
    totals.entryCount = QMAnalyticsStoreTotals::entries();
    totals.journalCount = QMAnalyticsStoreTotals::journals();
    totals.templateEntryCount = QMAnalyticsStoreTotals::templateEntries();
    totals.templateCount = QMAnalyticsStoreTotals::templates();
    totals.imageCount = QMAnalyticsStoreTotals::images();
    totals.videoCount = QMAnalyticsStoreTotals::videos();
    totals.audioCount = QMAnalyticsStoreTotals::audios();
    // An entry may have no journal; the event then gets an absent name, not an empty one.
    QMJournal* journal = entry->journal();
    trackEvent(QMPathlogEvent::entryFinishedEditing(entry->characterCount(), entry->attachments().size(), duration,
        journal ? std::optional<QString>(journal->name()) : std::nullopt, totals,
        { attachmentsAddedDuringEdit, imagesAddedDuringEdit, videosAddedDuringEdit, audiosAddedDuringEdit }));
}

void QMEventTrackingManager::trackTemplateApplied(const std::optional<QString>& templateID,
    const std::optional<QString>& galleryTemplateID, std::optional<qint64> markdownCharacterCount,
    bool backgroundContextIsAwareEntryHasTemplate)
{
    // The new entry may not have reached the store the count reads yet.
    const qint64 templateEntries
        = QMAnalyticsStoreTotals::templateEntries() + (backgroundContextIsAwareEntryHasTemplate ? 0 : 1);
    // With 12 template entries in the store, the event reports 13 while the flag is false and 12
    // when it is true, because the count then already includes the new entry. Passing the wrong
    // flag shifts the figure by one.
    trackEvent(QMPathlogEvent::templateApplied(
        templateEntries, QMAnalyticsStoreTotals::templates(), markdownCharacterCount, templateID, galleryTemplateID));
}

void QMEventTrackingManager::trackTemplateAdded(QMTemplate* addedTemplate)
{
    // A null template is still counted and tracked; its event simply has neither identifier. An
    // empty uuid or gallery identifier is treated the same way by nonEmpty.
    ++counters().templates;
    trackEvent(QMPathlogEvent::templateAdded(QMAnalyticsStoreTotals::templates(),
        addedTemplate ? nonEmpty(addedTemplate->uuid()) : std::nullopt,
        addedTemplate ? nonEmpty(addedTemplate->galleryTemplateID()) : std::nullopt));
}

void QMEventTrackingManager::trackFirstLaunch()
{
    // Each call overwrites the stored date, and nothing here checks for an earlier one, so the
    // caller must make sure this runs on the first launch only. Missing preferences skip the date
    // but not the event.
    if (QMPrefs* prefs = QMPrefs::sharedPrefs())
        prefs->setFirstLaunchDate(QMClock::currentDateUtc());
    trackEvent(QMPathlogEvent::firstLaunch());
}

void QMEventTrackingManager::trackJournalCreated(QMJournal* journal)
{
    ++counters().journals;
    trackEvent(QMPathlogEvent::journalCreated(journal, QMAnalyticsStoreTotals::journals()));
}

void QMEventTrackingManager::trackJournalSelected(bool isAllEntries, QMJournal* journal)
{
    trackEvent(QMPathlogEvent::journalSelected(isAllEntries, journal));
}

void QMEventTrackingManager::trackFilterApplied(QMFilterType type)
{
    trackEvent(QMPathlogEvent::filterApplied(type));
}

void QMEventTrackingManager::trackJournalViewSelected(QMJournalView view)
{
    trackEvent(QMPathlogEvent::journalViewSelected(view));
}

// This and the three operations below fix the argument of trackJournalViewSelected, so all four
// views share one event and differ only in its view value.
void QMEventTrackingManager::trackMainTimelineSelected()
{
    trackJournalViewSelected(QMJournalView::timeline);
}
void QMEventTrackingManager::trackMediaTimelineSelected()
{
    trackJournalViewSelected(QMJournalView::media);
}
void QMEventTrackingManager::trackMapSelected()
{
    trackJournalViewSelected(QMJournalView::map);
}
void QMEventTrackingManager::trackCalendarSelected()
{
    trackJournalViewSelected(QMJournalView::calendar);
}

void QMEventTrackingManager::trackSessionStarted(QMSessionType sessionType, qint64 sessionCount)
{
    // The reset comes before the consent test on purpose of order: if it were skipped without
    // consent, and consent came later in the session, the session-end event would include
    // additions from earlier sessions.
    SessionCounters& c = counters();
    // A counter added to SessionCounters must be listed here too, or it keeps growing from one
    // session to the next.
    for (std::atomic<qint64>* counter :
        { &c.entries, &c.journals, &c.templates, &c.attachments, &c.images, &c.videos, &c.audios })
        *counter = 0;
    if (!sessionEventsAdmitted())
        return;
    const QMPathlogEvent::StoreTotals totals = storeTotals();
    trackEvent(QMPathlogEvent::sessionStarted(
        sessionType, sessionCount, totals, QMAnalyticsStoreTotals::signedIn(), QMPathlogEvent::currentLocalHour()));
}

void QMEventTrackingManager::trackSessionEnded(double duration)
{
    // Consent is read again here, independently of the session's start, so a session can have an
    // end event without a start event, or the reverse. The counters keep their values until the
    // next session starts.
    if (!sessionEventsAdmitted())
        return;
    trackEvent(
        QMPathlogEvent::sessionEnded(duration, storeTotals(), sessionCounts(), QMPathlogEvent::currentLocalHour()));
}

void QMEventTrackingManager::trackNotificationTapped(
    QMNotificationCategory category, const std::optional<QMNotificationAction>& action)
{
    // Builds one button identifier from the parts. With "X" as the category text and "Y" as the
    // action text the result is "XNotification_YAction"; without an action it is "XNotification".
    QString identifier = QMNotificationCategoryString(category) + QStringLiteral("Notification");
    if (action)
        identifier += QLatin1Char('_') + QMNotificationActionString(*action) + QStringLiteral("Action");
    trackButtonTapped(identifier);
}

void QMEventTrackingManager::trackURLOpened(const QString& source, const QString& identifier)
{
    // Opened URLs are reported as button taps: source "menu" and identifier "help" give
    // "menu_help". An underscore inside either part cannot be told from the separator afterwards.
    trackButtonTapped(source + QLatin1Char('_') + identifier);
}

void QMEventTrackingManager::trackServiceConnected(const QString& serviceName)
{
    trackEvent(QMPathlogEvent::serviceConnected(serviceName));
}

void QMEventTrackingManager::trackTextFieldEdited(const QString& identifier)
{
    trackEvent(QMPathlogEvent::textFieldEdited(identifier));
}

void QMEventTrackingManager::trackIntentRun(const QString& identifier)
{
    trackEvent(QMPathlogEvent::intentRun(identifier));
}

// The sync engine reports uploads from below the analytics service: one copy.
void QMEventTrackingManager::trackEntryUploadSuccess()
{
    QMMediaTransferEvents::trackEntryUploadSuccess();
}

void QMEventTrackingManager::trackEntryUploadFailedIfNeeded(const QMError& error)
{
    QMMediaTransferEvents::trackEntryUploadFailedIfNeeded(error);
}

void QMEventTrackingManager::trackEntryComment(QMOperationType operationType)
{
    trackEvent(QMPathlogEvent::entryComment(operationType));
}

void QMEventTrackingManager::trackEntryCommentReaction(QMOperationType operationType)
{
    trackEvent(QMPathlogEvent::entryCommentReaction(operationType));
}

void QMEventTrackingManager::trackEntryCommentsNotificationsSettings(bool disabled)
{
    trackEvent(QMPathlogEvent::entryCommentsNotificationsSettings(disabled));
}

void QMEventTrackingManager::trackPhotoLibraryPermissionRequested()
{
    trackEvent(QMPathlogEvent::photoLibraryPermission(QStringLiteral("photo_library_permission_request")));
}

void QMEventTrackingManager::trackPhotoLibraryPermissionStatus(int status)
{
    const bool granted = status == 3 || status == 4;
    // The request above and both answers go through the same builder and differ only in the text
    // passed to it.
    trackEvent(QMPathlogEvent::photoLibraryPermission(
        granted ? QStringLiteral("photo_library_permission_grant") : QStringLiteral("photo_library_permission_deny")));
}
