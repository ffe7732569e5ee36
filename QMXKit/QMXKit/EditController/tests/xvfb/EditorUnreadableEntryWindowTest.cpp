// An entry whose stored text this version cannot read, open in the editor
// in a real window on an X server: typed keys, formatting, a paste, undo
// and a file dragged in from another program all leave the stored document
// exactly as it was, through the save and the window's closing, and the
// notice above the text says why.

#include "QMXKit/EditController/tests/xvfb/EditorWindowTestSupport.h"

#include "QMXKit/EditController/QMXUnreadableEntryNotice.h"
#include "QMXKit/MediaViews/QMXPasteboardAttachmentHandler.h"

#include "core/entities/Entries/Queries/QMEntryQueries.h"

#include "platform/testsupport/LetTimePass.h"
#include "platform/testsupport/TestHome.h"
#include "platform/ui/testing/DesktopLook.h"
#include "platform/ui/testing/Screenshots.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QProcess>

using namespace editorwindowtest;

namespace {

// As a newer version might have written it, cut off where this one stops
// understanding it.
const QString kUnreadableJSON = QStringLiteral(R"({"contents":[{"text":"London entry","futureKind":)");
// The plain text stored beside the JSON, which the editor is expected to show in its place. The
// drag below aims at its first 6 characters, "London".
const QString kMarkdown = QStringLiteral("London entry");

// The values are copied out, so they outlive the context they were read in. The count of -1 means
// that no entry was found, which keeps a lost entry from passing as one with 0 attachments.
struct StoredBody {
    QString json;
    QString markdown;
    int attachments = -1;
};

// The entry as the store holds it, read in a context of its own.
StoredBody storedBody(const QString& uuid)
{
    // A new context reads what has been saved. The entry object in the editor's context would also
    // show changes that have not reached the store.
    std::unique_ptr<QMManagedObjectContext> fresh = QMDataModel::sharedDataModel()->contextWithConcurrencyType(
        platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    StoredBody body;
    // The entry belongs to this context's private queue, so it is looked up and read inside the
    // block, and the call returns once the block is done.
    fresh->performAndWait([&] {
        if (QMEntry* stored = QMEntryQueries::entryForUUID(uuid, *fresh)) {
            body.json = stored->richTextJSON();
            body.markdown = stored->markdownText();
            body.attachments = int(stored->attachments().size());
        }
    });
    return body;
}

// Saves at once, so that the store holds the unreadable document before an editor opens and the
// context has no changes waiting.
QMEntry* unreadableEntry(EditorStore& store)
{
    QMEntry* entry = store.newEntry(QString());
    entry->setRichTextJSON(kUnreadableJSON, kMarkdown);
    EXPECT_TRUE(store.context().save().ok());
    return entry;
}

// Drags one picture from another program onto the text and lets go.
void dragPictureOnto(QMXEntryEditorView& editor)
{
    // A failed ASSERT leaves just this helper, not the test that called it; the test is still
    // marked as failed, but its later steps run.
    const QString folder = testsupport::makeScratchDirectory(QStringLiteral("dragged-onto-unreadable"));
    const QString file = QDir(folder).filePath(QStringLiteral("harbour.png"));
    QImage picture(QSize(120, 90), QImage::Format_RGB32);
    picture.fill(QColor(0xe3, 0x8b, 0x4f));
    ASSERT_TRUE(picture.save(file));
    const QPoint sourceAt(860, 100);
    QProcess source;
    source.start(
        QStringLiteral(QM_DRAG_FILES_PROGRAM), { QString::number(sourceAt.x()), QString::number(sourceAt.y()), file });
    ASSERT_TRUE(source.waitForStarted());
    ASSERT_TRUE(waitUntil([&] { return source.canReadLine() || source.state() != QProcess::Running; }, 15000));
    ASSERT_EQ(source.readLine().trimmed(), QByteArray("ready"));
    const QRectF line = editor.boundingRectForCharacterRange(platform::TextRange(0, 6));
    // Aims at the middle of the line's height, right on the text.
    const QPoint to = editor.mapToGlobal(QPointF(line.left() + 20, line.center().y()).toPoint());
    const QPoint from = sourceAt + QPoint(60, 60);
    const auto xdotool
        = [](const QStringList& arguments) { return runTool(QStringLiteral("xdotool"), arguments).ok(); };
    ASSERT_TRUE(xdotool({ "mousemove", "--sync", QString::number(from.x()), QString::number(from.y()) }));
    ASSERT_TRUE(xdotool({ "mousedown", "1" }));
    for (int step = 1; step <= 14; ++step) {
        // The fourteenth step comes out exactly at the target, because the division by 14 is done
        // last.
        const QPoint at = from + (to - from) * step / 14;
        xdotool({ "mousemove", QString::number(at.x()), QString::number(at.y()) });
        testsupport::letTimePass(std::chrono::milliseconds(40)); // a hand's pace, which the source's drag follows
    }
    ASSERT_TRUE(xdotool({ "mouseup", "1" }));
    EXPECT_TRUE(platform::uitest::processEnds(source, 15000));
    // A taken drop would end the program with 0, as in the test that drops two photos.
    EXPECT_EQ(source.exitCode(), 1) << "the drop was refused";
    if (source.state() != QProcess::NotRunning)
        source.kill();
}

} // namespace

TEST(EditorUnreadableEntryWindow, keys_paste_undo_and_a_drop_leave_the_stored_document_as_it_was)
{
    QM_REQUIRE_XVFB();
    EditorStore store;
    QMEntry* entry = unreadableEntry(store);
    // Kept apart from the entry object because the store is searched by it in a separate context,
    // the last time after the window is gone.
    const QString uuid = entry->uuid();
    {
        // The block ends the window's life before the last checks, so anything written while the
        // editor is taken down would show up in them.
        EditorWindow w(entry);
        EXPECT_EQ(w.editor().textStorage().string(), kMarkdown) << "shown from its plain text";
        QMXUnreadableEntryNotice* notice = w.controller.editor->unreadableEntryNotice();
        ASSERT_NE(notice, nullptr) << "the person is told why the text takes no keys";
        EXPECT_TRUE(waitUntil([&] { return notice->isVisible() && notice->height() > 0; }));
        EXPECT_EQ(notice->label()->text(), QMXUnreadableEntryNoticeText());
        // Both tops are mapped to the window first; positions relative to different parents could
        // not be compared.
        EXPECT_LT(notice->mapTo(w.window, QPoint(0, 0)).y(), w.editor().mapTo(w.window, QPoint(0, 0)).y())
            << "above the text";
        const Screenshot shot = screenshotOfWindow(w.window, editorScreenshots, QStringLiteral("unreadable-entry"));
        EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();

        ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+End")));
        ASSERT_TRUE(typeText(QStringLiteral(" typed over")));
        ASSERT_TRUE(pressKeys(QStringLiteral("Return")));
        ASSERT_TRUE(pressKeys(QStringLiteral("BackSpace")));
        // With the whole text selected, formatting would touch every character and the paste would
        // replace them all, so a key that got through could hardly go unnoticed.
        ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+a")));
        ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+b")));
        ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+1")));
        const ToolRun copied = runTool(QStringLiteral("xclip"),
            { QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i") },
            QByteArrayLiteral("pasted over"));
        ASSERT_TRUE(copied.ok()) << copied.errors.toStdString();
        // The paste has to find this very text on the clipboard; with older contents the step
        // would not show what it is meant to.
        ASSERT_TRUE(waitUntil([] {
            const QMimeData* data = QGuiApplication::clipboard()->mimeData();
            return data && data->text() == QStringLiteral("pasted over");
        }));
        ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+v")));
        ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+z")));
        dragPictureOnto(w.editor());
        // Each of those had its turn at the text by now: the drop came last.
        ASSERT_TRUE(waitUntil([] { return QMXPasteboardAttachmentHandler::inUseHandlerCount() == 0; }));
        EXPECT_EQ(w.editor().textStorage().string(), kMarkdown);
        // Bold does not change the characters in the storage, so the check above would miss it. It
        // would appear as asterisks in the editor's markdown.
        EXPECT_EQ(w.editor().string().indexOf(QStringLiteral("**")), -1) << "no formatting took";

        // Escape saves and asks the host to leave editing; the save of the
        // controller runs once more as it would on its throttle.
        ASSERT_TRUE(pressKeys(QStringLiteral("Escape")));
        ASSERT_TRUE(waitUntil([&] { return !store.context().hasChanges(); }));
        // The save has to report success even though the document must stay as it is: keeping the
        // stored text is not an error.
        EXPECT_TRUE(w.controller.editor->saveContent().ok());
        const StoredBody saved = storedBody(uuid);
        EXPECT_EQ(saved.json, kUnreadableJSON) << saved.json.toStdString();
        EXPECT_EQ(saved.markdown, kMarkdown);
        EXPECT_EQ(saved.attachments, 0) << "the dropped picture was refused";
        w.window->close();
    }
    // Closing may leave changes that are still to be saved, so the store is read again after they
    // have gone through.
    ASSERT_TRUE(waitUntil([&] { return !store.context().hasChanges(); }));
    const StoredBody closed = storedBody(uuid);
    EXPECT_EQ(closed.json, kUnreadableJSON) << "byte for byte: " << closed.json.toStdString();
    EXPECT_EQ(closed.markdown, kMarkdown);
    EXPECT_EQ(closed.attachments, 0);
}

// The counterpart to the test above: the same words in a readable entry take the typed keys, so
// the refusal there comes from the stored document and not from keys that fail to reach the
// window.
TEST(EditorUnreadableEntryWindow, a_readable_entry_shows_no_notice_and_takes_the_keys)
{
    QM_REQUIRE_XVFB();
    EditorStore store;
    QMEntry* entry = store.newEntry(kMarkdown);
    EditorWindow w(entry);
    EXPECT_EQ(w.controller.editor->unreadableEntryNotice(), nullptr);
    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+End")));
    ASSERT_TRUE(typeText(QStringLiteral(" typed")));
    ASSERT_TRUE(waitUntil([&] { return w.editor().textStorage().string() == kMarkdown + QStringLiteral(" typed"); }))
        << w.editor().textStorage().string().toStdString();
}

TEST(EditorUnreadableEntryWindow, the_notice_reads_whole_in_every_look)
{
    QM_REQUIRE_XVFB();
    EditorStore store;
    QMEntry* entry = unreadableEntry(store);
    for (const DesktopLook& look : otherLooks) {
        SCOPED_TRACE(look.name);
        // Comes before the window so that the window is built in this look. Being destroyed in
        // reverse order, the window also goes before the look is put back.
        DesktopLookScope scope(look);
        EditorWindow w(entry);
        QMXUnreadableEntryNotice* notice = w.controller.editor->unreadableEntryNotice();
        ASSERT_NE(notice, nullptr);
        QLabel* label = notice->label();
        ASSERT_TRUE(waitUntil([&] { return label->isVisible() && label->width() > 0; }));
        // Compares the label's height with what its text needs when wrapped at the present width:
        // three lines of 20 need 60, and a label 40 high would hide one.
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "no line of the notice is cut off";
        // More than twice the label's height means that the text gets over two thirds of what the
        // two share: above 120 for a label of 60.
        EXPECT_GT(w.editor().height(), label->height() * 2) << "the text keeps most of the window";
        // Rendered at the look's own pixel ratio, and saved under a name with the look's suffix.
        const QImage picture = renderedAt(w.window, look.ratio);
        const Screenshot shot
            = saveScreenshot(picture, editorScreenshots, QStringLiteral("unreadable-entry") + lookSuffix(look));
        EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
        w.window->close();
    }
}
