// A card dragged out of one entry and dropped into another editor: the
// drop carries the card's forms, and the entry it lands in gets a medium of
// its own where the card fell, as a paste of it would. A photo copied with
// its menu and pasted, or dragged out of a gallery, lands once.

#include "QMXKit/EditController/tests/EditControllerTestSupport.h"
#include "QMXKit/MediaViews/QMXPasteboardAttachmentHandler.h"
#include "QMXKit/MediaViews/QMXVisualMediaGroupView.h"
#include "QMXKit/Pasteboard/QMXEmbeddedContentPasteboard.h"

#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/tests/QMPhotoFixtures.h"
#include "core/entities/Editor/Content/QMEditorContentAnalyzer.h"
#include "core/entities/Editor/Embedded/QMEmbeddedURL.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"
#include "core/foundation/Types/QMTypeIdentifiers.h"

#include "platform/ui/Pasteboard.h"

#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace editcontrollertest;

namespace {

// Gathers the identifiers of all media embedded in the whole text. Repeats are kept, so a card
// that landed twice gives two items and fails a comparison with a list of one.
QStringList embeddedMomentIdentifiers(QMXEntryEditorView& editor)
{
    QStringList identifiers;
    const QMEditorContentAnalyzer& analyzer = editor.contentAnalyzer();
    for (const auto& content : analyzer.embeddedContentsInRange(platform::TextRange(0, editor.textStorage().length())))
        for (const QMEmbeddedURLRef& url : content->embeddedURLs())
            identifiers.append(url->identifier());
    return identifiers;
}

} // namespace

// Builds a photo in a second entry, packs its card as a drag would, drops it on the editor and
// waits for the import to end. It then checks that the entry got a copy: a new identifier, the
// same picture, and the source left as it was.
TEST(QMXEntryEditViewControllerDrops, a_card_from_another_entry_lands_as_a_photo_of_this_one)
{
    ControllerWindow w(QStringLiteral("The harbour again\n"));
    QTemporaryDir folder;
    const QString picture = folder.filePath(QStringLiteral("harbour.png"));
    QImage image(QSize(240, 160), QImage::Format_RGB32);
    image.fill(QColor(0x3d, 0x7e, 0xb8));
    ASSERT_TRUE(image.save(picture));
    QMEntry* source = QMEntry::insertInManagedObjectContext(&w.store.mainContext());
    auto* photo = QMPhoto::insertInManagedObjectContext(&w.store.mainContext());
    photo->setEntry(source);
    ASSERT_TRUE(photo->importDataFromURL(QUrl::fromLocalFile(picture)).ok());
    ASSERT_TRUE(w.store.mainContext().save().ok());

    // What the card in the first entry hands a drag: its file as text for
    // other programs, its archive for an editor.
    const auto card = QMTextEmbeddedContent::create({ QMEmbeddedURL::createWithMomentURL(photo->momentURL()) });
    platform::PasteboardItem item;
    item.setString(photo->dataURL().toString(), UTTypeUTF8PlainText);
    // Added to the same item as the file's address, so the drop offers both forms. The editor has
    // to choose the archive; taking the text would type the address into the entry, which is
    // checked at the end.
    QMXEmbeddedContentPasteboard::writeForms(*card, item);
    std::unique_ptr<QMimeData> data(platform::Pasteboard::mimeDataForItems({ item }));
    ASSERT_TRUE(data->hasText()) << "another program can take it as text";

    // Only says that the drop was accepted. The photo itself may arrive later, hence the wait that
    // follows.
    ASSERT_TRUE(dropOn(w.textView().viewport(), *data, QPoint(40, 30)));
    // Both conditions are needed: the attachment can be there while its handler is still at work,
    // and an idle handler count alone is also true before anything has started. Each poll runs the
    // posted events that carry the import forward.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            ControllerWindow::settle();
            return w.entry->attachments().size() == 1 && QMXPasteboardAttachmentHandler::inUseHandlerCount() == 0;
        },
        30000))
        << "attachments: " << w.entry->attachments().size();
    // The wait above ended with exactly one attachment, so first() has something to return.
    auto* dropped = dynamic_cast<QMPhoto*>(w.entry->attachments().first());
    ASSERT_NE(dropped, nullptr);
    EXPECT_NE(dropped->identifier(), photo->identifier()) << "the entry has a photo of its own";
    EXPECT_EQ(dropped->md5(), photo->md5()) << "of the same picture";
    EXPECT_EQ(source->attachments().size(), 1) << "the first entry keeps its own";
    // The text is waited for separately, as the attachment can exist before its card is in the
    // text. Comparing the whole list also rules out a second card and one that still points to the
    // source's photo.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            ControllerWindow::settle();
            return embeddedMomentIdentifiers(w.editor()) == QStringList { dropped->identifier() };
        },
        5000))
        << w.editor().textStorage().string().toStdString();
    EXPECT_FALSE(w.editor().textStorage().string().contains(photo->dataURL().toLocalFile()))
        << "the file's address is not typed into the text";
    EXPECT_TRUE(w.editor().textStorage().string().contains(QStringLiteral("The harbour again"))) << "the text stays";
}

// The same photo is brought in three ways, and each must leave exactly one new photo and one
// reference to it. The gallery case begins with a photo already in the entry, so what was there
// must be told apart from what landed.
TEST(QMXEntryEditViewControllerDrops, a_photo_of_another_entry_copied_or_dragged_in_lands_once)
{
    enum class Road { pasted, droppedOnText, droppedOnGallery };
    struct Case {
        const char* name;
        Road road;
    };
    const Case cases[] = {
        { "copied with its menu and pasted", Road::pasted },
        { "dragged from a gallery onto the text", Road::droppedOnText },
        { "dragged from a gallery onto the entry's own gallery", Road::droppedOnGallery },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerWindow w(QStringLiteral("B\n"));
        QMEntry* source = QMEntry::insertInManagedObjectContext(&w.store.mainContext());
        auto* photo = QMPhoto::insertInManagedObjectContext(&w.store.mainContext());
        photo->setEntry(source);
        ASSERT_TRUE(photo->importPhotoData(phototest::encodedImage(phototest::bandedImage(60, 40), "JPEG")).ok());
        source->setMarkdownText(QStringLiteral("A\n![](%1)\n").arg(photo->momentURL().toString()));
        QList<QMAttachment*> own;
        if (c.road == Road::droppedOnGallery) {
            // The entry shows a gallery of its own photo to drop on.
            auto* mine = QMPhoto::insertInManagedObjectContext(&w.store.mainContext());
            mine->setEntry(w.entry);
            ASSERT_TRUE(mine->importPhotoData(phototest::encodedImage(phototest::bandedImage(50, 30), "JPEG")).ok());
            w.entry->setMarkdownText(QStringLiteral("B\n![](%1)\n").arg(mine->momentURL().toString()));
            // Stays empty in the other two cases, so the counts below work for all three.
            own << mine;
        }
        ASSERT_TRUE(w.store.mainContext().save().ok());
        if (!own.isEmpty()) {
            // The controller has shown this entry since the window was built, before it had a
            // photo. Clearing it first makes the second call a real change of entry, so the new
            // text and its gallery are shown.
            w.controller->setEntry(nullptr);
            w.controller->setEntry(w.entry);
        }

        // The gallery lives only while the item is made, so the data must stand without it. The
        // returned pointer is a temporary that lasts until the end of the full dropOn()
        // expression, and so through the whole drop.
        const auto draggedItem = [&] {
            QMXVisualMediaGroupView gallery(&w.store.mainContext());
            return std::unique_ptr<QMimeData>(
                platform::Pasteboard::mimeDataForItems({ gallery.pasteboardItemForAttachment(photo) }));
        };
        if (c.road == Road::pasted) {
            w.controller->copyAttachment(photo);
            w.textView().doCommandBySelector(QStringLiteral("paste:"));
        } else if (c.road == Road::droppedOnText) {
            ASSERT_TRUE(dropOn(w.textView().viewport(), *draggedItem(), QPoint(40, 30)));
        } else {
            QMXVisualMediaGroupView* shown = nullptr;
            // The gallery appears inside the text view only after layout. It must be visible and
            // have a size before the drop, or the centre of its rectangle would not be a point on
            // it.
            ASSERT_TRUE(QTest::qWaitFor([&] {
                ControllerWindow::settle();
                const auto galleries = w.textView().findChildren<QMXVisualMediaGroupView*>();
                shown = galleries.isEmpty() ? nullptr : galleries.first();
                return shown && shown->isVisible() && !shown->size().isEmpty();
            })) << "the entry's gallery is shown";
            ASSERT_TRUE(dropOn(shown, *draggedItem(), shown->rect().center()));
        }
        // What the entry has beyond its own photo: in the gallery case two attachments in all
        // leave one that landed.
        const auto landedPhotos = [&] {
            QList<QMAttachment*> landed = w.entry->attachments();
            for (QMAttachment* mine : own)
                landed.removeAll(mine);
            return landed;
        };
        // Waits for at least one landed photo, not exactly one. A double landing then ends the
        // wait and fails the count below with a clear number, where a test for exactly one could
        // run into the timeout instead.
        const auto settled = [&] {
            ControllerWindow::settle();
            return !landedPhotos().isEmpty() && QMXPasteboardAttachmentHandler::inUseHandlerCount() == 0;
        };
        ASSERT_TRUE(QTest::qWaitFor(settled, 30000)) << "attachments: " << w.entry->attachments().size();
        // A second copy would come through the main queue after the first.
        ControllerWindow::settle();
        ControllerWindow::settle();
        QTest::keyClick(&w.textView(), Qt::Key_Escape);
        w.tick(0ms);

        const QList<QMAttachment*> landed = landedPhotos();
        // The wait guarantees that the list is not empty, so first() below is valid even if this
        // count fails.
        EXPECT_EQ(landed.size(), 1);
        auto* copy = dynamic_cast<QMPhoto*>(landed.first());
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy->identifier(), photo->identifier()) << "the entry has a photo of its own";
        EXPECT_EQ(copy->md5(), photo->md5());
        const QString stored = w.entry->markdownText();
        // One reference for the landed photo plus one for each the entry had: 1 for the paste and
        // the drop on the text, 2 for the drop on the gallery.
        EXPECT_EQ(stored.count(QStringLiteral("quillmark-moment://")), 1 + own.size()) << stored.toStdString();
        // Ignores case, so the letter case in which the address spells the identifier does not
        // matter. Together with the total above, this shows that the new reference is to the copy
        // and not to the source's photo.
        EXPECT_EQ(stored.count(copy->identifier(), Qt::CaseInsensitive), 1) << stored.toStdString();
        EXPECT_EQ(source->attachments().size(), 1) << "the first entry keeps its own";
    }
    // The general pasteboard outlives each window of this test. Clearing it keeps the copied photo
    // from being found by whatever pastes next.
    platform::Pasteboard::general().clearContents();
}
