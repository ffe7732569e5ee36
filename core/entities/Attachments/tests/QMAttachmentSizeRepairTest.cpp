// A photo or video whose stored pixel size is unusable measures its data
// file again; other kinds and usable sizes are left alone.

#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Records/QMAttachmentSizeRepair.h"

#include "core/entities/Attachments/tests/QMImageFixtures.h"
#include "core/services/DataModel/tests/QMTestStore.h"

#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using attachmenttest::jpegOfSize;

namespace {

// Imports a real JPEG into an on-disk store, overwrites the stored width and height, and asks the
// repair function to put them right from the data file. Its boolean answer tells whether the
// attachment is in order afterwards, so it is also true when nothing had to be measured. An
// on-disk store is used because the repair reads the imported file again.
class QMAttachmentSizeRepairTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        directory = testsupport::makeScratchDirectory(QStringLiteral("size-repair"));
        store = std::make_unique<QMTestStore>(QDir(directory).filePath(QStringLiteral("Quillmark.sqlite")));
    }

    // A saved 40 × 30 photo whose stored size is then overwritten.
    QMPhoto* photoStoredAs(std::optional<qint32> width, std::optional<qint32> height)
    {
        QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&store->mainContext());
        // The import has to come before the setters, since it provides the 40 × 30 file that the
        // stored numbers then contradict.
        EXPECT_TRUE(photo->importPhotoData(jpegOfSize(40, 30)).ok());
        photo->setWidth(width);
        photo->setHeight(height);
        // Saving here leaves the context without changes, so a later hasChanges check speaks only
        // of the repair.
        EXPECT_TRUE(store->mainContext().save().ok());
        return photo;
    }

    QString directory;
    std::unique_ptr<QMTestStore> store;
};

} // namespace

TEST_F(QMAttachmentSizeRepairTest, a_photo_with_a_missing_or_zero_side_is_measured_again_and_saved)
{
    const struct {
        const char* name;
        // An absent side and a side of zero are separate cases, and one bad side is enough: 0 × 30
        // must become 40 × 30.
        std::optional<qint32> width, height;
    } cases[] = { { "zero width", 0, 30 }, { "zero height", 40, 0 }, { "no width", std::nullopt, 30 },
        { "nothing", std::nullopt, std::nullopt } };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        QMPhoto* photo = photoStoredAs(row.width, row.height);
        EXPECT_TRUE(QMAttachmentRepairSizeIfNeeded(*photo));
        EXPECT_EQ(photo->width(), std::optional<qint32>(40));
        EXPECT_EQ(photo->height(), std::optional<qint32>(30));
        EXPECT_FALSE(store->mainContext().hasChanges()) << "the repair was saved";
    }
}

TEST_F(QMAttachmentSizeRepairTest, a_usable_size_is_kept_even_when_it_differs_from_the_file)
{
    QMPhoto* photo = photoStoredAs(7, 9);
    // 7 × 9 disagrees with the 40 × 30 file, but both sides are present and above zero, so the
    // file is not consulted.
    EXPECT_TRUE(QMAttachmentRepairSizeIfNeeded(*photo));
    EXPECT_EQ(photo->widthValue(), 7);
    EXPECT_EQ(photo->heightValue(), 9);
}

TEST_F(QMAttachmentSizeRepairTest, a_photo_without_its_file_cannot_be_repaired)
{
    QMPhoto* photo = photoStoredAs(0, 0);
    // The record still names its file, but there is nothing left to measure, so the answer is
    // false and the stored zero stays.
    ASSERT_TRUE(QFile::remove(photo->dataURL().toLocalFile()));
    EXPECT_FALSE(QMAttachmentRepairSizeIfNeeded(*photo));
    EXPECT_EQ(photo->widthValue(), 0);
}

TEST_F(QMAttachmentSizeRepairTest, audio_is_never_measured)
{
    QMAudio* audio = QMAudio::insertInManagedObjectContext(&store->mainContext());
    // A zero width would send a photo to be measured; for audio it counts as in order and is left
    // as it is.
    audio->setWidthValue(0);
    EXPECT_TRUE(QMAttachmentRepairSizeIfNeeded(*audio));
    EXPECT_EQ(audio->width(), std::optional<qint32>(0));
}
