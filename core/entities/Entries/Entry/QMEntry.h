#pragma once
// A journal entry: identity and save pipeline, dates, body text, media,
// metadata and tags, JSON, activities, drafts, creation and merge. One
// class whose behaviour is split by subject over QMEntry*.cpp (a few
// model extensions live in ModelExtensions/QMEntry*.cpp); each group below
// names the file that implements it. A group that names a header has a
// helper of that name taking the entry, which holds the work and says what
// each operation does; the members there forward to it. Queries over all entries (fetch
// requests, predicates, counts, lookups) are QMEntryQueries
// (QMEntryQueries.h). Every instance operation runs on the queue of the
// entry's context unless its group says otherwise.

#include "qmcoreentities_export.h"
#include "_QMEntry.h"

#include "core/entities/Entries/Entry/QMPasteboardItem.h"
#include "core/entities/Entries/Entry/QMEntryType.h"
#include "core/entities/Journals/QMJournalType.h"
#include "core/entities/Entries/Activities/UserActivity.h"
#include "core/entities/EntryContext/QMEntrySource.h"
#include "core/entities/Entries/Entry/QMEntryAction.h"
#include "core/entities/Entries/Entry/QMEntryCreationOptions.h"
#include "core/entities/Entries/Media/QMEntryMediaMapping.h"
#include "core/model/ManagedObjects/QMJSONPropTable.h"
#include "core/foundation/Types/QMUUID.h"

#include "platform/foundation/QMError.h"
#include "platform/objectstore/context/FetchRequest.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class QFont;

class QMAudio;
class QMCalendar;
class QMEditorRichTextExporter;
class QMEntryActivityAction;
class QMEntryComment;
class QMEntryMetadataFetcher;
class QMEntryReaction;
class QMJournalEntryFile;
class QMParticipant;
class QMPDFAttachment;
class QMPhoto;
class QMPrompt;
class QMRichTextStorage;
class QMTextEmbeddedContent;
class QMVideo;
class QMVisit;
class QMWallClockDate;
class QMWeatherServiceClient;
enum class UserReactionType;

namespace platform {
class MutableAttributedString;
}

class QMCOREENTITIES_EXPORT QMEntry : public _QMEntry {
public:
    // ---- Unstored state, change-key lists, relationship setters, change events — QMEntry.cpp ----

    // Per-object state that is not stored; it lives as long as the object
    // and starts false or empty.
    bool newEntry = false; // just created by the user
    bool locallyMovedToTrash = false; // this process trashed it
    bool overrideFeatureFlagEditability = false;
    bool isEntryRevision = false; // read-only copy of a server revision
    std::optional<QString> cachedCollapsedText; // cleared on fault and snapshot events
    std::optional<QString> previouslySeenChangeIdentifier;

    // The keys that never give an entry a new change identifier (15, in a
    // fixed order), and the keys the owner of a shared journal may always
    // change on other users' entries.
    static const QStringList& updatedPropertiesToIgnore();
    static const QStringList& propertiesAlwaysEditableByOwner();

    // The keys whose change moves modifiedDate.
    static const QStringList& propertiesAffectingModifiedDate();

    // Ends the change event of a save; faults and snapshot changes also drop
    // the caches below.
    void didSave() override;
    void didTurnIntoFault() override;
    void awakeFromSnapshotEvents(unsigned events) override;

    // Values made outside any context are inserted into the entry's
    // context first (see QMManagedObject::setPossiblyDetachedValue).
    void setWeather(QMWeather* value) override;
    void setTemplate(QMTemplate* value) override;
    void setUserActivity(QMUserActivity* value) override;
    void setMusic(QMMusic* value) override;

    // The entry's uuid.
    QString globalIdentifier();

    // Tests over the changes of the current change-processing event (the
    // changes since the previous willSave pass, or since the last save).
    bool currentEventHasTextChanges();
    bool currentEventHasNonTextChanges();
    bool currentEventHasOnlyTextChanges();
    bool currentEventHasJournalChange();
    bool currentEventHasAttachmentChanges();
    QStringList changedKeysForCurrentEvent();

    // ---- Insert and save, change identifiers, feature flags, edit limits — QMEntryLifecycle.cpp ----

    // A new entry has its full identity before any caller code runs: uuid,
    // changeID, creation and modified date (one instant), flags false,
    // empty text, the system zone, this machine's device facts, the default
    // journal of the context and the derived date fields.
    void awakeFromInsert() override;

    // While one lives on a thread, the entries inserted on that thread take
    // the system time zone read when the first one began, not read again
    // for each (every read looks at the zone files): importers make
    // thousands in a row. An entry left without a zone there takes it too.
    // Nested ones share the outermost one's zone. The default journal is
    // looked up once per context while it lives, too.
    class InsertionBatch {
    public:
        InsertionBatch();
        // With the system zone its maker read (work that makes a batch for
        // each of many steps, one zone for them all); nested ones still
        // share the outermost one's.
        explicit InsertionBatch(const QTimeZone& systemTimeZone);
        ~InsertionBatch();
        InsertionBatch(const InsertionBatch&) = delete;
        InsertionBatch& operator=(const InsertionBatch&) = delete;

        // The default journal of `context` for entries made in `batch`.
        static QMJournal* defaultJournalOfBatch(InsertionBatch& batch, platform::ManagedObjectContext& context);
        // The system zone of the batch living on this thread, else the
        // system zone read now.
        static QTimeZone systemTimeZone();
        // The developer test flag's preference as the outermost batch on
        // this thread read it first (each read looks at the preferences
        // file), else as read now.
        static bool devTestFlag();

    private:
        InsertionBatch* m_outer;
        QTimeZone m_systemTimeZone;
        platform::ManagedObjectContext* m_journalContext = nullptr;
        // By identifier: the context may let go of its objects meanwhile.
        platform::ManagedObjectID m_defaultJournal;
        std::optional<bool> m_devTestFlag;
        friend class QMEntry;
    };

    // The save pipeline; a second pass over its own changes changes nothing.
    void willSave() override;

    // A user-visible key changed since the last save, in a context that does
    // not make automated changes, on an editable live entry, and changeID
    // was not set explicitly.
    bool needsChangeIDUpdate();

    // changeID <- a new 36-character upper-case UUID string.
    void updateChangeID();

    // Text, attachments or the restoration journal changed, in a context
    // that does not make automated changes, and modifiedDate was not set
    // explicitly.
    bool needsModifiedDateUpdate();
    void updateModifiedDateIfNeeded();
    void updateModifiedDate();

    bool needsAttachmentOrderingUpdate();

    // Stores the flags string of the entry's content when it differs. A
    // maker of new entries calls it once their content is complete (the
    // importers do): their insertion is still pending then, so setting the
    // flags records no change, and their save finds them current without
    // working them out again.
    void updateFeatureFlags();
    void setFeatureFlagsString(const QString& value) override;

    // Shared entries of other users: true when the entry may not be edited
    // with the current changes (only journal moves are allowed, and only to
    // the owner of the journal).
    bool mustDisallowEdition();
    bool allowsEditableStatusOverride();

    // Calls `callback` once, synchronously, with the localised warning
    // shown before editing an entry made by a newer version.
    void nonEditabilityUserMessage(const std::function<void(const QString&)>& callback);

    // ---- Identity for sync: tombstones, journal moves — QMEntryLifecycleIdentity.cpp ----

    // Remembers the journals for the deletion's tombstone before the delete
    // rules unlink them.
    void prepareForDeletion() override;

    // Records the entry's uuid as deleted for sync (an EntryTombstone in the
    // effective journal) when the entry is saved in the store, its journal
    // is live and visible (or the Trash), tombstones are enabled and not
    // skipped for it, and the context does not make automated changes.
    // `successorUUID`: the identifier that takes over from this one in a
    // journal move; the tombstone carries it as its change identifier (as
    // fresh and unique as any), so the sync can follow the move.
    void createEntryTombstone(const QString& successorUUID = QString());

    // Journal moves: into the Trash (remembering the journal left), back
    // to that journal (same identity), or anywhere else (new identity, the
    // old one covered by a tombstone, no remote state).
    void setJournal(QMJournal* value) override;

    // Gives the entry a new uuid, leaving a tombstone for the old one and
    // rewriting the entry links and references that named it.
    void migrateToNewEntryID();

    // The entry's journal has a sync identifier and the server knows the
    // entry in it.
    bool hasBeenSynced();

    // Gives every entry that shares its uuid with a more recently modified
    // one a new uuid, then saves. Enters the context's queue synchronously;
    // any thread. Fails with the fetch's or the save's error.
    static QMStatus ensureUniqueUUIDsInContext(platform::ManagedObjectContext& context);

    // ---- Dates, time zones and calendar keys — QMEntryDates.cpp ----

    // The section key of pinned entries.
    static const QString& pinnedSectionKey();

    // No effect for an equal date. Otherwise relinks the recorded visit at
    // the new date (when the entry has no source of its own), stores the
    // date and recomputes the derived fields.
    void setCreationDate(const QDateTime& value) override;
    // The same with the visit at the new date already known (null: none),
    // for callers that looked visits up once for many entries.
    void setCreationDateAtVisit(const QDateTime& value, QMVisit* visit);

    // Sets the zone first, then the date.
    void setCreationDate(const QDateTime& value, const QTimeZone& timeZone);
    void setTimeZone(const QTimeZone& value) override;
    void setIsPinned(std::optional<bool> value) override;

    // No effect for the same truth. True moves the date to the start of its
    // day in the entry's zone; any change asks for the weather.
    void setIsAllDay(std::optional<bool> value) override;
    void setLocation(QMLocation* value) override;
    void setLocation(QMLocation* value, bool preservingWallClockTime);
    void setLocation(QMLocation* value, bool preservingWallClockTime, bool preservingTimeZone);
    void setTimeZoneFromLocation(QMLocation* location);

    // normalizedGMTDate, gregorianDay/Month/Year and gregorianSectionKey,
    // written together. Not forced: only when normalizedGMTDate or the time
    // zone is missing. Nothing for a deleted entry.
    void updateDerivedDatePropertiesIfNeeded();
    void updateDerivedDatePropertiesWithForcedUpdate(bool forced);
    void updateDerivedDatePropertiesUsingPrimitiveSetters(bool primitive, bool forced);

    // Era-year-month paths: (era, year, month) in a calendar, and their text
    // "era:yyyy:mm" (e.g. "1:2024:03"). Pure; any thread.
    static QString gregorianSectionKeyForNormalizedGMTDate(const QDateTime& normalizedGMTDate);
    static std::optional<QList<qint64>> indexPathWithEraYearMonthOfDate(
        const QDateTime& date, const QMCalendar& calendar);
    static std::optional<QList<qint64>> indexPathWithEraYearMonthOfDate(const QDateTime& date);

    // A null date means now; the date's wall-clock reading in `timeZone`
    // is taken as the same reading in the system zone.
    static std::optional<QList<qint64>> indexPathWithEraYearMonthOfDate(
        const QDateTime& date, const QTimeZone& timeZone, const QMCalendar& calendar);
    static std::optional<QList<qint64>> indexPathWithEraYearMonthOfDate(
        const QDateTime& date, const QTimeZone& timeZone);
    static std::optional<QString> stringPathWithEraYearMonthIndexPath(const std::optional<QList<qint64>>& path);

    // None (logged) unless the text has exactly three ':'-separated parts.
    static std::optional<QList<qint64>> indexPathWithEraYearMonthStringPath(const QString& stringPath);

    std::optional<QList<qint64>> indexPathWithEraYearMonthOfCreationDate();
    std::optional<QString> stringPathWithEraYearMonthOfCreationDate();
    std::optional<QString> nonGregorianSectionName();

    // The day of month of creationDate in the entry's zone; cached until the
    // date changes.
    std::optional<qint64> dayOfMonthOfCreationDate();

    // ---- Feature flags — QMEntryLifecycle.cpp ----

    // When the flags were last worked out for an entry without attachments:
    // its count of value changes then (valueChangeCount()), the developer
    // flag and its place's label. While the count and the flag stand and the
    // label reads the same, a save need not work them out again.
    struct FeatureFlagsBasis {
        quint64 valueChanges = 0;
        bool devTestFlag = false;
        bool hasLocation = false;
        QString locationUserLabel;
    };
    std::optional<FeatureFlagsBasis> m_featureFlagsBasis;
    // The parent's copy of a child context's new entry holds the values the
    // child's save worked the flags out from.
    void takeDerivedStateOfChild(const platform::ManagedObject& child) override;

    // ---- Body text — QMEntryText.cpp ----
    // The body lives in richTextJSON (the editor's document) and markdownText
    // (search, export, counts, media scans). Every call runs on the queue of
    // the entry's context.

    // Stores `value` unless it equals the current body as JSON. A non-null
    // value also refreshes markdownText with its markdown form when that
    // differs; clearing the JSON leaves markdownText as it is. Refused
    // (logged) while bodyChangeRefusal() holds.
    void setRichTextJSON(const QString& value) override;

    // Stores both forms as given, without conversion; each only when it
    // differs from the stored one (JSON by content, markdown as text). The
    // whole body as another writer made it (a synced record): it replaces
    // even a stored document this version cannot read.
    void setRichTextJSON(const QString& richTextJSON, const QString& markdownText);

    // Clears the collapsed-text cache, stores the text and recounts the
    // checklist items.
    void setMarkdownText(const QString& value) override;

    // Rich text unless the entry has markdown and no JSON.
    bool usingRichText();
    // A stored rich-text document that this version cannot read (one a
    // newer version wrote, or a damaged one): the entry is shown from its
    // markdown, and nothing written here may replace either form.
    bool hasUnreadableRichText();
    // Why the body may not change: while hasUnreadableRichText() holds, any
    // body written here would be built without what the stored document
    // holds. The error (QMEntryBodyErrorDomain, QMEntryBodyUnreadableError)
    // carries the sentence a window or a shortcut tells.
    // Every write of the document (setRichTextJSON(value), the editor's
    // save, the appends, attachments, merges) is refused while there is
    // one; the entry's other values (date, tags, star, place) still change.
    // None when the body may change.
    std::optional<QMError> bodyChangeRefusal();
    bool hasChecklist();

    // Whether the markdown without embedded moments has a character other
    // than white space and line breaks.
    bool hasUserInputText();

    // The markdown without its embedded moments; none without markdown.
    std::optional<QString> entryTextByRemovingEmbeddedMoments();

    // The non-empty paragraphs of the markdown (photos as line breaks),
    // joined by " \n" and trimmed; cached until the text changes.
    QString collapsedEntryText();

    // Characters of the body without embedded objects.
    qsizetype characterCount();
    qsizetype wordCount();
    // wordCount and characterCount of a body given as its stored strings.
    // Any thread.
    static qsizetype wordCountOfBody(const QString& markdown, const QString& richTextJSON, bool richText);
    static qsizetype characterCountOfBody(const QString& markdown, const QString& richTextJSON, bool richText);

    // The first line after leading white space when it is shorter than 100
    // UTF-16 units; none otherwise. An empty text gives the empty title.
    static std::optional<QString> extractTitleFromText(const QString& text);

    // Puts `text` at the start of the body (the document or the markdown);
    // a serializer failure leaves the body unchanged and is logged.
    void prependText(const QString& text);

    // ---- Entry links — QMEntryLinks.cpp ----

    // Calls `handler` with the identifier of every entry link in the body,
    // in text order. An answer of exactly 32 characters replaces the
    // identifier in the body; another answer is refused and logged; none
    // leaves the link.
    void enumerateEmbeddedEntryLinksWithHandler(
        const std::function<std::optional<QString>(const QString& entryID)>& handler);

    // After a save that changed markdownText: one QMEntryReference per
    // distinct linked entry identifier, no more.
    void updateRelatedEntries();

    // "quillmark://view?entryId=<uuid>"; none without uuid.
    std::optional<QString> viewLink();

    // "[<title> <date>](<viewLink>)", the title the first line as plain text
    // (its markdown rendered, or its marks taken off when no parser can run);
    // none without viewLink.
    std::optional<QString> markdownLink();

    // ---- Body updates that keep richTextJSON and markdownText in step — QMEntryBodyUpdates.h ----

    void updateRichTextJSON(QMRichTextStorage& textStorage);
    void updateRichTextJSONWithTextStorage(QMRichTextStorage& textStorage) { updateRichTextJSON(textStorage); }
    void appendText(const QString& text);
    void appendMarkdown(const QString& markdown, bool withTrailingNewline);
    void appendMarkdownOnNewLine(const QString& markdown) { appendMarkdown(markdown, true); }
    void appendRichTextJSON(const QString& json, bool onNewLine);
    void insertTranscriptionText(const QString& text, const std::shared_ptr<const QMTextEmbeddedContent>& below);
    void updateChecklistItemCountsFromMarkdownText();

    // ---- Text values derived from the body — QMEntryBodyText.h ----

    platform::MutableAttributedString attributedEntryTextWithFont(const std::optional<QFont>& font);
    platform::MutableAttributedString attributedEntryText();
    QString plainText();
    QMEditorRichTextExporter richTextExporter();
    QString title();

    // ---- Attachments named in a text — QMEntryBodyUpdatesText.cpp ----

    // `text` with each embedded moment, image, audio, video and PDF replaced
    // by `mapper`'s text for its attachment (null when it resolves to none).
    using QMAttachmentTextMapper = std::function<QString(QMAttachment* attachment)>;
    QString modifyText(const QString& text, const QMAttachmentTextMapper& mapper);

    // ---- Metadata fetching: place, weather and activity — QMEntryMetadata.cpp ----
    // Place, weather and activity are fetched by one QMEntryMetadataFetcher
    // per entry, kept until its queue is empty. Every call runs on the
    // queue of the entry's context, also the fetcher's callbacks.

    // The entry's fetcher, created on first use.
    QMEntryMetadataFetcher* metadataFetcher();
    void fetchReverseGeoLocationAndWeatherForLocation(
        QMLocation* location, const QDateTime& date, bool preserveTimeZone = false);
    void fetchTimezoneForLocation(QMLocation* location);

    // fetchTimezoneForLocation with the entry's place; nothing without one.
    void fetchTimezoneIfPossible();
    void fetchReverseGeoLocationForLocation(QMLocation* location);
    void fetchUserActivity();

    // False without a fetcher; asking creates none.
    bool isLocationFetchUnderway();
    bool isWeatherFetchUnderway();
    bool isUserActivityFetchUnderway();

    // Cancels a location fetch in flight, then sets the place; no place
    // also clears the weather.
    void cancelFetchAndSetLocation(QMLocation* location, bool preservingWallClockTime = true);
    void cancelFetchAndSetWeather(QMWeather* weather);
    void cancelFetchAndSetUserActivity(QMUserActivity* userActivity);

    // Runs `block` once fetching is over: at once without a fetcher.
    void addFetchingDoneCompletionBlock(std::function<void()> block);

    // The fetcher's callback; a stale fetcher is ignored.
    void fetchingIsDone(QMEntryMetadataFetcher* fetcher);

    // With the fetcher's queue empty: releases it and runs the waiting
    // blocks once, in order.
    void checkForMetadataFetchingDone();

    // The user's choice of place (or none), then time zone and weather,
    // then a save (a failure is logged).
    void resetLocation(QMLocation* location);

    // Date and place from the attachment, an activity fetch, then a save
    // whose failure is ignored.
    void updateDateTimeWithAttachment(QMAttachment* attachment);

    // Starts a weather lookup for the entry's place and date when there is
    // a place and no weather yet; returns at once.
    void fetchWeatherIfPossible();

    // ---- Weather and current place through the metadata fetcher — ModelExtensions/QMEntryMetadataFetches.cpp ----
    // Weather for the entry's own place and date, and the current place and
    // weather of a new entry, through the entry's metadata fetcher (which
    // stores what it finds and saves). A failed lookup keeps the weather the
    // entry already has.

    // Starts the weather lookup and returns at once; `completion` (when
    // given) runs exactly once afterwards, on any thread, with none or the
    // error (QMEntryWeatherOperationErrorDomain, or the service's error).
    // No client: the weather manager picks one for the date. An all-day
    // entry asks for 14:00 of its day in its own time zone.
    void fetchWeatherIfPossible(const std::shared_ptr<QMWeatherServiceClient>& serviceClient,
        std::function<void(const std::optional<QMError>& error)> completion);

    // Asks the fetcher for the device's current place and the weather there;
    // the entry keeps its wall-clock time when it takes the place's zone
    // (unless `preservingWallClockTime` is false). `callback` runs after.
    void fetchCurrentLocationAndWeather(const QDateTime& date, std::function<void()> callback);
    void fetchCurrentLocationAndWeather(
        const QDateTime& date, bool preservingWallClockTime, std::function<void()> callback);

    // ---- Date, place and weather from an attachment — QMEntryAttachmentsMetadata.cpp ----

    // Date and time zone from the attachment at once; then its place (or,
    // without one, the current place of a recent entry that has none) and
    // the weather for its date and place, stored later on the context's
    // queue. A failed weather lookup, or an attachment without date or
    // place, keeps the entry's weather.
    void updateMetdataWithAttachment(QMAttachment* attachment);

    // ---- Tags and hashtags — QMEntryTags.h ----

    QList<QMTag*> orderedTags();
    QStringList tagNames();
    void addTagsWithTagNames(const QStringList& names);
    QSet<QString> hashtagsSet();
    QSet<QString> ensureHashtags() { return ensureHashtagsWithStartingHashtags({}); }
    QSet<QString> ensureHashtagsWithStartingHashtags(const QSet<QString>& startingHashtags);

    // ---- Source and copies — QMEntryMetadataTags.cpp ----

    // None when sourceString is empty.
    std::optional<QMEntrySource> source();
    void setSource(const std::optional<QMEntrySource>& source);

    // A new entry in the same context with a new uuid, the same journal and
    // tags, copies of the media under new identifiers named by its text, and
    // its own place, weather, music and activity.
    QMEntry* deepCopy();

    // The values of a legacy entry file.
    void applyValuesFromEntryFile(const QMJournalEntryFile& file);

    // ---- Embedded media and attachment kinds — QMEntryMedia.cpp ----
    // Media are attachments of the entry, shown in the body as moment URLs
    // (markdown image links or document embeds). Every call runs on the
    // queue of the entry's context.

    // The embeds of the body and the attachments they name —
    // QMEntryEmbeddedMedia.h.
    QList<QMAttachment*> embeddedAttachments();
    QStringList embeddedAttachmentIDs();
    QList<QMPhoto*> embeddedPhotos();
    QList<QMAudio*> embeddedAudios();
    QStringList embeddedAudioIDs();
    QStringList embeddedPhotoIDs();
    bool startsWithPhoto();
    void updateAttachmentOrdering();
    void attachAllEmbeddedAttachments();
    void removeAllNonEmbeddedAttachments();
    void removeAndAttachEmbeddedObjectsAsNeeded();

    // The attachments by kind — QMEntryMediaKinds.h.
    QMAttachment* attachmentWithIdentifier(const QString& identifier);
    QSet<QMPhoto*> photos();
    QSet<QMAudio*> audios();
    QSet<QMVideo*> videos();
    QSet<QMPDFAttachment*> pdfAttachments();
    void setPhotos(const QSet<QMPhoto*>& photos);
    void setAudios(const QSet<QMAudio*>& audios);
    void setVideos(const QSet<QMVideo*>& videos);
    void setPdfAttachments(const QSet<QMPDFAttachment*>& pdfAttachments);
    bool hasPhotos();
    bool hasVideosOrPhotos();
    bool hasVisualMedia();
    qsizetype videosAndPhotosCount();
    qsizetype visualMediaCount();
    QList<QMPhoto*> orderedPhotos();
    QList<QMVideo*> orderedVideos();
    QList<QMAttachment*> orderedVideosAndPhotos();
    QList<QMAttachment*> orderedVisualMediaAttachments();
    QMPhoto* firstPhoto();
    QMVideo* firstVideo();
    void embedAllNonEmbeddedAttachmentsInText() { embedAllNonEmbeddedAttachmentsInTextAtEnd(true); }

    // ---- Rewriting media embeds in the body — QMEntryMediaMapping.h ----

    void embedAllNonEmbeddedAttachmentsInTextAtEnd(bool atEnd);
    using QMAttachmentMapper = QMEntryMediaMapping::AttachmentMapper;
    QString modifyText(const std::optional<QString>& text, const QStringList& types, const QMAttachmentMapper& mapper);
    QString modifyTextByMappingEmbeddedAttachments(
        const std::optional<QString>& text, const QMAttachmentMapper& mapper);
    QString modifyTextByMappingEmbeddedPhotos(const std::optional<QString>& text, const QMAttachmentMapper& mapper);
    QString modifyTextByMappingEmbeddedAudios(const std::optional<QString>& text, const QMAttachmentMapper& mapper);
    QString entryTextByMappingEmbeddedPhotos(const QMAttachmentMapper& mapper);
    QString entryTextByMappingEmbeddedMoments(const QMAttachmentMapper& mapper);
    void regenerateIdentifiersForEmbeddedContent();
    void regenerateIdentifiersForEmbeddedContentFromRichTextJSON();

    // ---- Attachments as a whole: order, append, remove, replace — QMEntryAttachments.h ----

    QList<QMAttachment*> attachmentsArray();
    QList<QMAttachment*> orderedAttachments();
    QList<QMAttachment*> orderedAttachmentsWithFavoritePriority();
    bool appendAttachments(const QList<QMAttachment*>& attachments);
    bool appendAudios(const QList<QMAudio*>& audios);
    void removeAttachment(QMAttachment* attachment);
    void replaceAttachment(QMAttachment* oldAttachment, QMAttachment* newAttachment);

    // ---- The entry next to this one in date order — QMEntryQueriesDateOrder.cpp ----
    // Queries over all entries are QMEntryQueries (QMEntryQueries.h).

    // The one entry right after (or before) this one in date order among
    // those matching `filterPredicate`, fetched in the entry's context
    // (QMEntryQueries::fetchRequestForEntryAdjacentToEntry); null for none
    // or a failure.
    QMEntry* adjacentEntryWithFilterPredicate(const std::optional<platform::Predicate>& filterPredicate, bool after);

    // ---- Entries made from a legacy file or a visit — QMEntryQueriesLookups.cpp ----

    // A new entry of `journal`'s context filled from a legacy entry file;
    // null without a journal context.
    static QMEntry* entryFromEntryFile(const QMJournalEntryFile& entryFile, QMJournal* inJournal);

    // A new, unsaved entry in the default journal for a visit: its place,
    // the place's zone and the arrival date; the weather is asked for.
    static QMEntry* createEntryWithVisit(QMVisit* visit, platform::ManagedObjectContext& context);

    // ---- The JSON form and values by key — QMEntryJSONProperties.h ----

    QMJSONProps jsonProps() const override;
    QVariant valueForUndefinedKey(const QString& key) override;
    void setValue(const QVariant& value, const QString& key) override;

    // ---- Values read off the stored ones — QMEntryDerivedValues.h ----

    std::optional<QMWallClockDate> wallClockDate();
    QDateTime sortingDate();
    QString description();

    // ---- What observers of the entry watch — QMEntryObservableData.h ----

    static QSet<QString> keyPathsForValuesAffectingHasPhotos();
    static QSet<QString> keyPathsForValuesAffectingObservableData();
    QVariantMap observableData();

    // ---- The names of the older model — QMEntryOldModelNames.h ----

    bool hasPhoto();
    QDateTime photoModified();
    QString entryText();
    std::optional<qint64> stepCount();
    QString activity();
    qint32 stepCountValue();
    std::optional<bool> ignoreStepCount();
    bool ignoreStepCountValue();

    // ---- Counts over a body text — QMEntryBodyText.h ----

    static quint64 wordCountAfterRemovingEmbeddedMomentsForString(const QString& string);
    static quint64 characterCountAfterRemovingEmbeddedMomentsForString(const QString& string);
    static QString entryTextAfterRemovingEmbeddedPhotosFromString(const QString& string);

    // ---- User activities and the pasteboard — QMEntryPasteboard.cpp ----

    // Activities for handing off viewing, editing and the info panel.
    static bool canHandleActivity(const platform::UserActivity& activity);

    // What an activity asks for; none for another type or when no entry it
    // names exists in `context`.
    static std::shared_ptr<QMEntryActivityAction> actionForActivity(
        const platform::UserActivity& activity, platform::ManagedObjectContext& context);
    static platform::UserActivity activityForViewingWithEntries(const QList<QMEntry*>& entries);
    static void updateActivity(platform::UserActivity& activity, const QList<QMEntry*>& forViewingEntries);

    // Editing and viewing activities are updated for this entry; others are
    // left alone.
    void updateActivity(platform::UserActivity& activity);
    std::optional<platform::UserActivity> activityForEditing();

    // None without uuid or for a deleted entry.
    std::optional<platform::UserActivity> activityForShowingMetadata();
    void updateEditingActivity(platform::UserActivity& activity);
    static QMEntry* entryForEditingActivityInfo(
        const std::optional<QVariantMap>& userInfo, platform::ManagedObjectContext& context);

    // In the order of the identifiers, skipping those not found; none when
    // nothing is found.
    static std::optional<QList<QMEntry*>> entriesForViewingActivityInfo(
        const std::optional<QVariantMap>& userInfo, platform::ManagedObjectContext& context);

    // The pasteboard form: an archive of the entry's object URI plus text.
    static QStringList readableTypesForPasteboardItems();

    // The live entry of `context` an item (possibly from another process)
    // names; null for a damaged archive, a URI of another store or of no
    // entry.
    static QMEntry* entryFromPasteboardItem(const QMPasteboardItem& item, platform::ManagedObjectContext& context);
    QMPasteboardItem pasteboardItem();

    // ---- Drafts and prompt entries — QMEntryDrafts.h ----

    void updateIsDraftValue(bool newValue);
    static void setAllDraftEntriesAsPublished();
    static QMEntry* entryFromPrompt(
        class QMPrompt* prompt, QMJournal* journal, platform::ManagedObjectContext& context);

    // ---- Creating an entry in one step — QMEntryCreation.cpp ----
    // Creation and merge save the context they work in; call on its queue
    // (the main context on the main queue).

    // How create() is asked, and why it made no entry (QMEntryCreationOptions.h).
    using TemplateOption = QMEntryTemplateOption;
    using Content = QMEntryContent;
    using UserActivityOption = QMEntryUserActivityOption;
    using EntryCreationError = QMEntryCreationError;

    // Inserts an entry into `context` in `journal` (null: the context's
    // default journal, or none when it has none), gives it its body, starts
    // the capture of the current place and weather without waiting for it,
    // attaches the activity (none: no activity; a specific one has the step
    // count -1), adds tags for the hashtags of its text and saves the
    // context. A template option that names no template fails with
    // noTemplateForOption; the inserted entry is then deleted from the
    // context again and nothing is saved. A failed save rolls the whole
    // context back (every unsaved change of it is lost) and answers the
    // store's error unchanged.
    static QMResult<QMEntry*> create(platform::ManagedObjectContext& context, QMJournal* journal,
        const Content& content, const std::optional<UserActivityOption>& activityOption);

    // ---- Merging entries — QMEntryMerge.cpp ----

    // Merges `entries` (all of one context) into a new entry: a deep copy of
    // the earliest (by creationDate, undated counts as now; ties keep the
    // list order) followed by the bodies of the others in date order, each
    // on a new line, with their attachments and the union of all tags; the
    // embedded identifiers are renewed. Every given entry is deleted, then
    // the context is saved when it has changes. A failed save rolls the
    // context back and answers the save's error. Null for an empty list, and
    // null with nothing changed when the earliest entry is in no context. An
    // entry whose body may not change (bodyChangeRefusal()) answers that
    // refusal with nothing changed: its body could be neither copied nor
    // appended, and the merge deletes the sources.
    static QMResult<QMEntry*> mergeEntries(const QList<QMEntry*>& entries);

    // tags <- tags ∪ `tags`. Does not save.
    void appendTags(const QList<QMTag*>& tags);
    void appendTagsWith(const QList<QMTag*>& tags) { appendTags(tags); }

    // ---- Trash and restore — ModelExtensions/QMEntryTrash.cpp ----
    // Journal moves of one entry. None of them saves; call on the queue of
    // the entry's context.

    // restorationJournal when set (the entry sits in the Trash), else
    // journal.
    QMJournal* effectiveJournal();

    // The entry has a journal and it is the Trash journal.
    bool inTrashJournal();

    // Moves the entry into the context's Trash journal (created when the
    // store has none), remembering the journal it left and keeping its
    // identity. False when the entry has no context.
    bool moveToTrash();

    // Moves the entry back into the journal it left for the Trash, keeping
    // its identity. False when there is no such journal (none, or the Trash
    // itself).
    bool restoreFromTrash();

    // Assigns the journal; outside the Trash moves a saved entry takes a
    // new identity and drops its sync record.
    void moveToJournal(QMJournal* journal);

    // A deep copy of the entry (new identity) assigned to `journal`; the
    // entry itself is unchanged.
    void copyToJournal(QMJournal* journal);

    // ---- State and permissions — QMEntryStateValues.h ----

    std::optional<QMJournalType> journalType();
    bool creatorIsCurrentUser();
    QMParticipant* creatorParticipant();
    bool isSharedUnOwnedEntry();
    QMEntryReaction* reactionByCurrentUser();
    std::optional<QList<QMEntryComment*>> commentsByCreationDate();
    bool isReadOnly();
    bool hasUnknownFeatureFlags();
    bool isActionAllowed(QMEntryAction action);
    bool isEmpty();
    bool isNewEmptyDraft();
    std::optional<QMEntryType> type();
    void setType(const std::optional<QMEntryType>& type);
    bool isWelcomeEntry();
    bool isUnread();
    bool hasNecessaryInformationForWeatherUpdate();
    bool checkIfEntryHasSavedTemplate(QMEntry* entry);
    QList<QMVisit*> overlappingVisits();
    bool shouldUpdateLastModifiedDeviceDetails();
    void updateLastModifiedDeviceDetails();

    // ---- Marking read — core/sync/Sync/Sharing/QMEntryReadMarking.cpp ----

    // Leaves a deletion marker for sync and clears unreadMarkerID; false
    // (and nothing changed) when the entry was read. Does not save. Call on
    // the queue of the entry's context.
    bool markAsRead();

    // ---- Display values — ModelExtensions/QMEntryDisplayValues.cpp ----
    // Read-only values for lists and menus; call on the queue of the
    // entry's context.

    // The creation time of day, hours and minutes in the short time style of
    // the locale current at first use ("9:41 AM", "09:41"), in the entry's
    // zone (the system zone when it has none; now when it has no date); none
    // unless the journal sorts by entry date.
    std::optional<QString> displayCreatedTime();

    // "Just Now" under a minute (or in the future), else the spelled-out
    // relative time capitalised word by word; none unless the journal sorts
    // by edit date.
    std::optional<QString> displayRelativeEditTime();
    // The same as of `now` (UTC).
    std::optional<QString> displayRelativeEditTime(const QDateTime& now);

    // One kind per reaction whose name is known, duplicates kept.
    QList<UserReactionType> reactionsTypes();

    // The effective journal exists and belongs to the current user.
    bool isInJournalOwnedByCurrentUser();

    // Only for entries in the Trash: the writer, or the owner of the
    // journal the entry came from.
    bool isDeleteOrRestoreAllowed();

private:
    // ---- Change events and tombstones — QMEntry.cpp, QMEntryLifecycleIdentity.cpp ----

    // The values as the previous willSave pass left them; the current event
    // is what changed since. Taken without copying (every entry of an
    // import's save passes here), compared only when asked. Cleared by a
    // save. Held apart: a fault of every listed entry would carry its room.
    std::unique_ptr<platform::ManagedObject::ValuesSnapshot> m_eventBaseline;
    // The uuid a tombstone was recorded for since the last save: willSave
    // runs again on deleted objects, and each abandoned uuid gets one.
    QString m_tombstonedUUID;
    QMJournal* m_journalAtDeletion = nullptr;
    QMJournal* m_restorationJournalAtDeletion = nullptr;
    QMJournal* journalForTombstone();
    QMJournal* effectiveJournalForTombstone();

    // ---- Body text — QMEntryText.cpp ----

    // The last stored JSON seen to decode: the guard of every body write
    // asks whether the stored one decodes, and a body just written (or
    // already asked about) needs no second decoding.
    QString m_readableJSON;
    // Logs and answers true when a body write named `operation` must be
    // refused.
    bool refusesBodyChange(const char* operation);
    // The editor's save writes the stored JSON directly and records it.
    friend class QMEntryBodyUpdates;
    // Appending attachments writes the body and is refused with it.
    friend class QMEntryAttachments;
    // Values set by key fall back to the generated class's and drop the
    // cached day of month.
    friend class QMEntryJSONProperties;

    // ---- Dates — QMEntryDates.cpp ----

    std::optional<qint64> m_cachedDayOfMonth;

    // ---- Metadata fetching — QMEntryMetadata.cpp ----

    std::shared_ptr<QMEntryMetadataFetcher> m_metadataFetcher;
    std::optional<QList<std::function<void()>>> m_fetchingDoneBlocks;

protected:
    // A discarded new entry asks for nothing more: its fetcher (with the
    // queue of its place and weather work) and its change bookkeeping go.
    void didReleaseValues() override;
};

Q_DECLARE_METATYPE(QMEntry::EntryCreationError)

// The error domain of QMEntry::EntryCreationError.
inline const QMErrorDomainOf<QMEntry::EntryCreationError::Kind> QMEntryCreationErrorDomain
    = QStringLiteral("QMEntry.EntryCreationError");

// The error domain of QMEntry::bodyChangeRefusal(), and its one code: the
// stored document is one this version cannot read.
enum QMEntryBodyErrorCode : int;
inline const QMErrorDomainOf<QMEntryBodyErrorCode> QMEntryBodyErrorDomain = QStringLiteral("QMEntry.BodyError");
enum QMEntryBodyErrorCode : int {
    QMEntryBodyUnreadableError = 1,
};

// The entry identifier of a legacy entry identifier: a UUID (dashed, or 32
// digits) keeps its value; any other text maps to the UUID of its UTF-8
// MD5 digest. None for a null identifier. — QMEntryQueriesLookups.cpp
QMCOREENTITIES_EXPORT std::optional<QMUUID> QMConvertLegacyIDToEntryUUID(const QString& identifier);

// The earliest and latest representable dates (0001-01-01 and 4001-01-01,
// UTC): date bounds that mean "no bound". — QMEntryPredicates.cpp
QMCOREENTITIES_EXPORT QDateTime QMDistantPast();
QMCOREENTITIES_EXPORT QDateTime QMDistantFuture();
