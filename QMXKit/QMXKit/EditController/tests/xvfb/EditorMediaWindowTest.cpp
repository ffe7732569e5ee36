// Media in the entry editor in a real window on an X server: a PNG copied
// by another program (xclip) and pasted with Ctrl+V, two files dragged in
// from another program (XDND) dropped where the pointer lets go, the link
// sheet and the wait sheet, and an entry with a gallery, a video, a sound
// recording and a PDF as a person sees them.

#include "QMXKit/EditController/tests/xvfb/EditorWindowTestSupport.h"
#include "platform/ui/testing/XvfbSupport.h"
#include "QMXKit/MediaViews/QMXAudioPlaceholderView.h"
#include "QMXKit/MediaViews/QMXPDFAttachmentPlaceholderView.h"
#include "QMXKit/MediaViews/QMXVisualMediaGroupView.h"
#include "QMXKit/MediaViews/QMXPasteboardAttachmentHandler.h"
#include "QMXKit/Pasteboard/QMXWaitForPromiseDragSheetController.h"
#include "QMXKit/EditorText/QMXAddEditLink.h"

#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Records/QMPDFAttachment.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/entities/Attachments/tests/QMFakePlayer.h"
#include "core/entities/Editor/Content/QMEditorContentAnalyzer.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"

#include "platform/av/tests/AVFixtures.h"
#include "platform/testsupport/TestHome.h"
#include "platform/testsupport/LetTimePass.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/testing/Screenshots.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTest>

using namespace editorwindowtest;

namespace {

using Content = std::shared_ptr<const QMTextEmbeddedContent>;

// The ellipse starts a quarter of the way in and takes half of each side, so the fill colour shows
// all round it: a 160 by 120 picture gets an 80 by 60 ellipse at (40, 30).
QImage pictureOf(QSize size, QColor colour)
{
    // A new QImage holds undefined pixels, so the fill has to come before any drawing.
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.setBrush(colour.darker(160));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRect(QPoint(size.width() / 4, size.height() / 4), size / 2));
    return image;
}

// Picks the image format from the ending of the name, since save is given none, so the name needs
// one such as ".png". A failed save is recorded as a test failure, but the path still comes back
// and the caller goes on with it.
QString writePicture(const QString& folder, const QString& name, QSize size, QColor colour)
{
    const QString path = QDir(folder).filePath(name);
    EXPECT_TRUE(pictureOf(size, colour).save(path));
    return path;
}

// The embedded contents of the text in text order, each with where it starts.
QList<std::pair<Content, qsizetype>> contentsWithPlaces(QMXEntryEditorView& editor)
{
    // The places are a snapshot: an edit of the text makes them stale, which is why the drop test
    // asks for the list once before the drop and again after it.
    QList<std::pair<Content, qsizetype>> found;
    const QMEditorContentAnalyzer& analyzer = editor.contentAnalyzer();
    for (const Content& content :
        analyzer.embeddedContentsInRange(platform::TextRange(0, editor.textStorage().length())))
        found.append({ content, analyzer.rangeOfEmbeddedContent(content).location });
    return found;
}

// The count belongs to the handler class, not to one editor. The waits below join it with the
// number of attachments, because the number alone does not tell whether a handler is still at
// work.
bool handlersIdle()
{
    return QMXPasteboardAttachmentHandler::inUseHandlerCount() == 0;
}

// The window and the sheets over it, as the screen shows them.
Screenshot screenshotOfScreenAround(QWidget* window, const QString& name)
{
    // Takes the picture from the screen instead of rendering the widget, so a sheet in a window of
    // its own is in it too. The frame is widened by 4 on each side; whatever lies outside that
    // rectangle is cut off.
    return saveScreenshot(settledScreenImage(window->frameGeometry().adjusted(-4, -4, 4, 4)), editorScreenshots, name);
}

} // namespace

TEST(EditorMediaWindow, a_png_copied_by_another_program_pastes_as_a_photo_in_a_gallery)
{
    QM_REQUIRE_XVFB();
    EditorStore store;
    QMEntry* entry = store.newEntry(QStringLiteral("Before the photo"));
    EditorWindow w(entry);
    // Puts the caret behind the last letter, which the check of the photo's place further down
    // relies on.
    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+End")));

    QByteArray png;
    // The PNG is encoded in memory: the buffer writes straight into the byte array, which xclip
    // then gets as its input together with the type it is to offer.
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    ASSERT_TRUE(pictureOf(QSize(160, 120), QColor(0x4a, 0x90, 0xd9)).save(&buffer, "PNG"));
    const ToolRun copied = runTool(QStringLiteral("xclip"),
        { QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i"), QStringLiteral("-t"),
            QStringLiteral("image/png") },
        png);
    ASSERT_TRUE(copied.ok()) << copied.errors.toStdString();
    // The new clipboard owner becomes known through the X server, some time after xclip has
    // returned. Pressing Ctrl+V before Qt sees the PNG type could paste whatever was there before.
    ASSERT_TRUE(waitUntil([] {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return data && data->formats().contains(QStringLiteral("image/png"));
    }));

    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+v")));
    ASSERT_TRUE(waitUntil([&] { return entry->attachments().size() == 1 && handlersIdle(); }, 30000))
        << "attachments: " << entry->attachments().size();
    // The cast gives null for an attachment of another kind, and the assertion then ends the test
    // before the pointer is used.
    auto* photo = dynamic_cast<QMPhoto*>(entry->attachments().first());
    ASSERT_NE(photo, nullptr) << "the pasted image became a photo";
    EXPECT_EQ(photo->mediaSource(), QStringLiteral("pasteboard"));
    const QList<std::pair<Content, qsizetype>> contents = contentsWithPlaces(w.editor());
    ASSERT_EQ(contents.size(), 1);
    ASSERT_EQ(contents[0].first->embeddedURLs().size(), 1);
    EXPECT_EQ(contents[0].first->embeddedURLs().first()->identifier(), photo->identifier());
    // The text has 16 characters, so the place must be greater than 15: 16, right behind the last
    // letter, is the first one that passes.
    EXPECT_GT(contents[0].second, QStringLiteral("Before the photo").size() - 1) << "at the caret, after the text";
    // Having the content in the text does not yet mean its view exists, so the test waits here
    // before it takes the first view from the list.
    ASSERT_TRUE(waitUntil([&] { return w.editor().visualMediaGroupViews().size() == 1; }));
    QMXVisualMediaGroupView* gallery = w.editor().visualMediaGroupViews().first();
    EXPECT_EQ(gallery->attachments(), QList<QMAttachment*> { photo });
    EXPECT_TRUE(waitUntil([&] { return !gallery->itemImage(0).isNull(); }, 20000));
    EXPECT_TRUE(waitUntil([&] { return !store.context().hasChanges(); }, 30000)) << "the photo and the text are saved";
    const Screenshot shot = screenshotOfWindow(w.window, editorScreenshots, QStringLiteral("pasted-photo"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
}

TEST(EditorMediaWindow, two_files_dragged_from_another_program_land_where_they_are_dropped)
{
    QM_REQUIRE_XVFB();
    EditorStore store;
    // The three dashes become an embedded content of their own. It serves as a landmark: the
    // photos have to end up between it and the evening line.
    QMEntry* entry = store.newEntry(QStringLiteral("Morning notes\n\n---\n\nEvening notes"));
    EditorWindow w(entry);
    const QList<std::pair<Content, qsizetype>> before = contentsWithPlaces(w.editor());
    ASSERT_EQ(before.size(), 1) << "the rule between the two paragraphs";
    const QString text = w.editor().textStorage().string();
    // A missing word would give -1, which the next assertion catches, as a content's place is 0 or
    // more.
    const qsizetype evening = text.indexOf(QStringLiteral("Evening"));
    ASSERT_GT(evening, before[0].second);

    const QString folder = testsupport::makeScratchDirectory(QStringLiteral("dragged-photos"));
    const QStringList files { writePicture(
                                  folder, QStringLiteral("harbour.png"), QSize(160, 120), QColor(0xe3, 0x8b, 0x4f)),
        writePicture(folder, QStringLiteral("lighthouse.png"), QSize(120, 160), QColor(0x5c, 0xb8, 0x5c)) };
    // The drag program gets this point as its first two arguments, and the press is made 60
    // further right and down, at (920, 160).
    const QPoint sourceAt(860, 100);
    QProcess source;
    source.start(QStringLiteral(QM_DRAG_FILES_PROGRAM),
        QStringList { QString::number(sourceAt.x()), QString::number(sourceAt.y()) } + files);
    ASSERT_TRUE(source.waitForStarted());
    // Also stops waiting when the program ends early, so a failed start shows at once as a missing
    // "ready" line and does not use up the whole time limit.
    ASSERT_TRUE(waitUntil([&] { return source.canReadLine() || source.state() != QProcess::Running; }, 15000));
    ASSERT_EQ(source.readLine().trimmed(), QByteArray("ready"));

    // The upper part of the "Evening" line: the break just above it, below the rule.
    QMXEntryEditorView& editor = w.editor();
    // The 7 characters are the word "Evening". The rectangle is in the editor's own coordinates,
    // so the target has to be mapped to the screen before xdotool can use it.
    const QRectF line = editor.boundingRectForCharacterRange(platform::TextRange(evening, 7));
    const QPoint to = editor.mapToGlobal(QPointF(line.left() + 20, line.top() + 2).toPoint());
    const QPoint from = sourceAt + QPoint(60, 60);
    const auto xdotool
        = [](const QStringList& arguments) { return runTool(QStringLiteral("xdotool"), arguments).ok(); };
    // With --sync xdotool returns once the pointer has really moved, so the button goes down over
    // the drag source and not at the pointer's old place.
    ASSERT_TRUE(xdotool({ "mousemove", "--sync", QString::number(from.x()), QString::number(from.y()) }));
    ASSERT_TRUE(xdotool({ "mousedown", "1" }));
    for (int step = 1; step <= 14; ++step) {
        // Multiplying before dividing keeps the path exact: over a distance of -700 the first step
        // is at -50 and the fourteenth at -700, so the last move ends precisely on the target.
        const QPoint at = from + (to - from) * step / 14;
        xdotool({ "mousemove", QString::number(at.x()), QString::number(at.y()) });
        testsupport::letTimePass(std::chrono::milliseconds(40)); // a hand's pace, which the source's drag follows
    }
    // Has to be checked while the button is still down, since the mark is expected to be gone
    // after the drop. It also shows that the editor has noticed the drag before the button is let
    // go.
    EXPECT_TRUE(waitUntil([&] { return editor.insertionIndicatorView()->isVisible(); }))
        << "the mark shows where the drop lands";
    ASSERT_TRUE(xdotool({ "mouseup", "1" }));
    EXPECT_TRUE(platform::uitest::processEnds(source, 15000));
    // The program reports the outcome through its exit code: 0 here for files that were taken,
    // while the drop on an unreadable entry expects 1.
    EXPECT_EQ(source.exitCode(), 0) << "the drop took the files";
    ASSERT_TRUE(waitUntil([&] { return entry->attachments().size() == 2 && handlersIdle(); }, 30000))
        << "attachments: " << entry->attachments().size();
    EXPECT_FALSE(editor.insertionIndicatorView()->isVisible());

    const QList<std::pair<Content, qsizetype>> after = contentsWithPlaces(editor);
    // The rule and one gallery make two. Photos that landed as separate contents would make three.
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after[0].first->embeddedURL()->urlType(), QMEmbeddedURLTypeHorizontalRuleLine);
    QStringList dropped;
    for (const QMEmbeddedURLRef& url : after[1].first->embeddedURLs())
        dropped << url->identifier();
    QStringList attached;
    for (QMAttachment* attachment : entry->attachments())
        attached << attachment->identifier();
    // The gallery and the entry may list the photos in different orders, so both lists are sorted
    // and the comparison is about which photos are there, not about their sequence.
    std::sort(dropped.begin(), dropped.end());
    std::sort(attached.begin(), attached.end());
    EXPECT_EQ(dropped, attached) << "both photos in one gallery";
    // Looked up again because the gallery went in ahead of this word and moved it; the index taken
    // before the drop no longer fits.
    const qsizetype eveningNow = editor.textStorage().string().indexOf(QStringLiteral("Evening"));
    EXPECT_GT(after[1].second, after[0].second) << "below the rule";
    EXPECT_LT(after[1].second, eveningNow) << "above the line it was dropped on";
    ASSERT_TRUE(waitUntil([&] { return editor.visualMediaGroupViews().size() == 1; }));
    QMXVisualMediaGroupView* gallery = editor.visualMediaGroupViews().first();
    EXPECT_TRUE(waitUntil([&] { return !gallery->itemImage(0).isNull() && !gallery->itemImage(1).isNull(); }, 20000));
    const Screenshot shot = screenshotOfWindow(w.window, editorScreenshots, QStringLiteral("dropped-photos"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
    // Reached with a running program when the wait for its end above ran out.
    if (source.state() != QProcess::NotRunning)
        source.kill();
}

TEST(EditorMediaWindow, the_link_sheet_puts_the_typed_address_on_the_selected_words)
{
    QM_REQUIRE_XVFB();
    EditorStore store;
    QMEntry* entry = store.newEntry(QStringLiteral("See the tide table for today"));
    EditorWindow w(entry);
    QMXEntryEditorView& editor = w.editor();
    // The words start at 8 and are 10 characters long, so the selection covers 8 to 17 and leaves
    // out the spaces on both sides.
    const qsizetype at = editor.textStorage().string().indexOf(QStringLiteral("tide table"));
    editor.setSelectedRange(platform::TextRange(at, 10));
    // The action is found by its name at run time, so the compiler does not notice when the
    // handler is renamed.
    ASSERT_TRUE(editor.textView()->performSelector(QStringLiteral("handleAddEditLink:")));
    QDialog* sheet = nullptr;
    // The condition stores the sheet on each try, so once the assertion has passed the pointer is
    // set and the sheet is visible.
    ASSERT_TRUE(waitUntil([&] {
        sheet = SheetPresenter::attachedSheet(w.window);
        return sheet && sheet->isVisible();
    }));
    // Takes the first line edit found in the sheet; a second one added there could make this the
    // wrong field.
    auto* field = sheet->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    // Typed keys go to the active window, and a Qt widget has the focus only while its window is
    // active. The sheet therefore has to be activated before the wait for the field's focus can
    // succeed.
    ASSERT_TRUE(showAndActivate(sheet));
    field->setFocus();
    ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); }));
    ASSERT_TRUE(typeText(QStringLiteral("https://example.com/tides")));
    // The keys arrive as events one after another, so Return has to wait until the whole address
    // is in the field, or a shortened one could be taken.
    ASSERT_TRUE(waitUntil([&] { return field->text() == QStringLiteral("https://example.com/tides"); }));
    const Screenshot shot = screenshotOfScreenAround(w.window, QStringLiteral("link-sheet"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();

    ASSERT_TRUE(pressKeys(QStringLiteral("Return")));
    ASSERT_TRUE(waitUntil([&] { return !SheetPresenter::attachedSheet(w.window); }));
    platform::TextRange run;
    // Besides the value this fills in the stretch of text around the place that carries the same
    // link. Searching the whole text lets the next check notice a link that has spread to the
    // neighbouring words.
    const QVariant link = editor.textStorage().attribute(
        QMTextAttributes::linkURL(), at, &run, platform::TextRange(0, editor.textStorage().length()));
    EXPECT_EQ(link.toUrl(), QUrl(QStringLiteral("https://example.com/tides")));
    EXPECT_EQ(run, platform::TextRange(at, 10)) << "the link covers the selected words only";
    EXPECT_TRUE(editor.string().contains(QStringLiteral("[tide table](https://example.com/tides)")))
        << editor.string().toStdString();
}

TEST(EditorMediaWindow, the_wait_sheet_shows_over_the_editor_and_escape_cancels_it)
{
    QM_REQUIRE_XVFB();
    EditorStore store;
    QMEntry* entry = store.newEntry(QStringLiteral("Waiting for the promised files"));
    EditorWindow w(entry);
    auto sheet = std::make_shared<QMXWaitForPromiseDragSheetController>();
    // Stays empty until the handler has run, which keeps "no answer yet" apart from every real
    // response and lets the test wait for it.
    std::optional<ModalResponse> answer;
    sheet->setCompletionHandler([&](ModalResponse response) { answer = response; });
    // One unit of four is done, so the sheet is pictured a quarter of the way through. The
    // progress is handed over before the sheet is shown.
    auto progress = std::make_shared<QMNSProgress>(4);
    progress->setCompletedUnitCount(1);
    sheet->setProgress(progress);
    sheet->presentOverWindow(w.window);
    ASSERT_TRUE(waitUntil([&] { return sheet->sheet() && sheet->sheet()->isVisible(); }));
    const Screenshot shot = screenshotOfScreenAround(w.window, QStringLiteral("wait-sheet"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
    // Without this Escape could go to the editor's window, which has a use of its own for that
    // key.
    ASSERT_TRUE(showAndActivate(sheet->sheet()));
    ASSERT_TRUE(pressKeys(QStringLiteral("Escape")));
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, ModalResponseCancel);
    EXPECT_FALSE(sheet->sheetOpen());
}

TEST(EditorMediaWindow, an_entry_with_a_gallery_a_video_a_recording_and_a_pdf)
{
    QM_REQUIRE_XVFB();
    EditorStore store;
    QMPrefs::shared().setShouldAutoplayVideo(false);
    // The video shows its cover until played: no media back end is needed.
    QMFakePlayerFactory players;
    QMEntry* entry = store.newEntry(QStringLiteral("# Harbour day\nPictures from the walk."));
    const QString folder = testsupport::makeScratchDirectory(QStringLiteral("entry-media"));
    // Ties the attachment to the entry before its data is read and hands the same pointer back, so
    // creating and importing fit in one expression. A failed import is recorded but does not stop
    // the test.
    const auto imported = [&](QMAttachment* attachment, const QString& file) {
        attachment->setEntry(entry);
        EXPECT_TRUE(attachment->importDataFromURL(QUrl::fromLocalFile(file)).ok()) << file.toStdString();
        return attachment;
    };
    QList<QMAttachment*> photos;
    const struct {
        const char* name;
        QSize size;
        QColor colour;
    } pictures[] = {
        { "a.png", QSize(800, 600), QColor(0x4a, 0x90, 0xd9) },
        { "b.png", QSize(600, 800), QColor(0xe3, 0x8b, 0x4f) },
        { "c.png", QSize(800, 600), QColor(0x5c, 0xb8, 0x5c) },
    };
    // The order counts: the photos go into the text in this sequence, and the gallery is later
    // compared with this list item by item.
    for (const auto& picture : pictures)
        photos << imported(QMPhoto::insertInManagedObjectContext(&store.context()),
            writePicture(folder, QString::fromLatin1(picture.name), picture.size, picture.colour));
    const QString movie = QDir(folder).filePath(QStringLiteral("clip.mp4"));
    ASSERT_TRUE(avfixtures::writeMovie(movie, avfixtures::movie(320, 180, 20)));
    QMAttachment* clip = imported(QMVideo::insertInManagedObjectContext(&store.context()), movie);
    const QString pdfPath = QDir(folder).filePath(QStringLiteral("report.pdf"));
    {
        // The block is there for its end: the painter is destroyed first and then the writer,
        // which completes the file. The import below must not read it earlier.
        QPdfWriter writer(pdfPath);
        writer.setPageSize(QPageSize(QSizeF(612, 792), QPageSize::Point));
        // At 72 dots per inch one unit is one point, so the numbers below are places on the 612 by
        // 792 page.
        writer.setResolution(72);
        QPainter painter(&writer);
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 22));
        painter.drawText(QRectF(50, 50, 500, 60), QStringLiteral("Tide table"));
        // Grey bars that stand in for lines of text: they start 24 apart, from 130 down to 442,
        // and their widths run 500, 420, 340 and then repeat.
        for (int row = 0; row < 14; ++row)
            painter.fillRect(QRectF(50, 130 + row * 24, 500 - (row % 3) * 80, 9), QColor(170, 176, 186));
    }
    // The import helper returns the base type, so the pointer is cast back to reach the setter for
    // the PDF's name.
    auto* report = dynamic_cast<QMPDFAttachment*>(
        imported(QMPDFAttachment::insertInManagedObjectContext(&store.context()), pdfPath));
    ASSERT_NE(report, nullptr);
    report->setPdfName(QStringLiteral("Tide table"));
    const QString sound = QDir(folder).filePath(QStringLiteral("memo.wav"));
    ASSERT_TRUE(avfixtures::writeSound(sound, avfixtures::tone(3.0)));
    QMAudio* memo = QMAudio::insertInManagedObjectContext(&store.context());
    memo->setEntry(entry);
    memo->setTitle(QStringLiteral("Gulls at the pier"));
    bool converted = false;
    // The conversion reports through a callback. The flag is set even on an error, so the wait
    // ends at once and the failure is reported by the check inside the callback.
    memo->convertAudioFileToM4AFromSourceURL(QUrl::fromLocalFile(sound), [&](std::optional<QMError> error) {
        EXPECT_FALSE(error);
        converted = true;
    });
    ASSERT_TRUE(waitUntil([&] { return converted; }, 30000));
    // Media on lines next to each other make one gallery; text between parts them.
    const auto line
        = [](QMAttachment* attachment) { return QStringLiteral("![](%1)\n").arg(attachment->momentURL().toString()); };
    // Replaces the text the entry began with, now that there are attachments to refer to. The
    // three photo lines touch and form one gallery; the clip stands between lines of text and
    // forms a second, which is why two galleries are awaited below.
    entry->setMarkdownText(QStringLiteral("# Harbour day\nPictures from the walk.\n") + line(photos[0])
        + line(photos[1]) + line(photos[2]) + QStringLiteral("The boats going out.\n") + line(clip)
        + QStringLiteral("Gulls at the pier.\n") + line(memo) + QStringLiteral("Today's tides.\n") + line(report));
    ASSERT_TRUE(store.context().save().ok());

    // Opened after the save, so the editor builds its views from a finished entry and not from a
    // series of edits.
    EditorWindow w(entry);
    QMXEntryEditorView& editor = w.editor();
    // Waits for the views of all the media together, as the code below takes the first or last
    // item of each list. The galleries come in text order: the photos first, the clip last.
    ASSERT_TRUE(waitUntil([&] {
        return editor.visualMediaGroupViews().size() == 2 && editor.audioViews().size() == 1
            && editor.pdfAttachmentViews().size() == 1;
    })) << "galleries "
        << editor.visualMediaGroupViews().size() << ", recordings " << editor.audioViews().size() << ", PDFs "
        << editor.pdfAttachmentViews().size() << ", contents " << contentsWithPlaces(editor).size() << ": "
        << editor.string().toStdString();
    QMXVisualMediaGroupView* gallery = editor.visualMediaGroupViews().first();
    EXPECT_EQ(gallery->attachments(), photos);
    EXPECT_TRUE(waitUntil(
        [&] {
            return !gallery->itemImage(0).isNull() && !gallery->itemImage(1).isNull()
                && !gallery->itemImage(2).isNull();
        },
        20000));
    EXPECT_TRUE(waitUntil([&] { return !editor.pdfAttachmentViews().first()->pdfImage().isNull(); }, 20000));

    // Each medium scrolled into view in turn.
    const struct {
        QWidget* view;
        QMAttachment* attachment;
        const char* name;
    } shots[] = {
        { gallery, photos.first(), "entry-gallery-three-photos" },
        { editor.visualMediaGroupViews().last(), clip, "entry-video" },
        { editor.audioViews().first(), memo, "entry-audio" },
        { editor.pdfAttachmentViews().first(), report, "entry-pdf" },
    };
    for (const auto& s : shots) {
        SCOPED_TRACE(s.name);
        editor.scrollToViewForAttachment(s.view, s.attachment);
        EXPECT_TRUE(waitUntil([&] {
            // Gives the view's rectangle in the viewport's coordinates. Partly visible is enough:
            // a view 300 high that starts at -100 still reaches into the viewport and passes.
            const QRect shown = QRect(s.view->mapTo(editor.textView()->viewport(), QPoint(0, 0)), s.view->size());
            return editor.textView()->viewport()->rect().intersects(shown);
        })) << "scrolled into view";
        const Screenshot shot = settledScreenshotOfWindow(w.window, editorScreenshots, QString::fromLatin1(s.name));
        EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
    }
}
