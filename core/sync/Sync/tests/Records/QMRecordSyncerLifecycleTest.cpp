// The record syncer's life: which saves ask for a pass, the opt-out and the
// pause, a pass asked for while one runs, reset, stop and start again (the
// context left alone while stopped), and the children asked after each pass.
#include "core/sync/Sync/tests/Records/QMRecordSyncerFixture.h"

#include "core/sync/NetServices/QMBaseNetServices.h"
#include "core/model/Store/QMContextMarks.h"
#include "core/model/SyncRecords/Stored/QMSyncSettings.h"
#include "platform/testsupport/WaitUntil.h"

namespace record_syncer_test {

namespace {

// The save tests recognise a request for a pass by this log line rather than by a completed pass,
// so a change to the syncer's wording has to be made here too.
const QString kScheduled = QStringLiteral("scheduling template sync because of a core data change");

class TemplateLifecycleTest : public RecordSyncerFixture<QMTemplate> { };

// One save and whether it should ask for a pass. tombstoneKind picks what is inserted: a tombstone
// of that kind, or a template when it is null.
struct SaveCase {
    const char* name;
    bool automated; // saved by a context that makes automated changes
    const char* tombstoneKind; // null: a template is inserted instead
    bool schedules;
};

// The fixture already brings gtest's Test base, so the parameter comes from WithParamInterface;
// TestWithParam would add a second Test base.
class TemplateSaveTriggerTest : public TemplateLifecycleTest, public ::testing::WithParamInterface<SaveCase> { };

} // namespace

TEST_P(TemplateSaveTriggerTest, only_the_users_saves_of_the_kind_ask_for_a_pass)
{
    const SaveCase& c = GetParam();
    // The syncer has to be running before the save, or there would be nothing to notice it.
    start();
    std::unique_ptr<QMManagedObjectContext> context = store().newPrivateContext();
    context->performAndWait([&] {
        // The mark belongs to the context and is set before the save, because the save is what the
        // syncer judges.
        setMakesAutomatedChanges(*context, c.automated);
        if (c.tombstoneKind) {
            QMSyncTombstone* tombstone = QMSyncTombstone::insertInManagedObjectContext(context.get());
            tombstone->setKind(QString::fromUtf8(c.tombstoneKind));
            tombstone->setUuid(QStringLiteral("gone"));
        } else {
            QMTemplate::insertInManagedObjectContext(context.get())->setTitle(QStringLiteral("New"));
        }
        QMTestStore::save(*context);
    });
    // The log is read as soon as performAndWait returns, without waiting, so the syncer must have
    // decided by the time the save is over.
    EXPECT_EQ(logging.logged(kScheduled), c.schedules);
}

// The two tombstone cases differ in the kind alone: "template" is this syncer's own and schedules
// a pass, "namedRegion" belongs to another syncer and must not.
INSTANTIATE_TEST_SUITE_P(Cases, TemplateSaveTriggerTest,
    ::testing::Values(SaveCase { "user_template", false, nullptr, true },
        SaveCase { "automated_template", true, nullptr, false },
        SaveCase { "tombstone_of_the_kind", false, "template", true },
        SaveCase { "tombstone_of_another_kind", false, "namedRegion", false }),
    [](const ::testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

TEST_F(TemplateLifecycleTest, no_pass_while_opted_out_or_paused)
{
    // The opt-out is in place before the start, so the zero counts below cover the pass that
    // starting would bring as well as the one asked for by syncRecords().
    QMSyncSettings::access([](QMSyncSettings& settings) { settings.setUserHasOptedOutOfSyncValue(true); });
    syncer->start(device.session, {});
    // Work that start() put on the sync queue gets its turn first; otherwise the zero counts could
    // be read too early to mean anything.
    juniperSyncQueue().sync([] {});
    syncer->syncRecords();
    EXPECT_EQ(syncer->completedPasses(), 0);
    EXPECT_EQ(server.requestCount(), 0);

    // The opt-out is lifted before the pause begins, so the second pair of zeros can come from the
    // pause alone.
    QMSyncSettings::access([](QMSyncSettings& settings) { settings.setUserHasOptedOutOfSyncValue(false); });
    QMBaseNetServices::pauseSync(1.0);
    syncer->syncRecords();
    EXPECT_EQ(syncer->completedPasses(), 0);
    EXPECT_EQ(server.requestCount(), 0);

    QMBaseNetServices::unpauseSync();
    pass();
    // The requests are not cleared in this test, so a count of 1 also shows that neither blocked
    // attempt reached the server. One request is enough here because the first page is already
    // empty.
    EXPECT_EQ(requestsTo("GET", "/api/v4/sync/changes/template"), 1);
}

TEST_F(TemplateLifecycleTest, a_pass_asked_for_during_a_pass_is_deferred)
{
    // The feed answer trickles in, so the first pass holds the guard a while.
    auto progress = server.serveTrickledReplies("/api/v4/sync/changes/template", std::chrono::milliseconds(20), 40);
    syncer->start(device.session, {});
    // The second request must fall inside the first pass, so the test waits for the guard to be
    // taken before asking again.
    ASSERT_TRUE(testsupport::waitUntil([&] { return syncer->isSyncInProgress(); }));
    // Running on the sync queue and waiting for it means that the deferral has been logged when
    // the next line looks for it.
    juniperSyncQueue().sync([this] { syncer->syncRecords(); });
    EXPECT_TRUE(logging.logged(QStringLiteral("Deferring sync of QMTemplate because it's already active")));
    waitForPassesAfter(0);
    EXPECT_EQ(syncer->completedPasses(), 1) << "the deferred pass waits for the throttle";
}

TEST_F(TemplateLifecycleTest, reset_changes_nothing_and_a_restarted_syncer_works)
{
    // The record is on the server before the start, so the first pass has a cursor and a
    // bookkeeping row to leave behind, which reset must then keep.
    ASSERT_TRUE(sendFromOtherDevice(*otherDevice.client,
        templateRecord(QStringLiteral("A"), QStringLiteral("Alpha"), QDateTime::currentDateTimeUtc()), false));
    start();
    ASSERT_EQ(storedCursor(QStringLiteral("template")), std::optional<QString>(QStringLiteral("1")));
    bool reset = false;
    syncer->reset([&] { reset = true; });
    // The flag is a plain bool read right after the call, so reset() has to run its callback
    // before it returns.
    EXPECT_TRUE(reset) << "at once";
    EXPECT_EQ(storedCursor(QStringLiteral("template")), std::optional<QString>(QStringLiteral("1")));
    EXPECT_EQ(remoteRecordCount(), 1);

    std::promise<void> stopped;
    syncer->stop([&] { stopped.set_value(); });
    std::future<void> done = stopped.get_future();
    ASSERT_EQ(done.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    server.clearRequests();
    syncer->syncRecordsThrottled();
    juniperSyncQueue().sync([] {});
    // The queue was drained just before, so a pass wrongly started by the throttled call would
    // have had its turn.
    EXPECT_EQ(server.requestCount(), 0) << "a stopped syncer asks for nothing";

    ASSERT_TRUE(sendFromOtherDevice(*otherDevice.client,
        templateRecord(QStringLiteral("B"), QStringLiteral("Beta"), QDateTime::currentDateTimeUtc()), false));
    server.clearRequests();
    start();
    // One request brings the page with B and one gets the empty page that ends the pull. The
    // cursor goes from 1 to 2, as it continues from the stored value.
    EXPECT_EQ(requestsTo("GET", "/api/v4/sync/changes/template"), 2);
    EXPECT_EQ(storedCursor(QStringLiteral("template")), std::optional<QString>(QStringLiteral("2")));
    EXPECT_EQ(remoteRecordCount(), 2);
}

TEST_F(TemplateLifecycleTest, a_stopped_syncer_leaves_its_context_alone_and_a_restart_reads_the_store_afresh)
{
    ASSERT_TRUE(sendFromOtherDevice(*otherDevice.client,
        templateRecord(QStringLiteral("A"), QStringLiteral("Alpha"), QDateTime::currentDateTimeUtc()), false));
    start();
    // The object's ID is taken out rather than the object, because an ID can be used in other
    // contexts and an object belongs to its own.
    const platform::ManagedObjectID id
        = read([&](platform::ManagedObjectContext& context) { return allObjects(context).value(0)->objectID(); });
    // The title of the template as the sync context holds it, without a fetch.
    auto heldTitle = [&] {
        QString title;
        QMManagedObjectContext& context = syncer->syncContext();
        context.performAndWait([&] {
            if (auto* held = dynamic_cast<QMTemplate*>(context.objectRegisteredForID(id)))
                title = held->title();
        });
        return title;
    };
    // Without this check the comparison after the stop would prove little, since a template that
    // was not held could not go stale.
    ASSERT_EQ(heldTitle(), QStringLiteral("Alpha")) << "the pulled template stays in the sync context";

    std::promise<void> stopped;
    syncer->stop([&] { stopped.set_value(); });
    std::future<void> done = stopped.get_future();
    ASSERT_EQ(done.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    // The edit is saved through a different context, so the sync context could learn of it only by
    // merging that save.
    edit([&](QMManagedObjectContext& context) {
        static_cast<QMTemplate*>(*context.existingObjectWithID(id))->setTitle(QStringLiteral("Alpha edited"));
    });
    EXPECT_EQ(heldTitle(), QStringLiteral("Alpha")) << "a stopped syncer still merged saves into its context";

    start();
    // The check is for "not Alpha" rather than "Alpha edited", because a context that dropped the
    // template, giving a null title, is as good as one that refreshed it.
    EXPECT_NE(heldTitle(), QStringLiteral("Alpha")) << "the restarted syncer kept values older than the store's";
}

TEST_F(TemplateLifecycleTest, children_are_asked_in_their_order_after_each_pass)
{
    auto quick = std::make_shared<QMRecordSyncerConfiguration>(*configuration);
    // The interval is changed on a copy shared by the two children, so the parent keeps the
    // fixture's setting.
    quick->workInterval = 0.0;
    auto regions = std::make_shared<QMRecordSyncer<QMNamedRegion>>(quick);
    auto settings = std::make_shared<QMRecordSyncer<QMSyncSettings>>(quick);
    syncer->addChild(regions);
    syncer->addChild(settings);
    ASSERT_EQ(syncer->children().size(), 2u);
    EXPECT_EQ(syncer->children()[0], regions);
    EXPECT_EQ(syncer->children()[1], settings);

    regions->start(device.session, {});
    settings->start(device.session, {});
    // Starting a child gives it a pass of its own. Waiting for the count of 1 sets the baseline,
    // so that the 2 expected below must come from the parent.
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return regions->completedPasses() == 1 && settings->completedPasses() == 1; }));
    start();
    EXPECT_TRUE(testsupport::waitUntil([&] {
        return regions->completedPasses() == 2 && settings->completedPasses() == 2;
    })) << "each child passes once more after the parent's pass";
    // The two syncers are different template types, so both are cast to the common base to fit in
    // one list.
    for (const auto& child : { std::static_pointer_cast<QMRecordSyncerBase>(regions),
             std::static_pointer_cast<QMRecordSyncerBase>(settings) }) {
        std::promise<void> stopped;
        child->stop([&] { stopped.set_value(); });
        std::future<void> done = stopped.get_future();
        EXPECT_EQ(done.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    }
}

} // namespace record_syncer_test
