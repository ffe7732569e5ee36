// The editor's geometry: a centred readable text column, compact margins, and point-to-character
// mapping.
#include "QMXKit/EditorView/tests/EditorViewTestSupport.h"

#include "core/entities/Editor/Content/QMEditorContentAnalyzer.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/TextLayout/QMRichLayoutManager.h"

#include "platform/text/LayoutManager.h"
#include "platform/textview/TextView.h"
#include "platform/ui/testing/FakeUiClock.h"

#include <QElapsedTimer>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>

using editortest::EditorWindow;
using editortest::shareOfColor;
using platform::TextRange;

namespace {

QString numberedLines(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("Line %1").arg(i);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

TEST(QMXEntryEditorViewGeometry, the_text_column_is_at_most_the_readable_width_and_centred)
{
    // The readable width works out at 700: the space beyond it is split in two, so 900 gives (900
    // - 700) / 2 = 100 a side and 1100 gives 200. At 700 and below the sides are 0, never
    // negative.
    const struct {
        int width;
        double side;
    } cases[] = { { 500, 0 }, { 700, 0 }, { 900, 100 }, { 1100, 200 } };
    for (const auto& c : cases) {
        EditorWindow w(QSize(c.width, 300));
        w.editor->forceLayout();
        const QMEdgeInsets insets = w.editor->readableContentInsets();
        EXPECT_EQ(insets.left, c.side) << c.width;
        EXPECT_EQ(insets.right, c.side) << c.width;
        EXPECT_EQ(insets.top, 5);
        EXPECT_EQ(insets.bottom, 5);
        // The text view's container inset follows the layout manager's margins.
        EXPECT_EQ(w.textView().textContainerInset(), QSizeF(c.side, 5)) << c.width;
        // A lower bound only: the host must hear of a layout, but how many passes it takes is left
        // open.
        EXPECT_GE(w.host.layouts, 1);
    }
}

TEST(QMXEntryEditorViewGeometry, compact_margins_leave_room_only_above_a_smallest_header)
{
    EditorWindow w;
    w.editor->setAdjustForMinimumMargin(true);
    // The compact margin is 12 against the usual 20, and the layout manager has to carry the same
    // value, since it places the text.
    EXPECT_EQ(w.editor->textInsetMargin(), 12);
    EXPECT_EQ(w.editor->layoutManager().textMargin(), 12);
    // The top inset depends on the first line's header level, so it must be worked out anew when
    // the text changes: six marks give 3, two marks give 0.
    w.editor->setString(QStringLiteral("###### Tiny\nText"));
    EXPECT_EQ(w.editor->readableContentInsets().top, 3);
    w.editor->setString(QStringLiteral("## Bigger\nText"));
    EXPECT_EQ(w.editor->readableContentInsets().top, 0);
    EXPECT_EQ(w.editor->readableContentInsets().bottom, 0);
    w.editor->setAdjustForMinimumMargin(false);
    EXPECT_EQ(w.editor->textInsetMargin(), 20);
}

TEST(QMXEntryEditorViewGeometry, a_point_past_the_middle_of_a_glyph_is_the_next_character_but_not_past_a_line_feed)
{
    EditorWindow w;
    // The indexes used below: "Title" and its line feed take 0 to 5, then a, b and c are 6, 7 and
    // 8, the second line feed is 9 and d is 10.
    w.editor->setString(QStringLiteral("Title\nabc\ndef"));
    w.editor->forceLayout();
    const QRectF b = w.editor->boundingRectForCharacterRange(TextRange(7, 1));
    // The glyph must be wide enough for one unit past its middle and one unit in from its left
    // edge to fall on different halves.
    ASSERT_GT(b.width(), 2);
    const double y = b.center().y();
    EXPECT_EQ(w.editor->characterIndexForPoint(QPointF(b.center().x(), y)), 7) << "the middle belongs to the glyph";
    EXPECT_EQ(w.editor->characterIndexForPoint(QPointF(b.center().x() + 1, y)), 8);
    EXPECT_EQ(w.editor->characterIndexForPoint(QPointF(b.left() + 1, y)), 7);
    // Right of the line's end: the line feed keeps the caret on its line.
    const QRectF c = w.editor->boundingRectForCharacterRange(TextRange(8, 1));
    // The answer is 9, the line feed itself. Rounding on to 10 would put the caret before the d on
    // the next line.
    EXPECT_EQ(w.editor->characterIndexForPoint(QPointF(c.right() + 40, y)), 9);
}

TEST(QMXEntryEditorViewGeometry, the_caret_scrolls_into_its_preferred_band_by_as_little_as_needed)
{
    EditorWindow w(QSize(500, 400));
    w.editor->setString(numberedLines(80));
    w.editor->forceLayout();
    w.textView().scrollToPoint(QPointF(0, 0));
    const QRectF visible = w.editor->visibleContentRect();
    const QRectF preferred = w.editor->cursorPreferredAreaWithinVisiblityRect(visible);
    // The margin is 120 in a tall view and a third of the height in a low one: 300 high would give
    // 100. The cap leaves at least a third of the height between the two margins, so the band
    // cannot vanish.
    const double margin = std::min(120.0, visible.height() / 3);
    EXPECT_EQ(preferred.top(), visible.top() + margin);
    EXPECT_EQ(preferred.bottom(), visible.bottom() - margin);

    // The rectangle starts 30 under the band and is 10 high, so its lower edge is 40 too low and
    // the view scrolls by exactly 40, not until the caret is centred.
    const QRectF below(0, preferred.bottom() + 30, 1, 10);
    EXPECT_EQ(w.editor->constrainedContentOriginForEditingAtContentRect(below), QPointF(0, visible.y() + 40));
    // From 5 to 15 below the band's top, which fits inside it, so the origin stays where it is.
    const QRectF inside(0, preferred.top() + 5, 1, 10);
    EXPECT_EQ(w.editor->constrainedContentOriginForEditingAtContentRect(inside), QPointF(0, visible.y()));
    // Bringing this into the band would take a negative origin, which is held at 0.
    const QRectF above(0, -50, 1, 10);
    EXPECT_EQ(w.editor->constrainedContentOriginForEditingAtContentRect(above), QPointF(0, 0))
        << "never above the text";
}

TEST(QMXEntryEditorViewGeometry, a_range_at_the_end_scrolls_to_the_last_line)
{
    EditorWindow w(QSize(500, 300));
    w.editor->setString(numberedLines(80));
    w.editor->forceLayout();
    w.textView().scrollToPoint(QPointF(0, 0));
    // An empty range after the last character has no glyph of its own, so both the scroll and the
    // rectangle must fall back on the end of the last line.
    const qsizetype end = w.text().size();
    w.editor->scrollRangeToCentrallyVisible(TextRange(end, 0), false);
    // Converted to the text view's coordinates, because the visible rectangle it is compared with
    // is given in those.
    const QRectF last = w.editor->convertRectToTextView(w.editor->boundingRectForCharacterRange(TextRange(end, 0)));
    const QRectF visible = w.textView().visibleRect();
    EXPECT_GT(visible.top(), 0);
    EXPECT_LE(last.bottom(), visible.bottom());
    EXPECT_GE(last.top(), visible.top());
}

TEST(QMXEntryEditorViewGeometry, two_scroll_requests_in_one_animation_end_at_the_second_target)
{
    // Declared before the window so that it is destroyed after it: the editor keeps using the
    // clock it is given. Time moves only through advance, which makes the points in the animation
    // repeatable.
    platform::uitest::FakeUiClock clock;
    EditorWindow w(QSize(500, 300));
    w.editor->setClock(&clock);
    w.editor->setString(numberedLines(120));
    w.editor->forceLayout();
    w.textView().scrollToPoint(QPointF(0, 0));

    w.editor->scrollContentOrigin(QPointF(0, 400), true);
    EXPECT_TRUE(w.editor->currentlyAnimating());
    clock.advance(std::chrono::milliseconds(48));
    const double midway = w.textView().contentOffset().y();
    EXPECT_GT(midway, 0);
    EXPECT_LT(midway, 400);
    // A second request during a running animation does not start another one. It is noted as an
    // extension with its target, to be taken up when the first one ends.
    w.editor->scrollContentOrigin(QPointF(0, 900), true);
    EXPECT_TRUE(w.editor->extendAnimation());
    EXPECT_EQ(w.editor->pointToExtendAnimationTo(), QPointF(0, 900));

    // Now 128 ms in. The first animation has run out and the noted target has been taken up, so
    // the flag is cleared while the editor is still animating.
    clock.advance(std::chrono::milliseconds(80));
    EXPECT_TRUE(w.editor->currentlyAnimating()) << "carried on to the new target";
    EXPECT_FALSE(w.editor->extendAnimation());
    clock.advance(std::chrono::milliseconds(200));
    EXPECT_FALSE(w.editor->currentlyAnimating());
    EXPECT_EQ(w.textView().contentOffset().y(), 900);
    // A timer left running would keep calling the editor after it has arrived.
    EXPECT_EQ(clock.pendingTimers(), 0);

    w.editor->scrollContentOrigin(QPointF(0, 100), false);
    EXPECT_EQ(w.textView().contentOffset().y(), 100) << "without animation at once";
    EXPECT_FALSE(w.editor->currentlyAnimating());
}

TEST(QMXEntryEditorViewGeometry, insertion_marks_span_the_column_inside_the_text_margin)
{
    EditorWindow w(QSize(900, 400));
    w.editor->setString(QStringLiteral("Title\nFirst paragraph\n\nSecond paragraph"));
    w.editor->forceLayout();
    const QRectF column = w.editor->textContainerRect();
    // The mark is 2 high and straddles the edge, brought to a whole number: 40.4 becomes 40, so it
    // runs from 39 to 41. The left and right ends are rounded separately, so the width is the
    // difference of two rounded values and not a rounded width.
    const QRectF above = w.editor->insertionRectAboveContentRect(QRectF(0, 40.4, 10, 10));
    EXPECT_EQ(above,
        QRectF(std::round(column.x() + 20), 39, std::round(column.right() - 20) - std::round(column.x() + 20), 2));
    // The lower edge is 40 + 10.2 = 50.2, taken as 50, so the mark starts at 49.
    const QRectF below = w.editor->insertionRectBelowContentRect(QRectF(0, 40, 10, 10.2));
    EXPECT_EQ(below.top(), 49);
    EXPECT_EQ(below.height(), 2);

    // The marks of the first and the last content break: above the text
    // and below it.
    const QMEditorContentAnalyzer& analyzer = w.editor->contentAnalyzer();
    // The empty range at the end of the text belongs to the last break, which gives its index
    // without counting the breaks.
    const qsizetype last = analyzer.contentBreakIndexForRange(TextRange(w.text().size(), 0));
    const QRectF first = w.editor->insertionRectForContentBreakIndex(0);
    const QRectF end = w.editor->insertionRectForContentBreakIndex(last);
    EXPECT_EQ(first.height(), 2);
    EXPECT_EQ(end.height(), 2);
    EXPECT_LT(first.top(), end.top());
    // Every break's mark lies within the text's height.
    bool sawEmptyLine = false;
    // Checks the breaks between the two ends as well: none of their marks may stand above the
    // first or below the last.
    analyzer.enumerateContentBreakRanges([&](TextRange range, qsizetype index, bool&) {
        const QRectF mark = w.editor->insertionRectForContentBreakIndex(index);
        EXPECT_EQ(mark.height(), 2) << index;
        EXPECT_GE(mark.top(), first.top()) << index;
        EXPECT_LE(mark.top(), end.top()) << index;
        // Only an empty line strictly inside the text is meant, since the breaks at both ends have
        // their marks above and below the text. Here that line starts at 6 + 15 + 1 = 22: the
        // title with its line feed, "First paragraph" and its line feed.
        if (range.length == 0 && analyzer.hasEmptyLineAtCharacterIndex(range.location) && range.location > 0
            && range.location < w.text().size()) {
            sawEmptyLine = true;
            // The character location is passed as a glyph index, so this relies on the two
            // matching in this plain text. The line's rectangle then goes from the container to
            // the text view and on to the editor's content, where the mark is measured.
            const QRectF line = w.editor->convertRectFromTextView(w.textView().convertRectFromTextContainer(
                w.editor->layoutManager().lineFragmentRectForGlyphAtIndex(range.location)));
            EXPECT_EQ(mark.top(), line.y() + line.height() * 0.5) << "centred in its empty line";
        }
    });
    // Without this the check inside the loop could be skipped for every break and the test would
    // still pass.
    EXPECT_TRUE(sawEmptyLine) << "the empty line between the paragraphs is a content break";
}

TEST(QMXEntryEditorViewGeometry, only_an_empty_break_between_form_feeds_or_the_text_ends_collapses)
{
    EditorWindow w;
    // An empty text: its one break has nothing before and after it.
    ASSERT_EQ(w.editor->contentAnalyzer().rangeOfContentBreakAtIndex(0), TextRange(0, 0));
    EXPECT_TRUE(w.editor->contentBreakAtIndexContainsCollapsibleTextArea(0));
    // The caret at 0 touches the only break, and a break inside the selection offers no
    // interaction.
    w.editor->setSelectedRange(TextRange(0, 0));
    EXPECT_EQ(w.editor->interactionOptionsForContentBreakAtIndex(0), 0) << "inside the selection";

    // With text in place there are two breaks, 0 before it and 1 after it. Each now has text on
    // one side, so neither may collapse.
    w.editor->textStorage().replaceCharacters(TextRange(0, 0), QStringLiteral("Text"));
    // The caret goes between the second and third letters, away from both breaks, so that the
    // selection does not switch their interaction off as it did above.
    w.editor->setSelectedRange(TextRange(2, 0));
    for (qsizetype index : { 0, 1 }) {
        EXPECT_FALSE(w.editor->contentBreakAtIndexContainsCollapsibleTextArea(index)) << index;
        EXPECT_EQ(w.editor->interactionOptionsForContentBreakAtIndex(index), 1) << index;
    }
}

TEST(QMXEntryEditorViewGeometry, highlighted_text_is_drawn_on_its_highlight_colour)
{
    EditorWindow w(QSize(600, 300));
    w.editor->setString(QStringLiteral("Title\n\nplain ==marked== plain"));
    w.editor->forceLayout();
    EditorWindow::settle();
    const QString text = w.text();
    const qsizetype marked = text.indexOf(QStringLiteral("marked"));
    ASSERT_GE(marked, 0) << qPrintable(text);
    // The colour is read from the text and not written into the test, so the pixel check follows
    // whatever highlight colour the editor uses.
    const QVariant value = w.editor->textStorage().attribute(QMTextAttributes::highlighted(), marked);
    ASSERT_EQ(value.metaType(), QMetaType::fromType<QColor>()) << "the markdown mark becomes a highlight";
    const QColor highlight = value.value<QColor>();
    // repaint draws at once, where update would only queue it, so the colours measured below are
    // those of the current text.
    w.textView().viewport()->repaint();

    // The second word lies outside the marks and shows that the colour is not simply spread over
    // the whole line.
    const struct {
        const char* word;
        qsizetype location;
        bool filled;
    } cases[] = { { "marked", marked, true }, { "plain", text.indexOf(QStringLiteral("plain")), false } };
    for (const auto& c : cases) {
        const TextRange word(c.location, QString::fromLatin1(c.word).size());
        const QRectF box = w.editor->convertRectToTextView(w.editor->boundingRectForCharacterRange(word));
        ASSERT_FALSE(box.isEmpty()) << c.word;
        // The letters cover part of the box with their own colour, so a highlighted word need not
        // reach a full share, and the plain one is allowed a few stray pixels.
        const double share = shareOfColor(w.textView(), box, highlight);
        if (c.filled)
            EXPECT_GT(share, 0.4) << c.word << ": the box behind the word shows the highlight";
        else
            EXPECT_LT(share, 0.05) << c.word;
    }
}

// An entry of hundreds of thousands of characters (an import's, the command
// line's) shows its first screen before the rest is laid out, the rest is
// placed after it without holding the window, and loading it changes nothing.
TEST(QMXEntryEditorViewGeometry, a_long_entry_shows_its_first_screen_and_places_the_rest_after)
{
    QMTestStore store;
    EditorWindow w;
    QStringList lines;
    // Grows the text line by line until it is at least six times as long as what the text view
    // places at once, so most of it must be left for later whatever that constant is.
    for (int i = 0; lines.join(QLatin1Char('\n')).size() < 6 * platform::TextView::PlacedAtOnceCharacters; ++i)
        lines << QStringLiteral("Line %1 of a long day's notes, written as they came to mind on the way").arg(i);
    const QString body = lines.join(QLatin1Char('\n'));
    QMEntry* entry = editortest::makeEntry(store, body);
    // Saved before loading, so the entry starts without changes and any found at the end would
    // come from showing it.
    QMTestStore::save(store.mainContext());

    w.editor->loadEntry(entry);
    platform::LayoutManager* manager = w.textView().layoutManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(w.text(), body);
    // Checked before any events are processed: the rest of the text is placed from the event loop,
    // so at this point only the first part may be laid out.
    EXPECT_FALSE(manager->isFullyPlaced());
    EXPECT_LT(manager->paragraphLayoutCount(), manager->paragraphCount() / 3);
    // A point just inside the container already maps to character 0, so the first screen can be
    // clicked while the rest is still waiting.
    EXPECT_EQ(
        w.textView().characterIndexForInsertionAtPoint(w.textView().convertPointFromTextContainer(QPointF(1, 1))), 0);

    QElapsedTimer clock;
    clock.start();
    // Each pass runs events for at most about 50 ms. The limit of 60 seconds turns a layout that
    // never finishes into a failed assertion instead of a hang.
    while (!manager->isFullyPlaced() && clock.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(manager->isFullyPlaced());
    EditorWindow::settle();
    // The container inset applies above and below the text, hence twice its height. Once all is
    // placed, the document must be exactly as high as the text plus both insets, with no estimate
    // left over.
    const double inset = 2 * w.textView().textContainerInset().height();
    EXPECT_DOUBLE_EQ(w.textView().documentSize().height(),
        manager->usedRectForTextContainer(*w.textView().textContainer()).bottom() + inset);
    // Neither loading nor the later placing may rewrite the markdown or mark the entry as changed,
    // or merely opening a long entry would count as an edit.
    EXPECT_EQ(entry->markdownText(), body);
    EXPECT_FALSE(entry->hasChanges());
}
