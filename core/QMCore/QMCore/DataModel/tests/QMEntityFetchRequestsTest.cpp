// Entity fetch requests and the record-sync and order bindings of the
// stored classes.

#include "QMCore/Analytics/QMStartupTiming.h"
#include "QMCore/Attachments/Records/QMPDFAttachment.h"
#include "QMCore/Attachments/Records/QMPersistentUnfulfillMediaRequest.h"
#include "QMCore/Attachments/Records/QMPossibleDeletedMediaFulfillmentMatch.h"
#include "QMCore/WebRecords/Moments/QMRemoteDeletedMedia.h"
#include "QMCore/DataModel/tests/QMTestStore.h"
#include "QMCore/EntryContext/QMActivityFeedTiming.h"
#include "QMCore/Import/OrderedObject.h"
#include "QMCore/Migrations/QMMigrationRecord.h"
#include "QMCore/Search/QMPersistentSearchIndexRequest.h"
#include "QMCore/Sharing/QMEntryComment.h"
#include "QMCore/Sharing/QMEntryCommentReaction.h"
#include "QMCore/Sharing/QMEntryReaction.h"
#include "QMCore/Sharing/QMJournalInvitation.h"
#include "QMCore/Sharing/QMOwnershipTransfer.h"
#include "QMCore/Sharing/QMParticipant.h"
#include "QMCore/Sharing/QMPendingParticipant.h"
#include "QMCore/Sharing/QMSharedJournalInfo.h"
#include "QMCore/Sharing/QMUserNotification.h"
#include "QMCore/SyncRecords/Stored/QMSyncCursor.h"
#include "QMCore/Sync/Requests/QMSyncDeferredItem.h"
#include "QMCore/Sync/Requests/QMSyncRequest.h"
#include "QMCore/SyncRecords/Stored/QMSyncSettings.h"
#include "QMCore/SyncRecords/Stored/QMRemoteRecord.h"
#include "QMCore/SyncRecords/RecordSync/QMSyncable.h"
#include "QMCore/Templates/QMPrompt.h"
#include "QMCore/Templates/QMPromptSchedule.h"
#include "QMCore/Templates/QMTemplate.h"
#include "QMCore/Templates/QMTemplateCategory.h"
#include "QMCore/Users/QMDevice.h"

#include <gtest/gtest.h>

static_assert(QMSyncable<QMDevice> && QMSyncable<QMSyncSettings> && QMSyncable<QMTemplate>);
static_assert(!QMSyncable<QMPrompt>);
static_assert(OrderedObject<QMTemplate>);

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
        EXPECT_EQ(request.entityName, name);
        EXPECT_FALSE(request.predicate.has_value()) << name.toStdString();
        EXPECT_TRUE(request.sortDescriptors.isEmpty()) << name.toStdString();
        EXPECT_EQ(request.fetchLimit, 0) << name.toStdString();
        ASSERT_NE(QMTestStore::model().entityNamed(name), nullptr) << name.toStdString();
    }
}

TEST(QMEntityFetchRequests, new_timing_entities_come_out_as_their_classes)
{
    QMTestStore store;
    auto& context = store.mainContext();
    EXPECT_NE(dynamic_cast<QMStartupTiming*>(context.insertNewObjectForEntityForName("StartupTiming")), nullptr);
    EXPECT_NE(
        dynamic_cast<QMActivityFeedTiming*>(context.insertNewObjectForEntityForName("ActivityFeedTiming")), nullptr);
    QMTestStore::save(context);
    EXPECT_EQ(*context.countForFetchRequest(QMStartupTiming::fetchRequest()), 1);
}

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
    EXPECT_FALSE(item->valueForKey("uuid").isValid()) << "writing nothing clears the attribute";

    auto* record = static_cast<QMRemoteRecord*>(context.insertNewObjectForEntityForName("RemoteRecord"));
    ASSERT_NE(record, nullptr);
    Binding::setRemoteRecord(*item, record);
    EXPECT_EQ(item->remoteRecord(), record);
    EXPECT_EQ(Binding::remoteRecord(*item), record);
    Binding::setRemoteRecord(*item, nullptr);
    EXPECT_EQ(item->remoteRecord(), nullptr);

    QMSyncSettings* settings = QMSyncSettings::insertInManagedObjectContext(&context);
    QMSyncableBinding<QMSyncSettings>::setUuid(*settings, QString("S"));
    EXPECT_EQ(settings->uuid(), "S");
    QMDevice* device = QMDevice::insertInManagedObjectContext(&context);
    EXPECT_EQ(QMSyncableBinding<QMDevice>::uuid(*device), std::nullopt);
}

TEST(OrderedObjectBinding, template_order_is_its_stored_order)
{
    QMTestStore store;
    QMTemplate* item = QMTemplate::insertInManagedObjectContext(&store.mainContext());
    OrderedObjectBinding<QMTemplate>::setOrder(*item, 12.5);
    EXPECT_EQ(item->order(), std::optional<double>(12.5));
    item->setOrder(3.0);
    EXPECT_EQ(OrderedObjectBinding<QMTemplate>::order(*item), 3.0);
}
