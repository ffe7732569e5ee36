// The layout manager: views over placeholders, insets, pooled views, one update per edit,
// remeasured margins and moved content.
#include "core/entities/TextLayout/QMLayoutManager.h"

#include "core/entities/Editor/Storage/QMTextStorage.h"
#include "core/entities/Editor/tests/QMEditorTextFixture.h"
#include "core/entities/Editor/Embedded/QMEmbeddedContentTextAttachment.h"
#include "core/entities/TextLayout/tests/QMLayoutTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using layouttest::FakeHandler;
using layouttest::ScriptedLayoutManager;
using platform::TextContainer;
using platform::TextRange;

namespace {

// The placeholder text of `content` with an attachment on its U+FFFC.
platform::MutableAttributedString layoutPlaceholderFor(const std::shared_ptr<QMTextEmbeddedContent>& content)
{
    // The builder surrounds the U+FFFC with line feeds, so a placeholder is three characters long
    // and its U+FFFC sits at index 1.
    platform::MutableAttributedString text = editortest::TextBuilder().placeholder(content).build();
    // The box is measured through this attachment. Without it the scripted manager reports a size
    // of (-1, -1) for the glyph.
    text.addAttribute(platform::AttributeName::attachment,
        platform::attributeValue(QMEmbeddedContentTextAttachment::create()), TextRange(1, 1));
    return text;
}

// An editor storage with a scripted layout manager, a 624-point container
// and a factory of fake views.
struct LayoutEditor {
    // Declared before the layout manager, so it is destroyed after it. The destructor body runs
    // before either goes and detaches the two while both are alive.
    QMTextStorage storage;
    ScriptedLayoutManager layoutManager;
    // 624 points wide, so that a text margin of 12 on both sides leaves 600 for a view.
    std::shared_ptr<TextContainer> container = std::make_shared<TextContainer>(QSizeF(624, 100000));
    layouttest::Factory factory;

    explicit LayoutEditor(const platform::AttributedString& text)
        : storage(text)
    {
        // The container and the factory go in before the storage is attached, because attaching
        // runs an update pass at once and that pass already places and creates views.
        layoutManager.addTextContainer(container);
        layoutManager.setHandlerForMomentType(factory.function());
        storage.addLayoutManager(&layoutManager);
    }
    ~LayoutEditor() { storage.removeLayoutManager(&layoutManager); }

    // Null when the content has no active view, so tests assert the result before they use it.
    std::shared_ptr<FakeHandler> handlerOf(const QMTextEmbeddedContent& content) const
    {
        return std::dynamic_pointer_cast<FakeHandler>(layoutManager.embeddedContentHandler(content));
    }
    // Where the placeholder of `content` starts (its leading line feed).
    qsizetype placeholderStart(const QMTextEmbeddedContent& content) const
    {
        // Stays -1 when no placeholder carries the identifier.
        qsizetype found = -1;
        storage.analyzer().enumerateEmbeddedContent(
            [&](const std::shared_ptr<const QMTextEmbeddedContent>& c, TextRange range, qsizetype, bool& stop) {
                // Compared by identifier and not by pointer, since the storage may hold another
                // object for the same content, as it does after a style rewrite.
                if (c->identifier() == content.identifier()) {
                    // The enumerated range begins at the U+FFFC, and the leading line feed is one
                    // character before it.
                    found = range.location - 1;
                    stop = true;
                }
            });
        return found;
    }
    // The content must be in the text: a start of -1 would not give a valid range.
    void removePlaceholder(const QMTextEmbeddedContent& content)
    {
        // Takes both line feeds along with the U+FFFC, so nothing of the placeholder is left
        // behind.
        storage.deleteCharacters(TextRange(placeholderStart(content), 3));
    }
    // Replaces an empty range at the end, which is an insertion and runs through the storage's
    // normal editing path.
    void append(const std::shared_ptr<QMTextEmbeddedContent>& content)
    {
        storage.replaceCharacters(TextRange(storage.length(), 0), layoutPlaceholderFor(content));
    }
};

std::shared_ptr<QMTextEmbeddedContent> layoutPhoto(const QString& name)
{
    return editortest::makeContent(name, QMEmbeddedURLTypeImage);
}

std::shared_ptr<QMTextEmbeddedContent> layoutAudio(const QString& name)
{
    return editortest::makeContent(name, QMEmbeddedURLTypeAudio);
}

} // namespace

// The frame adds up the line's position, the margins and the style insets. For the second case x
// is 30 + 12 + 6 = 48 and y is 100 + 20 + 10 + 5 = 135. The insets also shrink the view: 600 - 6 -
// 8 = 586 wide and 200 - 5 - 7 = 188 high.
TEST(QMLayoutManager, a_view_lies_over_its_placeholder_inside_the_margins_and_style_insets)
{
    struct Case {
        QMEdgeInsets styleInsets;
        QRectF expected;
    };
    const std::vector<Case> cases = {
        { { 0, 0, 0, 0 }, QRectF(42, 130, 600, 200) },
        { { 5, 6, 7, 8 }, QRectF(48, 135, 586, 188) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.x());
        auto content = layoutPhoto(QStringLiteral("framed"));
        content->setStyle(std::make_shared<QMTextEmbeddedContentStyle>(QSizeF(600, 200), c.styleInsets));
        // The U+FFFC at index 10: its line fragment starts at y 100; its
        // box is 600 x 200 plus the default margin (10 above and below).
        platform::MutableAttributedString text(QStringLiteral("abcdefghi"));
        // Nine letters and the leading line feed put the U+FFFC at index 10.
        text.append(layoutPlaceholderFor(content));
        LayoutEditor editor(text);
        // The margins change after the views exist. Outside an edit bracket each change updates
        // the views at once, so the frame can be read right after.
        editor.layoutManager.setTextMargin(12);
        editor.layoutManager.setContentMargins({ 20, 30, 0, 0 });

        const auto handler = editor.handlerOf(*content);
        ASSERT_TRUE(handler);
        EXPECT_EQ(handler->frame(), c.expected);
        EXPECT_EQ(handler->maxWidth, 600); // 624 - 2 x 12
        EXPECT_TRUE(handler->attached);
        // The passes started by the two margin changes must not add a view that is already
        // attached a second time.
        EXPECT_EQ(handler->addCount, 1);
        EXPECT_EQ(handler->updateStyleCount, 0); // styled already
        EXPECT_EQ(handler->identifier, content->identifier());
    }
}

// Needs neither storage nor container. Insets are ordered top, left, bottom, right, so the text
// margin of 10 turns left 2 into 12 and right 4 into 14, and leaves top and bottom alone. The
// other two getters return the content margins without it.
TEST(QMLayoutManager, insets_in_view_coordinates_add_the_text_margin_at_the_sides)
{
    QMLayoutManager layoutManager;
    layoutManager.setContentMargins({ 1, 2, 3, 4 });
    layoutManager.setTextMargin(10);
    EXPECT_EQ(layoutManager.textInsetsInViewCoordinates(), (QMEdgeInsets { 1, 12, 3, 14 }));
    EXPECT_EQ(layoutManager.textContainerInsets(), (QMEdgeInsets { 1, 2, 3, 4 }));
    EXPECT_EQ(layoutManager.contentInsetsInViewCoordinates(), (QMEdgeInsets { 1, 2, 3, 4 }));
    EXPECT_EQ(layoutManager.textContainer(), nullptr);
}

// Follows views from the active set into the pools and back. The factory's list of asked types
// shows when a view was made and when one was reused, because a reused view adds nothing to it.
TEST(QMLayoutManager, views_leaving_the_text_are_pooled_per_type_and_reused_first_in_first_out)
{
    const auto photoA = layoutPhoto(QStringLiteral("a"));
    const auto photoB = layoutPhoto(QStringLiteral("b"));
    const auto voice = layoutAudio(QStringLiteral("voice"));
    platform::MutableAttributedString text(QStringLiteral("start"));
    text.append(layoutPlaceholderFor(photoA));
    text.append(layoutPlaceholderFor(photoB));
    text.append(layoutPlaceholderFor(voice));
    LayoutEditor editor(text);
    // One request for each placeholder, in the order of the text.
    EXPECT_EQ(editor.factory.askedTypes,
        (QList<QMEmbeddedURLType> { QMEmbeddedURLTypeImage, QMEmbeddedURLTypeImage, QMEmbeddedURLTypeAudio }));
    const auto viewA = editor.handlerOf(*photoA);
    const auto viewB = editor.handlerOf(*photoB);
    const auto viewVoice = editor.handlerOf(*voice);
    // Held here so that the views can still be inspected after they leave the active set.
    ASSERT_TRUE(viewA && viewB && viewVoice);

    // A first, then B: pooled in that order, out of their superview.
    editor.removePlaceholder(*photoA);
    editor.removePlaceholder(*photoB);
    EXPECT_FALSE(viewA->attached);
    EXPECT_FALSE(viewB->attached);
    // The audio view is the one that remains.
    EXPECT_EQ(editor.layoutManager.activeMomentHandlers().size(), 1u);
    ASSERT_EQ(editor.layoutManager.inactiveMomentHandlers().count(QMEmbeddedURLTypeImage), 1u);
    EXPECT_EQ(editor.layoutManager.inactiveMomentHandlers().at(QMEmbeddedURLTypeImage).size(), 2u);

    // A new audio content does not take a pooled photo view.
    const auto song = layoutAudio(QStringLiteral("song"));
    editor.append(song);
    // Two photo views are waiting at this point, yet the factory is asked a fourth time because
    // pools are kept by type.
    EXPECT_EQ(editor.factory.askedTypes.size(), 4);
    EXPECT_EQ(editor.factory.askedTypes.last(), QMEmbeddedURLTypeAudio);

    // New photos take the pooled views, oldest first; a content without
    // URLs counts as a photo.
    const auto photoC = layoutPhoto(QStringLiteral("c"));
    editor.append(photoC);
    EXPECT_EQ(editor.handlerOf(*photoC), viewA);
    EXPECT_TRUE(viewA->attached);
    // A reused view must be given its new content, or it would go on showing the one that was
    // removed.
    EXPECT_EQ(viewA->content->identifier(), photoC->identifier());
    const auto empty = QMTextEmbeddedContent::create({});
    editor.append(empty);
    EXPECT_EQ(editor.handlerOf(*empty), viewB);
    // Neither of the two photos reached the factory, so the count is still what the audio content
    // left.
    EXPECT_EQ(editor.factory.askedTypes.size(), 4);

    // With the pool empty, the next photo asks the factory.
    const auto photoD = layoutPhoto(QStringLiteral("d"));
    editor.append(photoD);
    EXPECT_EQ(editor.factory.askedTypes.size(), 5);
    EXPECT_EQ(editor.factory.askedTypes.last(), QMEmbeddedURLTypeImage);
}

// Changes inside beginEditing() and endEditing() are collected into one pass that runs when the
// bracket closes. Outside a bracket a change runs its pass immediately, which is what the table at
// the end counts.
TEST(QMLayoutManager, one_update_pass_per_edit_bracket)
{
    const auto content = layoutPhoto(QStringLiteral("p"));
    content->setStyle(std::make_shared<QMTextEmbeddedContentStyle>(QSizeF(600, 200), QMEdgeInsets {}));
    LayoutEditor editor(layoutPlaceholderFor(content));
    const int afterAttach = editor.layoutManager.passes;
    EXPECT_EQ(afterAttach, 1); // attaching the storage runs one at once

    // From here on passes are only queued.
    editor.storage.beginEditing();
    // Thirty setter calls with changing values. Only the last ones count for the frame: text
    // margin 10, content top 10, embedded top and left 10.
    for (int i = 1; i <= 10; ++i) {
        editor.layoutManager.setTextMargin(i);
        editor.layoutManager.setContentMargins({ double(i), 0, 0, 0 });
        editor.layoutManager.setEmbeddedContentMargin({ 10, double(i), 10, 0 });
    }
    // Five characters in front move the U+FFFC from index 1 to 6, so its scripted line starts at y
    // 60. With the content top of 10 and the embedded top of 10 the view ends up at y 80.
    editor.storage.replaceCharacters(TextRange(0, 0), QStringLiteral("typed"));
    EXPECT_EQ(editor.layoutManager.passes, afterAttach);
    // The flag shows that a pass is waiting, and it must be down again once the pass has run, or
    // later changes would find one already queued.
    EXPECT_TRUE(editor.layoutManager.alreadyQueuedMomentHandlerUpdate());
    editor.storage.endEditing();
    EXPECT_EQ(editor.layoutManager.passes, afterAttach + 1);
    EXPECT_FALSE(editor.layoutManager.alreadyQueuedMomentHandlerUpdate());
    // Placed after the text moved by five characters.
    // x: container margin left 0, text margin 10, embedded margin left 10.
    EXPECT_EQ(editor.handlerOf(*content)->frame(), QRectF(0 + 0 + 10 + 10, 10.0 * 6 + 10 + 10, 600, 200));

    // Equal values queue nothing; one changed side queues one pass.
    struct Write {
        const char* name;
        std::function<void(QMLayoutManager&)> write;
        // Passes expected from this one write, not a running total.
        int passes;
    };
    // The rows share one editor and run in order, so each starts from the values its predecessors
    // left. The first three repeat what the loop above wrote last and must come before the rows
    // that change it.
    const std::vector<Write> writes = {
        { "same text margin", [](QMLayoutManager& m) { m.setTextMargin(10); }, 0 },
        { "same content margins",
            [](QMLayoutManager& m) {
                m.setContentMargins({ 10, 0, 0, 0 });
            },
            0 },
        { "same embedded margin",
            [](QMLayoutManager& m) {
                m.setEmbeddedContentMargin({ 10, 10, 10, 0 });
            },
            0 },
        { "content bottom changed",
            [](QMLayoutManager& m) {
                // The bottom margin does not enter the view's frame, but a change to it still
                // counts as a change.
                m.setContentMargins({ 10, 0, 1, 0 });
            },
            1 },
        { "embedded right changed",
            [](QMLayoutManager& m) {
                m.setEmbeddedContentMargin({ 10, 10, 10, 2 });
            },
            1 },
        { "text margin changed", [](QMLayoutManager& m) { m.setTextMargin(3); }, 1 },
        { "container resized", [&](QMLayoutManager&) { editor.container->setSize(QSizeF(500, 1000)); }, 1 },
        { "explicit request", [](QMLayoutManager& m) { m.queueMomentHandlerUpdates(); }, 1 },
    };
    for (const Write& w : writes) {
        SCOPED_TRACE(w.name);
        // Read again for each row, so that a row is judged by its own passes alone.
        const int before = editor.layoutManager.passes;
        w.write(editor.layoutManager);
        EXPECT_EQ(editor.layoutManager.passes - before, w.passes);
    }
}

// The embedded margin is part of the attachment's box, so changing it has to invalidate the layout
// of the whole text. The text and content margins only shift views over boxes that keep their
// size.
TEST(QMLayoutManager, a_new_embedded_content_margin_measures_the_attachment_boxes_again)
{
    LayoutEditor editor(layoutPlaceholderFor(layoutPhoto(QStringLiteral("p"))));
    // Drops whatever was recorded while the editor was being set up.
    editor.layoutManager.layoutInvalidations.clear();
    // The manager already has this value, so nothing may be invalidated.
    editor.layoutManager.setEmbeddedContentMargin(QMLayoutManager::defaultEmbeddedContentMargin());
    EXPECT_TRUE(editor.layoutManager.layoutInvalidations.empty());
    editor.layoutManager.setEmbeddedContentMargin({ 4, 0, 4, 0 });
    EXPECT_EQ(
        editor.layoutManager.layoutInvalidations, (std::vector<TextRange> { TextRange(0, editor.storage.length()) }));
    // The other margins do not change the boxes.
    editor.layoutManager.layoutInvalidations.clear();
    editor.layoutManager.setTextMargin(7);
    editor.layoutManager.setContentMargins({ 1, 1, 1, 1 });
    EXPECT_TRUE(editor.layoutManager.layoutInvalidations.empty());
}

// A view belongs to a content identifier, not to a position or an object. Moving the text moves
// the same view, and two contents with one identifier compete for one view.
TEST(QMLayoutManager, a_moved_content_keeps_its_view_and_a_shared_identifier_shares_one)
{
    const auto content = layoutPhoto(QStringLiteral("moving"));
    content->setStyle(std::make_shared<QMTextEmbeddedContentStyle>(QSizeF(300, 100), QMEdgeInsets {}));
    platform::MutableAttributedString text(QStringLiteral("ab"));
    text.append(layoutPlaceholderFor(content));
    LayoutEditor editor(text);
    const auto view = editor.handlerOf(*content);
    ASSERT_TRUE(view);
    const double before = view->frame().y();
    // Four characters in front move the glyph by four, and a scripted line starts 10 lower for
    // each glyph: 4 x 10 = 40.
    editor.storage.replaceCharacters(TextRange(0, 0), QStringLiteral("0123"));
    EXPECT_EQ(editor.handlerOf(*content), view);
    EXPECT_EQ(view->frame().y(), before + 40);
    EXPECT_EQ(editor.factory.made.size(), 1u);

    // A second content with the same identifier: one view, over the later one.
    const auto twin
        = QMTextEmbeddedContent::create(layoutAudio(QStringLiteral("twin"))->embeddedURLs(), content->identifier());
    // Half the height of the first content's style. The twin also carries audio URLs, yet it gets
    // the existing photo view, because the identifier is matched before the type matters.
    twin->setStyle(std::make_shared<QMTextEmbeddedContentStyle>(QSizeF(300, 50), QMEdgeInsets {}));
    editor.append(twin);
    EXPECT_EQ(editor.factory.made.size(), 1u);
    EXPECT_EQ(view->content.get(), twin.get());
    // The placeholder's three characters end the text, so its U+FFFC is second to last. Here the
    // length is 6 + 3 + 3 = 12, the glyph 10 and the expected y 10 x 10 + 10 = 110.
    const qsizetype twinGlyph = editor.storage.length() - 2; // appended last
    EXPECT_EQ(view->frame().y(), 10.0 * double(twinGlyph) + 10);
}

// Guards against update passes that keep queueing each other when a view's style request is
// answered from a different content than the one that lacks a style.
TEST(QMLayoutManager, an_unstyled_content_sharing_a_styled_ones_identifier_settles)
{
    // The style hook finds the first content of the identifier, already
    // styled as the view wants: rewriting it would start another pass that
    // finds the unstyled twin again, without end.
    const auto content = layoutPhoto(QStringLiteral("first"));
    content->setStyle(std::make_shared<QMTextEmbeddedContentStyle>(QSizeF(300, 100), QMEdgeInsets {}));
    platform::MutableAttributedString text = layoutPlaceholderFor(content);
    LayoutEditor editor(text);
    const int before = editor.layoutManager.passes;
    editor.append(
        QMTextEmbeddedContent::create(layoutPhoto(QStringLiteral("twin"))->embeddedURLs(), content->identifier()));
    // The append itself brings one pass, and the bound leaves room for one more that follows from
    // it.
    EXPECT_LE(editor.layoutManager.passes - before, 2);
    EXPECT_EQ(editor.factory.made.size(), 1u);
}

// Deleting all text must clear the active set even though no placeholder is left to walk over.
// Every view leaves its superview, but just those that still have a content go into a pool.
TEST(QMLayoutManager, an_empty_text_pools_the_views_that_have_content)
{
    const auto first = layoutPhoto(QStringLiteral("one"));
    const auto second = layoutAudio(QStringLiteral("two"));
    platform::MutableAttributedString text = layoutPlaceholderFor(first);
    text.append(layoutPlaceholderFor(second));
    LayoutEditor editor(text);
    const auto firstView = editor.handlerOf(*first);
    const auto secondView = editor.handlerOf(*second);
    ASSERT_TRUE(firstView && secondView);
    secondView->content.reset(); // a view that lost its content is released, not pooled

    editor.storage.deleteCharacters(TextRange(0, editor.storage.length()));
    EXPECT_TRUE(editor.layoutManager.activeMomentHandlers().empty());
    EXPECT_FALSE(firstView->attached);
    // Released or pooled, the view is taken out of its superview exactly once.
    EXPECT_EQ(secondView->removeCount, 1);
    // One pool, the one for images: the audio view left no entry, not even an empty one.
    ASSERT_EQ(editor.layoutManager.inactiveMomentHandlers().size(), 1u);
    EXPECT_EQ(editor.layoutManager.inactiveMomentHandlers().at(QMEmbeddedURLTypeImage).front(), firstView);
}

// A view asks for a new style through the handler the layout manager installed on it. The content
// in the storage is then replaced by one with the new style, which changes the box and so the
// frame as well.
TEST(QMLayoutManager, a_style_change_reported_by_a_view_rewrites_the_content_once)
{
    const auto rule = editortest::makeContent(QStringLiteral("rule"), QMEmbeddedURLTypeHorizontalRuleLine);
    rule->setStyle(std::make_shared<QMTextEmbeddedContentStyle>(QSizeF(400, 2), QMEdgeInsets { 1, 1, 1, 1 }));
    LayoutEditor editor(layoutPlaceholderFor(rule));
    const auto view = editor.handlerOf(*rule);
    ASSERT_TRUE(view);
    // The content has a style and the view has not raised its flag, so the first pass does not ask
    // it for one.
    EXPECT_EQ(view->updateStyleCount, 0);

    // The window got wider: the view wants a wider rule.
    view->wantedStyle = [](QMMutableTextEmbeddedContentStyle& style) { style.setSize(QSizeF(560, 2)); };
    // The flag makes the next pass call updateStyle(). Setting the wanted style alone would change
    // nothing.
    view->styleNeeded = true;
    editor.layoutManager.queueMomentHandlerUpdates();
    // Writing the content starts further work in the storage, but the view must not be asked a
    // second time.
    EXPECT_EQ(view->updateStyleCount, 1);
    // The fake does not lower its own flag, so this shows that the layout manager does.
    EXPECT_FALSE(view->styleNeeded);
    // Read back from the U+FFFC at index 1, because the storage now holds a new content and not
    // the object the test made.
    const auto stored = platform::attributeObject<QMTextEmbeddedContent>(
        editor.storage.attribute(QMTextAttributes::embeddedContent(), 1));
    ASSERT_TRUE(stored && stored->style());
    EXPECT_EQ(stored->style()->size(), QSizeF(560, 2));
    EXPECT_EQ(stored->style()->insets(), (QMEdgeInsets { 1, 1, 1, 1 })); // kept from the old style
    // The identifier has to survive the rewrite, or the next pass would take the content for a new
    // one and look for another view.
    EXPECT_EQ(stored->identifier(), rule->identifier());
    // The attachment box follows the new style: 560 + 0 + 0 wide, 2 + 10 + 10 high.
    EXPECT_EQ(view->frame(), QRectF(0 + 0 + 0 + 0 + 1, 10 + 10 + 1, 560 - 2, 2 - 2));

    // The same style again: nothing written, the flag still cleared.
    view->styleNeeded = true;
    editor.layoutManager.queueMomentHandlerUpdates();
    // The view was asked again, which is how the manager learns that the style is the same.
    EXPECT_EQ(view->updateStyleCount, 2);
    EXPECT_FALSE(view->styleNeeded);
    const auto again = platform::attributeObject<QMTextEmbeddedContent>(
        editor.storage.attribute(QMTextAttributes::embeddedContent(), 1));
    // The same object as before: an equal style does not replace the content.
    EXPECT_EQ(again.get(), stored.get());
}

// Lookups by identifier, by URL, by type and by a list of types search the active views.
// Invalidating drops those views instead of pooling them, so the next pass has to create new ones.
TEST(QMLayoutManager, invalidated_views_are_made_anew_and_lookups_see_active_views_only)
{
    const auto first = layoutPhoto(QStringLiteral("one"));
    const auto second = layoutAudio(QStringLiteral("two"));
    platform::MutableAttributedString text = layoutPlaceholderFor(first);
    text.append(layoutPlaceholderFor(second));
    LayoutEditor editor(text);
    ASSERT_EQ(editor.factory.made.size(), 2u);

    EXPECT_EQ(editor.layoutManager.embeddedContentHandler(first->embeddedURL()->url()), editor.handlerOf(*first));
    // An unknown URL gives null and not some other view.
    EXPECT_EQ(editor.layoutManager.embeddedContentHandler(QUrl(QStringLiteral("https://nowhere.example"))), nullptr);
    EXPECT_EQ(editor.layoutManager.embeddedContentHandlers(QMEmbeddedURLTypeAudio),
        (QList<QMEmbeddedContentHandlerRef> { editor.handlerOf(*second) }));
    EXPECT_EQ(editor.layoutManager
                  .embeddedContentHandlers(QList<QMEmbeddedURLType> { QMEmbeddedURLTypeAudio, QMEmbeddedURLTypeImage })
                  .size(),
        2);
    EXPECT_TRUE(editor.layoutManager.embeddedContentHandlers(QMEmbeddedURLTypeVideo).isEmpty());

    const auto oldFirst = editor.handlerOf(*first);
    editor.layoutManager.invalidateMomentHandlers();
    EXPECT_FALSE(oldFirst->attached);
    // Invalidating does not run a pass by itself, so there are no views until one is requested.
    EXPECT_TRUE(editor.layoutManager.activeMomentHandlers().empty());
    editor.layoutManager.queueMomentHandlerUpdates();
    // Two old and two new: nothing came back from a pool.
    EXPECT_EQ(editor.factory.made.size(), 4u);
    EXPECT_NE(editor.handlerOf(*first), oldFirst);
}

// When a placeholder's glyph has no container there is no place to compute, so the view stays
// active and keeps its last frame.
TEST(QMLayoutManager, without_a_container_for_the_placeholder_a_view_keeps_its_frame)
{
    const auto content = layoutPhoto(QStringLiteral("p"));
    LayoutEditor editor(layoutPlaceholderFor(content));
    const auto view = editor.handlerOf(*content);
    ASSERT_TRUE(view);
    const QRectF placed = view->frame();
    // From now on the scripted manager reports no container for any glyph.
    editor.layoutManager.glyphsHaveContainer = false;
    // With a container, these three characters would have moved the view down by 30.
    editor.storage.replaceCharacters(TextRange(0, 0), QStringLiteral("xyz"));
    EXPECT_EQ(view->frame(), placed);
    EXPECT_EQ(editor.handlerOf(*content), view); // still active
}

TEST(QMLayoutManager, points_give_characters_and_lines)
{
    platform::MutableAttributedString text(QStringLiteral("abcdef"));
    LayoutEditor editor(text);
    struct Case {
        QPointF point;
        // Expected index. The last case asks far below the text: the script answers with glyph 6,
        // one past the end, and the layout manager has to bring that back to character 5.
        qsizetype character;
    };
    // The scripted glyph at a point is y / 10.
    for (const Case& c : std::vector<Case> { { { 5, 0 }, 0 }, { { 5, 35 }, 3 }, { { 5, 5000 }, 5 } }) {
        SCOPED_TRACE(c.point.y());
        EXPECT_EQ(editor.layoutManager.characterIndex(c.point), c.character);
        const auto line = editor.layoutManager.lineRectAndRange(c.point);
        // A scripted line fragment covers one glyph, so the range has length 1.
        EXPECT_EQ(line.lineCharRage, TextRange(c.character, 1));
        EXPECT_EQ(line.lineRect, QRectF(0, 10.0 * double(c.character), 624, 20));
        EXPECT_EQ(editor.layoutManager.lineRect(c.point), line.lineRect);
    }

    // The extra parentheses keep this from being parsed as a function declaration.
    LayoutEditor empty((platform::AttributedString()));
    // No value at all, rather than index 0, which would point at a character that does not exist.
    EXPECT_FALSE(empty.layoutManager.characterIndex(QPointF(1, 1)).has_value());
    const auto line = empty.layoutManager.lineRectAndRange(QPointF(1, 1));
    EXPECT_EQ(line.lineRect, empty.layoutManager.extraLineFragmentRect());
    EXPECT_EQ(line.lineCharRage, TextRange(0, 0));

    // Without a storage there is no text to search, and the lookup still returns no value.
    QMLayoutManager detached;
    EXPECT_FALSE(detached.characterIndex(QPointF(1, 1)).has_value());
}

// A layout manager takes the default when it is constructed, so changing the default later does
// not reach existing managers.
TEST(QMLayoutManager, the_default_embedded_margin_applies_to_layout_managers_made_afterwards)
{
    const QMEdgeInsets original = QMLayoutManager::defaultEmbeddedContentMargin();
    EXPECT_EQ(original, (QMEdgeInsets { 10, 0, 10, 0 }));
    QMLayoutManager before;
    QMLayoutManager::setDefaultEmbeddedContentMargin({ 1, 2, 3, 4 });
    QMLayoutManager after;
    // The default is shared by the whole process. It is restored before the checks, so that a
    // failing one cannot leave the changed value to other tests.
    QMLayoutManager::setDefaultEmbeddedContentMargin(original);
    EXPECT_EQ(before.embeddedContentMargin(), original);
    EXPECT_EQ(after.embeddedContentMargin(), (QMEdgeInsets { 1, 2, 3, 4 }));
}

// analyzer() has no null result: without a storage it ends the process with exit code 1, so a
// caller must have attached one first.
TEST(QMLayoutManagerDeathTest, asking_for_an_analyzer_without_text_storage_exits)
{
    // Runs the statement in a freshly started test process instead of a plain fork, which does not
    // depend on what other threads are doing.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QMLayoutManager layoutManager;
    EXPECT_EXIT(layoutManager.analyzer(), ::testing::ExitedWithCode(1), "");
}
