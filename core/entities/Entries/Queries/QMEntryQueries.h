#pragma once
// Queries over all entries: fetch requests in date order, predicates,
// counts, year and device lists, and lookups by identifier. The predicate
// and request builders are pure and may run on any thread; the others say
// which queue they need. Each group names the file that implements it.

#include "qmcoreentities_export.h"
#include "core/foundation/Dates/QMCalendar.h"
#include "core/foundation/Scheduling/QMClock.h"

#include "platform/foundation/QMError.h"
#include "platform/objectstore/context/FetchRequest.h"
#include "platform/objectstore/value/ManagedObjectID.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <utility>

class QMCreationDeviceObject;
class QMEntry;
class QMJournal;
class QMLocation;
class QMParticipant;
class QMTag;
class QMWallClockDate;

namespace platform {
class ManagedObjectContext;
}

class QMCOREENTITIES_EXPORT QMEntryQueries {
public:
    QMEntryQueries() = delete;

    // ---- Date-ordered requests, year and device lists — QMEntryQueriesDateOrder.cpp ----
    // Date order is normalizedGMTDate (local wall-clock time) with uuid as
    // the tie-break. The builders are pure; the lists run synchronously on
    // the given context's queue and answer an empty value when a fetch fails.

    // A year of a calendar: Gregorian keys carry only the year, keys of
    // other calendars also the era.
    struct YearKey {
        std::optional<int> era;
        int year = 0;
        auto operator<=>(const YearKey&) const = default;
    };
    using YearCounts = QMap<YearKey, qint64>;

    // "Entry" with `predicate`, no order.
    static platform::FetchRequest fetchRequestWithPredicate(const std::optional<platform::Predicate>& predicate);

    // Sorted by normalizedGMTDate (descending when newestFirst), then uuid
    // the other way; the AND of `predicates` (none for an empty list).
    static platform::FetchRequest fetchRequestWithPredicates(
        const QList<platform::Predicate>& predicates, bool newestFirst);
    static platform::FetchRequest fetchRequestWithPredicate(
        const std::optional<platform::Predicate>& predicate, bool newestFirst);

    // Unless includeTrashed, entries of the Trash journal are left out.
    static platform::FetchRequest fetchRequestWithPredicate(
        const std::optional<platform::Predicate>& predicate, bool newestFirst, bool includeTrashed);

    // The one entry right after (or before) `entry` in date order, among
    // those matching `filterPredicate`.
    static platform::FetchRequest fetchRequestForEntryAdjacentToEntry(
        QMEntry* entry, const std::optional<platform::Predicate>& filterPredicate, bool after);

    // The latest entry of a visible journal dated before `date`'s wall-clock
    // reading (read at GMT), matching `predicate` when given.
    static platform::FetchRequest fetchRequestForEntryBeforeDayOfDate(
        const QMWallClockDate& date, const std::optional<platform::Predicate>& predicate);

    // Years holding entries, with their counts. In the Gregorian calendar
    // from one grouped fetch; in any other calendar by a walk backwards from
    // the current year (always listed, with 0 when empty) through the years
    // holding entries of visible journals. `calendar` defaults to the
    // user's current calendar.
    static YearCounts uniqueYearsInContext(platform::ManagedObjectContext& context);
    static YearCounts uniqueYearsInJournal(QMJournal* journal, platform::ManagedObjectContext& context);
    static YearCounts uniqueYearsMatchingPredicate(const std::optional<platform::Predicate>& predicate,
        platform::ManagedObjectContext& context, const QMCalendar& calendar = QMCalendar::current());
    static YearCounts uniqueGregorianYearsMatchingPredicate(
        const std::optional<platform::Predicate>& predicate, platform::ManagedObjectContext& context);
    static YearCounts uniqueNonGregorianYearsMatchingPredicate(const std::optional<platform::Predicate>& predicate,
        platform::ManagedObjectContext& context, const QMCalendar& calendar = QMCalendar::current(),
        const QDateTime& now = QMClock::currentDateUtc());

    // The start of the year (in `calendar`'s system, read at GMT) that holds
    // `date`'s wall-clock reading, and the number of entries matching
    // `predicate` dated in that year (0 when counting fails).
    static std::pair<QMWallClockDate, qint64> startOfYearAndEntryCountFromDate(const QMWallClockDate& date,
        const std::optional<platform::Predicate>& predicate, platform::ManagedObjectContext& context,
        const QMCalendar& calendar = QMCalendar::current());

    // The devices the current user created entries on (of `journal` when
    // given), with counts; entries without device facts are left out.
    static QList<QMCreationDeviceObject> uniqueCreationDevicesInContext(platform::ManagedObjectContext& context);
    static QList<QMCreationDeviceObject> uniqueCreationDevicesInJournal(
        QMJournal* journal, platform::ManagedObjectContext& context);

    // ---- Predicates — QMEntryPredicates.cpp ----
    // The predicate builders are pure and may run on any thread. Journals
    // given as "none" (std::nullopt) mean no journal restriction; an empty
    // list selects nothing where a journal restriction applies.

    static platform::Predicate predicateForEntriesInVisibleJournal();
    static platform::Predicate predicateForEntriesThatShouldShowInOnThisDay();
    static platform::Predicate predicateForEntriesThatShouldShowInTodayView();

    // None: the visible journals; empty: FALSE; else journal IN journals.
    // Objects always enter predicates by their identifiers, so the flag
    // changes nothing here.
    static platform::Predicate predicateForInAnyJournal(
        const std::optional<QList<QMJournal*>>& journals, bool useObjectIDsInPredicate);
    static platform::Predicate predicateForInAnyJournal(const std::optional<QList<QMJournal*>>& journals);
    static platform::Predicate predicateForEntriesInJournals(const std::optional<QList<QMJournal*>>& journals);

    // The same Gregorian day and month (in the system zone) in any year, in
    // visible journals included in on-this-day.
    static platform::Predicate predicateForOnGregorianDayOfDate(const QDateTime& date);

    // The same Gregorian day (system zone), in visible journals.
    static platform::Predicate predicateForInSameDayAsDate(const QDateTime& date);

    // start <= date < end; an invalid start or the distant past, an invalid
    // end or the distant future, leaves that bound out.
    static platform::Predicate predicateForCreationDateBetweenStartDate(
        const QDateTime& startDate, const QDateTime& endDate);
    static platform::Predicate predicateForNormalizedDateBetweenStartDate(
        const QDateTime& startDate, const QDateTime& endDate);
    static platform::Predicate predicateForEntriesInJournals(
        const std::optional<QList<QMJournal*>>& journals, const QDateTime& startDate, const QDateTime& endDate);
    static platform::Predicate predicateForEntriesInJournals(
        const std::optional<QList<QMJournal*>>& journals, const QList<QMLocation*>& withLocations);
    static platform::Predicate predicateForIsStarred();
    static platform::Predicate predicateForIsPublished();

    // Created by any of the participants; FALSE for none.
    static platform::Predicate predicateForCreatedByParticipantInSet(const QList<QMParticipant*>& participants);
    static platform::Predicate predicateForHasAnyTagInSet(const QList<QMTag*>& tags);

    // TRUE for no tags.
    static platform::Predicate predicateForHasAllTagsInSet(const QList<QMTag*>& tags);
    static platform::Predicate predicateForHasNoneTags(const QList<QMTag*>& tags);
    static platform::Predicate predicateForTaglessEntriesInJournals(const std::optional<QList<QMJournal*>>& journals);
    static platform::Predicate predicateForIncludesTagName(
        const QString& tagName, const std::optional<QList<QMJournal*>>& inJournals);
    static platform::Predicate predicateForHasWeatherCodes(
        const QStringList& weatherCodes, const std::optional<QList<QMJournal*>>& inJournals);
    static platform::Predicate predicateForHasCreationDevice(
        const QString& creationDevice, const std::optional<QList<QMJournal*>>& inJournals);
    static platform::Predicate predicateForHasNoCreationDevice();
    static platform::Predicate predicateForFromIFTTT();
    static platform::Predicate predicateForExcludedEntries(const QList<QMEntry*>& entries);
    static platform::Predicate predicateForEntriesInSet(const QList<QMEntry*>& entries);
    static platform::Predicate predicateForEntriesInSet(const QList<platform::ManagedObjectID>& entryIDs);
    static platform::Predicate predicateForHasLocality(const QString& localityName);
    static platform::Predicate predicateForHasAnyLocation(const QList<QMLocation*>& locations);
    static platform::Predicate predicateForLocation(QMLocation* location);
    static platform::Predicate predicateForHasLocation();
    static platform::Predicate predicateForHasNoLocation();
    static platform::Predicate predicateForHasNoWeather();
    static platform::Predicate predicateForHasChecklist();
    static platform::Predicate predicateForHasNoActivity();
    static platform::Predicate predicateForActivityName(const QString& activityName);
    static platform::Predicate predicateForHasMusic();

    // At least one attachment of the concrete entity `entityName`.
    static platform::Predicate predicateForHasAttachmentsWith(const QString& entityName);
    static platform::Predicate predicateForHasPhotos();
    static platform::Predicate predicateForHasAudio();
    static platform::Predicate predicateForHasVideo();
    static platform::Predicate predicateForHasPDF();
    static platform::Predicate predicateForHasTemplate();
    static platform::Predicate predicateForHasAssociatedTemplate(const QString& templateUUID);
    static platform::Predicate predicateForHasDailyPrompt();
    static platform::Predicate predicateForHasPromptWithPromptId(const QString& promptID);

    // The entry `uuid` of the journal with `syncJournalID`, also after it
    // moved to the Trash from that journal.
    static platform::Predicate predicateForUUID(const QString& uuid, const QString& syncJournalID);
    // The same for any of `uuids`.
    static platform::Predicate predicateForUUIDs(const QStringList& uuids, const QString& syncJournalID);

    // ---- Predicates of the core services — QMEntryServicePredicates.cpp ----
    // Pure; any thread.

    // filter 1: entries of personal journals; 2: of shared journals; any
    // other value: every entry.
    static platform::Predicate predicateForEntriesInSharedJournals(qint64 sharedJournalsFilter);

    // Written by `creatorUserID` (per the entry's sync record) and, with a
    // journal sync identifier, in that journal.
    static platform::Predicate predicateForEntries(
        const QString& creatorUserID, const std::optional<QString>& inJournalWithSyncID);

    // Written by `userId`, or with a sync record that names no creator; none
    // without a user identifier.
    static std::optional<platform::Predicate> predicateForEntriesCreatedBy(const std::optional<QString>& userId);

    // Entries made from a template that are not in the Trash journal.
    static platform::Predicate predicateForTemplateEntriesNotInTrash();

    // ---- Counts and lookups by identifier — QMEntryQueriesLookups.cpp ----

    // Counts answer 0 when counting fails (logged). All but
    // countOfEntriesInJournals must be called on the context's queue;
    // that one enters it itself.
    static quint64 countOfEntriesWithTag(
        QMTag* tag, const std::optional<QList<QMJournal*>>& inJournals, platform::ManagedObjectContext& context);
    static quint64 countOfTaglessEntriesInJournals(
        const std::optional<QList<QMJournal*>>& journals, platform::ManagedObjectContext& context);
    static quint64 countOfEntriesInJournals(const QList<QMJournal*>& journals, platform::ManagedObjectContext& context);
    static quint64 countOfEntriesWithNoLocationInJournals(
        const std::optional<QList<QMJournal*>>& journals, platform::ManagedObjectContext& context);
    static quint64 countOfEntriesWithLocality(const QString& localityName,
        const std::optional<QList<QMJournal*>>& inJournals, platform::ManagedObjectContext& context);
    static quint64 countOfIFTTTEntriesInJournal(QMJournal* journal, platform::ManagedObjectContext& context);

    // ---- Shared-journal activity counts — Sharing/QMEntrySharingCounts.cpp ----

    // Entries whose server record names `creatorUserID` as creator, in the
    // journal with sync ID `journalID` (every journal without one); and the
    // entry reactions by that user on entries of `journal`. 0 when counting
    // fails. Any thread: each waits for the context's queue.
    static qint64 numberOfEntries(
        platform::ManagedObjectContext& context, const QString& creatorUserID, const std::optional<QString>& journalID);
    static qint64 numberOfReactions(
        platform::ManagedObjectContext& context, const QString& creatorUserID, QMJournal* journal);

    // Lookups: null or none when nothing matches or the fetch fails. Unsaved
    // inserts of the context are found. Call on the context's queue (the
    // journal's context for the journal forms).
    static QMEntry* entryForUUID(const QString& uuid, platform::ManagedObjectContext& context);
    static QMEntry* entryForUUID(const QString& uuid, QMJournal* inJournal);

    // Newest first.
    static std::optional<QList<QMEntry*>> entriesForUUIDs(const QStringList& uuids, QMJournal* inJournal);
    static std::optional<QList<QMEntry*>> entriesForUUIDs(
        const QStringList& uuids, platform::ManagedObjectContext& context);
    static QMEntry* entryForUUID(
        const QString& uuid, const QString& inJournalWithSyncID, platform::ManagedObjectContext& context);

    // The live entry an object URI names. The URI may come from outside: it
    // resolves only when it names an entry of a store of this context's
    // coordinator; anything else, a missing row or a deleted entry is null.
    static QMEntry* existingEntryWithURL(const QUrl& url, platform::ManagedObjectContext& context);

    // The entries of `date`'s Gregorian day (system zone) in visible
    // journals, oldest first: of `journals` when given (none for an empty
    // list), else of the journals shown in the today view; withMedia keeps
    // entries with photos or videos. The fetch error is handed back.
    static QMResult<QList<QMEntry*>> entriesOnDay(const QDateTime& date,
        const std::optional<QList<QMJournal*>>& forJournals, platform::ManagedObjectContext& context);
    static QMResult<QList<QMEntry*>> entriesOnDay(const QDateTime& date,
        const std::optional<QList<QMJournal*>>& forJournals, bool withMedia, platform::ManagedObjectContext& context);

    // ---- Totals, latest and oldest, streaks — ModelExtensions/QMEntryCounts.cpp ----
    // Counts and lookups answer 0 or null when counting or fetching fails.

    // Every entry of the context, Trash and hidden journals included. Call
    // on the context's queue.
    static qint64 totalEntryCount(platform::ManagedObjectContext& context);

    // The entries whose journal is not the Trash journal.
    static qint64 nonTrashedEntryCount(platform::ManagedObjectContext& context);

    // The entry with the latest / earliest creation date. Enter the
    // context's queue themselves; any thread.
    static QMEntry* latestEntry(platform::ManagedObjectContext& context);
    static QMEntry* oldestEntry(platform::ManagedObjectContext& context);

    // Entries that count in streaks: their journal is included in streaks
    // and, with a user identifier, they were written by that user or have
    // no recorded writer.
    static platform::Predicate predicateForEntriesThatShouldBeCountedInStreak(
        const std::optional<QString>& currentUserID);

    // One dictionary row per calendar day with countable entries among the
    // `days` whole days ending with the day of `endDay` (its wall-clock
    // reading taken as GMT): "gregorianDay", "gregorianMonth",
    // "gregorianYear" and "entryCount" (32-bit), oldest day first. The range
    // runs from 00:00:00 of the first day up to, not including, 00:00:00 of
    // the day after the end day. With a journal only its entries count.
    static platform::FetchRequest streakFetchRequest(
        qint64 days, const QMWallClockDate& endDay, QMJournal* journal, const std::optional<QString>& currentUserID);

    // ---- Entries written for a prompt — QMEntryQueries.cpp ----

    // The entries whose promptID is `promptID`, leaving out those in the
    // Trash journal and in hidden journals; unsorted. Empty when the fetch
    // fails.
    static QList<QMEntry*> entriesCreatedWithPromptID(const QString& promptID, platform::ManagedObjectContext& context);

    // ---- Entries holding a photo — QMEntryQueries.cpp ----

    // The entries of `context` with a photo whose photo-library identifier
    // is `appleLocalIdentifier`; unsorted. Runs on the context's queue
    // (entered synchronously); empty when the fetch fails (logged).
    static QList<QMEntry*> entriesContainingPhoto(
        const QString& appleLocalIdentifier, platform::ManagedObjectContext& context);
};
