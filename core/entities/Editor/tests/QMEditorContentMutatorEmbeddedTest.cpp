// Embedded-object edits: exact URL removal, inserted images, gallery joining, removing the only
// object, moves undone in one step.
#include "core/entities/Editor/Content/QMEditorContentMutator.h"

#include "QMEditorContentMutatorFixture.h"

#include <gtest/gtest.h>

using editortest::embeddedIdentifiers;
using editortest::makeContent;
using editortest::TextBuilder;
using mutatortest::kObject;
using mutatortest::MutatorRig;
using platform::AttributedString;
using platform::TextRange;

namespace {

// Merges the single URLs of several contents into one content, in the order of the names. The
// identifiers come from `makeContent`: name "a" shows up as "IDA" in the expectations.
std::shared_ptr<QMTextEmbeddedContent> mutatorGallery(const QStringList& names)
{
    QList<QMEmbeddedURLRef> urls;
    for (const QString& name : names)
        urls.append(makeContent(name)->embeddedURL());
    return QMTextEmbeddedContent::create(urls);
}

// The identifiers held by each content of the text, in text order.
QList<QStringList> mutatorContentsOf(const MutatorRig& rig)
{
    QList<QStringList> result;
    // The range, the index and the bool of the callback are not used; the order of the calls alone
    // gives the order of the result.
    rig.storage.analyzer().enumerateEmbeddedContent(
        [&](const QMEditorContentMutator::EmbeddedContentRef& content, TextRange, qsizetype, bool&) {
            result.append(embeddedIdentifiers(*content));
        });
    return result;
}

// Removal goes by URL, across contents. A gallery that keeps at least one photo keeps its object
// character, and one that loses all of them disappears from the text.
TEST(QMEditorContentMutatorEmbeddedTest, removeEmbeddedURLsRemovesExactlyTheGivenURLs)
{
    const auto photos = mutatorGallery({ "a", "b", "c" });
    const auto single = makeContent(QStringLiteral("d"));
    const QMEmbeddedURLRef a = photos->embeddedURLs().at(0);
    const QMEmbeddedURLRef b = photos->embeddedURLs().at(1);
    const QMEmbeddedURLRef c = photos->embeddedURLs().at(2);
    const QMEmbeddedURLRef d = single->embeddedURL();
    const AttributedString text
        = TextBuilder().text("A").placeholder(photos).text("B").placeholder(single).text("C").build();

    struct Case {
        const char* name;
        // The order of this list must not matter: `{ c, a }` still leaves IDB alone.
        QList<QMEmbeddedURLRef> removed;
        QList<QStringList> remaining;
        // One object character stands for a whole gallery, so the string stays the same while some
        // photo is left. When all three go, "A", object, "B" becomes "A\n\nB": the character is
        // removed and both newlines stay as an empty line.
        QString string;
    };
    const QString galleryText = "A\n" + kObject + "\nB\n" + kObject + "\nC";
    const Case cases[] = {
        { "nothing", {}, { { "IDA", "IDB", "IDC" }, { "IDD" } }, galleryText },
        { "one of three", { b }, { { "IDA", "IDC" }, { "IDD" } }, galleryText },
        { "two of three", { c, a }, { { "IDB" }, { "IDD" } }, galleryText },
        { "all three", { a, b, c }, { { "IDD" } }, "A\n\nB\n" + kObject + "\nC" },
        // As many URLs as the gallery holds, but one belongs elsewhere: the
        // gallery keeps its other photo.
        { "two contents", { a, d }, { { "IDB", "IDC" } }, "A\n" + kObject + "\nB\n\nC" },
        { "shorter list, other content", { d, a, b }, { { "IDC" } }, "A\n" + kObject + "\nB\n\nC" },
    };
    // The loop variable hides the URL `c` declared above, which the table has already used by
    // then.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MutatorRig rig(text);
        const AttributedString before = rig.snapshot();
        rig.mutator.removeEmbeddedURLs(c.removed);
        EXPECT_EQ(mutatorContentsOf(rig), c.remaining);
        EXPECT_EQ(rig.string(), c.string);
        // Removing nothing must not register an undo step, so there is nothing to undo and the
        // rest of the loop is skipped.
        if (c.removed.isEmpty()) {
            EXPECT_FALSE(rig.editor.undoManager.canUndo());
            continue;
        }
        // One undo must restore text and attributes, even if two contents were changed. With
        // `canUndo` false afterwards, the removal was a single step.
        rig.editor.undoManager.undo();
        EXPECT_EQ(rig.snapshot(), before);
        EXPECT_FALSE(rig.editor.undoManager.canUndo());
    }
}

TEST(QMEditorContentMutatorEmbeddedTest, insertedImageGetsItsOwnLineStyleAndTheCaretAfterIt)
{
    // A line style without block style, so the blank line stays a content break.
    const auto plain = QMTextLineStyle::createWithHeaderLevel(
        0, QMTextLineListStyleNone, 0, false, false, false, 0, QMTextLineStyle::generateIdentifier());
    // The text is "One\n\nTwo", whose blank line at index 4 is the place for the image.
    MutatorRig rig(TextBuilder().styled("One\n", plain).styled("\nTwo", plain).build());
    const auto photo = makeContent(QStringLiteral("p"));
    rig.mutator.insertEmbeddedContent(photo, 1);
    ASSERT_EQ(rig.string(), "One\n" + kObject + "\nTwo");
    // The string is now "One\n", the object at 4, a newline at 5 and "Two" from 6, so the caret
    // lands at the start of the text below the image.
    EXPECT_EQ(rig.editor.selection, TextRange(6, 0));
    // The placeholder's own line never shares the line style above it (its
    // leading newline ends that line and takes that line's style).
    const auto inserted = rig.storage.analyzer().lineStyleAtLocation(4);
    const auto neighbour = rig.storage.analyzer().lineStyleAtLocation(0);
    ASSERT_TRUE(neighbour);
    // No style at all on the object's line is accepted too; what must not happen is that both
    // lines carry the same identifier.
    EXPECT_FALSE(inserted && inserted->identifier() == neighbour->identifier());
    EXPECT_EQ(neighbour->identifier(), plain->identifier());

    // Without changing the selection.
    MutatorRig quiet(AttributedString("One\n\nTwo"));
    // The last argument turns the selection update off. The rig clears its list of updates after
    // loading, so an empty list shows that the insertion reported none.
    quiet.mutator.insertEmbeddedContent(photo, 1, false);
    EXPECT_EQ(quiet.string(), "One\n" + kObject + "\nTwo");
    EXPECT_TRUE(quiet.editor.selectionUpdates.empty());
}

// Whether a photo joins depends on what the paragraph at the location ends with. In "Para\n",
// object, "\nTail" the object is at index 5, so the new photo goes to the end of that gallery.
TEST(QMEditorContentMutatorEmbeddedTest, photoBelowAParagraphJoinsTheGalleryThatEndsThere)
{
    const auto photos = mutatorGallery({ "a", "b" });
    // The caret on the gallery: its paragraph ends with the gallery.
    MutatorRig withGallery(TextBuilder().text("Para").placeholder(photos).text("Tail").build());
    withGallery.mutator.insertEmbeddedContentBelowParagraphAtLocation(makeContent(QStringLiteral("n")), 5);
    EXPECT_EQ(mutatorContentsOf(withGallery), (QList<QStringList> { { "IDA", "IDB", "IDN" } }));
    // Unchanged text shows that the photo joined the list of the existing content and did not get
    // a second object character.
    EXPECT_EQ(withGallery.string(), "Para\n" + kObject + "\nTail");

    MutatorRig withText(AttributedString("Para\n\nTail"));
    // Location 2 lies inside "Para", which no gallery ends, so the photo gets a content of its own
    // and takes up the blank line below.
    withText.mutator.insertEmbeddedContentBelowParagraphAtLocation(makeContent(QStringLiteral("n")), 2);
    EXPECT_EQ(mutatorContentsOf(withText), (QList<QStringList> { { "IDN" } }));
    EXPECT_EQ(withText.string(), "Para\n" + kObject + "\nTail");

    // A link preview never joins a gallery.
    MutatorRig preview(TextBuilder().text("Para").placeholder(photos).text("Tail").build());
    preview.mutator.insertEmbeddedContentBelowParagraphAtLocation(
        makeContent(QStringLiteral("w"), QMEmbeddedURLTypePreview), 5);
    EXPECT_EQ(mutatorContentsOf(preview).size(), 2);
}

// Just the object character goes. The two newlines around it remain and form the empty line at
// index 4, where the caret is placed.
TEST(QMEditorContentMutatorEmbeddedTest, removingTheOnlyObjectLeavesOneEmptyLineWithTheCaretOnIt)
{
    const auto photo = makeContent(QStringLiteral("p"));
    MutatorRig rig(TextBuilder().text("One").placeholder(photo).text("Two").build());
    rig.mutator.removeEmbeddedContent(photo);
    EXPECT_EQ(rig.string(), QStringLiteral("One\n\nTwo"));
    EXPECT_EQ(rig.editor.selection, TextRange(4, 0));
    EXPECT_EQ(rig.editor.undoManager.undoActionName(), QStringLiteral("Remove Image"));

    // Content not in the text changes nothing.
    rig.editor.undoManager.removeAllActions();
    rig.mutator.removeEmbeddedContent(makeContent(QStringLiteral("x")));
    EXPECT_EQ(rig.string(), QStringLiteral("One\n\nTwo"));
    EXPECT_FALSE(rig.editor.undoManager.canUndo());
}

// All three moves must swap the two images, each as one undo step. Only the order of the contents
// and the undo are checked, not the string after the move.
TEST(QMEditorContentMutatorEmbeddedTest, movesUndoInOneStepNamedMoveImage)
{
    const auto first = makeContent(QStringLiteral("p1"));
    const auto second = makeContent(QStringLiteral("p2"));
    const AttributedString text
        = TextBuilder().text("One").placeholder(first).text("Two").placeholder(second).text("Three").build();
    struct Case {
        const char* name;
        // The moves take different arguments, by content or by URL, so the table stores them as
        // callables that run on each case's own mutator.
        std::function<void(QMEditorContentMutator&)> move;
        QList<QStringList> order;
    };
    const Case cases[] = {
        { "later content to the start", [&](QMEditorContentMutator& m) { m.moveEmbeddedContent(second, 0); },
            { { "IDP2" }, { "IDP1" } } },
        { "earlier content to the end", [&](QMEditorContentMutator& m) { m.moveEmbeddedContent(first, 4); },
            { { "IDP2" }, { "IDP1" } } },
        { "one URL", [&](QMEditorContentMutator& m) { m.moveEmbeddedURL(second->embeddedURL(), 0); },
            { { "IDP2" }, { "IDP1" } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MutatorRig rig(text);
        const AttributedString before = rig.snapshot();
        c.move(rig.mutator);
        // Moving the only URL of `second` must leave no empty content behind, so exactly two
        // contents are expected here as well.
        EXPECT_EQ(mutatorContentsOf(rig), c.order);
        EXPECT_EQ(rig.editor.undoManager.undoActionName(), QStringLiteral("Move Image"));
        rig.editor.undoManager.undo();
        EXPECT_EQ(rig.snapshot(), before);
        EXPECT_FALSE(rig.editor.undoManager.canUndo());
    }
}

// Most of these changes leave the string as it was, because they alter the URL list held in an
// attribute. The checks therefore compare the identifiers and full snapshots.
TEST(QMEditorContentMutatorEmbeddedTest, urlListsOfStoredContentsChange)
{
    const auto photos = mutatorGallery({ "a", "b" });
    const auto single = makeContent(QStringLiteral("c"));
    const QMEmbeddedURLRef a = photos->embeddedURLs().at(0);
    const QMEmbeddedURLRef b = photos->embeddedURLs().at(1);
    const QMEmbeddedURLRef c = single->embeddedURL();
    const AttributedString text
        = TextBuilder().text("A").placeholder(photos).text("B").placeholder(single).text("C").build();
    const auto urlOf = [](const char* id) { return urlWithMomentType(QMEmbeddedURLTypeImage, id); };

    struct Case {
        const char* name;
        std::function<void(QMEditorContentMutator&)> change;
        QList<QStringList> contents;
    };
    const Case cases[] = {
        { "insert after a URL", [&](QMEditorContentMutator& m) { m.insertMomentURLs({ urlOf("IDN") }, *a); },
            { { "IDA", "IDN", "IDB" }, { "IDC" } } },
        { "insert at an index",
            [&](QMEditorContentMutator& m) { m.insertEmbeddedURLs({ makeContent("n")->embeddedURL() }, photos, 0); },
            { { "IDN", "IDA", "IDB" }, { "IDC" } } },
        // The URL already inside moves to the index first; the one from
        // elsewhere is then inserted at that index, before it.
        { "move inside and from elsewhere",
            [&](QMEditorContentMutator& m) {
                // The gallery goes from A, B to B, A and then to C, B, A. `single` has lost its
                // only URL, so its content is gone and one content remains.
                m.moveEmbeddedURLs({ b, c }, photos, 0);
            },
            { { "IDC", "IDB", "IDA" } } },
        { "replace by a moment URL", [&](QMEditorContentMutator& m) { m.updateEmbeddedURL(a, urlOf("IDZ")); },
            { { "IDZ", "IDB" }, { "IDC" } } },
        { "rename", [&](QMEditorContentMutator& m) { m.renameMomentURL(b->url(), urlOf("IDY")); },
            { { "IDA", "IDY" }, { "IDC" } } },
        { "update block",
            [&](QMEditorContentMutator& m) {
                // The callback edits a mutable copy, and the mutator then puts the result into the
                // text as an edit that can be undone.
                m.updateEmbeddedContent(
                    photos, [&](QMMutableTextEmbeddedContent& copy) { copy.removeEmbeddedURLs({ a }); });
            },
            { { "IDB" }, { "IDC" } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MutatorRig rig(text);
        const AttributedString before = rig.snapshot();
        c.change(rig.mutator);
        EXPECT_EQ(mutatorContentsOf(rig), c.contents);
        rig.editor.undoManager.undo();
        EXPECT_EQ(rig.snapshot(), before);
    }
}

// Location 5 is inside "Two", which starts at 4. The word is not split: the object goes above that
// line, and a newline is added since there was no blank line to use.
TEST(QMEditorContentMutatorEmbeddedTest, objectAtALocationGoesOnALineOfItsOwnAbove)
{
    MutatorRig rig(AttributedString("One\nTwo"));
    const qsizetype breakIndex = rig.mutator.insertEmbeddedContentAtLocation(makeContent(QStringLiteral("p")), 5);
    EXPECT_EQ(rig.string(), "One\n" + kObject + "\nTwo");
    // The return value is the index of the content break that took the object, not a character
    // position.
    EXPECT_EQ(breakIndex, 1);
    rig.editor.undoManager.undo();
    EXPECT_EQ(rig.string(), QStringLiteral("One\nTwo"));
}

} // namespace
