// What the editor view makes of drags over it and of clicks on links:
// text drags left to the text, media counted for the badge, drops refused
// for entries that may not be edited, and which links it handles itself.

#include "QMXKit/EditorView/tests/EditorViewTestSupport.h"
#include "QMXKit/MediaViews/tests/MediaViewTestSupport.h"
#include "QMXKit/Pasteboard/tests/PasteboardTestSupport.h"

#include "core/entities/Editor/Content/QMEditorContentAnalyzer.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"

#include "platform/ui/Dragging.h"

#include <QDropEvent>
#include <QMenu>
#include <QMimeData>

#include <gtest/gtest.h>

namespace {

using editortest::EditorWindow;

// A drag of `data` at the middle of the editor's text view.
struct Drag {
    // The drop point is halfway across the target and 20 down from its top, so it falls near the
    // first lines of the text. The drag takes ownership of `data`, so one data object can serve
    // only one drag. By default the source allows both copy and move; a test passes its own mask
    // to narrow that.
    Drag(QMimeData* data, QWidget* target, Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction)
        : mime(data)
        , event(QPointF(target->width() / 2.0, 20), actions, mime.get(), Qt::LeftButton, Qt::NoModifier)
        , info(&event, target)
    {
    }
    // The order of these three members matters, because they are initialised in the order
    // declared: the event takes the raw pointer of the data, and the info takes the address of the
    // event. Moving `mime` below `event` would hand the event a pointer that is not set yet.
    std::unique_ptr<QMimeData> mime;
    QDropEvent event;
    platform::DraggingInfo info;
};

// The caller gets a bare owning pointer, which a Drag then takes over.
QMimeData* textData(const QString& text)
{
    auto* data = new QMimeData;
    data->setText(text);
    return data;
}

// Holds local file URLs and sets no text itself, so a test can add text afterwards to get a drag
// that carries both kinds.
QMimeData* fileData(const QStringList& paths)
{
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    data->setUrls(urls);
    return data;
}

// Each test gets its own fixture and so its own editor window. The `folder` and `entry` used below
// come from the media view base.
class QMXEntryEditorViewDropsTest : public MediaViewTest {
protected:
    QMXEntryEditorView& editor() { return *w.editor; }
    QWidget* viewport() { return w.textView().viewport(); }
    EditorWindow w;
};

} // namespace

TEST_F(QMXEntryEditorViewDropsTest, text_drags_are_the_texts_and_media_drags_the_editors)
{
    const QString image = pasteboardtest::imageFile(folder, QStringLiteral("photo.png"));
    const QString other = pasteboardtest::imageFile(folder, QStringLiteral("other.png"));
    auto* html = new QMimeData;
    html->setHtml(QStringLiteral("<b>bold</b>"));
    auto* mixed = fileData({ image });
    // Setting text keeps the URLs already there, so this one object offers a file and a string
    // together. The file decides: the drag is not only strings and counts one item.
    mixed->setText(QStringLiteral("caption"));
    const struct {
        const char* name;
        QMimeData* data;
        bool onlyStrings;
        int validItems;
    } cases[] = {
        { "plain text", textData(QStringLiteral("a line")), true, 0 },
        { "one image file", fileData({ image }), false, 1 },
        { "two image files", fileData({ image, other }), false, 2 },
        { "rich text only", html, false, 0 },
        { "an image with text beside it", mixed, false, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The Drag deletes the row's data at the end of the pass, so each pointer in the table may
        // be used just once.
        Drag drag(c.data, viewport());
        EXPECT_EQ(editor().dragInfoOnlyContainsStrings(drag.info), c.onlyStrings);
        // Entering comes first, then the count is read from the same info object, then the drag is
        // updated: the order a real drag follows.
        const Qt::DropAction answer = editor().draggingEntered(drag.info);
        // The source allows copy and move here, so one counted item is enough for a copy. The rich
        // text row counts none and is answered with ignore, though it is not a plain string drag.
        EXPECT_EQ(answer, c.validItems > 0 ? Qt::CopyAction : Qt::IgnoreAction);
        EXPECT_EQ(drag.info.numberOfValidItemsForDrop(), c.validItems);
        // The text view's own handling for text, the editor's for media.
        EXPECT_EQ(editor().handleDraggingUpdated(drag.info), !c.onlyStrings);
        // The mark follows the kind of drag and not the count: rich text with no valid item still
        // shows it, plain text does not.
        EXPECT_EQ(editor().insertionIndicatorView()->isVisible(), !c.onlyStrings)
            << "the mark shows only for what the editor takes";
        // All rows share one editor, so the mark has to be gone before the next row checks whether
        // it appears.
        editor().handleDraggingExited();
        EXPECT_FALSE(editor().insertionIndicatorView()->isVisible());
    }
}

TEST_F(QMXEntryEditorViewDropsTest, a_source_that_only_moves_gets_a_move_and_one_that_allows_nothing_none)
{
    const QString image = pasteboardtest::imageFile(folder, QStringLiteral("photo.png"));
    const struct {
        Qt::DropActions mask;
        Qt::DropAction answer;
    } cases[] = {
        { Qt::CopyAction | Qt::MoveAction, Qt::CopyAction },
        { Qt::MoveAction, Qt::MoveAction },
        { Qt::LinkAction, Qt::IgnoreAction },
    };
    // The same image is dragged each time, so only the mask can change the answer. With both
    // actions on offer copy wins over move, and a mask holding neither gives ignore even though
    // the file itself is acceptable.
    for (const auto& c : cases) {
        Drag drag(fileData({ image }), viewport(), c.mask);
        EXPECT_EQ(editor().draggingEntered(drag.info), c.answer) << int(c.mask);
    }
}

TEST_F(QMXEntryEditorViewDropsTest, drops_are_refused_while_dragging_is_off_or_the_entry_may_not_be_edited)
{
    const QString image = pasteboardtest::imageFile(folder, QStringLiteral("photo.png"));
    entry->setMarkdownText(QStringLiteral("Title\nA day out"));
    editor().loadEntry(entry);
    EditorWindow::settle();
    // Text that can be edited is a precondition: without it the refusal below could come from the
    // text and not from the switch.
    ASSERT_TRUE(editor().textStorage().userEditable());

    editor().setShouldAllowDragging(false);
    {
        Drag drag(fileData({ image }), viewport());
        EXPECT_FALSE(editor().performDragOperation(drag.info));
    }
    // Dragging goes back on so that the second refusal cannot be caused by the switch.
    editor().setShouldAllowDragging(true);

    // Trashed while it is shown: the text is still editable, the entry no
    // longer is.
    ASSERT_TRUE(entry->moveToTrash());
    // Checked again after the move to the Trash, which leaves the state of the entry as the one
    // thing that can refuse this drop.
    ASSERT_TRUE(editor().textStorage().userEditable());
    {
        Drag drag(fileData({ image }), viewport());
        EXPECT_FALSE(editor().performDragOperation(drag.info));
    }
    EditorWindow::settle();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the Trash allows no override: no alert";
    // Covers both refused drops: neither may leave an attachment on the entry, nor embedded
    // content anywhere in the text, which the range spans from 0 to its full length.
    EXPECT_TRUE(entry->attachments().isEmpty());
    EXPECT_TRUE(editor()
                    .contentAnalyzer()
                    .embeddedContentsInRange(platform::TextRange(0, editor().textStorage().length()))
                    .isEmpty());
}

TEST_F(QMXEntryEditorViewDropsTest, the_editor_handles_hashtags_and_automatic_links_and_leaves_links_the_user_made)
{
    editor().setString(QStringLiteral("Title\nSee [the tides](https://example.com/tides) today"));
    EditorWindow::settle();
    // Two characters into the link's words, so the index is inside the link and not on its edge.
    // If the words were missing, indexOf would give -1 and the sum 1, which the assertion below
    // rejects.
    const qsizetype linkAt = editor().textStorage().string().indexOf(QStringLiteral("the tides")) + 2;
    ASSERT_GT(linkAt, 2);
    // An attribute that is not set reads as an invalid variant, whose toBool is false, so this
    // holds for a link with no automatic mark as well as for one marked false.
    ASSERT_FALSE(editor().textStorage().attribute(QMTextAttributes::autoLinkURL(), linkAt).toBool());
    EXPECT_FALSE(
        editor().editorTextViewClickedOnLink(w.textView(), QUrl(QStringLiteral("https://example.com/tides")), linkAt))
        << "a link the user made opens the usual way";
    // A hashtag is the editor's even with no entry list to filter.
    EXPECT_TRUE(
        editor().editorTextViewClickedOnLink(w.textView(), QUrl(QStringLiteral("editor://hashtag#walks")), linkAt));

    // Without a window nothing is handled.
    QMXEntryEditorView alone;
    // This is the hashtag link that was accepted above, so the difference lies in the view, which
    // was never put in a window.
    EXPECT_FALSE(
        alone.editorTextViewClickedOnLink(*alone.textView(), QUrl(QStringLiteral("editor://hashtag#walks")), 0));
}

TEST_F(QMXEntryEditorViewDropsTest, the_link_menu_offers_a_preview_only_for_links_with_something_to_preview)
{
    const QString video = QStringLiteral("https://www.youtube.com/watch?v=abcdefghijk");
    const QString page = QStringLiteral("https://example.com/tides");
    // Both links stand in one text with words around them, so each is found as a link of its own
    // and the rows need no reload.
    editor().setString(
        QStringLiteral("Title\nRead ") + video + QStringLiteral(" and ") + page + QStringLiteral(" today"));
    EditorWindow::settle();
    const QString text = editor().textStorage().string();
    const struct {
        const char* name;
        QString link;
        QStringList titles;
    } cases[] = {
        { "a video page", video, { QStringLiteral("Open"), QStringLiteral("Add Preview"), QStringLiteral("Copy") } },
        { "a page with nothing to preview", page, { QStringLiteral("Open"), QStringLiteral("Copy") } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The range is looked up in the text as the editor holds it, not in the markdown passed
        // in, so the menu is asked about the link's real place.
        const qsizetype at = text.indexOf(c.link);
        ASSERT_GE(at, 0) << text.toStdString();
        // The menu comes back as a bare pointer that the caller must delete. It is never opened;
        // only its actions are read.
        std::unique_ptr<QMenu> menu(editor().linkMenuForRange(platform::TextRange(at, c.link.size())));
        QStringList titles;
        for (QAction* action : menu->actions())
            titles << action->text();
        // Comparing whole lists checks the order as well, and an extra item would fail too: even a
        // separator would add an empty title.
        EXPECT_EQ(titles, c.titles);
    }
}
