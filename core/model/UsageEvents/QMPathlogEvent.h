#pragma once
// The event record the analytics front end builds and sends, and the
// dictionary builders that assemble event properties.

#include "qmcoremodel_export.h"
#include <QMap>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>
#include <utility>
#include <vector>

class QMEntry;
class QMJournal;
enum class QMAccountCredentialType;
enum class QMAttachmentSource : int;
enum class QMEntryInitialContent;
enum class QMFilterType;
enum class QMJournalView;
enum class QMOperationType;
enum class QMSessionType;

// The catalogue's events (Analytics/QMPathlogEventBuilders.cpp). Every property value
// is text: whole numbers in decimal without grouping, flags "true"/"false".
// Journal names go out only as their "journal_name_sha256" keyed hash.
struct QMCOREMODEL_EXPORT QMPathlogEvent {
    QString name;
    // Absent when the event has no properties.
    std::optional<QMap<QString, QString>> properties;

    bool operator==(const QMPathlogEvent&) const = default;

    static QMPathlogEvent accountCreated(QMAccountCredentialType credentialType, const QString& eventOrigin);
    static QMPathlogEvent userSignedIn(QMAccountCredentialType credentialType, const QString& origin);
    // `attachmentType` is a kind name ("image", "video", "audio", "pdf",
    // "drawing"); the total is added only when given.
    static QMPathlogEvent attachmentAdded(
        const QString& attachmentType, QMAttachmentSource attachmentSource, std::optional<qint64> attachmentCount);
    static QMPathlogEvent attachmentDeleted(const QString& attachmentType);
    static QMPathlogEvent entryCreated(const QString& eventOrigin, QMEntry* entry,
        QMEntryInitialContent initialContentType, qint64 totalEntryCount, qint64 totalJournalCount,
        qint64 totalAttachmentCount, qint64 totalTemplatesAppliedCount);
    struct EditTotals {
        qint64 entryCount = 0, journalCount = 0, templateEntryCount = 0, templateCount = 0;
        qint64 imageCount = 0, videoCount = 0, audioCount = 0;
    };
    struct AddedDuringEdit {
        qint64 attachments = 0, images = 0, videos = 0, audios = 0;
    };
    static QMPathlogEvent entryFinishedEditing(qint64 entryLength, qint64 attachmentCount, qint64 duration,
        const std::optional<QString>& journalName, const EditTotals& totals, const AddedDuringEdit& added);
    static QMPathlogEvent templateApplied(qint64 entriesWithTemplatesCount, qint64 templateCount,
        std::optional<qint64> markdownCharacterCount, const std::optional<QString>& templateID,
        const std::optional<QString>& galleryTemplateID);
    static QMPathlogEvent templateAdded(qint64 templateCount, const std::optional<QString>& templateID,
        const std::optional<QString>& templateGalleryID);
    static QMPathlogEvent firstLaunch();
    static QMPathlogEvent journalCreated(QMJournal* journal, qint64 journalCount);
    static QMPathlogEvent journalSelected(bool isAllEntries, QMJournal* journal);
    static QMPathlogEvent filterApplied(QMFilterType type);
    static QMPathlogEvent journalViewSelected(QMJournalView view);
    struct StoreTotals {
        qint64 entryCount = 0, journalCount = 0, attachmentCount = 0, templatesAppliedCount = 0, templateCount = 0;
        qint64 imageCount = 0, videoCount = 0, audioCount = 0;
    };
    static QMPathlogEvent sessionStarted(
        QMSessionType sessionType, qint64 sessionCount, const StoreTotals& totals, bool signedIn, int localHour);
    struct SessionCounts {
        qint64 entries = 0, journals = 0, templates = 0, attachments = 0, images = 0, videos = 0, audios = 0;
    };
    static QMPathlogEvent sessionEnded(
        double duration, const StoreTotals& totals, const SessionCounts& added, int localHour);
    static QMPathlogEvent attachmentImport(const QString& momentType, bool success);
    static QMPathlogEvent attachmentUpload(const QString& momentType, bool success);
    static QMPathlogEvent attachmentDownload(int mediaType, bool success);
    static QMPathlogEvent entryUpload(bool success);
    static QMPathlogEvent screenViewed(const QString& screenName, const std::optional<QString>& secondaryIdentifier);
    static QMPathlogEvent serviceConnected(const QString& serviceName);
    static QMPathlogEvent buttonTapped(const QString& identifier, const std::optional<QString>& secondaryIdentifier);
    static QMPathlogEvent textFieldEdited(const QString& identifier);
    static QMPathlogEvent intentRun(const QString& identifier);
    static QMPathlogEvent mediaPickerAbandoned(const QString& buttonIdentifier);
    // "mac_" and `suffix`, no properties.
    static QMPathlogEvent photoLibraryPermission(const QString& suffix);
    static QMPathlogEvent entryComment(QMOperationType operationType);
    static QMPathlogEvent entryCommentReaction(QMOperationType operationType);
    static QMPathlogEvent entryCommentsNotificationsSettings(bool disabled);

    // The keyed hash of a journal name as it appears in events (the empty
    // name for no journal).
    static QString journalNameHash(const std::optional<QString>& name);
    // The hour of now, 0…23, local time.
    static int currentLocalHour();
};

// A key and a value that may be absent (an invalid QVariant).
using QMDictionaryPair = std::pair<QString, QVariant>;

// A dictionary of every pair, in list order, whose value is present; later
// keys replace earlier ones. `_mdictof` is the same for callers that go on
// changing the result.
QMCOREMODEL_EXPORT QVariantMap _dictof(const std::vector<QMDictionaryPair>& pairs);
QMCOREMODEL_EXPORT QVariantMap _mdictof(const std::vector<QMDictionaryPair>& pairs);
