// A picture copied out of one entry with Ctrl+C and pasted into another with
// Ctrl+V in real windows on an X server: other programs read the picture's
// file from the clipboard as plain text (xclip), and the second entry gets a
// photo of its own, kept in the store once its window is gone.

#include "QMXKit/EditController/tests/xvfb/EditorWindowTestSupport.h"
#include "QMXKit/MediaViews/QMXPasteboardAttachmentHandler.h"

#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Editor/Content/QMEditorContentAnalyzer.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"

#include "platform/testsupport/TestHome.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QMimeData>

using namespace editorwindowtest;

namespace {

// The moments the editor's text embeds, in text order.
QStringList embeddedMomentIdentifiers(QMXEntryEditorView& editor)
{
    QStringList identifiers;
    const QMEditorContentAnalyzer& analyzer = editor.contentAnalyzer();
    // The range covers the whole text. One piece of content can embed several URLs, hence the
    // inner loop, and the order matters because callers compare whole lists.
    for (const auto& content : analyzer.embeddedContentsInRange(platform::TextRange(0, editor.textStorage().length())))
        for (const QMEmbeddedURLRef& url : content->embeddedURLs())
            identifiers.append(url->identifier());
    return identifiers;
}

} // namespace

TEST(EditorCopyPictureWindow, a_picture_copied_from_one_entry_pastes_into_another_as_its_own_photo)
{
    QM_REQUIRE_XVFB();
    EditorStore store;
    QMEntry* source = store.newEntry(QString());
    const QString folder = testsupport::makeScratchDirectory(QStringLiteral("copied-picture"));
    const QString picture = QDir(folder).filePath(QStringLiteral("harbour.png"));
    QImage image(QSize(240, 160), QImage::Format_RGB32);
    image.fill(QColor(0x3d, 0x7e, 0xb8));
    ASSERT_TRUE(image.save(picture));
    auto* photo = QMPhoto::insertInManagedObjectContext(&store.context());
    photo->setEntry(source);
    ASSERT_TRUE(photo->importDataFromURL(QUrl::fromLocalFile(picture)).ok());
    // The attachment alone would not put the picture in the text; the markdown has to refer to it
    // by its moment URL for the editor to embed it.
    source->setMarkdownText(QStringLiteral("![](%1)\n").arg(photo->momentURL().toString()));
    ASSERT_TRUE(store.context().save().ok());
    // Kept for the clipboard check below, which expects exactly this file.
    const QUrl photoFile = photo->dataURL();
    ASSERT_TRUE(photoFile.isLocalFile());
    ASSERT_TRUE(QFile::exists(photoFile.toLocalFile()));

    QMEntry* target = store.newEntry(QStringLiteral("The harbour again"));
    // The ID is kept as a string because the check at the end looks the entry up in another
    // context.
    const QString targetID = target->uuid();
    {
        EditorWindow w(source);
        ASSERT_TRUE(
            waitUntil([&] { return embeddedMomentIdentifiers(w.editor()) == QStringList { photo->identifier() }; }));
        // The wait above matters here: selecting before the picture is embedded could copy a text
        // without it.
        ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+a")));
        ASSERT_TRUE(waitUntil([&] { return w.editor().selectedRange().length == w.editor().textStorage().length(); }));
        ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+c")));
        ASSERT_TRUE(waitUntil([] {
            const QMimeData* data = QGuiApplication::clipboard()->mimeData();
            // Waiting for the editor's own format, and not just for some data, keeps whatever was
            // on the clipboard before from passing as the copy.
            return data && data->hasFormat(QStringLiteral("application/x-") + QMTextEmbeddedContentPasteboardType);
        }));
        // The source window is closed before anything is read, so the copy has to outlive the
        // editor it came from.
        w.window->close();
    }

    // Another program asking for plain text gets the picture's file.
    const ToolRun text = runTool(QStringLiteral("xclip"),
        { QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
            QStringLiteral("text/plain") });
    ASSERT_TRUE(text.ok()) << text.errors.toStdString();
    // The output is trimmed in case it ends in a line break, and compared as a URL.
    EXPECT_EQ(QUrl(QString::fromUtf8(text.output).trimmed()), photoFile) << text.output.toStdString();

    {
        EditorWindow w(target);
        // The caret goes to the end so that the picture is added to "The harbour again" and does
        // not split it.
        ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+End")));
        ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+v")));
        ASSERT_TRUE(waitUntil(
            [&] {
                // Both conditions are needed. The handler count is also zero before the paste has
                // begun, and the attachment may be there while a handler is still at work.
                return target->attachments().size() == 1 && QMXPasteboardAttachmentHandler::inUseHandlerCount() == 0;
            },
            30000))
            << "attachments: " << target->attachments().size();
        auto* pasted = dynamic_cast<QMPhoto*>(target->attachments().first());
        // The cast gives null for an attachment of another kind, so this also checks that a photo
        // was pasted.
        ASSERT_NE(pasted, nullptr);
        // A different identifier with the same MD5 means a second photo with equal contents, not a
        // reference to the first one.
        EXPECT_NE(pasted->identifier(), photo->identifier()) << "the second entry has a photo of its own";
        EXPECT_EQ(pasted->md5(), photo->md5()) << "of the same picture";
        EXPECT_TRUE(waitUntil([&] {
            return embeddedMomentIdentifiers(w.editor()) == QStringList { pasted->identifier() };
        })) << w.editor().string().toStdString();
        ASSERT_TRUE(pressKeys(QStringLiteral("Escape")));
        // The fresh context below reads the store, so the pasted photo must be saved before the
        // window closes.
        ASSERT_TRUE(waitUntil([&] { return !store.context().hasChanges(); }, 30000));
        w.window->close();
    }

    // Read afresh from the store: the pasted photo belongs to the second
    // entry and its text embeds it; the first entry keeps its own.
    std::unique_ptr<QMManagedObjectContext> fresh = QMDataModel::sharedDataModel()->contextWithConcurrencyType(
        platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    QStringList storedPhotos;
    QString storedMarkdown;
    // Stays at -1 if the source entry is not found, which tells that case from an entry without
    // photos.
    int sourcePhotos = -1;
    // Read out here because the source belongs to the store's own context, while the block below
    // runs on another context's queue.
    const QString sourceID = source->uuid();
    fresh->performAndWait([&] {
        // If the entry is missing, the list stays empty and the size check below fails. Only
        // strings and a count leave the block, not managed objects.
        if (QMEntry* stored = QMEntryQueries::entryForUUID(targetID, *fresh)) {
            for (QMAttachment* attachment : stored->attachments())
                storedPhotos.append(attachment->identifier());
            storedMarkdown = stored->markdownText();
        }
        if (QMEntry* stored = QMEntryQueries::entryForUUID(sourceID, *fresh))
            sourcePhotos = int(stored->attachments().size());
    });
    // This has to stop the test on failure, because first() must not be called on an empty list.
    ASSERT_EQ(storedPhotos.size(), 1);
    EXPECT_NE(storedPhotos.first(), photo->identifier());
    // The text refers to a photo by a URL, so finding the identifier in the markdown shows that it
    // embeds the new photo.
    EXPECT_TRUE(storedMarkdown.contains(storedPhotos.first())) << storedMarkdown.toStdString();
    EXPECT_TRUE(storedMarkdown.contains(QStringLiteral("The harbour again"))) << storedMarkdown.toStdString();
    EXPECT_EQ(sourcePhotos, 1);
}
