// The synced content of a device: what is written and how a received
// content updates a device.

#include "core/sync/WebRecords/Records/QMWebVisitDevice.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/model/SyncRecords/Coding/QMWebRecordCoders.h"
#include "core/entities/Users/QMDevice.h"

#include <gtest/gtest.h>

TEST(QMWebVisitDevice, a_device_without_name_and_type_sends_only_its_feed_flag)
{
    QMTestStore store;
    QMDevice* bare = QMDevice::insertInManagedObjectContext(&store.mainContext());
    QMDevice* named = QMDevice::insertInManagedObjectContext(&store.mainContext());
    named->setDeviceName(QStringLiteral("Desk"));
    named->setDeviceType(QStringLiteral("Mac"));
    named->setIncludeInActivityFeedValue(true);
    EXPECT_EQ(*QMWebRecordJSONEncoder().encode(QMWebVisitDevice::fromSyncable(*bare)),
        QByteArray(R"({"includeInActivityFeed":false})"));
    EXPECT_EQ(*QMWebRecordJSONEncoder().encode(QMWebVisitDevice::fromSyncable(*named)),
        QByteArray(R"({"deviceName":"Desk","deviceType":"Mac","includeInActivityFeed":true})"));
}

TEST(QMWebVisitDevice, a_received_content_writes_only_what_differs)
{
    QMTestStore store;
    QMDevice* device = QMDevice::insertInManagedObjectContext(&store.mainContext());
    const struct {
        const char* name;
        QByteArray json;
        const char* deviceName;
        const char* deviceType;
        bool feed;
    } cases[] = {
        { "everything", R"({"deviceName":"Desk","deviceType":"Mac","includeInActivityFeed":true})", "Desk", "Mac",
            true },
        { "only a name", R"({"deviceName":"Desk"})", "Desk", nullptr, false },
        { "wrong types", R"({"deviceName":1,"deviceType":true,"includeInActivityFeed":"yes"})", nullptr, nullptr,
            false },
    };
    for (const auto& c : cases) {
        QMResult<QMWebVisitDevice> content = QMJuniperRecordJSONDecoder().decode<QMWebVisitDevice>(c.json);
        ASSERT_TRUE(content) << c.name;
        content->update(*device);
        EXPECT_EQ(device->deviceName(), c.deviceName ? QString::fromUtf8(c.deviceName) : QString()) << c.name;
        EXPECT_EQ(device->deviceType(), c.deviceType ? QString::fromUtf8(c.deviceType) : QString()) << c.name;
        EXPECT_EQ(device->includeInActivityFeedValue(), c.feed) << c.name;
    }

    device->setDeviceName(QStringLiteral("Desk"));
    device->setIncludeInActivityFeedValue(true);
    QMTestStore::save(store.mainContext());
    QMResult<QMWebVisitDevice> same = QMJuniperRecordJSONDecoder().decode<QMWebVisitDevice>(
        QByteArray(R"({"deviceName":"Desk","includeInActivityFeed":true})"));
    ASSERT_TRUE(same);
    same->update(*device);
    EXPECT_FALSE(device->hasChanges());
}
