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

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace editcontrollertest;

namespace {

QStringList embeddedMomentIdentifiers(QMXEntryEditorView& editor)
{
    QStringList identifiers;
    const QMEditorContentAnalyzer& analyzer = editor.contentAnalyzer();
    for (const auto& content : analyzer.embeddedContentsInRange(platform::TextRange(0, editor.textStorage().length())))
        for (const QMEmbeddedURLRef& url : content->embeddedURLs())
            identifiers.append(url->identifier());
    return identifiers;
}

// Enter, move and drop of `data` at `point` of the text view's viewport, as
// a drag from another window arrives; whether the drop was taken.
bool dropOn(QWidget* viewport, const QMimeData& data, QPoint point)
{
    QDragEnterEvent enter(point, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(point, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QDropEvent drop(QPointF(point), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    return drop.isAccepted();
}

} // namespace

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
    QMXEmbeddedContentPasteboard::writeForms(*card, item);
    std::unique_ptr<QMimeData> data(platform::Pasteboard::mimeDataForItems({ item }));
    ASSERT_TRUE(data->hasText()) << "another program can take it as text";

    ASSERT_TRUE(dropOn(w.textView().viewport(), *data, QPoint(40, 30)));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            ControllerWindow::settle();
            return w.entry->attachments().size() == 1 && QMXPasteboardAttachmentHandler::inUseHandlerCount() == 0;
        },
        30000))
        << "attachments: " << w.entry->attachments().size();
    auto* dropped = dynamic_cast<QMPhoto*>(w.entry->attachments().first());
    ASSERT_NE(dropped, nullptr);
    EXPECT_NE(dropped->identifier(), photo->identifier()) << "the entry has a photo of its own";
    EXPECT_EQ(dropped->md5(), photo->md5()) << "of the same picture";
    EXPECT_EQ(source->attachments().size(), 1) << "the first entry keeps its own";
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

TEST(QMXEntryEditViewControllerDrops, a_photo_of_another_entry_copied_or_dragged_in_lands_once)
{
    struct Case {
        const char* name;
        bool dragged; // from the source entry's gallery, else copied with the photo's menu and pasted
    };
    for (const Case& c : { Case { "copied and pasted", false }, Case { "dragged from the gallery", true } }) {
        SCOPED_TRACE(c.name);
        ControllerWindow w(QStringLiteral("B\n"));
        QMEntry* source = QMEntry::insertInManagedObjectContext(&w.store.mainContext());
        auto* photo = QMPhoto::insertInManagedObjectContext(&w.store.mainContext());
        photo->setEntry(source);
        ASSERT_TRUE(photo->importPhotoData(phototest::encodedImage(phototest::bandedImage(60, 40), "JPEG")).ok());
        source->setMarkdownText(QStringLiteral("A\n![](%1)\n").arg(photo->momentURL().toString()));
        ASSERT_TRUE(w.store.mainContext().save().ok());

        if (c.dragged) {
            QMXVisualMediaGroupView gallery(&w.store.mainContext());
            std::unique_ptr<QMimeData> data(
                platform::Pasteboard::mimeDataForItems({ gallery.pasteboardItemForAttachment(photo) }));
            ASSERT_TRUE(dropOn(w.textView().viewport(), *data, QPoint(40, 30)));
        } else {
            w.controller->copyAttachment(photo);
            w.textView().doCommandBySelector(QStringLiteral("paste:"));
        }
        const auto settled = [&] {
            ControllerWindow::settle();
            return !w.entry->attachments().isEmpty() && QMXPasteboardAttachmentHandler::inUseHandlerCount() == 0;
        };
        ASSERT_TRUE(QTest::qWaitFor(settled, 30000)) << "attachments: " << w.entry->attachments().size();
        // A second copy would come through the main queue after the first.
        ControllerWindow::settle();
        ControllerWindow::settle();
        QTest::keyClick(&w.textView(), Qt::Key_Escape);
        w.tick(0ms);

        EXPECT_EQ(w.entry->attachments().size(), 1);
        auto* landed = dynamic_cast<QMPhoto*>(w.entry->attachments().first());
        ASSERT_NE(landed, nullptr);
        EXPECT_NE(landed->identifier(), photo->identifier()) << "the entry has a photo of its own";
        EXPECT_EQ(landed->md5(), photo->md5());
        const QString stored = w.entry->markdownText();
        EXPECT_EQ(stored.count(QStringLiteral("![](")), 1) << stored.toStdString();
        EXPECT_EQ(stored.count(landed->identifier(), Qt::CaseInsensitive), 1) << stored.toStdString();
        EXPECT_EQ(source->attachments().size(), 1) << "the first entry keeps its own";
    }
    platform::Pasteboard::general().clearContents();
}
