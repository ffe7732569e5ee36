// The record syncer's pushes against the fake sync server: a new template
// is created (sealed), an edited one updated, a deleted one sent as a
// deletion; unconfirmed bookkeeping rows are replaced, not left behind;
// the sync settings go up as their named record, in the clear.
#include "core/sync/Sync/tests/Records/QMRecordSyncerFixture.h"

#include "core/model/SyncRecords/Stored/QMSyncSettings.h"

#include <nlohmann/json.hpp>

namespace record_syncer_test {

namespace {

class TemplatePushTest : public RecordSyncerFixture<QMTemplate> {
protected:
    // Inserts and saves a template and returns the uuid it got on insertion. The tests keep the
    // uuid because the object belongs to the edit's context.
    QString insertTemplate(const QString& title)
    {
        QString uuid;
        edit([&](QMManagedObjectContext& context) {
            QMTemplate* made = QMTemplate::insertInManagedObjectContext(&context);
            made->setTitle(title);
            uuid = made->uuid();
        });
        return uuid;
    }
    // Finds the template again in a fresh edit and hands it to the change along with its context,
    // which a change needs in order to insert a row or delete the template. A failed ASSERT leaves
    // just the inner lambda: the change is skipped and the calling test goes on.
    template <class F> void onTemplate(const QString& uuid, F&& change)
    {
        edit([&](QMManagedObjectContext& context) {
            QMTemplate* found = QMSyncableItem<QMTemplate>(uuid, context);
            ASSERT_TRUE(found);
            change(*found, context);
        });
    }
    // The served envelope's JSON; null when the server has none.
    nlohmann::json servedJSON(const QString& syncID)
    {
        std::optional<QByteArray> bytes = server.record(syncID);
        if (!bytes)
            return nullptr;
        // This is the envelope as stored, with its blob still sealed; servedTitle() is the one
        // that opens it.
        return nlohmann::json::parse(bytes->toStdString());
    }
    QString servedTitle(const QString& syncID)
    {
        std::optional<QByteArray> bytes = server.record(syncID);
        if (!bytes)
            return {};
        QMResult<TemplateRecord> record
            = TemplateRecord::decoded(*bytes, QMWebRecordCodingInfo { crypto, std::nullopt });
        // A missing, unreadable or contentless record gives an empty string, so a comparison with
        // the expected title fails instead of the test crashing.
        if (!record || !record->content)
            return {};
        return record->content->title.wrappedValue().value_or(QString());
    }
    int tombstoneCount()
    {
        return read([](platform::ManagedObjectContext& context) {
            return int(QMSyncTombstone::tombstonesInContext(context).size());
        });
    }
};

} // namespace

TEST_F(TemplatePushTest, a_template_is_created_sealed_then_updated_then_deleted_on_the_server)
{
    const QString uuid = insertTemplate(QStringLiteral("Mine"));
    start();
    ASSERT_EQ(requestsTo("POST", "/api/v4/sync"), 1);
    const QStringList ids = server.recordIDs(QStringLiteral("template"));
    ASSERT_EQ(ids.size(), 1);
    const QString syncID = ids.first();
    EXPECT_EQ(servedTitle(syncID), QStringLiteral("Mine"));
    const nlohmann::json envelope = servedJSON(syncID);
    // Both conditions are needed first: operator[] on a const json requires the key to exist, and
    // get<std::string>() throws for another type.
    ASSERT_TRUE(envelope.contains("blob") && envelope["blob"].is_string());
    const QByteArray blob = QByteArray::fromBase64(QByteArray::fromStdString(envelope["blob"].get<std::string>()));
    EXPECT_TRUE(blob.startsWith("Q7K")) << "a template's content travels sealed";
    EXPECT_EQ(envelope["client_id"], uuid.toStdString());

    // The sync ID and date are copied into a pair, since the bookkeeping row should not be used
    // after the read ends. The two EXPECTs inside run while it is still open.
    const std::optional<std::pair<QString, QDateTime>> bookkeeping
        = read([&](platform::ManagedObjectContext& context) -> std::optional<std::pair<QString, QDateTime>> {
              QMTemplate* found = QMSyncableItem<QMTemplate>(uuid, context);
              if (!found || !found->remoteRecord())
                  return std::nullopt;
              EXPECT_FALSE(found->remoteRecord()->lastPendingUpload().isValid()) << "the answer cleared the mark";
              // The known date equal to the template's own marks this version as confirmed, which
              // is why the next pass sends nothing.
              EXPECT_EQ(found->remoteRecord()->lastKnownUserEditDate(), found->userModifiedDate());
              return std::make_pair(found->remoteRecord()->syncID(), found->userModifiedDate());
          });
    ASSERT_TRUE(bookkeeping);
    EXPECT_EQ(bookkeeping->first, syncID);
    EXPECT_EQ(kindStatus().kind(), Kind::idle);

    server.clearRequests();
    pass();
    EXPECT_EQ(requestsTo("POST", "/api/v4/sync"), 0) << "a confirmed version is not sent again";
    EXPECT_EQ(requestsTo("PUT", "/api/v4/sync/" + syncID.toUtf8()), 0);

    // The new title makes the template differ from the confirmed version, and its sync ID is
    // already known, so the pass must send a PUT and no POST.
    onTemplate(uuid, [](QMTemplate& found, QMManagedObjectContext&) { found.setTitle(QStringLiteral("Mine 2")); });
    pass();
    EXPECT_EQ(requestsTo("PUT", "/api/v4/sync/" + syncID.toUtf8()), 1);
    EXPECT_EQ(requestsTo("POST", "/api/v4/sync"), 0);
    EXPECT_EQ(servedTitle(syncID), QStringLiteral("Mine 2"));

    onTemplate(uuid, [](QMTemplate& found, QMManagedObjectContext& context) { context.deleteObject(&found); });
    // The test inserts no tombstone itself: deleting a template that was synced leaves one behind,
    // and it carries what the next pass needs to tell the server.
    ASSERT_EQ(tombstoneCount(), 1);
    pass();
    // The requests were last cleared before the title was changed, so this counts the update and
    // the deletion, 1 + 1.
    EXPECT_EQ(requestsTo("PUT", "/api/v4/sync/" + syncID.toUtf8()), 2);
    // The server keeps the record with a deletion request in it, so that other devices can pull
    // the deletion.
    EXPECT_TRUE(servedJSON(syncID).contains("deletion_requested"));
    EXPECT_EQ(tombstoneCount(), 0) << "the confirmed deletion removed the tombstone";
    EXPECT_TRUE(logging.logged(QStringLiteral("Successfully deleted syncable of kind template with clientID ") + uuid));
}

// An upload that began some time ago and got no answer. The age decides whether the pass still
// waits for it or sends the template again.
struct PendingCase {
    const char* name;
    qint64 pendingAgeSeconds; // how long ago the unconfirmed upload began
    bool created; // the pass creates the record
};

class TemplatePendingUploadTest : public TemplatePushTest, public ::testing::WithParamInterface<PendingCase> { };

TEST_P(TemplatePendingUploadTest, an_unconfirmed_row_is_replaced_by_the_create_and_deleted)
{
    const PendingCase& c = GetParam();
    const QString uuid = insertTemplate(QStringLiteral("Pending"));
    onTemplate(uuid, [&](QMTemplate& found, QMManagedObjectContext& context) {
        QMRemoteRecord* unconfirmed = QMRemoteRecord::insertInManagedObjectContext(&context);
        // The row has a pending date but no sync ID: an upload was begun and its result is
        // unknown. At 10 seconds old it may still be answered, and a second create could make a
        // duplicate; at 3600 seconds it is taken as lost.
        unconfirmed->setLastPendingUpload(QDateTime::currentDateTimeUtc().addSecs(-c.pendingAgeSeconds));
        found.setRemoteRecord(unconfirmed);
    });
    ASSERT_EQ(remoteRecordCount(), 1);

    start();
    EXPECT_EQ(requestsTo("POST", "/api/v4/sync"), c.created ? 1 : 0);
    // In the created case a count of 2 would mean that the new row was added and the unconfirmed
    // one left behind.
    EXPECT_EQ(remoteRecordCount(), 1) << "one bookkeeping row per template, whatever happened";
    const QString syncID = read([&](platform::ManagedObjectContext& context) {
        QMTemplate* found = QMSyncableItem<QMTemplate>(uuid, context);
        return found && found->remoteRecord() ? found->remoteRecord()->syncID() : QString();
    });
    // A sync ID comes with the server's answer, so the row has one exactly when the pass created
    // the record.
    EXPECT_EQ(syncID.isEmpty(), !c.created);
}

INSTANTIATE_TEST_SUITE_P(Cases, TemplatePendingUploadTest,
    ::testing::Values(PendingCase { "still_in_flight", 10, false }, PendingCase { "lost_long_ago", 3600, true }),
    [](const ::testing::TestParamInfo<PendingCase>& info) { return std::string(info.param.name); });

TEST_F(TemplatePushTest, an_update_the_server_no_longer_knows_is_created_again)
{
    const QString uuid = insertTemplate(QStringLiteral("Gone"));
    onTemplate(uuid, [&](QMTemplate& found, QMManagedObjectContext& context) {
        QMRemoteRecord* remote = QMRemoteRecord::insertInManagedObjectContext(&context);
        // No record of this ID was put on the server, so the PUT for it will not find one.
        remote->setSyncID(QStringLiteral("R404"));
        remote->setClientID(found.uuid());
        remote->setKind(QStringLiteral("template"));
        // The known date is a minute older than the template's, which makes the template look
        // edited since the last sync and has the pass send an update.
        remote->setLastKnownUserEditDate(found.userModifiedDate().addSecs(-60));
        found.setRemoteRecord(remote);
    });
    start();
    EXPECT_EQ(requestsTo("PUT", "/api/v4/sync/R404"), 1);
    // The failed update does not turn into a create at once; that is left to the next pass.
    EXPECT_EQ(requestsTo("POST", "/api/v4/sync"), 0);
    EXPECT_TRUE(
        logging.logged(QStringLiteral("Tried to push an update to a template, but it was not found on the server.")));

    pass();
    EXPECT_EQ(requestsTo("POST", "/api/v4/sync"), 1);
    const QStringList ids = server.recordIDs(QStringLiteral("template"));
    ASSERT_EQ(ids.size(), 1);
    EXPECT_EQ(servedTitle(ids.first()), QStringLiteral("Gone"));
    // The row for R404 must be gone by now, leaving the one that the create made.
    EXPECT_EQ(remoteRecordCount(), 1);
}

// The server's answer to a deletion and whether the tombstone must stay for another try.
struct TombstoneCase {
    const char* name;
    int status; // the server's answer to the first deletion
    bool keptAfterFirstPass;
};

class TemplateTombstoneTest : public TemplatePushTest, public ::testing::WithParamInterface<TombstoneCase> { };

TEST_P(TemplateTombstoneTest, a_tombstone_goes_once_the_server_has_answered_for_it)
{
    const TombstoneCase& c = GetParam();
    // The tombstone is inserted directly, without a template, and R9 is not on the server. The
    // sync ID is what lets the pass address a deletion to it.
    edit([](QMManagedObjectContext& context) {
        QMSyncTombstone* tombstone = QMSyncTombstone::insertInManagedObjectContext(&context);
        tombstone->setUuid(QStringLiteral("X"));
        tombstone->setSyncID(QStringLiteral("R9"));
        tombstone->setKind(QStringLiteral("template"));
        tombstone->setDeletionRequested(QDateTime::currentDateTimeUtc());
    });
    // Just one request is made to fail, so a retry in the second pass gets the fake server's own
    // answer for an unknown record.
    server.failNextRequests("/api/v4/sync/R9", 1, c.status);
    start();
    EXPECT_EQ(requestsTo("PUT", "/api/v4/sync/R9"), 1);
    EXPECT_EQ(tombstoneCount(), c.keptAfterFirstPass ? 1 : 0);
    // A tombstone kept for a retry goes together with the error state; 404 and 409 count as
    // settled and leave the kind idle.
    EXPECT_EQ(kindStatus().kind(), c.keptAfterFirstPass ? Kind::error : Kind::idle);

    pass();
    // The count runs over both passes: a kept tombstone is sent again, 1 + 1 = 2, and a removed
    // one leaves it at 1.
    EXPECT_EQ(requestsTo("PUT", "/api/v4/sync/R9"), c.keptAfterFirstPass ? 2 : 1);
    EXPECT_EQ(tombstoneCount(), 0) << "the record unknown to the server counts as deleted";
}

// With 404 or 409 sending the deletion again would gain nothing, so the tombstone goes; 500 says
// nothing about the record, so it stays.
INSTANTIATE_TEST_SUITE_P(Cases, TemplateTombstoneTest,
    ::testing::Values(TombstoneCase { "already_gone", 404, false }, TombstoneCase { "conflict", 409, false },
        TombstoneCase { "server_error", 500, true }),
    [](const ::testing::TestParamInfo<TombstoneCase>& info) { return std::string(info.param.name); });

using SyncSettingsPushTest = RecordSyncerFixture<QMSyncSettings>;

TEST_F(SyncSettingsPushTest, the_settings_go_up_as_their_named_record_in_the_clear_also_when_opted_out)
{
    // The opt-out is set before the start. It holds back the templates' passes but not this
    // kind's, so the choice itself can reach the server.
    QMSyncSettings::access([](QMSyncSettings& settings) { settings.setUserHasOptedOutOfSyncValue(true); });
    ASSERT_TRUE(QMSyncSettings::sharedUserHasOptedOutOfSync());
    start();
    EXPECT_EQ(requestsTo("GET", "/api/v4/sync/changes/syncSettings"), 1);
    EXPECT_EQ(requestsTo("POST", "/api/v4/sync/named/syncSettings"), 1);
    // The settings are looked up by name and not by a sync ID, matching the named path that the
    // POST used.
    std::optional<QByteArray> served = server.namedRecord(QStringLiteral("syncSettings"));
    ASSERT_TRUE(served);
    const nlohmann::json envelope = nlohmann::json::parse(served->toStdString());
    const QByteArray blob = QByteArray::fromBase64(QByteArray::fromStdString(envelope["blob"].get<std::string>()));
    EXPECT_FALSE(blob.startsWith("Q7")) << "the settings are not sealed";
    // Parsing with exceptions turned off gives a discarded value for bytes that are not JSON, so
    // such a blob fails this check instead of throwing out of the test.
    EXPECT_TRUE(nlohmann::json::parse(blob.toStdString(), nullptr, false).is_object());
}

} // namespace record_syncer_test
