// Feed batches in the engine: advancing records, moving the cursor after the save, later revisions,
// pull endings and fetch results.
#include "core/entities/Attachments/Records/QMPersistentUnfulfillMediaRequest.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/sync/Sync/Feed/QMSyncFeedPullOperation.h"
#include "core/sync/Sync/Requests/QMSyncRequest.h"
#include "core/sync/Sync/tests/QMSyncEngineEntryWorkFixture.h"
#include "core/sync/WebClient/QMHTTPErrors.h"

#include <atomic>

namespace engine_test {
namespace {

// Hands the engine's parts the results that pulls, entry fetches and promise operations would
// bring, then checks the store, the log and the calls the host recorded. Work goes through the
// host's queues, so each test calls drain() before it looks at the outcome. Tables of cases share
// one fixture and call reset() between rows, which keeps one row's records and calls out of the
// next.
class QMSyncEngineFeedBatch : public EntryWorkFixture { };

// The cursor doubles as the revision ID, so a record made with 1234 stores revision 1234. An empty
// entry ID gives a record with a cursor and no revision.
std::shared_ptr<QMWebFeedRecordV2> feedRecord(std::optional<qint64> cursor, const QString& entryID, const QString& body)
{
    auto record = std::make_shared<QMWebFeedRecordV2>();
    record->cursor = cursor;
    if (!entryID.isEmpty()) {
        auto revision = std::make_shared<QMWebRevision>();
        revision->type = RevisionType::create;
        revision->entryID = entryID;
        revision->revisionID = cursor;
        // The ID and body go into the JSON as they are, without escaping, so they must not contain
        // quotes or backslashes.
        QMResult<QMWebEntry> entry
            = QMWebEntry::fromJSONData(QStringLiteral(R"({"id":"%1","body":"%2"})").arg(entryID, body).toUtf8());
        // An expectation rather than an assertion, because ASSERT macros cannot be used in a
        // function that returns a value.
        EXPECT_TRUE(entry.ok());
        revision->entry = std::make_shared<QMWebEntry>(*entry);
        record->revision = revision;
    }
    return record;
}

// Counts the stored key requests that name this journal; one whose metadata cannot be decoded is
// passed over.
int fetchKeyRequestCount(platform::ManagedObjectContext& context, const QString& journalID)
{
    int count = 0;
    for (QMSyncRequest* request :
        QMSyncRequest::fetchRequests(QMSyncRequestKind::fetchJournalKeys, std::nullopt, context)) {
        const auto record = request->decodeMetadata<FetchJournalKeysRequest>();
        if (record && record->journalID == journalID)
            ++count;
    }
    return count;
}

TEST_F(QMSyncEngineFeedBatch, records_advance_then_the_cursor_moves_and_is_reported_after_the_save)
{
    addJournal();
    // Starts at -1, a value no record here carries, so a callback that never ran shows up as such.
    std::atomic<qint64> reported { -1 };
    QString cursorWhenReported;
    parts->feedPullerDidReceive(
        { feedRecord(10, "E1", "first"), feedRecord(11, {}, {}), feedRecord(1234, "E3", "third") },
        QStringLiteral("J1"), [&](qint64 cursor) {
            // The cursor update has run by now, and the batch's save after it.
            platform::ManagedObjectContext& context = host->context();
            context.performAndWait([&] {
                QMRemoteJournal* remote = QMRemoteJournal::journalWithID(QStringLiteral("J1"), context, false);
                cursorWhenReported = remote ? remote->cursor() : QString();
            });
            reported = cursor;
        });
    host->drain();

    EXPECT_EQ(reported.load(), 1234);
    EXPECT_EQ(cursorWhenReported, QStringLiteral("1234"));
    // Looks at the saved state, where the callback above looked through the engine's own context.
    EXPECT_EQ(readStore([](platform::ManagedObjectContext& context) {
        QMRemoteJournal* remote = QMRemoteJournal::journalWithID(QStringLiteral("J1"), context, false);
        return remote ? remote->cursor() : QString();
    }),
        QStringLiteral("1234"));
    EXPECT_EQ(storedEntryText("E1"), QStringLiteral("first"));
    EXPECT_EQ(storedEntryText("E3"), QStringLiteral("third"));
    EXPECT_EQ(storedRevisionID("E3"), 1234);
    // The count takes in all three records, also the one without a revision; that one is logged
    // and skipped, and E3 behind it is still applied.
    EXPECT_TRUE(log.logged(QStringLiteral("JOURNAL FEED J1 - received 3 entries up to cursor 1234")));
    EXPECT_TRUE(log.logged(QStringLiteral("Feed record found without a revision!")));
    EXPECT_EQ(host->entryDownloadState(), QStringLiteral("Active"));
    const QStringList calls = host->calls();
    EXPECT_EQ(calls.value(0), QStringLiteral("pullReceivedData"));
    // Both new entries were applied: remote and local halves updated, so
    // each has its media upload, thumbnail and media download scans.
    EXPECT_EQ(host->callsStartingWith(QStringLiteral("mediaUploadScan")),
        QStringList({ "mediaUploadScan J1/E1", "mediaUploadScan J1/E3" }));
    // The scans for one entry follow each other directly, so the other two are looked up by their
    // distance from the upload scan.
    const qsizetype upload = calls.indexOf(QStringLiteral("mediaUploadScan J1/E1"));
    EXPECT_EQ(calls.value(upload + 1), QStringLiteral("thumbnailScan J1/E1"));
    EXPECT_EQ(calls.value(upload + 2), QStringLiteral("mediaDownloadScan J1/E1"));
}

TEST_F(QMSyncEngineFeedBatch, a_page_is_reported_only_once_its_cursor_is_in_the_store)
{
    addJournal();
    const auto storedCursor = [this] {
        return readStore([](platform::ManagedObjectContext& context) {
            QMRemoteJournal* remote = QMRemoteJournal::journalWithID(QStringLiteral("J1"), context, false);
            return remote ? remote->cursor() : QString();
        });
    };
    std::atomic<int> reports { 0 };
    QString storedWhenReported;
    // The puller starts its next pull from the stored cursor as soon as the
    // page is reported: reported earlier, the page would be pulled again.
    parts->feedPullerDidReceive(
        { feedRecord(10, "E1", "first"), feedRecord(77, "E2", "second") }, QStringLiteral("J1"), [&](qint64 cursor) {
            EXPECT_EQ(cursor, 77);
            // Reads the store from inside the callback: a report sent before the save would still
            // find the old cursor here.
            storedWhenReported = storedCursor();
            ++reports;
        });
    host->drain();
    // Two records came in one page, and the page is reported once, with its last cursor.
    EXPECT_EQ(reports.load(), 1);
    EXPECT_EQ(storedWhenReported, QStringLiteral("77"));
    EXPECT_EQ(storedCursor(), QStringLiteral("77"));

    // A page of no entries is reported once its cursor is saved too.
    parts->feedPullerDidReceive({ feedRecord(80, {}, {}) }, QStringLiteral("J1"), [&](qint64) { ++reports; });
    host->drain();
    // The second page only moves the cursor from 77 to 80, yet it brings the second report.
    EXPECT_EQ(reports.load(), 2);
    EXPECT_EQ(storedCursor(), QStringLiteral("80"));
}

TEST_F(QMSyncEngineFeedBatch, a_later_revision_of_a_new_entry_in_the_same_page_wins)
{
    struct Case {
        const char* label;
        bool firstDated; // an undated payload is adjusted here (and goes up again)
        RevisionType secondType;
        bool inTrash;
    };
    // The rows cross a dated and an undated first revision with an edit and a deletion as the
    // second. The second must win in all four, even where the first was adjusted on arrival and so
    // counts as changed here.
    const QList<Case> cases = {
        { "edited", true, RevisionType::update, false },
        { "deleted", true, RevisionType::delete_, true },
        { "edited after an adjusted first", false, RevisionType::update, false },
        { "deleted after an adjusted first", false, RevisionType::delete_, true },
    };
    const QDateTime created = QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC);
    // Changes the record it is given and returns it, but puts a copy of the entry in place first.
    // The edit date counts in seconds from `created`.
    const auto edited = [&](std::shared_ptr<QMWebFeedRecordV2> record, qint64 editedAfter, bool dated) {
        auto entry = std::make_shared<QMWebEntry>(*record->revision->entry);
        if (dated)
            entry->date.value = created;
        record->revision->entry = entry;
        record->revision->editDate = created.addSecs(editedAfter);
        return record;
    };
    for (const Case& c : cases) {
        reset();
        addJournal();
        // Edited 60 seconds after `created`, and the second 120 seconds after it, so the second is
        // later by date as well as by revision ID, 21 against 20.
        std::shared_ptr<QMWebFeedRecordV2> first = edited(feedRecord(20, "E1", "first"), 60, c.firstDated);
        std::shared_ptr<QMWebFeedRecordV2> second = edited(feedRecord(21, "E1", "second"), 120, true);
        second->revision->type = c.secondType;
        std::atomic<qint64> reported { -1 };
        parts->feedPullerDidReceive({ first, second }, QStringLiteral("J1"), [&](qint64 cursor) { reported = cursor; });
        host->drain();

        EXPECT_EQ(reported.load(), 21) << c.label;
        // This holds for the deleted rows too: the entry is moved to the trash with the second
        // revision's text, it is not removed.
        EXPECT_EQ(storedEntryText("E1"), QStringLiteral("second")) << c.label;
        EXPECT_EQ(storedRevisionID("E1"), 21) << c.label;
        const bool inTrash = readStore([](platform::ManagedObjectContext& context) {
            QMEntry* entry = QMEntryQueries::entryForUUID(QStringLiteral("E1"), context);
            return entry && entry->journal() && entry->journal()->isTrashJournalValue();
        });
        EXPECT_EQ(inTrash, c.inTrash) << c.label;
        // One scan for each of the two revisions applied. Both name J1/E1, even when the entry
        // ends in the trash.
        EXPECT_EQ(host->callsStartingWith(QStringLiteral("thumbnailScan")),
            QStringList({ "thumbnailScan J1/E1", "thumbnailScan J1/E1" }))
            << c.label;
    }
}

TEST_F(QMSyncEngineFeedBatch, the_end_of_a_pull_fetches_keys_shows_errors_or_goes_idle)
{
    struct Case {
        const char* label;
        QList<QMError> errors;
        qsizetype keyRequestsPerJournal;
        QString downloadState;
        QString pullError;
    };
    const QMError network(QMURLErrorDomain, QMURLErrorCode(-1009));
    // The first error decides. The first and third rows hold the same two errors in opposite
    // order: with the undecryptable one in front, keys are requested and the state is Unknown;
    // with the network error in front, no keys are requested and that error is shown.
    const QList<Case> cases = {
        { "undecryptable first", { QMSyncFeedPullErrorMake(QMSyncFeedPullError::unableToDecrypt), network }, 1,
            "Unknown", "pullError QMCore.QMSyncFeedPullError 0" },
        { "missing journal key", { QMSyncErrorMake(QMSyncError::journalKeyNotDownloaded) }, 1, "Unknown",
            "pullError QMCore.QMSyncError 22" },
        { "network first", { network, QMSyncFeedPullErrorMake(QMSyncFeedPullError::unableToDecrypt) }, 0,
            QStringLiteral("Error(%1, -1009)").arg(QMURLErrorDomain),
            QStringLiteral("pullError %1 -1009").arg(QMURLErrorDomain) },
        { "no errors", {}, 0, "Idle(0m)", {} },
    };
    for (const Case& c : cases) {
        reset();
        parts->feedPullerDidFinishWithErrors(c.errors, { QStringLiteral("J1"), QStringLiteral("J2") });
        host->drain();
        // Both journals of the pull are checked, because the errors do not say which one lacks its
        // key: each gets one request or none.
        EXPECT_EQ(readStore([](auto& context) { return fetchKeyRequestCount(context, QStringLiteral("J1")); }),
            c.keyRequestsPerJournal)
            << c.label;
        EXPECT_EQ(readStore([](auto& context) { return fetchKeyRequestCount(context, QStringLiteral("J2")); }),
            c.keyRequestsPerJournal)
            << c.label;
        EXPECT_EQ(host->entryDownloadState(), c.downloadState) << c.label;
        const QStringList errors = host->callsStartingWith(QStringLiteral("pullError"));
        EXPECT_EQ(errors, c.pullError.isEmpty() ? QStringList() : QStringList { c.pullError }) << c.label;
        // The end of the pull is reported after everything else, with errors or without.
        EXPECT_EQ(host->calls().last(), QStringLiteral("complete EntryPull")) << c.label;
    }
}

TEST_F(QMSyncEngineFeedBatch, the_idle_download_state_is_dated_by_the_engines_clock)
{
    parts->feedPullerDidFinishWithErrors({}, { QStringLiteral("J1") });
    host->drain();
    ASSERT_EQ(host->entryDownloadState(), QStringLiteral("Idle(0m)"));
    host->advanceClock(3 * 60);
    EXPECT_EQ(host->entryDownloadState(), QStringLiteral("Idle(3m)"));
    // The state keeps the time at which the pull ended, and the text follows the clock with no
    // engine work in between: 180 and 3600 seconds make 63 minutes, shown as 1h 3m.
    host->advanceClock(60 * 60);
    EXPECT_EQ(host->entryDownloadState(), QStringLiteral("Idle(1h 3m)"));
}

TEST_F(QMSyncEngineFeedBatch, fetch_results_advance_drop_the_remote_record_or_only_warn)
{
    struct Case {
        const char* label;
        QMSyncFetchEntryOperation::Result result;
        QString entryText; // after the result
        bool remoteRecordKept;
        // Whether the stored object whose ID is passed along with the result is gone afterwards.
        bool objectDeleted;
        bool warned;
    };
    // Revision 7 is newer than the 3 stored below, and its type becomes update because E1 already
    // exists here.
    QMWebRevision revision = *feedRecord(7, "E1", "from the server")->revision;
    revision.type = RevisionType::update;
    // Only an applied revision deletes the object passed along. A 404 drops the remote record,
    // keeps the local entry and gives no warning. A 500 and a result with neither revision nor
    // error change nothing in the store and are logged.
    const QList<Case> cases = {
        { "revision", { QMSyncFetchEntryOperation::Result::Kind::revision, revision, std::nullopt }, "from the server",
            true, true, false },
        { "not found",
            { QMSyncFetchEntryOperation::Result::Kind::error, std::nullopt,
                QMError(QMWebErrorDomain, QMWebErrorCode(404)) },
            "local", false, false, false },
        { "server error",
            { QMSyncFetchEntryOperation::Result::Kind::error, std::nullopt,
                QMError(QMWebErrorDomain, QMWebErrorCode(500)) },
            "local", true, false, true },
        { "incomplete", {}, "local", true, false, true },
    };
    for (const Case& c : cases) {
        reset();
        QMJournal* journal = addJournal();
        QMEntry* entry = addEntry(journal, "E1", "c1", "local");
        QMRemoteEntry* remote = QMRemoteEntry::insertInManagedObjectContext(&main());
        remote->setUuid(QStringLiteral("E1"));
        remote->setJournal(QMRemoteJournal::journalWithID(QStringLiteral("J1"), main(), false));
        remote->setChangeID(QStringLiteral("c1"));
        remote->setRevisionID(3);
        entry->setRemoteEntry(remote);
        // A key request for another journal serves as the object to delete, so its removal can
        // only come from the ID passed in.
        QMSyncRequest* toDelete = QMSyncRequest::insertRequest(FetchJournalKeysRequest { "other" }, main());
        // Saved before the ID is taken, so that the ID names a row other contexts can find.
        QMTestStore::save(main());
        const platform::ManagedObjectID toDeleteID = toDelete->objectID();
        // Marks where this case's log lines begin; the search below skips those before it.
        const qsizetype linesBefore = log.messages().size();

        parts->handleEntryFetchResult(c.result, { QStringLiteral("J1"), QStringLiteral("E1") }, toDeleteID, false);
        host->drain();

        EXPECT_EQ(storedEntryText("E1"), c.entryText) << c.label;
        const bool remoteKept = readStore([](platform::ManagedObjectContext& context) {
            return QMRemoteEntry::entryWithUUID(QStringLiteral("E1"), QStringLiteral("J1"), context) != nullptr;
        });
        EXPECT_EQ(remoteKept, c.remoteRecordKept) << c.label;
        const bool deleted = readStore(
            [&](platform::ManagedObjectContext& context) { return !context.existingObjectWithID(toDeleteID).ok(); });
        EXPECT_EQ(deleted, c.objectDeleted) << c.label;
        bool warned = false;
        for (const QString& line : log.messages().mid(linesBefore))
            warned = warned || line.startsWith(QStringLiteral("ENTRY FETCH Result - J1/E1 - "));
        // The prefix stands before any logged result, not just a warning. An applied revision logs
        // such a line too, which is why objectDeleted counts here; the 404 logs none.
        EXPECT_EQ(warned, c.warned || c.objectDeleted) << c.label;
        // Media scans follow an applied revision, the same single row in which the object is
        // deleted.
        EXPECT_EQ(host->callsStartingWith(QStringLiteral("mediaUploadScan")).isEmpty(), !c.objectDeleted) << c.label;
    }
}

TEST_F(QMSyncEngineFeedBatch, a_settled_promise_forgets_its_request_only_when_the_server_answered)
{
    struct Case {
        const char* label;
        QMSyncUnfulfillPromiseOperation::Result result;
        bool requestKept;
        bool pullsEntries;
    };
    using Kind = QMSyncUnfulfillPromiseOperation::Result::Kind;
    // Success and the refusals 409 and 400 are final answers, so the request goes. After a 500, a
    // transport error or an incomplete result it stays. The transport error carries the code 409
    // on purpose: the error's domain has to be looked at, not the number alone.
    const QList<Case> cases = {
        { "accepted", { Kind::success, std::nullopt }, false, true },
        { "refused 409", { Kind::error, QMError(QMWebErrorDomain, QMWebErrorCode(409)) }, false, false },
        { "refused 400", { Kind::error, QMError(QMWebErrorDomain, QMWebErrorCode(400)) }, false, false },
        { "server error 500", { Kind::error, QMError(QMWebErrorDomain, QMWebErrorCode(500)) }, true, false },
        { "transport error", { Kind::error, QMError(QMURLErrorDomain, QMURLErrorCode(409)) }, true, false },
        { "incomplete", { Kind::incomplete, std::nullopt }, true, false },
    };
    for (const Case& c : cases) {
        reset();
        auto* stored = QMPersistentUnfulfillMediaRequest::insertInManagedObjectContext(&main());
        stored->setJournalID(QStringLiteral("J1"));
        stored->setEntryID(QStringLiteral("E1"));
        stored->setMomentID(QStringLiteral("M1"));
        QMTestStore::save(main());
        const platform::ManagedObjectID storedID = stored->objectID();

        // The identifiers match the stored request's journal, entry and moment, while storedID
        // says which record to forget.
        parts->handleUnfulfillPromiseResult(c.result, { "J1", "E1", "M1" }, storedID);
        host->drain();

        const bool kept = readStore(
            [&](platform::ManagedObjectContext& context) { return context.existingObjectWithID(storedID).ok(); });
        EXPECT_EQ(kept, c.requestKept) << c.label;
        // An accepted promise asks for an entry sync of J1; a refusal forgets the request without
        // one.
        EXPECT_EQ(host->callsStartingWith(QStringLiteral("syncEntries")),
            c.pullsEntries ? QStringList { "syncEntries J1 -" } : QStringList())
            << c.label;
    }
}

} // namespace
} // namespace engine_test
