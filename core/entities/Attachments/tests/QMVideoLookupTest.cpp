// Finding videos by photo-library identifier and by use.

#include "core/entities/Attachments/Video/QMVideo.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"

#include <gtest/gtest.h>

namespace {

QMVideo* libraryVideo(
    platform::ManagedObjectContext& context, const QString& localIdentifier, std::optional<bool> hasData)
{
    QMVideo* video = QMVideo::insertInManagedObjectContext(&context);
    video->setAppleLocalIdentifier(localIdentifier);
    if (hasData)
        video->setHasDataValue(*hasData);
    return video;
}

} // namespace

TEST(QMVideoLookup, video_needing_data_prefers_the_unsaved_match)
{
    QMTestStore store;
    auto& context = store.mainContext();
    libraryVideo(context, QStringLiteral("L1"), true);
    QMVideo* saved = libraryVideo(context, QStringLiteral("L1"), std::nullopt);
    libraryVideo(context, QStringLiteral("L2"), false);
    QMTestStore::save(context);

    // Unset hasData counts as missing data; a video with data never matches.
    EXPECT_EQ(QMVideo::existingVideoNeedingDataWithLocalIdentifier(QStringLiteral("L1"), context), saved);
    EXPECT_EQ(QMVideo::existingVideoNeedingDataWithLocalIdentifier(QStringLiteral("L3"), context), nullptr);

    QMVideo* unsaved = libraryVideo(context, QStringLiteral("L1"), false);
    EXPECT_EQ(QMVideo::existingVideoNeedingDataWithLocalIdentifier(QStringLiteral("L1"), context), unsaved);
}

TEST(QMVideoLookup, used_videos_belong_to_an_entry_and_size_is_width_by_height)
{
    QMTestStore store;
    auto& context = store.mainContext();
    QMVideo* used = QMVideo::insertInManagedObjectContext(&context);
    used->setEntry(QMEntry::insertInManagedObjectContext(&context));
    used->setWidthValue(640);
    used->setHeightValue(360);
    QMVideo::insertInManagedObjectContext(&context);
    QMTestStore::save(context);

    const auto fetched = context.executeFetchRequest(QMVideo::fetchRequestForAllUsedVideos());
    ASSERT_TRUE(fetched);
    ASSERT_EQ(fetched->objects.size(), 1);
    EXPECT_EQ(fetched->objects.first(), used);
    EXPECT_EQ(used->size(), QSizeF(640, 360));
}
