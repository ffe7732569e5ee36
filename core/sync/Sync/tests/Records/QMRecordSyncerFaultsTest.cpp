// The record syncer under failing replies: a rejected token, a deleted
// account, a server error and a dropped connection, on the pull and on a
// create. Each leaves the store as it was (nothing merged, the cursor
// unmoved, no unconfirmed row) and the next pass does the work.
#include "core/sync/Sync/tests/Records/QMRecordSyncerFixture.h"

#include "core/sync/Encryption/Service/QMSyncCryptoService.h"
#include "platform/testsupport/WaitUntil.h"

namespace record_syncer_test {

namespace {

using Fault = QMFakeSyncServer::InjectedFault;

// One row of the fault table: which failure the server injects, and whether it hits the change
// feed or the upload.
struct FaultCase {
    const char* name;
    Fault fault;
    bool onPull; // else on the create
};

class TemplateSyncerTest : public RecordSyncerFixture<QMTemplate> {
protected:
    // Reads through a new context, so only templates saved to the store are counted.
    int localTemplates()
    {
        return read([&](platform::ManagedObjectContext& context) { return int(allObjects(context).size()); });
    }
};

class TemplateFaultTest : public TemplateSyncerTest, public ::testing::WithParamInterface<FaultCase> { };

} // namespace

TEST_P(TemplateFaultTest, a_failed_request_changes_nothing_and_the_next_pass_retries)
{
    const FaultCase& c = GetParam();
    if (c.onPull) {
        ASSERT_TRUE(sendFromOtherDevice(*otherDevice.client,
            templateRecord(QStringLiteral("A"), QStringLiteral("Alpha"), QDateTime::currentDateTimeUtc()), false));
        // The other device's own create must leave the log, or it would count among the POSTs
        // expected to be zero below.
        server.clearRequests();
        // Injected only after the other device has sent its record, so the fault is left for the
        // syncer's pull.
        server.injectFault("/api/v4/sync/changes/template", c.fault);
    } else {
        edit([](QMManagedObjectContext& context) {
            QMTemplate::insertInManagedObjectContext(&context)->setTitle(QStringLiteral("Mine"));
        });
        // Nothing was sent from the other device here, so the pull finds no template and the pass
        // goes on to the create, which fails.
        server.injectFault("/api/v4/sync", c.fault);
    }

    start();
    // A failed upload is reported, then the end of the push writes idle.
    EXPECT_EQ(kindStatus().kind(), c.onPull ? Kind::error : Kind::idle);
    EXPECT_TRUE(loggedWithPrefix(c.onPull ? QStringLiteral("Error pulling template change feed ")
                                          : QStringLiteral("Error creating syncable on the server. Error: ")));
    // After a failed pull the other device's template has not arrived, giving 0; after a failed
    // create the user's own template is still there, giving 1.
    EXPECT_EQ(localTemplates(), c.onPull ? 0 : 1);
    EXPECT_EQ(storedCursor(QStringLiteral("template")), std::nullopt);
    EXPECT_EQ(remoteRecordCount(), 0) << "a failed create leaves no unconfirmed row";
    EXPECT_EQ(requestsTo("POST", "/api/v4/sync"), c.onPull ? 0 : 1) << "a failed pull pushes nothing";

    // The fault is not removed by the test: it has to be spent on the first pass for this one to
    // succeed.
    pass();
    EXPECT_EQ(kindStatus().kind(), Kind::idle);
    // One template in either case: pulled from the other device, or the local one, which its
    // retried upload must not double.
    EXPECT_EQ(localTemplates(), 1);
    EXPECT_EQ(server.recordIDs(QStringLiteral("template")).size(), 1);
    EXPECT_EQ(remoteRecordCount(), 1);
    // The pull comes before the push, so only a pulled record moved it.
    EXPECT_EQ(storedCursor(QStringLiteral("template")).has_value(), c.onPull);
}

// Four faults on each of two requests give eight cases. The last argument turns the name field
// into the test's suffix, so names must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, TemplateFaultTest,
    ::testing::Values(FaultCase { "pull_invalid_token", Fault::invalidToken, true },
        FaultCase { "pull_deleted_user", Fault::deletedUser, true },
        FaultCase { "pull_server_error", Fault::serverError, true }, FaultCase { "pull_dropped", Fault::dropped, true },
        FaultCase { "create_invalid_token", Fault::invalidToken, false },
        FaultCase { "create_deleted_user", Fault::deletedUser, false },
        FaultCase { "create_server_error", Fault::serverError, false },
        FaultCase { "create_dropped", Fault::dropped, false }),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

class NamedRegionKeyTest : public RecordSyncerFixture<QMNamedRegion> { };

TEST_F(NamedRegionKeyTest, a_record_sealed_under_a_key_not_held_here_asks_for_keys_and_keeps_the_cursor)
{
    QMWebRecord<QMWebNamedRegion> region(recordsynctest::homeRegion(), QDateTime::currentDateTimeUtc());
    region.clientID = QStringLiteral("home");
    ASSERT_TRUE(sendFromOtherDevice(*otherDevice.client, region, false));
    // The stored blob is re-sealed under a key byte the stand-in cannot open.
    const QString syncID = server.recordIDs(QStringLiteral("namedRegion")).value(0);
    // An empty list would give an empty string here, so this stops the test early if the record
    // never reached the server.
    ASSERT_FALSE(syncID.isEmpty());

    // Opening fails in the crypto service while this flag is set; the record on the server stays
    // as it was sent, so clearing the flag is enough for a later pass to read it.
    crypto->failOpening = true;
    server.clearRequests();
    start();
    EXPECT_TRUE(
        logging.logged(QStringLiteral("Requesting updated keys because we found a namedRegion we could not decrypt")));
    // Were the cursor to move past the unreadable record, the next pull would start after it and
    // the record would be missed.
    EXPECT_EQ(storedCursor(QStringLiteral("namedRegion")), std::nullopt);
    EXPECT_EQ(kindStatus().kind(), Kind::idle) << "missing keys are not an error of the kind";
    EXPECT_EQ(requestsTo("POST", "/api/v4/sync"), 0);

    crypto->failOpening = false;
    pass();
    // The same record is offered again and can now be opened, so the cursor moves and the one
    // region is merged.
    EXPECT_EQ(storedCursor(QStringLiteral("namedRegion")), std::optional<QString>(QStringLiteral("1")));
    EXPECT_EQ(read([&](platform::ManagedObjectContext& context) { return int(allObjects(context).size()); }), 1);
}

using TemplateWithoutContentKeyTest = TemplateSyncerTest;

TEST_F(TemplateWithoutContentKeyTest, a_create_refused_for_want_of_a_key_goes_out_at_the_next_pass)
{
    // Set before the first pass, so the create is refused at sealing, before any request is made.
    crypto->failSealing = true;
    edit([](QMManagedObjectContext& context) {
        QMTemplate::insertInManagedObjectContext(&context)->setTitle(QStringLiteral("Mine"));
    });
    start();
    EXPECT_TRUE(logging.logged(QStringLiteral("Unable to upload record because no content key is available")));
    EXPECT_EQ(requestsTo("POST", "/api/v4/sync"), 0) << "a refused create sends nothing";
    EXPECT_EQ(remoteRecordCount(), 0) << "no in-flight row is left to hold the retry back";
    EXPECT_EQ(kindStatus().kind(), Kind::idle) << "a missing key is not an error of the kind";

    // Seconds later, well within the in-flight time of a real upload.
    crypto->failSealing = false;
    pass();
    // The log was not cleared between passes, so this 1 is the total for both: the refusal sent
    // nothing and the retry sent one request.
    EXPECT_EQ(requestsTo("POST", "/api/v4/sync"), 1);
    EXPECT_EQ(server.recordIDs(QStringLiteral("template")).size(), 1);
    EXPECT_EQ(remoteRecordCount(), 1);
    EXPECT_EQ(localTemplates(), 1);
}

TEST_F(TemplateWithoutContentKeyTest, imported_keys_bring_the_pass_that_sends_the_refused_create)
{
    configuration->workInterval = 0.05;
    // The syncer from SetUp was built with an interval of 3600, so a new one is made with the
    // short interval. It replaces the old one before start, and TearDown stops it through the same
    // pointer.
    syncer = std::make_shared<QMRecordSyncer<QMTemplate>>(configuration);
    crypto->failSealing = true;
    edit([](QMManagedObjectContext& context) {
        QMTemplate::insertInManagedObjectContext(&context)->setTitle(QStringLiteral("Mine"));
    });
    start();
    // Sealing still fails at this point, so even an extra pass brought by the short interval could
    // not upload the template.
    ASSERT_EQ(requestsTo("POST", "/api/v4/sync"), 0);

    // Must come before the notification, or the pass it brings could be refused again.
    crypto->failSealing = false;
    platform::NotificationCenter::defaultCenter().post(QMImportedCryptoKeysNotification);
    // The test never calls pass() here: the upload has to come from the syncer itself, at a time
    // of its own, hence the wait.
    EXPECT_TRUE(testsupport::waitUntil([&] { return server.recordIDs(QStringLiteral("template")).size() == 1; }))
        << requestLog();
    EXPECT_EQ(remoteRecordCount(), 1);
}

} // namespace record_syncer_test
