// TextView: drawing the visible lines, the selection, find highlights,
// attachments, spelling and marked-text underlines, and the caret.

#include "platform/textview/TextView.h"

#include "platform/text/LayoutManager.h"
#include "platform/text/TextContainer.h"
#include "platform/text/TextStorage.h"
#include "platform/textview/TextBoundaries.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace platform {

namespace {

// Paints the view in layers, from back to front: backgrounds, find matches, selection, glyphs,
// attachments, underlines and carets. paintEvent shifts the painter by the scroll offset once, so
// the helpers draw in document coordinates and add the container's origin to rectangles that come
// from the layout manager. It also works out the visible range, which limits most of the drawing.
// The blink timer only flips m_caretOn and asks for a repaint; paintEvent reads the flag when it
// draws the caret.
QColor textViewSelectionColor(const QPalette& palette, bool focused)
{
    QColor color = focused ? palette.color(QPalette::Highlight) : palette.color(QPalette::Mid);
    // Light enough that the text keeps its own colours on it.
    color.setAlpha(focused ? 90 : 70);
    return color;
}

} // namespace

void TextView::paintEvent(QPaintEvent* event)
{
    // The scroll offset, container origin and visible range below all depend on the geometry, so
    // it has to be current first.
    if (geometryStale())
        updateGeometryNow();
    QPainter painter(viewport());
    if (m_drawsBackground)
        painter.fillRect(event->rect(), m_backgroundColor);
    LayoutManager* manager = layoutManager();
    TextStorage* storage = textStorage();
    // The background is already filled at this point, so a view without text still paints its
    // plain colour.
    if (!manager || !storage || !m_container)
        return;
    const QPointF offset = contentOffset();
    // Painter and dirty rectangle shift in opposite directions. Scrolled down by 200, the
    // viewport's top row is document y 200, and drawing at document y 200 lands on that row.
    painter.translate(-offset);
    const QRectF dirty = QRectF(event->rect()).translated(offset);
    const QPointF origin = textContainerOrigin();
    const TextRange visible = manager->glyphRangeForBoundingRect(convertRectToTextContainer(dirty), *m_container);

    // The layout manager's own backgrounds (boxes a layout draws behind
    // its text) lie under the find matches and the selection.
    painter.setPen(palette().color(QPalette::Text));
    manager->drawBackgroundForGlyphRange(painter, visible, origin);
    if (isFindBarVisible() && !m_findString.isEmpty()) {
        const auto& matches = findMatches();
        // The binary search relies on the matches being in ascending order and not overlapping.
        // With the visible range starting at 100, a match ending at 100 is skipped and one
        // covering 98 to 103 is kept; the loop then stops at the first match starting past the
        // visible end.
        const auto first = std::lower_bound(matches.begin(), matches.end(), visible.location,
            [](const TextRange& match, qsizetype location) { return match.end() <= location; });
        const QColor highlight(255, 220, 60, 150);
        const QColor current(255, 160, 0, 190); // the match the selection holds
        const TextRange selected = selectedRange();
        for (auto it = first; it != matches.end() && it->location < visible.end(); ++it)
            paintSelection(painter, *it, visible, *it == selected ? current : highlight);
    }
    const TextRange selection = selectedRange();
    if (!selection.isEmpty())
        paintSelection(painter, selection, visible, textViewSelectionColor(palette(), hasFocus()));

    // Set again because the background drawing used the same painter and may have left another
    // pen.
    painter.setPen(palette().color(QPalette::Text));
    manager->drawGlyphsForGlyphRange(painter, visible, origin);
    paintAttachments(painter, visible);

    if (m_continuousSpellChecking) {
        for (const TextRange& word : misspelledRanges(visible))
            paintUnderline(painter, word, QColor(220, 40, 40), true, 2);
    }
    if (hasMarkedText())
        paintUnderline(painter, m_markedRange, palette().color(QPalette::Text), false, 1.5);

    // An invalid insertion point colour means none was chosen, so the caret follows the palette's
    // text colour.
    const QColor caretColor = m_insertionPointColor.isValid() ? m_insertionPointColor : palette().color(QPalette::Text);
    // The drop caret ignores blinking and focus, since a drag can come from another window. The
    // typing caret needs focus, an editable view and an empty selection.
    if (m_dropCaret != TextRange::NotFound)
        drawInsertionPoint(painter, insertionRectForCharacterIndex(m_dropCaret), caretColor, true);
    if (hasFocus() && m_editable && selection.isEmpty())
        drawInsertionPoint(
            painter, insertionRectForCharacterIndex(selection.location, m_affinity), caretColor, m_caretOn);
}

// Fills one rectangle for each line fragment the range touches. The work is limited to the visible
// part, but whether a line is filled to its edge is decided from the whole range, because the
// selection may go on below the visible text.
void TextView::paintSelection(QPainter& painter, TextRange range, TextRange visible, const QColor& color)
{
    LayoutManager* manager = layoutManager();
    const TextRange part = range.intersection(visible);
    if (part.isEmpty())
        return;
    const QPointF origin = textContainerOrigin();
    manager->enumerateLineFragmentsForGlyphRange(
        part, [&](QRectF rect, QRectF, TextContainer& container, TextRange lineRange, bool&) {
            const TextRange inLine = part.intersection(lineRange);
            QRectF piece = manager->boundingRectForGlyphRange(inLine, container);
            // The fragment's full height is used instead of the glyphs' own, so lines with glyphs
            // of different heights get an even band.
            piece.setTop(rect.top());
            piece.setBottom(rect.bottom());
            // A selection going on past this line, or taking its break,
            // fills it to the edge.
            const QString& text = textStorage()->string();
            // For a line covering 10 to 20 whose last character is a break, a range of 12 to 20
            // fills to the edge, while 12 to 19 stops at the last glyph. The length test keeps an
            // empty line from reading the character before it.
            const bool takesBreak = range.end() >= lineRange.end() && lineRange.length > 0
                && textboundaries::isParagraphBreak(text.at(lineRange.end() - 1));
            // The padding at the right stays unfilled, and the maximum keeps the rectangle from
            // becoming narrower than its glyphs.
            if (range.end() > lineRange.end() || takesBreak)
                piece.setRight(std::max(piece.right(), rect.right() - container.lineFragmentPadding()));
            painter.fillRect(piece.translated(origin), color);
        });
}

// Underlines the range line by line, so a word or composition that wraps gets a piece on each
// line. The painter's state is restored at the end, leaving the caller's pen as it was.
void TextView::paintUnderline(QPainter& painter, TextRange range, const QColor& color, bool dotted, double thickness)
{
    LayoutManager* manager = layoutManager();
    if (range.isEmpty())
        return;
    const QPointF origin = textContainerOrigin();
    painter.save();
    QPen pen(color, thickness, dotted ? Qt::DotLine : Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    manager->enumerateLineFragmentsForGlyphRange(
        range, [&](QRectF rect, QRectF, TextContainer& container, TextRange lineRange, bool&) {
            const TextRange inLine = range.intersection(lineRange);
            const QRectF piece = manager->boundingRectForGlyphRange(inLine, container);
            // The baseline comes from the first glyph of the piece, whose location is relative to
            // the fragment's top.
            const double baseline = rect.top() + manager->locationForGlyphAtIndex(inLine.location).y();
            const double y = baseline + thickness + 1.5;
            painter.drawLine(QPointF(piece.left(), y) + origin, QPointF(piece.right(), y) + origin);
        });
    painter.restore();
}

// Draws attachments that no live view stands in for. It uses the storage and layout manager
// unchecked, so the caller must have tested both, as paintEvent does.
void TextView::paintAttachments(QPainter& painter, TextRange visible)
{
    LayoutManager* manager = layoutManager();
    const TextStorage* storage = textStorage();
    const QString& text = storage->string();
    for (qsizetype i = visible.location; i < visible.end(); ++i) {
        if (text.at(i) != AttachmentCharacter)
            continue;
        const QVariant attachment = storage->attribute(AttributeName::attachment, i);
        if (!attachment.isValid())
            continue;
        // A visible subview tied to this character shows the attachment itself, so painting it as
        // well would draw it twice. A hidden one doesn't count, and the attachment is painted in
        // its place.
        const bool covered = std::any_of(m_subviews.begin(), m_subviews.end(), [&](const Subview& subview) {
            return subview.followsCharacter && subview.characterIndex == i && subview.view && subview.view->isVisible();
        });
        if (covered)
            continue;
        const QRectF box = manager->attachmentRectForGlyphAtIndex(i);
        if (!box.isNull())
            drawAttachment(painter, i, attachment, convertRectFromTextContainer(box));
    }
}

// Falls through three looks: the image, else a rounded box with the file type, else an empty
// dashed frame. The frame also serves attachment values of other types, so each attachment with a
// box leaves some mark.
void TextView::drawAttachment(QPainter& painter, qsizetype characterIndex, const QVariant& attachment, QRectF rect)
{
    Q_UNUSED(characterIndex);
    if (attachment.metaType() == QMetaType::fromType<TextAttachment>()) {
        const TextAttachment value = attachment.value<TextAttachment>();
        if (!value.image.isNull()) {
            painter.drawImage(rect, value.image);
            return;
        }
        if (!value.fileType.isEmpty()) {
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(palette().color(QPalette::Mid), 1));
            painter.setBrush(palette().color(QPalette::AlternateBase));
            // Moving each edge in by half a unit keeps the whole width of the one-unit outline
            // inside the box.
            painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
            painter.setPen(palette().color(QPalette::PlaceholderText));
            // The text gets 8 less than the box's width: a box 100 wide leaves 92, and a longer
            // file type is shortened in the middle.
            painter.drawText(rect, Qt::AlignCenter,
                painter.fontMetrics().elidedText(value.fileType, Qt::ElideMiddle, int(rect.width()) - 8));
            painter.restore();
            return;
        }
    }
    // A box without content of its own: its frame.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Mid), 1, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    painter.restore();
}

// A null rectangle draws nothing, and one narrower than 1 is widened so that the caret can't
// vanish.
void TextView::drawInsertionPoint(QPainter& painter, QRectF rect, QColor color, bool turnedOn)
{
    if (turnedOn && !rect.isNull())
        painter.fillRect(QRectF(rect.x(), rect.y(), std::max(rect.width(), 1.0), rect.height()), color);
}

// Repeats the conditions paintEvent uses for the typing caret, so the two have to change together.
// The drop caret isn't covered.
bool TextView::isInsertionPointShown() const
{
    return hasFocus() && m_editable && selectedRange().isEmpty() && m_caretOn;
}

// Called on every selection change, so the caret shows at once after a move instead of staying in
// the dark half of a blink. The timer runs only while a typing caret can be seen.
void TextView::restartCaretBlink()
{
    m_caretOn = true;
    if (hasFocus() && m_editable && selectedRange().isEmpty())
        m_caretTimer.start();
    else
        m_caretTimer.stop();
}

void TextView::caretBlinkTick()
{
    m_caretOn = !m_caretOn;
    const QRectF caret = insertionRectForCharacterIndex(selectedRange().location, m_affinity);
    // Only the caret's surroundings are repainted; the margin of 2 covers the widening in
    // drawInsertionPoint and fractional edges.
    setNeedsDisplayInRect(caret.adjusted(-2, -2, 2, 2));
}

} // namespace platform
