// The record syncer's pull against the fake sync server: records another
// device made, changed and deleted reach the store; the cursor moves only
// with non-empty pages; the merge rule between local and received edits.
#include "core/sync/Sync/tests/Records/QMRecordSyncerFixture.h"

namespace record_syncer_test {

namespace {

// A fixed instant in whole milliseconds, so edit dates can be compared exactly after the round
// trip and the merge cases can be stated as offsets from it.
const QDateTime kRemoteEdit = QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC);

// Plain copies of what the tests compare, so they can be used once the context they were read from
// is closed.
struct LocalTemplate {
    QString title;
    QString syncID;
    QDateTime lastKnown;
};

class TemplatePullTest : public RecordSyncerFixture<QMTemplate> {
protected:
    std::optional<LocalTemplate> localTemplate(const QString& uuid)
    {
        return read([&](platform::ManagedObjectContext& context) -> std::optional<LocalTemplate> {
            QMTemplate* found = QMSyncableItem<QMTemplate>(uuid, context);
            if (!found)
                return std::nullopt;
            // A template that has not been matched with a server record may have no bookkeeping
            // row; it then gives an empty sync ID and an invalid date.
            QMRemoteRecord* remote = found->remoteRecord();
            return LocalTemplate { found->title(), remote ? remote->syncID() : QString(),
                remote ? remote->lastKnownUserEditDate() : QDateTime() };
        });
    }
    // Returns the sync ID the server gave the record. ASSERT cannot be used in a function that
    // returns a value, so a failed send is reported by EXPECT and gives an empty string. The final
    // false goes with a new record; changes to an existing one, sent with its sync ID, pass true.
    QString createOnServer(const QString& uuid, const QString& title, const QDateTime& edited)
    {
        QMResult<TemplateRecord> created
            = sendFromOtherDevice(*otherDevice.client, templateRecord(uuid, title, edited), false);
        EXPECT_TRUE(created) << created.error().description().toStdString();
        return created && created->syncID ? *created->syncID : QString();
    }
    // The template as the server serves it, opened with the stand-in
    // crypto service.
    std::optional<TemplateRecord> onServer(const QString& syncID)
    {
        std::optional<QByteArray> served = server.record(syncID);
        if (!served)
            return std::nullopt;
        // Decoding uses the fixture's crypto, so the content can be compared in the clear. A
        // record that is absent or cannot be decoded gives nullopt, which the caller's ASSERT
        // reports.
        QMResult<TemplateRecord> record
            = TemplateRecord::decoded(*served, QMWebRecordCodingInfo { crypto, std::nullopt });
        if (!record)
            return std::nullopt;
        return *record;
    }
};

} // namespace

TEST_F(TemplatePullTest, records_made_changed_and_deleted_elsewhere_reach_the_store)
{
    const QString alpha = createOnServer(QStringLiteral("A"), QStringLiteral("Alpha"), kRemoteEdit);
    // A record without a client ID in the middle of the page is skipped.
    TemplateRecord nameless = templateRecord(QStringLiteral("unused"), QStringLiteral("Nameless"), kRemoteEdit);
    // It is sent between A and B so that B's arrival shows the pull going on past a record it has
    // to skip.
    nameless.clientID.reset();
    ASSERT_TRUE(sendFromOtherDevice(*otherDevice.client, nameless, false));
    const QString beta = createOnServer(QStringLiteral("B"), QStringLiteral("Beta"), kRemoteEdit);
    // The other device's sends are dropped from the list, so the POST and PUT counts below are the
    // syncer's own.
    server.clearRequests();

    start();
    std::optional<LocalTemplate> a = localTemplate(QStringLiteral("A"));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->title, QStringLiteral("Alpha"));
    EXPECT_EQ(a->syncID, alpha);
    EXPECT_EQ(a->lastKnown, kRemoteEdit);
    ASSERT_TRUE(localTemplate(QStringLiteral("B")));
    EXPECT_EQ(read([&](platform::ManagedObjectContext& context) { return int(allObjects(context).size()); }), 2);
    // Three records were made, so the cursor is 3: the skipped one is passed over for good and
    // will not be fetched again.
    EXPECT_EQ(storedCursor(QStringLiteral("template")), std::optional<QString>(QStringLiteral("3")));
    EXPECT_EQ(requestsTo("GET", "/api/v4/sync/changes/template"), 2) << "a page, then the empty page\n" << requestLog();
    EXPECT_EQ(requestsTo("POST", "/api/v4/sync"), 0) << "what was received is not sent back";
    EXPECT_EQ(requestsTo("PUT", "/api/v4/sync/" + alpha.toUtf8()), 0);
    // Skipping a record is logged but does not put the kind in the error state.
    EXPECT_EQ(kindStatus().kind(), Kind::idle);
    EXPECT_TRUE(
        logging.logged(QStringLiteral("Ignoring record of kind template with missing client ID. Sync ID: R2 ")));

    TemplateRecord changed = templateRecord(QStringLiteral("A"), QStringLiteral("Alpha 2"), kRemoteEdit.addSecs(60));
    // The sync ID ties the change to the existing record; the edit date a minute later than the
    // stored one lets it win the merge.
    changed.syncID = alpha;
    ASSERT_TRUE(sendFromOtherDevice(*otherDevice.client, changed, true));
    // A deletion is an ordinary record with deletionRequested set and no content, so it needs the
    // kind, both IDs and an edit date to be matched and merged.
    TemplateRecord deleted;
    deleted.kind = QMWebTemplate::kind();
    deleted.clientID = QStringLiteral("B");
    deleted.syncID = beta;
    deleted.userEditDate = kRemoteEdit.addSecs(60);
    deleted.deletionRequested = deleted.userEditDate;
    ASSERT_TRUE(sendFromOtherDevice(*otherDevice.client, deleted, true));
    server.clearRequests();

    pass();
    a = localTemplate(QStringLiteral("A"));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->title, QStringLiteral("Alpha 2"));
    EXPECT_EQ(a->lastKnown, kRemoteEdit.addSecs(60));
    EXPECT_FALSE(localTemplate(QStringLiteral("B")));
    EXPECT_EQ(remoteRecordCount(), 1) << "the deleted template's bookkeeping went with it";
    // The change and the deletion are two more steps on the server, taking the cursor from 3 to 5.
    EXPECT_EQ(storedCursor(QStringLiteral("template")), std::optional<QString>(QStringLiteral("5")));
    bool askedAfterCursor = false;
    // The pass makes more than one request for changes, so all are searched for the one that
    // carries the cursor stored by the first pass.
    for (const testsupport::QMFakeRequest& request : server.requests())
        askedAfterCursor = askedAfterCursor || request.query == "cursor=3";
    EXPECT_TRUE(askedAfterCursor) << "the second pass starts at the stored cursor";
    EXPECT_EQ(requestsTo("PUT", "/api/v4/sync/" + alpha.toUtf8()), 0);
}

// One meeting of a local and a received edit of the same template, with the version that must
// remain and whether it must then be pushed.
struct MergeCase {
    const char* name;
    qint64 localAheadMs; // the local edit date minus the received one
    bool deletion; // the received record is a deletion
    const char* localTitleAfterPull; // null: the template is gone
    bool localVersionPushed; // the next push sends the local version
};

class TemplateMergeRuleTest : public TemplatePullTest, public ::testing::WithParamInterface<MergeCase> { };

// The local version wins when its date is at least 1 ms later. With localAheadMs 1 it is
// 1700000000001 against 1700000000000 and is kept and pushed; with 0 the dates are equal and the
// received one is taken.
TEST_P(TemplateMergeRuleTest, the_later_edit_wins_by_at_least_a_millisecond)
{
    const MergeCase& c = GetParam();
    edit([&](QMManagedObjectContext& context) {
        QMTemplate* local = QMTemplate::insertInManagedObjectContext(&context);
        // The local uuid equals the received clientID, which is how the pull pairs the two; the
        // local template has been given no bookkeeping row yet.
        local->setUuid(QStringLiteral("T"));
        local->setTitle(QStringLiteral("Local"));
        local->setUserModifiedDate(kRemoteEdit.addMSecs(c.localAheadMs));
    });
    const QString syncID = createOnServer(QStringLiteral("T"), QStringLiteral("Remote"), kRemoteEdit);
    if (c.deletion) {
        TemplateRecord deletion;
        deletion.kind = QMWebTemplate::kind();
        // The deletion is sent as a change to the record created just above, so it carries that
        // record's sync ID as well as the client ID.
        deletion.clientID = QStringLiteral("T");
        deletion.syncID = syncID;
        deletion.userEditDate = kRemoteEdit;
        deletion.deletionRequested = kRemoteEdit;
        ASSERT_TRUE(sendFromOtherDevice(*otherDevice.client, deletion, true));
    }
    server.clearRequests();

    start();
    const std::optional<LocalTemplate> local = localTemplate(QStringLiteral("T"));
    // When the deletion wins there is no template left to compare, and the case ends here.
    if (!c.localTitleAfterPull) {
        EXPECT_FALSE(local);
        return;
    }
    ASSERT_TRUE(local);
    EXPECT_EQ(local->title, QString::fromUtf8(c.localTitleAfterPull));
    // This matters when the local version wins: with the sync ID known, the push in the same pass
    // is a PUT to the existing record and not a POST that would make a duplicate.
    EXPECT_EQ(local->syncID, syncID) << "the server's identifier is taken either way";
    const std::optional<TemplateRecord> served = onServer(syncID);
    ASSERT_TRUE(served);
    if (c.localVersionPushed) {
        EXPECT_EQ(requestsTo("PUT", "/api/v4/sync/" + syncID.toUtf8()), 1) << requestLog();
        ASSERT_TRUE(served->content);
        EXPECT_EQ(served->content->title.wrappedValue(), std::optional<QString>(QStringLiteral("Local")));
        // In the case "deletion_before_the_local_edit" the server's record had a deletion request,
        // and the pushed local version, dated 1000 ms later, must replace it as well as the title.
        EXPECT_FALSE(served->deletionRequested);
    } else {
        EXPECT_EQ(requestsTo("PUT", "/api/v4/sync/" + syncID.toUtf8()), 0) << requestLog();
        // When the received version wins, the pull's own save must not be taken for a user's edit
        // and sent back.
        EXPECT_EQ(requestsTo("POST", "/api/v4/sync"), 0);
    }
}

// The cases at -1, 0 and 1 ms sit around the boundary, so a change from "later" to "not earlier"
// in the merge would fail the one at 0.
INSTANTIATE_TEST_SUITE_P(Cases, TemplateMergeRuleTest,
    ::testing::Values(MergeCase { "received_later", -1, false, "Remote", false },
        MergeCase { "same_millisecond", 0, false, "Remote", false },
        MergeCase { "local_later_by_a_millisecond", 1, false, "Local", true },
        MergeCase { "local_later_by_an_hour", 3600 * 1000, false, "Local", true },
        MergeCase { "deletion_after_the_local_edit", -1, true, nullptr, false },
        MergeCase { "deletion_before_the_local_edit", 1000, true, "Local", true }),
    [](const ::testing::TestParamInfo<MergeCase>& info) { return std::string(info.param.name); });

TEST_F(TemplatePullTest, a_deletion_of_an_unknown_record_and_a_record_without_content_change_nothing)
{
    edit([&](QMManagedObjectContext& context) {
        QMTemplate* local = QMTemplate::insertInManagedObjectContext(&context);
        local->setUuid(QStringLiteral("K"));
        local->setTitle(QStringLiteral("Kept"));
        // The local edit is a minute older than the received record, so by date alone the received
        // one would win. That the title survives is then due to the missing content.
        local->setUserModifiedDate(kRemoteEdit.addSecs(-60));
    });
    // The content is left unset and no deletion is requested, so the record has nothing to apply
    // to the template it names.
    TemplateRecord empty;
    empty.kind = QMWebTemplate::kind();
    empty.clientID = QStringLiteral("K");
    empty.userEditDate = kRemoteEdit;
    ASSERT_TRUE(sendFromOtherDevice(*otherDevice.client, empty, false));
    // The copy inherits the kind, date and missing content; a new client ID and a deletion request
    // turn it into a deletion of something this store has not seen.
    TemplateRecord unknownDeletion = empty;
    unknownDeletion.clientID = QStringLiteral("nowhere");
    unknownDeletion.deletionRequested = kRemoteEdit;
    ASSERT_TRUE(sendFromOtherDevice(*otherDevice.client, unknownDeletion, false));
    server.clearRequests();

    start();
    const std::optional<LocalTemplate> kept = localTemplate(QStringLiteral("K"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->title, QStringLiteral("Kept"));
    // The unknown deletion must not first create a template in order to delete it.
    EXPECT_FALSE(localTemplate(QStringLiteral("nowhere")));
    EXPECT_TRUE(logging.logged(QStringLiteral("Skipping creation of template for ID K because it has no content and "
                                              "was not requesting deletion")));
    // Both records count as handled although they changed nothing, so the cursor moves past them
    // to 2.
    EXPECT_EQ(storedCursor(QStringLiteral("template")), std::optional<QString>(QStringLiteral("2")));
}

} // namespace record_syncer_test
