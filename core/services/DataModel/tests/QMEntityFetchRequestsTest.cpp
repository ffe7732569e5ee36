// Entity fetch requests and the record-sync and order bindings of the
// stored classes.

#include "core/services/Analytics/QMStartupTiming.h"
#include "core/entities/Attachments/Records/QMPDFAttachment.h"
#include "core/entities/Attachments/Records/QMPersistentUnfulfillMediaRequest.h"
#include "core/entities/Attachments/Records/QMPossibleDeletedMediaFulfillmentMatch.h"
#include "core/sync/WebRecords/Moments/QMRemoteDeletedMedia.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/EntryContext/QMActivityFeedTiming.h"
#include "core/services/Import/OrderedObject.h"
#include "core/services/Migrations/QMMigrationRecord.h"
#include "core/services/Search/QMPersistentSearchIndexRequest.h"
#include "core/entities/Sharing/QMEntryComment.h"
#include "core/entities/Sharing/QMEntryCommentReaction.h"
#include "core/entities/Sharing/QMEntryReaction.h"
#include "core/entities/Sharing/QMJournalInvitation.h"
#include "core/entities/Sharing/QMOwnershipTransfer.h"
#include "core/entities/Sharing/QMParticipant.h"
#include "core/entities/Sharing/QMPendingParticipant.h"
#include "core/entities/Sharing/QMSharedJournalInfo.h"
#include "core/entities/Sharing/QMUserNotification.h"
#include "core/model/SyncRecords/Stored/QMSyncCursor.h"
#include "core/sync/Sync/Requests/QMSyncDeferredItem.h"
#include "core/sync/Sync/Requests/QMSyncRequest.h"
#include "core/model/SyncRecords/Stored/QMSyncSettings.h"
#include "core/model/SyncRecords/Stored/QMRemoteRecord.h"
#include "core/model/SyncRecords/RecordSync/QMSyncable.h"
#include "core/entities/Templates/QMPrompt.h"
#include "core/entities/Templates/QMPromptSchedule.h"
#include "core/entities/Templates/QMTemplate.h"
#include "core/entities/Templates/QMTemplateCategory.h"
#include "core/entities/Users/QMDevice.h"

#include <gtest/gtest.h>

// These checks run at compile time, so a class that stops meeting its concept breaks the build
// before a test can run. The three classes named here are the ones whose record-sync bindings are
// exercised further down, where values written through a binding are compared with what the
// class's own accessors return.
static_assert(QMSyncable<QMDevice> && QMSyncable<QMSyncSettings> && QMSyncable<QMTemplate>);
// The negative case matters because a prompt is also a stored entity, listed in the table below.
// Being stored must not be enough to satisfy the concept.
static_assert(!QMSyncable<QMPrompt>);
static_assert(OrderedObject<QMTemplate>);

// Builds one request per class and compares it with a name spelled out by hand, so a class that
// returned another entity's name would fail here. A new stored class needs its own row, since
// nothing here finds classes by itself.
TEST(QMEntityFetchRequests, each_class_names_its_entity_and_adds_nothing)
{
    const QList<std::pair<platform::FetchRequest, QString>> cases {
        { QMActivityFeedTiming::fetchRequest(), "ActivityFeedTiming" },
        { QMDevice::fetchRequest(), "Device" },
        { QMEntryComment::fetchRequest(), "EntryComment" },
        { QMEntryCommentReaction::fetchRequest(), "EntryCommentReaction" },
        { QMEntryReaction::fetchRequest(), "EntryReaction" },
        { QMJournalInvitation::fetchRequest(), "JournalInvitation" },
        { QMMigrationRecord::fetchRequest(), "MigrationRecord" },
        { QMOwnershipTransfer::fetchRequest(), "OwnershipTransfer" },
        { QMParticipant::fetchRequest(), "Participant" },
        { QMPDFAttachment::fetchRequest(), "PDFAttachment" },
        { QMPendingParticipant::fetchRequest(), "PendingParticipant" },
        { QMPersistentSearchIndexRequest::fetchRequest(), "PersistentSearchIndexRequest" },
        { QMPersistentUnfulfillMediaRequest::fetchRequest(), "PersistentUnfulfillMediaRequest" },
        { QMPossibleDeletedMediaFulfillmentMatch::fetchRequest(), "PossibleDeletedMediaFulfillmentMatch" },
        { QMPrompt::fetchRequest(), "Prompt" },
        { QMPromptSchedule::fetchRequest(), "PromptSchedule" },
        { QMRemoteDeletedMedia::fetchRequest(), "RemoteDeletedMedia" },
        { QMSharedJournalInfo::fetchRequest(), "SharedJournalInfo" },
        { QMStartupTiming::fetchRequest(), "StartupTiming" },
        { QMSyncCursor::fetchRequest(), "SyncCursor" },
        { QMSyncDeferredItem::fetchRequest(), "SyncDeferredItem" },
        { QMSyncRequest::fetchRequest(), "SyncRequest" },
        { QMSyncSettings::fetchRequest(), "SyncSettings" },
        { QMTemplate::fetchRequest(), "Template" },
        { QMTemplateCategory::fetchRequest(), "TemplateCategory" },
        { QMUserNotification::fetchRequest(), "UserNotification" },
    };
    for (const auto& [request, name] : cases) {
        // No name is streamed here because a failed comparison already prints both strings. The
        // checks after it compare values that would not tell which row failed.
        EXPECT_EQ(request.entityName, name);
        EXPECT_FALSE(request.predicate.has_value()) << name.toStdString();
        EXPECT_TRUE(request.sortDescriptors.isEmpty()) << name.toStdString();
        EXPECT_EQ(request.fetchLimit, 0) << name.toStdString();
        // Looks the name up in the model as well, since a request and its row could agree on a
        // name the model lacks. Being an ASSERT, it ends the test at the first missing entity, and
        // later rows are then not checked.
        ASSERT_NE(QMTestStore::model().entityNamed(name), nullptr) << name.toStdString();
    }
}

TEST(QMEntityFetchRequests, new_timing_entities_come_out_as_their_classes)
{
    QMTestStore store;
    auto& context = store.mainContext();
    // The cast gives null both for a failed insert and for an object of another class, so one
    // check covers both.
    EXPECT_NE(dynamic_cast<QMStartupTiming*>(context.insertNewObjectForEntityForName("StartupTiming")), nullptr);
    EXPECT_NE(
        dynamic_cast<QMActivityFeedTiming*>(context.insertNewObjectForEntityForName("ActivityFeedTiming")), nullptr);
    QMTestStore::save(context);
    // Two objects were saved but the count is 1, because the request takes in only its own entity
    // and not the activity feed timing.
    EXPECT_EQ(*context.countForFetchRequest(QMStartupTiming::fetchRequest()), 1);
}

// Writes through the binding and reads through the class, so the two cannot drift apart.
TEST(QMSyncableBinding, record_identifier_and_remote_record_are_the_stored_ones)
{
    QMTestStore store;
    auto& context = store.mainContext();
    QMTemplate* item = QMTemplate::insertInManagedObjectContext(&context);
    using Binding = QMSyncableBinding<QMTemplate>;
    Binding::setUuid(*item, QString("T-1"));
    EXPECT_EQ(item->uuid(), "T-1");
    EXPECT_EQ(Binding::uuid(*item), std::optional<QString>("T-1"));
    Binding::setUuid(*item, std::nullopt);
    EXPECT_EQ(Binding::uuid(*item), std::nullopt);
    // An invalid variant means the attribute holds no value at all, which differs from holding an
    // empty string.
    EXPECT_FALSE(item->valueForKey("uuid").isValid()) << "writing nothing clears the attribute";

    // The static_cast relies on the entity name to give the right class. A null result stays null
    // through it, so the assert below still catches a failed insert.
    auto* record = static_cast<QMRemoteRecord*>(context.insertNewObjectForEntityForName("RemoteRecord"));
    ASSERT_NE(record, nullptr);
    Binding::setRemoteRecord(*item, record);
    EXPECT_EQ(item->remoteRecord(), record);
    EXPECT_EQ(Binding::remoteRecord(*item), record);
    // Passing null detaches the record, and the item's own accessor must then report none.
    Binding::setRemoteRecord(*item, nullptr);
    EXPECT_EQ(item->remoteRecord(), nullptr);

    QMSyncSettings* settings = QMSyncSettings::insertInManagedObjectContext(&context);
    QMSyncableBinding<QMSyncSettings>::setUuid(*settings, QString("S"));
    EXPECT_EQ(settings->uuid(), "S");
    QMDevice* device = QMDevice::insertInManagedObjectContext(&context);
    // A newly inserted device has no identifier until one is set, and the binding reports that as
    // nullopt, not as an empty string.
    EXPECT_EQ(QMSyncableBinding<QMDevice>::uuid(*device), std::nullopt);
}

TEST(OrderedObjectBinding, template_order_is_its_stored_order)
{
    QMTestStore store;
    QMTemplate* item = QMTemplate::insertInManagedObjectContext(&store.mainContext());
    // The fraction in 12.5 would be lost if the order passed through an integer on its way to the
    // attribute. The second half goes the other way, from the class's setter to the binding's
    // getter.
    OrderedObjectBinding<QMTemplate>::setOrder(*item, 12.5);
    EXPECT_EQ(item->order(), std::optional<double>(12.5));
    item->setOrder(3.0);
    EXPECT_EQ(OrderedObjectBinding<QMTemplate>::order(*item), 3.0);
}
