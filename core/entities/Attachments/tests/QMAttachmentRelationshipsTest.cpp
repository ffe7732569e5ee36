// Detached locations are taken into the attachment's context; an import's
// media source does not outlive a refresh.

#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Places/Records/QMLocation.h"

#include <gtest/gtest.h>

// Checks two effects on a photo in a test store: what assigning a detached location does to the
// relationship, and what a refresh does to the media source. The location test first saves a photo
// with a stored location, so that later changes in the context can only come from the assignments
// under test.
TEST(QMAttachmentRelationshipsTest, a_detached_location_is_inserted_unless_the_current_one_is_equal)
{
    QMTestStore store;
    auto& context = store.mainContext();
    QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&context);
    QMLocation* stored = QMLocation::insertInManagedObjectContext(&context);
    stored->setLatitudeValue(48.5);
    photo->setLocation(stored);
    QMTestStore::save(context);

    // The copy belongs to no context, yet has the stored location's values and so counts as equal.
    QMDetachedObject equal = stored->copy();
    ASSERT_EQ(equal->managedObjectContext(), nullptr);
    photo->setLocation(static_cast<QMLocation*>(equal.get()));
    EXPECT_EQ(photo->location(), stored);
    EXPECT_FALSE(context.hasChanges()) << "an equal detached location changes nothing";

    QMDetachedObject other = stored->copy();
    // Moving the latitude from 48.5 to -12.25 makes this copy unequal, so it must replace the
    // stored location.
    static_cast<QMLocation*>(other.get())->setLatitudeValue(-12.25);
    photo->setLocation(static_cast<QMLocation*>(other.get()));
    ASSERT_NE(photo->location(), nullptr);
    EXPECT_NE(photo->location(), stored);
    EXPECT_EQ(photo->location()->managedObjectContext(), &context);
    EXPECT_DOUBLE_EQ(photo->location()->latitudeValue(), -12.25);
    QMTestStore::save(context);
}

TEST(QMAttachmentRelationshipsTest, a_refresh_clears_the_media_source)
{
    QMTestStore store;
    auto& context = store.mainContext();
    QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&context);
    QMTestStore::save(context);
    photo->setMediaSource(QStringLiteral("json-import"));
    ASSERT_EQ(photo->mediaSource(), QStringLiteral("json-import"));
    // The photo was saved before the source was set, so the refresh has a stored row to go back
    // to.
    context.refreshObject(photo, true);
    EXPECT_TRUE(photo->mediaSource().isEmpty());
}
