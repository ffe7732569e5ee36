// The editor controller's services: tag case, photo placeholders, removing a proposed tag and
// saving.
#include "QMXKit/EditController/tests/EditControllerTestSupport.h"

#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Editor/Embedded/QMEmbeddedURL.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"
#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/entities/Tags/QMTag.h"

#include <gtest/gtest.h>

using namespace editcontrollertest;

namespace {

// Sorting makes the comparisons below independent of the order in which the tags come back.
// Duplicates stay in the list, so a tag returned twice would fail a test.
QStringList names(const QList<QMTag*>& tags)
{
    QStringList all;
    for (QMTag* tag : tags)
        all << tag->name();
    all.sort();
    return all;
}

} // namespace

TEST(QMXEntryEditViewControllerServices, tags_with_a_prefix_keep_letter_case)
{
    ControllerWindow w;
    // "Travel" and "travel" differ in the case of one letter, so a lookup that ignored case would
    // return both for either prefix.
    for (const char* name : { "Travel", "Trip", "travel", "Work" })
        QMTag::insertInManagedObjectContext(&w.store.mainContext())->setName(QString::fromUtf8(name));
    struct Case {
        QString prefix;
        QStringList expected;
    };
    // "Tr" finds Travel and Trip but leaves out travel, "tr" finds travel alone, and a prefix that
    // no tag has gives an empty list.
    const Case cases[] = {
        { QStringLiteral("Tr"), { QStringLiteral("Travel"), QStringLiteral("Trip") } },
        { QStringLiteral("tr"), { QStringLiteral("travel") } },
        { QStringLiteral("x"), {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(names(w.controller->editorViewTagsWithPrefix(w.editor(), c.prefix)), c.expected)
            << c.prefix.toStdString();
}

TEST(QMXEntryEditViewControllerServices, a_photo_without_file_or_thumbnail_gives_a_placeholder_of_its_size)
{
    ControllerWindow w;
    QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&w.store.mainContext());
    photo->setWidthValue(320);
    photo->setHeightValue(200);
    w.entry->addAttachmentsObject(photo);
    ASSERT_TRUE(w.store.mainContext().save().ok());
    // The identifier is upper-case; the URL's host is not.
    ASSERT_NE(photo->momentURL().host(), photo->identifier());
    // With neither image data nor a thumbnail to draw from, the stored width and height are what
    // is left to give the result its size.
    ASSERT_FALSE(photo->hasDataValue());
    ASSERT_EQ(photo->thumbnail(), nullptr);
    // The URL's host differs in case from the identifier, so the photo is found only if the lookup
    // allows for that.
    const QImage placeholder = w.controller->editorViewImageForMomentURL(w.editor(), photo->momentURL());
    EXPECT_EQ(placeholder.size(), QSize(320, 200));

    // A photo the entry's context does not hold: nothing.
    const QUrl unknown = QMAttachment::momentURLWithIdentifier(
        QStringLiteral("0123456789ABCDEF0123456789ABCDEF"), photo->momentType());
    // Without a photo object there is no width or height to size a placeholder with, so the result
    // is a null image.
    EXPECT_TRUE(w.controller->editorViewImageForMomentURL(w.editor(), unknown).isNull());
}

TEST(QMXEntryEditViewControllerServices, the_delete_button_removes_the_proposed_tag_and_saves)
{
    ControllerWindow w;
    QMTag* keep = QMTag::insertInManagedObjectContext(&w.store.mainContext());
    keep->setName(QStringLiteral("keep"));
    QMTag* drop = QMTag::insertInManagedObjectContext(&w.store.mainContext());
    drop->setName(QStringLiteral("drop"));
    w.entry->addTags({ keep, drop });
    ASSERT_TRUE(w.store.mainContext().save().ok());

    // Nothing proposed: nothing happens.
    w.controller->deleteTagButtonClicked();
    // The names helper sorts, which is why "drop" stands before "keep" here.
    EXPECT_EQ(names(w.entry->tags()), QStringList({ QStringLiteral("drop"), QStringLiteral("keep") }));

    // Proposing a tag and deleting it are two steps: the button takes no argument and acts on the
    // tag set here.
    w.controller->setTagProposedForDeletion(drop);
    w.controller->deleteTagButtonClicked();
    EXPECT_EQ(names(w.entry->tags()), QStringList { QStringLiteral("keep") });
    // The test does not save after the click, so a context without changes means that the
    // controller did.
    EXPECT_FALSE(w.store.mainContext().hasChanges()) << "the removal was saved";
}

TEST(QMXEntryEditViewControllerServices, an_audio_placeholder_resolves_to_its_first_recording)
{
    ControllerWindow w;
    QMAudio* first = QMAudio::insertInManagedObjectContext(&w.store.mainContext());
    QMAudio* second = QMAudio::insertInManagedObjectContext(&w.store.mainContext());
    w.entry->addAttachments({ first, second });
    ASSERT_TRUE(w.store.mainContext().save().ok());
    // The order of the URLs decides the result: the first recording stands first in the content,
    // and the second must not be returned.
    const QMTextEmbeddedContent content({ QMEmbeddedURL::createWithMomentURL(first->momentURL()),
        QMEmbeddedURL::createWithMomentURL(second->momentURL()) });
    // This compares pointers, so the controller has to return the very object inserted above.
    EXPECT_EQ(w.controller->audioForEditorViewEmbeddedContent(w.editor(), content), first);
    // Content without URLs has no first recording, and the answer is null.
    const QMTextEmbeddedContent none({});
    EXPECT_EQ(w.controller->audioForEditorViewEmbeddedContent(w.editor(), none), nullptr);
}
