// Pasted moment URLs give back existing attachments, never new ones.

#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/services/DataModel/tests/QMTestStoreStack.h"

#include <gtest/gtest.h>

namespace {

// Turns attachments into pasteboard property lists and back through their moment URLs, using the
// main context of a shared test store stack. Reading takes bytes plus a type identifier and must
// answer the very object already in the context, or null. Writing answers one value for each
// offered type, or none where there is nothing to offer.
class QMAttachmentPasteboardTest : public ::testing::Test {
protected:
    QMSharedTestStoreStack shared;
    // Initialized from `shared`, so it has to stay declared after it.
    const std::shared_ptr<QMTestStoreStack> stack = shared.stack;
};

} // namespace

TEST_F(QMAttachmentPasteboardTest, a_pasted_moment_url_names_the_existing_attachment)
{
    auto& context = stack->mainContext();
    QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&context);
    QMAudio* audio = QMAudio::insertInManagedObjectContext(&context);
    QMTestStore::save(context);

    EXPECT_EQ(QMAttachment::readableTypesForPasteboard(),
        QStringList { QStringLiteral("com.fernwright.quillmark.moment.url") });
    EXPECT_EQ(QMAttachment::attachmentWithPasteboardPropertyList(
                  photo->momentURL().toString().toUtf8(), QuillmarkMomentURL_UTI),
        photo);
    EXPECT_EQ(QMAttachment::attachmentWithPasteboardPropertyList(
                  audio->momentURL().toString().toUtf8(), QuillmarkMomentURL_UTI),
        audio);

    // Baseline for the refused pastes below: the count and the change flag together show that none
    // of them inserted an object.
    const int before = int(context.registeredObjects().size());
    // The bytes are a valid moment URL, so the refusal comes from the type identifier alone.
    EXPECT_EQ(QMAttachment::attachmentWithPasteboardPropertyList(
                  photo->momentURL().toString().toUtf8(), QStringLiteral("public.utf8-plain-text")),
        nullptr);
    // The right scheme is not enough: this URL carries an identifier where the host stands and
    // names no kind.
    EXPECT_EQ(QMAttachment::attachmentWithPasteboardPropertyList(
                  QByteArray("quillmark-moment://0123456789ABCDEF0123456789ABCDEF"), QuillmarkMomentURL_UTI),
        nullptr);
    EXPECT_EQ(
        QMAttachment::attachmentWithPasteboardPropertyList(QByteArray("not a url at all"), QuillmarkMomentURL_UTI),
        nullptr);
    EXPECT_EQ(int(context.registeredObjects().size()), before) << "nothing new was made";
    EXPECT_FALSE(context.hasChanges());
}

TEST_F(QMAttachmentPasteboardTest, an_attachment_offers_its_moment_url_and_its_data_file)
{
    auto& context = stack->mainContext();
    QMAudio* audio = QMAudio::insertInManagedObjectContext(&context);
    const QStringList offered = audio->writableTypesForPasteboard();
    EXPECT_EQ(offered,
        QStringList({ QStringLiteral("com.fernwright.quillmark.moment.url"), QStringLiteral("public.file-url") }));

    EXPECT_EQ(audio->pasteboardPropertyListForType(offered[0]),
        QStringLiteral("quillmark-moment:/audio/") + audio->identifier());
    // In memory there is no storage folder, so no data file to offer.
    EXPECT_EQ(audio->pasteboardPropertyListForType(offered[1]), std::nullopt);
    EXPECT_EQ(audio->pasteboardPropertyListForType(QStringLiteral("public.utf8-plain-text")), std::nullopt);

    // Without an identifier a URL is still offered, with a placeholder in the identifier's place.
    audio->setIdentifier(QString());
    EXPECT_EQ(audio->pasteboardPropertyListForType(offered[0]), QStringLiteral("quillmark-moment:/audio/(missing)"));
}
