// An attachment's JSON inside entry exports: which keys travel and how.

#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Places/Records/QMLocation.h"

#include <gtest/gtest.h>

#include <QDateTime>

TEST(QMAttachmentJSONTest, export_carries_the_shared_attributes_and_no_local_bookkeeping)
{
    QMTestStore store;
    auto& context = store.mainContext();
    QMVideo* video = QMVideo::insertInManagedObjectContext(&context);
    video->setMd5(QStringLiteral("0123456789abcdef0123456789abcdef"));
    video->setType(QStringLiteral("mp4"));
    video->setWidthValue(640);
    video->setDurationValue(2.5);
    // Set on purpose, like the media match date below: its absence from the export then shows that
    // the key is held back, not merely that it had no value.
    video->setHasDataValue(true);
    // An empty string is treated like no value, so this key must be missing from the export and
    // not appear as an empty text.
    video->setAppleCloudIdentifier(QString());
    video->setDate(QDateTime(QDate(2024, 2, 29), QTime(23, 5, 9), Qt::UTC));
    video->setLastMediaMatchAttemptDate(QDateTime::currentDateTimeUtc());

    const QVariantMap exported = video->dictionaryForJSONExport();
    EXPECT_EQ(exported.value(QStringLiteral("identifier")).toString(), video->identifier());
    EXPECT_EQ(exported.value(QStringLiteral("md5")).toString(), video->md5());
    EXPECT_EQ(exported.value(QStringLiteral("type")).toString(), QStringLiteral("mp4"));
    EXPECT_EQ(exported.value(QStringLiteral("width")).toInt(), 640);
    EXPECT_DOUBLE_EQ(exported.value(QStringLiteral("duration")).toDouble(), 2.5);
    // The date travels as text in UTC with a trailing Z and no fraction of a second.
    EXPECT_EQ(exported.value(QStringLiteral("date")).toString(), QStringLiteral("2024-02-29T23:05:09Z"));
    // Unset attributes are normally left out, as `height` is below while the width of 640 is
    // exported. The favourite flag is the exception and is written as false.
    ASSERT_TRUE(exported.contains(QStringLiteral("favorite"))) << "an unset favourite exports false";
    EXPECT_EQ(exported.value(QStringLiteral("favorite")), QVariant(false));
    // The list mixes two reasons for absence: local bookkeeping such as `hasData`, which is held
    // back even when set, and attributes such as `height`, `userModifiedDate` and `location`,
    // which this video never received.
    for (const char* absent : { "hasData", "qm_entityName", "creationDeviceIdentifier", "lastMediaMatchAttemptDate",
             "lastAppleIdentifierUpdateErrorDate", "appleCloudIdentifier", "height", "userModifiedDate", "location" }) {
        EXPECT_FALSE(exported.contains(QString::fromLatin1(absent))) << absent;
    }
}

TEST(QMAttachmentJSONTest, import_sets_attributes_and_leaves_the_data_flag_alone)
{
    QMTestStore store;
    auto& context = store.mainContext();
    QMVideo* video = QMVideo::insertInManagedObjectContext(&context);
    // The keys go in as one map, with a nested map for the location. The identifier replaces the
    // one the video was given when it was inserted.
    video->updateUsingJSONDictionary({
        { QStringLiteral("identifier"), QStringLiteral("0123456789ABCDEF0123456789ABCDEF") },
        { QStringLiteral("favorite"), true },
        { QStringLiteral("fileSize"), 1234 },
        { QStringLiteral("userModifiedDate"), QStringLiteral("2023-01-02T03:04:05Z") },
        { QStringLiteral("hasData"), true },
        { QStringLiteral("location"), QVariantMap { { QStringLiteral("latitude"), 1.5 } } },
    });
    EXPECT_EQ(video->identifier(), QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
    EXPECT_TRUE(video->favoriteValue());
    EXPECT_EQ(video->fileSizeValue(), 1234);
    EXPECT_EQ(video->userModifiedDate(), QDateTime(QDate(2023, 1, 2), QTime(3, 4, 5), Qt::UTC));
    // The map says true, yet the flag stays unset, which is distinct from false. Importing JSON
    // brings no media file with it, so it must not claim that there is data.
    EXPECT_EQ(video->hasData(), std::nullopt) << "hasData is no JSON key";
    // The nested map becomes a location object of its own, and it has to be made in the video's
    // context because related objects must share one.
    ASSERT_NE(video->location(), nullptr);
    EXPECT_EQ(video->location()->managedObjectContext(), &context);
}
