// The sync settings: the one record per store, the shared accessors and
// their context, the synced content with its strict flags.

#include "core/model/SyncRecords/Stored/QMSyncSettings.h"
#include "core/services/DataModel/tests/QMTestStoreStack.h"
#include "core/entities/EntryContext/QMVisit.h"
#include "core/entities/Places/Records/QMNamedRegion.h"
#include "core/model/SyncRecords/RecordSync/QMRecordSyncAvailability.h"
#include "core/sync/Encryption/QMWebRecord.h"
#include "core/model/SyncRecords/RecordSync/QMWebSyncSettings.h"
#include "core/entities/Templates/QMTemplate.h"
#include "core/entities/Users/QMDevice.h"

#include "platform/objectstore/context/FetchRequest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using platform::ManagedObjectContext;

namespace {

// Exercises the settings record through the shared accessors, through the per-context cache and as
// synced JSON content. The fixture holds a shared store stack; QMSyncSettings::access runs a block
// on the record of the shared settings context and saves if the block changed something. What
// reached the store is counted or read through a separate private context. TearDown drops the
// shared context, so the next test does not inherit one tied to this store. The JSON tests check
// that a missing flag makes the content unreadable and is not filled with a default.
class QMSyncSettingsTest : public ::testing::Test {
protected:
    void TearDown() override { QMSyncSettings::resetSharedSettingsContext(); }

    // Counts in a new private context, so the result reflects what was saved and not what another
    // context still holds. A failed fetch gives -1 and so cannot pass for an empty store.
    qint64 storedRecords()
    {
        auto reader = stack->store.newPrivateContext();
        qint64 count = -1;
        reader->performAndWait([&] {
            QMResult<qint64> counted = reader->countForFetchRequest(QMSyncSettings::fetchRequest());
            count = counted ? *counted : -1;
        });
        return count;
    }

    // Must stay declared before stack, which is initialised from it.
    QMSharedTestStoreStack shared;
    const std::shared_ptr<QMTestStoreStack> stack = shared.stack;
};

} // namespace

TEST_F(QMSyncSettingsTest, the_first_read_makes_and_saves_the_one_record)
{
    EXPECT_EQ(storedRecords(), 0);
    EXPECT_FALSE(QMSyncSettings::sharedUserHasOptedOutOfSync());
    EXPECT_FALSE(QMSyncSettings::sharedOnlyStoreMasterKeyLocally());
    // Two accessors ran but one record exists: the first made and saved it, and the second found
    // it.
    EXPECT_EQ(storedRecords(), 1);
    QString uuid;
    QMSyncSettings::access([&](QMSyncSettings& settings) { uuid = settings.uuid(); });
    EXPECT_EQ(uuid, QStringLiteral("syncSettings"));
    EXPECT_EQ(storedRecords(), 1);
}

TEST_F(QMSyncSettingsTest, changes_are_saved_and_an_untouched_record_is_not)
{
    // Makes and saves the record before the observer is added; otherwise that first save would be
    // counted below.
    QMSyncSettings::access([](QMSyncSettings&) {});
    ManagedObjectContext* shared = QMSyncSettings::sharedSettingsContext();
    ASSERT_NE(shared, nullptr);
    int saves = 0;
    platform::ObserverToken token = platform::NotificationCenter::defaultCenter().addObserver(
        platform::ManagedObjectContextDidSaveNotification, shared, {}, [&](const platform::Notification&) { ++saves; });

    QMSyncSettings::access([](QMSyncSettings&) {});
    EXPECT_EQ(saves, 0);
    QMSyncSettings::access([](QMSyncSettings& settings) { settings.setUserHasOptedOutOfSyncValue(true); });
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(QMSyncSettings::sharedUserHasOptedOutOfSync());
    // Reading through an accessor adds no save.
    EXPECT_EQ(saves, 1);

    // The saved flag is in the store, and the edit is stamped.
    auto reader = stack->store.newPrivateContext();
    reader->performAndWait([&] {
        QMSyncSettings* settings = QMSyncSettings::cached(*reader);
        EXPECT_TRUE(settings->userHasOptedOutOfSyncValue());
        EXPECT_TRUE(settings->userEditDate().isValid());
    });
}

TEST_F(QMSyncSettingsTest, saves_of_other_contexts_reach_the_shared_accessors)
{
    // Brings the record into the shared context with the flag still false, so the true at the end
    // must have come from the writer's save.
    EXPECT_FALSE(QMSyncSettings::sharedOnlyStoreMasterKeyLocally());
    auto writer = stack->store.newPrivateContext();
    writer->performAndWait([&] {
        QMSyncSettings::cached(*writer)->setOnlyStoreMasterKeyLocallyValue(true);
        ASSERT_TRUE(writer->save().ok());
    });
    EXPECT_TRUE(QMSyncSettings::sharedOnlyStoreMasterKeyLocally());
}

TEST_F(QMSyncSettingsTest, each_context_keeps_its_own_cached_record)
{
    ManagedObjectContext& main = stack->mainContext();
    auto other = stack->store.newPrivateContext();
    QMSyncSettings* mainRecord = QMSyncSettings::cached(main);
    QMSyncSettings* otherRecord = nullptr;
    other->performAndWait([&] { otherRecord = QMSyncSettings::cached(*other); });
    EXPECT_NE(mainRecord, otherRecord);
    // Here cached leaves the new record unsaved, whereas access saves the one it makes.
    EXPECT_TRUE(mainRecord->isInserted());
    // Asking again in the same context gives the same object, not a second record.
    EXPECT_EQ(QMSyncSettings::cached(main), mainRecord);
    other->performAndWait([&] { EXPECT_EQ(QMSyncSettings::cached(*other), otherRecord); });
    EXPECT_EQ(main.userInfo().contains(QStringLiteral("QMCachedSyncSettingsKey")), true);
}

TEST_F(QMSyncSettingsTest, the_accessors_work_from_the_shared_queue_and_other_threads)
{
    QMSyncSettings::access([](QMSyncSettings& settings) { settings.setOnlyStoreMasterKeyLocallyValue(true); });
    // From inside a block already on the shared context's queue.
    bool inner = false;
    // The inner accessor needs the queue that this block already occupies. Waiting for it in the
    // ordinary way would deadlock, so the call has to run in place.
    QMSyncSettings::access([&](QMSyncSettings&) { inner = QMSyncSettings::sharedOnlyStoreMasterKeyLocally(); });
    EXPECT_TRUE(inner);
    // From several threads at once, each waiting for the same queue.
    std::atomic<int> seen { 0 };
    // The threads share one counter, which is atomic because they may raise it at the same moment.
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i)
        readers.emplace_back([&] {
            if (QMSyncSettings::sharedOnlyStoreMasterKeyLocally())
                ++seen;
        });
    // Joining comes before the counter is read; a thread that is still joinable when destroyed
    // would end the program.
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(seen.load(), 4);
    EXPECT_EQ(storedRecords(), 1);
}

TEST_F(QMSyncSettingsTest, without_a_store_stack_nothing_runs)
{
    // The shared context goes first and then the stack, so that the accessors below have neither
    // an old context nor a stack to make a new one from.
    QMSyncSettings::resetSharedSettingsContext();
    QMStoreStack::exchangeShared(nullptr);
    bool ran = false;
    QMSyncSettings::access([&](QMSyncSettings&) { ran = true; });
    EXPECT_FALSE(ran);
    // With no record to read, the accessor falls back to false.
    EXPECT_FALSE(QMSyncSettings::sharedUserHasOptedOutOfSync());
    EXPECT_EQ(QMSyncSettings::sharedSettingsContext(), nullptr);
}

// A null or a number in place of a boolean fails just as a missing key does: 1 is not read as
// true. An unknown key such as x does no harm.
TEST(QMWebSyncSettings, both_flags_are_required)
{
    const struct {
        const char* json;
        bool reads;
        bool optedOut, localOnly;
    } cases[] = {
        { R"({"user_has_opted_out_of_sync":true,"only_store_master_key_locally":false})", true, true, false },
        { R"({"user_has_opted_out_of_sync":false,"only_store_master_key_locally":true,"x":1})", true, false, true },
        { R"({"user_has_opted_out_of_sync":true})", false, false, false },
        { R"({"user_has_opted_out_of_sync":null,"only_store_master_key_locally":true})", false, false, false },
        { R"({"user_has_opted_out_of_sync":1,"only_store_master_key_locally":true})", false, false, false },
        { R"([true,true])", false, false, false },
    };
    for (const auto& c : cases) {
        QMResult<QMWebSyncSettings> read = QMJuniperRecordJSONDecoder().decode<QMWebSyncSettings>(QByteArray(c.json));
        ASSERT_EQ(read.ok(), c.reads) << c.json;
        // A failed read has no value to look at, so the remaining checks are skipped.
        if (!c.reads)
            continue;
        EXPECT_EQ(read->userHasOptedOutOfSync, c.optedOut) << c.json;
        EXPECT_EQ(read->onlyStoreMasterKeyLocally, c.localOnly) << c.json;
        // Compared as exact bytes, which fixes the order of the keys too. The x of the second row
        // is not written back.
        EXPECT_EQ(*QMWebRecordJSONEncoder().encode(*read),
            QByteArray(R"({"user_has_opted_out_of_sync":)") + (c.optedOut ? "true" : "false")
                + R"(,"only_store_master_key_locally":)" + (c.localOnly ? "true" : "false") + "}")
            << c.json;
    }
}

// Both flags start as true while the incoming content says false for one and omits the other.
// Applying half of it would turn the opt-out flag false.
TEST(QMWebSyncSettings, a_record_without_both_flags_leaves_the_settings_alone)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    QMSyncSettings* settings = QMSyncSettings::cached(context);
    settings->setUserHasOptedOutOfSyncValue(true);
    settings->setOnlyStoreMasterKeyLocallyValue(true);
    QMTestStore::save(context);
    // The content travels as Base64 text in the blob field, inside the outer record.
    const QByteArray json = R"({"user_edit_date":"2024-03-05T07:08:09.123+0000","kind":"syncSettings","blob":")"
        + QByteArray(R"({"user_has_opted_out_of_sync":false})").toBase64() + R"("})";
    QMResult<QMWebRecord<QMWebSyncSettings>> record
        = QMWebRecord<QMWebSyncSettings>::decoded(json, QMWebRecordCodingInfo {});
    ASSERT_TRUE(record);
    // The outer record decodes although its content does not, so the failure shows as empty
    // content and update has no flags to apply.
    EXPECT_FALSE(record->content);
    record->update(*settings);
    EXPECT_TRUE(settings->userHasOptedOutOfSyncValue());
    EXPECT_TRUE(settings->onlyStoreMasterKeyLocallyValue());
}

TEST_F(QMSyncSettingsTest, while_opted_out_only_the_settings_kind_syncs)
{
    // The rows differ in the opt-out flag alone. Setting it turns off regions, devices, visits and
    // templates, while the settings kind stays available and so can still carry the flag itself.
    const struct {
        bool optedOut;
        bool settings, region, device, visit, templates;
    } cases[] = {
        { false, true, true, true, true, true },
        { true, true, false, false, false, false },
    };
    for (const auto& c : cases) {
        // Changing the flag through access also saves it, so each row starts from a stored state
        // and not from the one before.
        QMSyncSettings::access([&](QMSyncSettings& settings) { settings.setUserHasOptedOutOfSyncValue(c.optedOut); });
        EXPECT_EQ(QMRecordSyncIsAvailable<QMSyncSettings>(), c.settings) << c.optedOut;
        EXPECT_EQ(QMRecordSyncIsAvailable<QMNamedRegion>(), c.region) << c.optedOut;
        EXPECT_EQ(QMRecordSyncIsAvailable<QMDevice>(), c.device) << c.optedOut;
        EXPECT_EQ(QMRecordSyncIsAvailable<QMVisit>(), c.visit) << c.optedOut;
        EXPECT_EQ(QMRecordSyncIsAvailable<QMTemplate>(), c.templates) << c.optedOut;
    }
}
