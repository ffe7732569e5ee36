// Embedded media in the editor view: the view made for each kind of
// content, removing and splitting galleries, photos put in by date, the
// rule and text of a transcription, and the views found over the text.

#include "QMXKit/EditorControls/QMXEditorExternalVideoView.h"
#include "QMXKit/EditorControls/QMXEditorWebContentView.h"
#include "QMXKit/EditorControls/QMXEditorHorizonalRuleLineView.h"
#include "QMXKit/EditorControls/QMXEditorURLPreviewView.h"
#include "QMXKit/EditorView/tests/EditorViewTestSupport.h"
#include "QMXKit/MediaViews/QMXAudioPlaceholderView.h"
#include "QMXKit/MediaViews/QMXPDFAttachmentPlaceholderView.h"
#include "QMXKit/MediaViews/QMXVisualMediaGroupView.h"
#include "QMXKit/MediaViews/tests/MediaViewTestSupport.h"
#include "QMXKit/MediaViews/QMXPasteboardAttachmentHandler.h"
#include "QMXKit/Pasteboard/QMXPasteboardResult.h"
#include "QMXKit/Pasteboard/QMXWaitForPromiseDragSheetController.h"
#include "QMXKit/Pasteboard/tests/PasteboardTestSupport.h"

#include "core/entities/Attachments/tests/QMFakePlayer.h"
#include "core/entities/Attachments/tests/QMPhotoFixtures.h"
#include "core/entities/Body/QMEditorRichTextSerialization.h"
#include "core/entities/Editor/Content/QMEditorContentAnalyzer.h"
#include "core/entities/Editor/Content/QMEditorRichContentMutator.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/foundation/Types/QMLoggedMediaSource.h"

#include "platform/dispatch/MainQueueRunner.h"
#include "platform/images/ImageMetadataKeys.h"
#include "platform/ui/testing/FakeUiClock.h"
#include "platform/uniformtypes/TypeIdentifiers.h"

#include <QAccessible>

#include <gtest/gtest.h>

namespace {

namespace keys = platform::imagekeys;
using editortest::EditorWindow;
using Content = std::shared_ptr<const QMTextEmbeddedContent>;

// Builds a moment URL from a bare identifier, with no attachment inserted in the store behind it.
// Tests that check just the order and grouping of contents can so use short names such as "A" and
// read them back through contentsOf().
QUrl photoURL(const QString& identifier)
{
    return QMAttachment::momentURLWithIdentifier(identifier, QMEmbeddedURLTypeImage);
}

// Puts all the identifiers into one content, in the order given: galleryOf({ "A", "B", "C" })
// reads back as "[A B C]", while two calls inserted one after the other read as "[A B C][D]".
Content galleryOf(const QStringList& identifiers)
{
    QList<QUrl> urls;
    for (const QString& identifier : identifiers)
        urls << photoURL(identifier);
    return QMTextEmbeddedContent::createWithMomentURLs(urls);
}

// The embedded contents of the editor's text, in text order, as
// "[A B][C]" by the identifiers of their URLs (moment identifiers are
// upper case).
QString contentsOf(QMXEntryEditorView& editor)
{
    // Stays empty when the text holds no embedded content, so a test can compare the result with
    // QString() to show that nothing was put in.
    QString described;
    const QMEditorContentAnalyzer& analyzer = editor.contentAnalyzer();
    for (const Content& content :
        analyzer.embeddedContentsInRange(platform::TextRange(0, editor.textStorage().length()))) {
        // Collected per content, so that the brackets show which items share a gallery and not
        // just which items are in the text.
        QStringList ids;
        for (const QMEmbeddedURLRef& url : content->embeddedURLs())
            ids << url->identifier();
        described += u'[' + ids.join(u' ') + u']';
    }
    return described;
}

// A host that makes photos of image data in the store and records which
// attachment it was asked to take the entry's date and place from.
class PhotoMakingHost : public editortest::RecordingHost {
public:
    // Keeps a reference to the context, which has to outlive the host.
    explicit PhotoMakingHost(platform::ManagedObjectContext& context)
        : m_context(context)
    {
    }
    // Stands in for the application's own photo making: inserts a photo, imports the bytes and
    // notes it in `made`. The photos land there in the order the editor asks for them, which is
    // what the date-order test reads.
    QMPhoto* editorViewPhotoForProcessedImageData(QMXEntryEditorView&, const QByteArray& data) override
    {
        QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&m_context);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot
        // stand in a function that returns a pointer.
        EXPECT_TRUE(photo->importPhotoData(data).ok());
        made.append(photo);
        return photo;
    }
    // Only records the attachment. The entry's date and place are left alone, so a test sees the
    // editor's choice and not its effect.
    void editorViewUpdateEntryMetadataFromAttachment(QMXEntryEditorView&, QMAttachment* attachment) override
    {
        metadataFrom.append(attachment);
    }
    // In order of creation. The pointers are to objects inserted in m_context; the list does not
    // own them.
    QList<QMPhoto*> made;
    // One element per request, so its size also tells how often the editor asked.
    QList<QMAttachment*> metadataFrom;

private:
    platform::ManagedObjectContext& m_context;
};

// Joins the store, entry and media helpers of MediaViewTest to a real editor window. The base
// class is built first, so `entry` can be used in this constructor, and each test starts with that
// entry loaded and settled.
class QMXEntryEditorViewMediaTest : public MediaViewTest {
protected:
    QMXEntryEditorViewMediaTest()
    {
        // Two plain lines with no media, so views and contents found later come from the test
        // itself. Tests that need other text replace it with setString().
        entry->setMarkdownText(QStringLiteral("First line\nSecond line"));
        w.editor->loadEntry(entry);
        EditorWindow::settle();
    }
    QMXEntryEditorView& editor() { return *w.editor; }

    // Outlives the editor, whose scroll animation may run on it.
    platform::uitest::FakeUiClock clock;
    // Must stay declared after `clock`. Members are destroyed in reverse order of declaration, so
    // the window and its editor go first while the clock is still there.
    EditorWindow w;
};

} // namespace

TEST_F(QMXEntryEditorViewMediaTest, each_moment_type_gets_its_own_view_over_the_text)
{
    // The view class expected for a type. Several types may share one, as images and videos share
    // the gallery; `none` means that no handler is made at all.
    enum class Made { gallery, audio, pdf, rule, player, code, card, none };
    // Ends with two types that get no view: a known one, the link to another entry, and "sticker",
    // a string that is none of the types listed above it.
    const struct {
        QMEmbeddedURLType type;
        Made made;
    } cases[] = {
        { QMEmbeddedURLTypeImage, Made::gallery },
        { QMEmbeddedURLTypeVideo, Made::gallery },
        { QMEmbeddedURLTypeAudio, Made::audio },
        { QMEmbeddedURLTypePDFAttachment, Made::pdf },
        { QMEmbeddedURLTypeHorizontalRuleLine, Made::rule },
        { QMEmbeddedURLTypeExternalVideo, Made::player },
        { QMEmbeddedURLTypeExternalAudio, Made::player },
        { QMEmbeddedURLTypePreview, Made::card },
        { QMEmbeddedURLTypeRenderableCodeBlock, Made::code },
        { QMEmbeddedURLTypeQuillmarkEntry, Made::none },
        { QStringLiteral("sticker"), Made::none },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type.toStdString());
        const QMEmbeddedContentHandlerRef handler = editor().createHandlerForMomentType(c.type);
        // The handler is reached through its interface, so a dynamic_cast crosses to the QObject
        // side before qobject_cast can be used. A null handler gives a null view, and every cast
        // below then gives null too, which is what the `none` cases expect.
        QObject* view = dynamic_cast<QObject*>(handler.get());
        // This and the checks below compare two truths, so each case is tested both ways. An audio
        // type must match the audio view and must also fail to match the gallery, the PDF view and
        // the others.
        EXPECT_EQ(handler == nullptr, c.made == Made::none);
        EXPECT_EQ(qobject_cast<QMXVisualMediaGroupView*>(view) != nullptr, c.made == Made::gallery);
        EXPECT_EQ(qobject_cast<QMXAudioPlaceholderView*>(view) != nullptr, c.made == Made::audio);
        EXPECT_EQ(qobject_cast<QMXPDFAttachmentPlaceholderView*>(view) != nullptr, c.made == Made::pdf);
        // Asked of the handler itself with dynamic_cast, which works from the C++ type alone and
        // does not depend on the QObject pointer above. The card below is checked the same way.
        EXPECT_EQ(dynamic_cast<QMXEditorHorizonalRuleLineView*>(handler.get()) != nullptr, c.made == Made::rule);
        EXPECT_EQ(qobject_cast<QMXEditorExternalVideoView*>(view) != nullptr, c.made == Made::player);
        EXPECT_EQ(qobject_cast<QMXEditorWebContentView*>(view) != nullptr, c.made == Made::code);
        EXPECT_EQ(dynamic_cast<QMXEditorURLPreviewView*>(handler.get()) != nullptr, c.made == Made::card);
        if (handler) {
            handler->addToContainerView();
            // The parent is read through whichever cast reaches a QWidget: the QObject route when
            // it works, otherwise straight from the handler.
            EXPECT_EQ(qobject_cast<QWidget*>(view) ? qobject_cast<QWidget*>(view)->parentWidget()
                                                   : dynamic_cast<QWidget*>(handler.get())->parentWidget(),
                w.textView().documentSurface())
                << "placed over the text, in document coordinates";
        }
    }
}

TEST_F(QMXEntryEditorViewMediaTest, real_media_show_as_one_gallery_an_audio_view_and_a_pdf_view)
{
    QMPhoto* red = photo(QStringLiteral("red.png"), QSize(120, 80), Qt::red);
    QMPhoto* green = photo(QStringLiteral("green.png"), QSize(80, 120), Qt::green);
    QMPhoto* blue = photo(QStringLiteral("blue.png"), QSize(100, 100), Qt::blue);
    QMPDFAttachment* report = pdf(QStringLiteral("report.pdf"), QSizeF(300, 400));
    // An empty range at the very end of the text asks for the last break, so the gallery goes in
    // below both lines. The index is only good until the text changes, and so it is used once, at
    // once.
    const qsizetype end
        = editor().contentAnalyzer().contentBreakIndexForRange(platform::TextRange(editor().textStorage().length(), 0));
    editor().insertEmbeddedContent(contentOf({ red, green, blue }), end);
    editor().insertAtEndWithEmbeddedContent(contentOf({ report }));
    EditorWindow::settle();

    // Three photos inserted as one content must give one view. ASSERT, because first() on an empty
    // list is not allowed.
    ASSERT_EQ(editor().visualMediaGroupViews().size(), 1);
    QMXVisualMediaGroupView* gallery = editor().visualMediaGroupViews().first();
    EXPECT_EQ(gallery->attachments(), (QList<QMAttachment*> { red, green, blue }));
    // A height above zero shows that the gallery was laid out and not merely created.
    EXPECT_GT(gallery->height(), 0);
    ASSERT_EQ(editor().pdfAttachmentViews().size(), 1);
    EXPECT_EQ(editor().pdfAttachmentViews().first()->pdfAttachment(), report);
    EXPECT_TRUE(editor().audioViews().isEmpty());
    // The two y values can be compared because both views are placed on the same document surface.
    EXPECT_GT(editor().pdfAttachmentViews().first()->y(), gallery->y()) << "in text order";
}

TEST_F(QMXEntryEditorViewMediaTest, a_screen_reader_meets_each_object_in_the_text_by_a_name)
{
    QMPhoto* red = photo(QStringLiteral("red.png"), QSize(120, 80), Qt::red);
    QMPhoto* green = photo(QStringLiteral("green.png"), QSize(80, 120), Qt::green);
    QMPhoto* lone = photo(QStringLiteral("lone.png"), QSize(100, 100), Qt::blue);
    QMPDFAttachment* report = pdf(QStringLiteral("report.pdf"), QSizeF(300, 400));
    editor().insertAtEndWithEmbeddedContent(contentOf({ red, green }));
    editor().insertAtEndWithEmbeddedContent(contentOf({ report }));
    editor().insertAtEndWithEmbeddedContent(contentOf({ lone }));
    EditorWindow::settle();

    // Gathers what the accessibility interface reports for each gallery: a count for the one with
    // two photos, and the plain word for the one with a single photo.
    QStringList names;
    for (QMXVisualMediaGroupView* gallery : editor().visualMediaGroupViews())
        names << QAccessible::queryAccessibleInterface(gallery)->text(QAccessible::Name);
    // Sorting frees the check from the order in which the editor lists its views. The digit sorts
    // before the letter, so "2 photos and videos" comes first.
    names.sort();
    EXPECT_EQ(names, (QStringList { QStringLiteral("2 photos and videos"), QStringLiteral("Photo") }));
    ASSERT_EQ(editor().pdfAttachmentViews().size(), 1);
    const QString pdfName
        = QAccessible::queryAccessibleInterface(editor().pdfAttachmentViews().first())->text(QAccessible::Name);
    // A PDF with a name of its own is read by that name; one without falls back to a general
    // phrase. The test accepts whichever fits the fixture, and the next check makes sure that it
    // is not silent in either case.
    EXPECT_EQ(pdfName, report->pdfName().isEmpty() ? QStringLiteral("PDF document") : report->pdfName());
    EXPECT_FALSE(pdfName.isEmpty());
}

TEST_F(QMXEntryEditorViewMediaTest, removing_a_moment_takes_the_item_or_the_whole_content_when_it_is_the_last)
{
    // B is one of three, so its gallery shrinks. D is alone, so its whole content leaves the text.
    // An identifier that is not in the text changes nothing.
    const struct {
        QString removed;
        QString after;
    } cases[] = {
        { QStringLiteral("B"), QStringLiteral("[A C][D]") },
        { QStringLiteral("D"), QStringLiteral("[A B C]") },
        { QStringLiteral("UNKNOWN"), QStringLiteral("[A B C][D]") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.removed.toStdString());
        // Replaces the text along with whatever the case before left in it, so each case starts
        // from the same two galleries.
        editor().setString(QStringLiteral("Text"));
        editor().insertAtEndWithEmbeddedContent(
            galleryOf({ QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") }));
        editor().insertAtEndWithEmbeddedContent(galleryOf({ QStringLiteral("D") }));
        ASSERT_EQ(contentsOf(editor()), QStringLiteral("[A B C][D]"));
        // The URL is built anew here, so the item has to be found by the URL's value and not by
        // the identity of an object already in the text.
        editor().removeMomentURL(photoURL(c.removed));
        EXPECT_EQ(contentsOf(editor()), c.after);
    }
}

TEST_F(QMXEntryEditorViewMediaTest, splitting_below_an_item_makes_a_second_gallery_and_puts_the_caret_between)
{
    editor().setString(QStringLiteral("Text"));
    editor().insertAtEndWithEmbeddedContent(
        galleryOf({ QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") }));
    editor().insertAtEndWithEmbeddedContent(galleryOf({ QStringLiteral("D") }));

    // A stays where it is, the items after it move to a new gallery, and the gallery holding D is
    // not touched.
    editor().splitEmbeddedContentBelowEmbeddedURL(QMEmbeddedURL::createWithMomentURL(photoURL(QStringLiteral("A"))));
    EXPECT_EQ(contentsOf(editor()), QStringLiteral("[A][B C][D]"));
    const QMEditorContentAnalyzer& analyzer = editor().contentAnalyzer();
    // Read again after the split, since the contents are now different objects in different
    // places. The size check below must pass before they are indexed.
    const QList<Content> contents
        = analyzer.embeddedContentsInRange(platform::TextRange(0, editor().textStorage().length()));
    ASSERT_EQ(contents.size(), 3);
    const platform::TextRange first = analyzer.rangeOfEmbeddedContent(contents[0]);
    const platform::TextRange second = analyzer.rangeOfEmbeddedContent(contents[1]);
    const qsizetype caret = editor().selectedRange().location;
    EXPECT_EQ(editor().selectedRange().length, 0);
    // Both bounds are inclusive: the caret may stand right at the end of the first gallery or
    // right at the start of the second.
    EXPECT_GE(caret, first.end());
    EXPECT_LE(caret, second.location) << "between the two galleries";

    // Below the last item nothing is made; the caret goes to the start of
    // the line under it, just after the newline that ends its placeholder.
    editor().splitEmbeddedContentBelowEmbeddedURL(QMEmbeddedURL::createWithMomentURL(photoURL(QStringLiteral("C"))));
    EXPECT_EQ(contentsOf(editor()), QStringLiteral("[A][B C][D]"));
    // contents[1] is the gallery [B C]. It can still be looked up because this second split left
    // the contents as they were.
    const platform::TextRange middle = editor().contentAnalyzer().rangeOfEmbeddedContent(contents[1]);
    // end() is one past the last character of the range. For a range at 10 of length 2 the newline
    // is at 11 and the caret belongs at 12.
    ASSERT_EQ(editor().textStorage().string().at(middle.end() - 1), QLatin1Char('\n'));
    EXPECT_EQ(editor().selectedRange(), platform::TextRange(middle.end(), 0));
}

TEST_F(QMXEntryEditorViewMediaTest, processed_images_go_in_as_one_gallery_undated_first_then_by_date)
{
    // Makes a small JPEG that carries just the metadata asked for. An empty date leaves out the
    // Exif dictionary altogether, which gives the undated photo of the test.
    const auto dated = [](const QString& exifDate, bool placed) {
        QVariantMap metadata;
        if (!exifDate.isEmpty())
            metadata.insert(keys::Exif, QVariantMap { { keys::DateTimeOriginal, exifDate } });
        if (placed)
            metadata.insert(keys::GPS,
                QVariantMap { { keys::Latitude, 10.0 }, { keys::LatitudeRef, QStringLiteral("N") },
                    { keys::Longitude, 20.0 }, { keys::LongitudeRef, QStringLiteral("E") } });
        return phototest::jpegWithMetadata(30, 20, metadata);
    };
    // Exif writes dates with colons between year, month and day. The two differ by one day, so
    // their order cannot hang on the time of day.
    const QString tuesday = QStringLiteral("2024:03:05 10:00:00");
    const QString monday = QStringLiteral("2024:03:04 10:00:00");
    // The sorted order is undated, Monday, Tuesday. With no place known, index 1 (Monday) gives
    // the metadata; when Tuesday's photo has a place, index 2 wins although it is later.
    const struct {
        const char* name;
        bool tuesdayPlaced;
        // Index into the made photos (in sorted order) the metadata comes from.
        int metadataFrom;
    } cases[] = {
        { "no place: the first dated photo", false, 1 },
        { "a place wins over an earlier date", true, 2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made afresh for each case, so both records start empty.
        PhotoMakingHost host(context());
        editor().setDelegate(&host);
        editor().setString(QStringLiteral("Text"));
        // Tuesday, none, Monday.
        editor().insertProcessedImagesDatas(
            { dated(tuesday, c.tuesdayPlaced), dated(QString(), false), dated(monday, false) },
            editor().contentAnalyzer().contentBreakIndexForRange(
                platform::TextRange(editor().textStorage().length(), 0)));
        ASSERT_EQ(host.made.size(), 3);
        // The data went in as Tuesday, undated, Monday. Finding the undated photo at index 0 shows
        // that the editor sorts the images before it asks the host for photos.
        EXPECT_FALSE(host.made[0]->date().isValid()) << "undated first";
        EXPECT_LT(host.made[1]->date(), host.made[2]->date()) << "Monday before Tuesday";
        QStringList ids;
        for (QMPhoto* made : host.made)
            ids << made->identifier();
        EXPECT_EQ(contentsOf(editor()), u'[' + ids.join(u' ') + u']') << "one gallery in that order";
        // Three images, but one request: the entry takes its date and place from a single photo.
        ASSERT_EQ(host.metadataFrom.size(), 1);
        EXPECT_EQ(host.metadataFrom[0], host.made[c.metadataFrom]);
        // The local host dies at the end of this pass, so the editor is given the window's own
        // host again first.
        editor().setDelegate(&w.host);
    }
}

TEST_F(QMXEntryEditorViewMediaTest, a_transcription_goes_under_the_recording_above_a_rule)
{
    // The transcription is set on the recording before the insertion, because
    // addTranscriptionForAudio() is handed no text of its own.
    QMAudio* recording = QMAudio::insertInManagedObjectContext(&context());
    recording->setEntry(entry);
    recording->setTranscription(QStringLiteral("Hello from the recording"));
    editor().setString(QStringLiteral("Text"));
    editor().insertAtEndWithEmbeddedContent(MediaViewTest::contentOf({ recording }));
    // The content is fetched back from the text, so that the call below gets the very one whose
    // place the editor has to find.
    const Content audio = editor().contentAnalyzer().firstEmbeddedContentInRange(
        platform::TextRange(0, editor().textStorage().length()));
    ASSERT_TRUE(audio);

    editor().addTranscriptionForAudio(recording, audio);
    const QMEditorContentAnalyzer& analyzer = editor().contentAnalyzer();
    const QList<Content> contents
        = analyzer.embeddedContentsInRange(platform::TextRange(0, editor().textStorage().length()));
    // The recording and the rule; the transcription itself is ordinary text and does not count as
    // a content.
    ASSERT_EQ(contents.size(), 2);
    EXPECT_EQ(contents[0]->embeddedURL()->identifier(), recording->identifier());
    EXPECT_EQ(contents[1]->embeddedURL()->urlType(), QMEmbeddedURLTypeHorizontalRuleLine);
    const qsizetype text = editor().textStorage().string().indexOf(QStringLiteral("Hello from the recording"));
    ASSERT_GE(text, 0);
    // The rule and then the text go in at the break after the recording,
    // so the text stands between the recording and its rule.
    EXPECT_GT(text, analyzer.rangeOfEmbeddedContent(contents[0]).location);
    // Two insertions at one index end up in reverse order: the text, put in second, pushes the
    // rule down.
    EXPECT_LT(text, analyzer.rangeOfEmbeddedContent(contents[1]).location);
}

TEST_F(QMXEntryEditorViewMediaTest, the_entry_markdown_lists_its_photo_moments_in_text_order)
{
    // B1 stands before A2, so a result sorted by identifier would fail.
    const QString markdown = QStringLiteral("Intro\n![](quillmark-moment://B1)\ntext\n![](quillmark-moment://A2)\n");
    EXPECT_EQ(QMXEntryEditorView::imageURLsInEntryText(markdown),
        (QList<QUrl> { QUrl(QStringLiteral("quillmark-moment://B1")), QUrl(QStringLiteral("quillmark-moment://A2")) }));
    EXPECT_TRUE(QMXEntryEditorView::imageURLsInEntryText(QStringLiteral("no photos")).isEmpty());
}

namespace {

// Describes a file as a drop would deliver it: a local file URL together with the type the
// platform finds for that path.
QMXPasteboardResult droppedFile(const QString& path)
{
    return QMXPasteboardResult::withURL(QUrl::fromLocalFile(path), platform::typeOfFile(path));
}

// Videos of any length for the test's span.
struct AnyVideoLength {
    // The saved value is read in the initialiser list, before the body overwrites the shared
    // preference.
    AnyVideoLength()
        : saved(QMPrefs::shared().videoMaxLengthSeconds())
    {
        QMPrefs::shared().setVideoMaxLengthSeconds(-1);
    }
    // Restoring in the destructor also covers a test that a failed ASSERT leaves early.
    ~AnyVideoLength() { QMPrefs::shared().setVideoMaxLengthSeconds(saved); }
    qint64 saved;
};

// Runs the main queue until no attachment handler is in use, for at most a minute, and returns
// false if that time runs out. It is already true when no handler has started, so a caller whose
// handlers start late must first wait for some other sign.
bool insertionsFinished()
{
    return platform::runMainQueueUntil(
        [] { return QMXPasteboardAttachmentHandler::inUseHandlerCount() == 0; }, std::chrono::seconds(60));
}

} // namespace

TEST_F(QMXEntryEditorViewMediaTest, dropped_media_go_in_at_the_break_of_the_drop_and_a_video_without_data_is_left_out)
{
    AnyVideoLength anyLength;
    const QString first = pasteboardtest::imageFile(folder, QStringLiteral("first.png"));
    // A file of 64 bytes with a movie's extension, placed between two good images to show that one
    // failure does not stop the item after it.
    const QString broken = pasteboardtest::scratchFile(folder, QStringLiteral("broken.mov"), 64);
    const QString second = pasteboardtest::imageFile(folder, QStringLiteral("second.png"), QSize(30, 40));
    editor().setString(QStringLiteral("Top\nBottom"));
    editor().insertAtEndWithEmbeddedContent(galleryOf({ QStringLiteral("OLD") }));
    ASSERT_EQ(contentsOf(editor()), QStringLiteral("[OLD]"));
    // The break before the existing gallery, after the text.
    const qsizetype before = editor().contentAnalyzer().contentBreakIndexOfEmbeddedContent(
        editor().contentAnalyzer().firstEmbeddedContentInRange(
            platform::TextRange(0, editor().textStorage().length())));
    ASSERT_NE(before, platform::TextRange::NotFound);

    editor().insertAttachmentPasteboardResults({ droppedFile(first), droppedFile(broken), droppedFile(second) }, before,
        QStringLiteral("drag-and-drop"), nullptr, false, entry);
    ASSERT_TRUE(insertionsFinished());
    EditorWindow::settle();

    QList<QMAttachment*> attachments = entry->attachments();
    ASSERT_EQ(attachments.size(), 2) << "the video the processor gave nothing for stays out";
    for (QMAttachment* attachment : attachments)
        EXPECT_NE(dynamic_cast<QMPhoto*>(attachment), nullptr);
    const QString described = contentsOf(editor());
    EXPECT_TRUE(described.endsWith(QStringLiteral("[OLD]"))) << described.toStdString();
    // Either order within the gallery passes, because the entry's list of attachments is not taken
    // to be in text order. The brackets still demand that both share one content.
    EXPECT_TRUE(described.startsWith(u'[' + attachments[0]->identifier() + u' ' + attachments[1]->identifier() + u']')
        || described.startsWith(u'[' + attachments[1]->identifier() + u' ' + attachments[0]->identifier() + u']'))
        << "both in one gallery at the drop's break: " << described.toStdString();
    EXPECT_TRUE(editor().textStorage().string().startsWith(QStringLiteral("Top\nBottom")));
}

TEST_F(QMXEntryEditorViewMediaTest, cancel_while_a_dropped_video_is_processed_puts_nothing_in_and_keeps_nothing)
{
    AnyVideoLength anyLength;
    const QString clip = path(QStringLiteral("clip.mov"));
    // A movie with real frames, unlike the scratch file of the test before, so there is a video to
    // process when the cancel comes.
    ASSERT_TRUE(avfixtures::writeMovie(clip, avfixtures::movie(32, 16, 5)));
    const QString photo = pasteboardtest::imageFile(folder, QStringLiteral("photo.png"));
    QMTestStore::save(context());
    // The whole rich text as JSON, so the comparison at the end notices changes in attributes and
    // contents as well as in characters.
    const QString before = QMEditorRichTextSerialization::JSONString(editor().attributedString());
    // Shared with the insertion, while the test keeps its own pointer to cancel it.
    auto sheet = std::make_shared<QMXWaitForPromiseDragSheetController>();
    sheet->presentOverWindow(&w.window);
    editor().insertAttachmentPasteboardResults(
        { droppedFile(photo), droppedFile(clip) }, 0, QStringLiteral("drag-and-drop"), sheet, true, entry);
    // Cancelled straight after the call, before the test has run the main queue again, so the
    // insertion cannot have finished through it.
    sheet->cancel();
    QApplication::processEvents();
    // The store and text are checked only after the handlers are done; looked at sooner, a late
    // insertion could be missed.
    ASSERT_TRUE(insertionsFinished());
    EditorWindow::settle();

    EXPECT_TRUE(entry->attachments().isEmpty());
    platform::FetchRequest request;
    request.entityName = QStringLiteral("Attachment");
    // Counts attachments in the whole context, so one cut loose from the entry but not deleted
    // would be found. A failed fetch becomes -1 and cannot pass for zero.
    EXPECT_EQ(context().countForFetchRequest(request).valueOr(-1), 0) << "the attachments made are deleted";
    EXPECT_EQ(QMEditorRichTextSerialization::JSONString(editor().attributedString()), before)
        << "nothing went into the text";
    EXPECT_TRUE(editor().visualMediaGroupViews().isEmpty());
    EXPECT_FALSE(sheet->sheetOpen());
}

TEST_F(QMXEntryEditorViewMediaTest, images_chosen_from_files_become_one_gallery_below_the_paragraph_of_the_range)
{
    const QString first = pasteboardtest::imageFile(folder, QStringLiteral("harbour.png"));
    const QString second = pasteboardtest::imageFile(folder, QStringLiteral("boats.png"), QSize(30, 40));
    editor().setString(QStringLiteral("Title\nMorning at the harbour\nEvening"));
    EditorWindow::settle();
    int asked = 0;
    // Replaces the file dialog with a fixed answer and counts the calls. It captures local
    // variables by reference, so it must not be called after the test returns.
    editor().setImageFileChooser([&](QWidget*) {
        ++asked;
        return QStringList { first, second };
    });
    // "the" selected in the second paragraph.
    editor().insertImagesChosenFromFiles(platform::TextRange(17, 3));
    // The files are read first; the attachments are made after that.
    ASSERT_TRUE(
        platform::runMainQueueUntil([&] { return entry->attachments().size() == 2; }, std::chrono::seconds(60)));
    // Waiting for this alone would not do: while the files are still being read no handler may be
    // in use yet, and the wait would end at once.
    ASSERT_TRUE(insertionsFinished());
    EditorWindow::settle();

    EXPECT_EQ(asked, 1);
    const QList<QMAttachment*> attachments = entry->attachments();
    ASSERT_EQ(attachments.size(), 2);
    for (QMAttachment* attachment : attachments) {
        EXPECT_NE(dynamic_cast<QMPhoto*>(attachment), nullptr);
        EXPECT_EQ(attachment->mediaSource(), QMLoggedMediaSource::filePicker());
    }
    const QString described = contentsOf(editor());
    // Compared with the whole description and not just its start, so a second gallery or a stray
    // content would fail too.
    EXPECT_TRUE(described == u'[' + attachments[0]->identifier() + u' ' + attachments[1]->identifier() + u']'
        || described == u'[' + attachments[1]->identifier() + u' ' + attachments[0]->identifier() + u']')
        << "one gallery of both: " << described.toStdString();
    // Below "Morning at the harbour", above "Evening", the words untouched.
    const QString text = editor().textStorage().string();
    const qsizetype morning = text.indexOf(QStringLiteral("Morning at the harbour"));
    const qsizetype evening = text.indexOf(QStringLiteral("Evening"));
    ASSERT_GE(morning, 0);
    ASSERT_GT(evening, morning);
    // The break at which the gallery stands, to be compared with the break that belongs to the
    // paragraph above it.
    const qsizetype gallery = editor().contentAnalyzer().contentBreakIndexOfEmbeddedContent(
        editor().contentAnalyzer().firstEmbeddedContentInRange(platform::TextRange(0, text.size())));
    // "Morning at the harbour" is 22 characters long, so morning + 22 is the position just after
    // its last letter. The paragraph starts at 6, after "Title" and its newline, which makes that
    // position 28.
    const qsizetype breakAfterMorning = editor().contentAnalyzer().contentBreakIndexForPosition(morning + 22, true);
    EXPECT_EQ(gallery, breakAfterMorning);
}

TEST_F(QMXEntryEditorViewMediaTest, no_files_chosen_or_a_read_only_editor_adds_nothing)
{
    const QString image = pasteboardtest::imageFile(folder, QStringLiteral("harbour.png"));
    const struct {
        const char* name;
        bool readOnly;
        QStringList files;
        // How often the chooser must be asked. A cancelled dialog was shown once and gave an empty
        // list; a read-only editor must not ask at all, even though a file is ready to be handed
        // over.
        int asks;
    } cases[] = {
        { "cancelled", false, {}, 1 },
        { "read-only", true, { image }, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        editor().setString(QStringLiteral("Title\nMorning"));
        editor().setReadOnly(c.readOnly);
        int asked = 0;
        editor().setImageFileChooser([&](QWidget*) {
            ++asked;
            return c.files;
        });
        editor().insertImagesChosenFromFiles(platform::TextRange(6, 0));
        // Nothing should have started, so this normally returns at once; if something did start,
        // it is waited for and the checks below see its result.
        ASSERT_TRUE(insertionsFinished());
        EditorWindow::settle();
        EXPECT_EQ(asked, c.asks);
        EXPECT_TRUE(entry->attachments().isEmpty());
        EXPECT_EQ(contentsOf(editor()), QString());
        editor().setReadOnly(false);
    }
}

TEST_F(QMXEntryEditorViewMediaTest, scrolling_to_a_photo_deep_in_a_long_gallery_brings_its_own_tile_into_view)
{
    // With the fake clock the scroll animation moves only when the test advances it, so the
    // outcome does not depend on the machine's speed.
    editor().setClock(&clock);
    QList<QMAttachment*> photos;
    // Tall pictures, and enough of them to make the gallery higher than the viewport. The hues run
    // from 0 to 330, within the range that fromHsv() accepts.
    for (int i = 0; i < 16; ++i)
        photos.append(photo(QStringLiteral("tall%1.png").arg(i), QSize(60, 240), QColor::fromHsv(i * 22, 200, 220)));
    editor().insertAtEndWithEmbeddedContent(contentOf(photos));
    EditorWindow::settle();
    ASSERT_EQ(editor().visualMediaGroupViews().size(), 1);
    QMXVisualMediaGroupView* gallery = editor().visualMediaGroupViews().first();
    QWidget* viewport = w.textView().viewport();
    // The tile's frame is in the gallery's coordinates and is mapped to the viewport's before the
    // test. Any overlap counts as shown; the tile need not be wholly visible.
    const auto tileShown = [&](QMAttachment* attachment) {
        const QRectF tile = gallery->frameOf(attachment);
        const QPoint topLeft = gallery->mapTo(viewport, tile.topLeft().toPoint());
        return viewport->rect().intersects(QRect(topLeft, tile.size().toSize()));
    };
    // The order matters: the first settle lets the scroll begin, then the clock moves past its
    // end, and the last settle applies the final position. Advancing first would spend the time
    // before there was an animation.
    const auto scrollTo = [&](QMAttachment* attachment) {
        editor().scrollToAttachment(attachment);
        EditorWindow::settle(); // the scroll starts on the next turn
        clock.advance(std::chrono::seconds(2));
        EditorWindow::settle();
    };
    // An empty frame would never overlap the viewport, and the "not shown" check below would then
    // pass for the wrong reason.
    ASSERT_FALSE(gallery->frameOf(photos.last()).isEmpty());
    // Scrolling to the gallery's top would not show the last tile.
    ASSERT_GT(gallery->frameOf(photos.last()).top(), viewport->height()) << "gallery height " << gallery->height();
    // The last tile must start out of view, or the scroll below would prove nothing.
    ASSERT_FALSE(tileShown(photos.last()));

    scrollTo(photos.last());
    EXPECT_TRUE(tileShown(photos.last()));
    EXPECT_FALSE(tileShown(photos.first())) << "the first row went out above";

    scrollTo(photos.first());
    EXPECT_TRUE(tileShown(photos.first()));
    // Taken after the scroll back has come to rest, so an exact comparison is fair: any movement
    // at all would be caused by the null request.
    const double offset = w.textView().contentOffset().y();
    scrollTo(nullptr);
    EXPECT_EQ(w.textView().contentOffset().y(), offset) << "no attachment, no scroll";
}

// A video in view when its entry opens starts on its own, muted, without a
// scroll first; with automatic playback off it waits for the user.
TEST_F(QMXEntryEditorViewMediaTest, a_video_in_view_when_its_entry_opens_plays_on_its_own_only_when_allowed)
{
    QMFakePlayerFactory players;
    AnyVideoLength anyLength;
    const bool savedAutoplay = QMPrefs::shared().shouldAutoplayVideo();
    QMVideo* clip = video(QStringLiteral("clip.mp4"));
    // The text refers to the clip by its identifier, so the editor has to find the video through
    // the entry when it loads.
    entry->setMarkdownText(QStringLiteral("Intro\n![](quillmark-moment://%1)\n").arg(clip->identifier()));
    QMTestStore::save(context());

    for (const bool autoplay : { true, false }) {
        SCOPED_TRACE(autoplay ? "autoplay on" : "autoplay off");
        // Set before the window is made, since the choice is tested at the moment the entry opens.
        QMPrefs::shared().setShouldAutoplayVideo(autoplay);
        // A new window for each pass, so that no player or scroll state carries over from the one
        // before. Its height leaves room for the whole video below the first line.
        EditorWindow opened(QSize(600, 700));
        opened.editor->loadEntry(entry);
        EditorWindow::settle();
        EditorWindow::settle();
        const QList<QMPlayerItem*> items = opened.editor->playerItems();
        ASSERT_EQ(items.size(), 1);
        ASSERT_EQ(opened.editor->visiblePlayerItems().size(), 1) << "the whole video shows";
        // One check for both passes: playing with the preference on, still with it off.
        EXPECT_EQ(items.first()->isPlaying(), autoplay);
        // With autoplay off the test says nothing about whether a player exists, only that the
        // item is not playing.
        if (autoplay) {
            ASSERT_NE(items.first()->player(), nullptr);
            EXPECT_TRUE(items.first()->player()->isMuted()) << "started by the editor, not the user";
        }
    }
    // The preference is shared by the whole process, so the value found at the start is put back
    // for the tests that follow.
    QMPrefs::shared().setShouldAutoplayVideo(savedAutoplay);
}
