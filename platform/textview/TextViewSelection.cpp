// TextView: the selection, its notifications, and caret movement by
// characters, words, lines, paragraphs, pages and the document.

#include "platform/textview/TextView.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/text/LayoutManager.h"
#include "platform/text/TextContainer.h"
#include "platform/text/TextStorage.h"
#include "platform/textview/TextBoundaries.h"
#include "platform/textview/TextViewAccessibleEvents.h"
#include "platform/textview/TextViewDelegate.h"

#include <QGuiApplication>
#include <QInputMethod>

#include <algorithm>

namespace platform {

// Keeps the selection as an anchor, which stays put, and a head, which moves; this method puts the
// two in order. Changes run through setSelection, which redraws, restarts the caret and decides
// whether listeners hear of it now or when a drag ends. moveCaret finds a new position through
// positionAfterMovement and passes it to setSelection together with the affinity, which tells the
// two sides of a wrapped line's end apart. Vertical moves also share m_goalX, the column they aim
// for, and it lasts only until some other kind of change.
TextRange TextView::selectedRange() const
{
    return TextRange(std::min(m_anchor, m_head), std::abs(m_head - m_anchor));
}

// Accepts any range and makes it fit the text and its character boundaries before passing it on.
// The anchor always ends up at the start, so the direction of an earlier selection is lost.
void TextView::setSelectedRange(TextRange range, SelectionAffinity affinity, bool stillSelecting)
{
    const TextStorage* storage = textStorage();
    const qsizetype length = storage ? storage->length() : 0;
    const qsizetype start = std::clamp<qsizetype>(range.location, 0, length);
    // A negative length counts as empty, and the lower bound keeps the end from falling before the
    // start. In a text of length 10, location 8 with length 5 becomes 8 to 10.
    const qsizetype stop = std::clamp<qsizetype>(range.location + std::max<qsizetype>(range.length, 0), start, length);
    qsizetype anchor = start;
    qsizetype head = stop;
    if (storage) {
        anchor = textboundaries::snapToCharacterBoundary(storage->string(), start);
        // For a caret both ends take the same snapped position; snapping them apart could open it
        // into a selection.
        head = stop == start ? anchor : textboundaries::snapToCharacterBoundary(storage->string(), stop);
        // If snapping moved the end back, it goes on to the next boundary, so a character partly
        // covered is taken whole. For a character spanning 4 to 6, a range ending at 5 snaps to 4
        // and then ends at 6.
        if (head < stop)
            head = textboundaries::nextCharacterBoundary(storage->string(), head);
    }
    setSelection(anchor, head, affinity, stillSelecting, false);
}

// The offsets are taken as they are, without clamping or snapping, so callers must pass valid
// ones; setSelectedRange does that work for ranges from elsewhere. Callers pass keepGoalX for
// vertical moves only.
void TextView::setSelection(
    qsizetype anchor, qsizetype head, SelectionAffinity affinity, bool stillSelecting, bool keepGoalX)
{
    const TextRange old = selectedRange();
    m_anchor = anchor;
    m_head = head;
    // Affinity matters only to a caret; a selection's ends don't need it.
    m_affinity = anchor == head ? affinity : SelectionAffinity::Downstream;
    if (!keepGoalX)
        m_goalX.reset();
    const TextRange now = selectedRange();
    // During the view's own edits the caret moves as part of typing, so neither the undo run nor
    // the typing attributes may be reset here.
    if (m_ownEditDepth == 0) {
        // A selection set from outside an edit ends the typing run.
        breakUndoCoalescing();
        if (now != old || !m_selectionChangePending)
            typingAttributesFromSelection();
    }
    restartCaretBlink();
    viewport()->update();
    // The same range can still bring a new affinity, which is why the caret was restarted and the
    // view redrawn before this return. A pending change goes on, since its listeners haven't been
    // told yet.
    if (now == old && !m_selectionChangePending)
        return;
    if (stillSelecting) {
        // Only the first step of a drag stores the old range. Dragging from a caret at 3 through 3
        // to 5 and on to 3 to 9 ends in one notification, whose old range is the caret at 3.
        if (!m_selectionChangePending) {
            m_selectionChangePending = true;
            m_selectionBeforePending = old;
        }
        return;
    }
    const TextRange before = m_selectionChangePending ? m_selectionBeforePending : old;
    // Cleared before anyone is told, so a listener that sets the selection again begins a new
    // change.
    m_selectionChangePending = false;
    // A drag that ends where it began reports nothing.
    if (before != now)
        selectionDidChange(before);
}

void TextView::selectionDidChange(TextRange oldRange)
{
    // The input method serves the focused widget, so a view without focus has nothing to tell it.
    if (hasFocus()) {
        QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle | Qt::ImCursorPosition | Qt::ImAnchorPosition
            | Qt::ImSurroundingText | Qt::ImCurrentSelection);
    }
    m_accessibleEvents->selectionDidChange(oldRange);
    NotificationCenter::defaultCenter().post(TextViewDidChangeSelectionNotification, this);
    if (m_delegate)
        m_delegate->textViewDidChangeSelection(*this, oldRange);
    emit selectionChanged();
}

// ---- Lines ----

qsizetype TextView::lineStartOf(qsizetype index, SelectionAffinity affinity)
{
    LayoutManager* manager = layoutManager();
    const TextStorage* storage = textStorage();
    if (!manager || !storage || storage->length() == 0)
        return 0;
    const QString& text = storage->string();
    const qsizetype length = text.size();
    // After a final break the end of the text is a line of its own without any glyph. For "ab" and
    // a break, index 3 gives 3 and not 0.
    if (index >= length && textboundaries::isParagraphBreak(text.at(length - 1)))
        return length; // the empty last line
    qsizetype glyph = std::min(index, length - 1);
    if (index > 0 && index < length && affinity == SelectionAffinity::Upstream
        && !textboundaries::isParagraphBreak(text.at(index - 1))) {
        TextRange line;
        manager->lineFragmentRectForGlyphAtIndex(index, &line);
        if (line.location == index)
            glyph = index - 1;
    }
    TextRange line;
    manager->lineFragmentRectForGlyphAtIndex(glyph, &line);
    return line.location;
}

// Finds the line's last caret position, before any break, and reports the affinity the caret needs
// to be shown there.
qsizetype TextView::lineEndOf(qsizetype index, SelectionAffinity affinity, SelectionAffinity& resultAffinity)
{
    resultAffinity = SelectionAffinity::Downstream;
    LayoutManager* manager = layoutManager();
    const TextStorage* storage = textStorage();
    if (!manager || !storage || storage->length() == 0)
        return 0;
    const QString& text = storage->string();
    const qsizetype length = text.size();
    if (index >= length)
        return length;
    const qsizetype start = lineStartOf(index, affinity);
    if (start >= length)
        return length;
    TextRange line;
    manager->lineFragmentRectForGlyphAtIndex(start, &line);
    qsizetype end = line.end();
    if (end > line.location && textboundaries::isParagraphBreak(text.at(end - 1))) {
        --end;
        // A carriage return and line feed count as one break, so both are stepped over: "abc"
        // followed by the pair ends at 3, not at 4.
        if (text.at(end) == u'\n' && end > line.location && text.at(end - 1) == u'\r')
            --end;
    } else if (end < length) {
        // With Downstream the same offset would show the caret at the start of the next line.
        resultAffinity = SelectionAffinity::Upstream; // the end of a wrapped line
    }
    return end;
}

// Gives the whole line fragment in document coordinates along with its character range. Without a
// layout the rectangle is null and the range is notFound, which lineStep checks for.
QRectF TextView::lineRectForCaret(qsizetype index, SelectionAffinity affinity, TextRange* lineRange)
{
    LayoutManager* manager = layoutManager();
    const TextStorage* storage = textStorage();
    if (lineRange)
        *lineRange = TextRange::notFound();
    if (!manager || !storage || !m_container)
        return QRectF();
    const QString& text = storage->string();
    const qsizetype length = text.size();
    index = std::clamp<qsizetype>(index, 0, length);
    // No glyph lies on this line, so its rectangle comes from the layout manager's extra fragment,
    // and the layout has to be complete before that can be read.
    if (index == length && (length == 0 || textboundaries::isParagraphBreak(text.at(length - 1)))) {
        // The empty last line after the final break.
        manager->ensureLayoutForTextContainer(*m_container);
        if (lineRange)
            *lineRange = TextRange(length, 0);
        return convertRectFromTextContainer(manager->extraLineFragmentRect());
    }
    qsizetype glyph = std::min(index, length - 1);
    if (index > 0 && index < length && affinity == SelectionAffinity::Upstream
        && !textboundaries::isParagraphBreak(text.at(index - 1))) {
        TextRange line;
        manager->lineFragmentRectForGlyphAtIndex(index, &line);
        if (line.location == index)
            glyph = index - 1; // the end of the line above
    }
    TextRange line;
    const QRectF rect = manager->lineFragmentRectForGlyphAtIndex(glyph, &line);
    if (lineRange)
        *lineRange = line;
    return convertRectFromTextContainer(rect);
}

// Moves one line up or down at the goal column, which must be set already. When there is no line
// to go to it returns false and leaves position and affinity alone, so verticalMove can call it in
// a loop.
bool TextView::lineStep(qsizetype& position, SelectionAffinity& affinity, int direction)
{
    const TextStorage* storage = textStorage();
    if (!storage || !m_goalX)
        return false;
    TextRange lineRange;
    const QRectF line = lineRectForCaret(position, affinity, &lineRange);
    if (line.isNull() || lineRange.isNotFound())
        return false;
    const QString& text = storage->string();
    const qsizetype length = text.size();
    // No line above the first; below the last, only the empty line after a
    // final break.
    if (direction < 0 && lineRange.location == 0)
        return false;
    // For "ab" and a break, the line covering 0 to 3 has the empty line below it. That line's own
    // range has length 0, so the test fails there and the next step down stops.
    const bool extraLineBelow = lineRange.end() == length && length > 0 && lineRange.length > 0
        && textboundaries::isParagraphBreak(text.at(length - 1));
    if (direction > 0 && lineRange.end() >= length && !extraLineBelow)
        return false;
    // Whole line fragments, not the caret's rect: a line's fragment holds the
    // room before and after its paragraph, so a point just outside the caret
    // can still be on the caret's own line.
    const double y = direction < 0 ? line.top() - 0.5 : line.bottom() + 0.5;
    position = characterIndexForInsertionAtPoint(QPointF(*m_goalX, y), &affinity);
    return true;
}

qsizetype TextView::verticalMove(
    qsizetype from, SelectionAffinity fromAffinity, int direction, bool byPage, SelectionAffinity& affinity)
{
    affinity = SelectionAffinity::Downstream;
    const TextStorage* storage = textStorage();
    if (!layoutManager() || !storage || !m_container)
        return from;
    // The column is measured at the first vertical move and then kept, so passing through a short
    // line doesn't pull the caret to the left for good.
    if (!m_goalX)
        m_goalX = insertionRectForCharacterIndex(from, fromAffinity).left();
    qsizetype position = from;
    SelectionAffinity positionAffinity = fromAffinity;
    // From the first line up, or the last line down: the text's start or
    // end, whose column the next move starts from.
    if (!lineStep(position, positionAffinity, direction)) {
        // Reset here because moveCaret asks setSelection to keep the column on every vertical
        // move.
        m_goalX.reset();
        return direction < 0 ? 0 : storage->length();
    }
    if (byPage) {
        // Line by line to the first line a viewport's height away; a page
        // that runs into the first or last line stops there.
        const double page = viewport()->height();
        const double start = lineRectForCaret(from, fromAffinity).top();
        // One step has been made already, so a page moves at least a line. With a viewport 300
        // high and lines of 20, it stops 15 lines away.
        while (std::abs(lineRectForCaret(position, positionAffinity).top() - start) < page
            && lineStep(position, positionAffinity, direction)) { }
    }
    affinity = positionAffinity;
    return position;
}

// ---- Movement ----

qsizetype TextView::positionAfterMovement(
    CaretMovement movement, qsizetype from, bool extending, SelectionAffinity& affinity)
{
    Q_UNUSED(extending);
    // Only line ends and vertical moves can change this; any other result is a plain Downstream
    // position.
    affinity = SelectionAffinity::Downstream;
    const TextStorage* storage = textStorage();
    if (!storage)
        return 0;
    const QString& text = storage->string();
    const qsizetype length = text.size();
    switch (movement) {
    case CaretMovement::Right:
    case CaretMovement::Forward:
        return textboundaries::nextCharacterBoundary(text, from);
    case CaretMovement::Left:
    case CaretMovement::Backward:
        return textboundaries::previousCharacterBoundary(text, from);
    case CaretMovement::WordRight:
        return textboundaries::nextWordEnd(text, from);
    case CaretMovement::WordLeft:
        return textboundaries::previousWordStart(text, from);
    case CaretMovement::LineStart:
        return lineStartOf(from, m_affinity);
    case CaretMovement::LineEnd:
        return lineEndOf(from, m_affinity, affinity);
    case CaretMovement::ParagraphStart:
        return textboundaries::paragraphRange(text, from).location;
    case CaretMovement::ParagraphEnd:
        return textboundaries::paragraphContentEnd(text, textboundaries::paragraphRange(text, from));
    case CaretMovement::ParagraphForward: {
        TextRange paragraph = textboundaries::paragraphRange(text, from);
        qsizetype end = textboundaries::paragraphContentEnd(text, paragraph);
        // A caret already at its paragraph's end goes on to the end of the next. In "ab", a break
        // and "cd", 0 goes to 2 and 2 goes to 5.
        if (from >= end && paragraph.end() < length) {
            paragraph = textboundaries::paragraphRange(text, paragraph.end());
            end = textboundaries::paragraphContentEnd(text, paragraph);
        }
        // Keeps a forward move from going back when the caret already lies past the content's end.
        return std::max(end, from);
    }
    case CaretMovement::ParagraphBackward: {
        const TextRange paragraph = textboundaries::paragraphRange(text, from);
        // The reverse of moving forward: in the same text 4 goes to 3, the paragraph's start, and
        // 3 goes to 0.
        if (from > paragraph.location)
            return paragraph.location;
        return from > 0 ? textboundaries::paragraphRange(text, from - 1).location : 0;
    }
    case CaretMovement::DocumentStart:
        return 0;
    case CaretMovement::DocumentEnd:
        return length;
    case CaretMovement::Up:
        return verticalMove(from, m_affinity, -1, false, affinity);
    case CaretMovement::Down:
        return verticalMove(from, m_affinity, 1, false, affinity);
    case CaretMovement::PageUp:
    case CaretMovement::PageDown: {
        const qsizetype to = verticalMove(from, m_affinity, movement == CaretMovement::PageUp ? -1 : 1, true, affinity);
        // The text scrolls with the caret, which stays where it was in the window.
        const double before = lineRectForCaret(from, m_affinity).top();
        const double after = lineRectForCaret(to, affinity).top();
        // Both tops are document coordinates, so their difference is the distance to scroll: a
        // caret line going from 100 to 400 scrolls the text by 300.
        scrollToPoint(contentOffset() + QPointF(0, after - before));
        return to;
    }
    }
    return from;
}

void TextView::moveCaret(CaretMovement movement, bool extend)
{
    if (!m_selectable || !textStorage())
        return;
    // Done before the selection is read, since ending the composition may change it.
    if (hasMarkedText())
        unmarkText();
    const TextRange selection = selectedRange();
    const bool leftward = movement == CaretMovement::Left || movement == CaretMovement::Backward
        || movement == CaretMovement::WordLeft || movement == CaretMovement::Up || movement == CaretMovement::PageUp;
    // Only moves by a single character collapse the selection and stop; words, lines and pages
    // collapse it too, but go on moving from its edge.
    if (!extend && !selection.isEmpty()
        && (movement == CaretMovement::Left || movement == CaretMovement::Right || movement == CaretMovement::Forward
            || movement == CaretMovement::Backward)) {
        // An arrow collapses a selection to its side.
        const qsizetype to = leftward ? selection.location : selection.end();
        setSelection(to, to, SelectionAffinity::Downstream, false, false);
        scrollRangeToVisible(TextRange(to, 0));
        return;
    }
    // Extending moves the head and leaves the anchor. Otherwise the move starts from the side it
    // heads for: with 4 to 9 selected, WordLeft starts at 4 and WordRight at 9.
    const qsizetype from = extend ? m_head : (leftward ? selection.location : selection.end());
    const bool vertical = movement == CaretMovement::Up || movement == CaretMovement::Down
        || movement == CaretMovement::PageUp || movement == CaretMovement::PageDown;
    // Dropped before the move is worked out, so the next vertical move measures its column afresh.
    if (!vertical)
        m_goalX.reset();
    SelectionAffinity affinity = SelectionAffinity::Downstream;
    const qsizetype to = positionAfterMovement(movement, from, extend, affinity);
    if (extend)
        setSelection(m_anchor, to, affinity, false, vertical);
    else
        setSelection(to, to, affinity, false, vertical);
    scrollRangeToVisible(TextRange(to, 0));
}

// ---- Clicks ----

TextRange TextView::rangeForGranularity(qsizetype index, ClickGranularity granularity) const
{
    const TextStorage* storage = textStorage();
    if (!storage)
        return TextRange(0, 0);
    const QString& text = storage->string();
    switch (granularity) {
    case ClickGranularity::Character:
        return TextRange(index, 0);
    case ClickGranularity::Word:
        return textboundaries::wordRange(text, index);
    case ClickGranularity::Paragraph:
        // An index at the text's end takes the paragraph of the last character, so a triple click
        // below the text selects the last paragraph even if a break ends it.
        if (index >= text.size() && index > 0)
            return textboundaries::paragraphRange(text, index - 1);
        return textboundaries::paragraphRange(text, index);
    }
    return TextRange(index, 0);
}

// Selects everything from the anchor's unit to the head's, both included, with the head on the
// side the pointer went to. For words at 4 to 8 and 12 to 15, dragging from 5 to 13 sets anchor 4
// and head 15; dragging from 13 to 5 sets anchor 15 and head 4.
void TextView::selectWithGranularity(
    qsizetype anchorIndex, qsizetype headIndex, ClickGranularity granularity, bool stillSelecting)
{
    const TextRange anchorRange = rangeForGranularity(anchorIndex, granularity);
    const TextRange headRange = rangeForGranularity(headIndex, granularity);
    const TextRange both = anchorRange.united(headRange);
    if (headIndex < anchorIndex)
        setSelection(both.end(), both.location, SelectionAffinity::Downstream, stillSelecting, false);
    else
        setSelection(both.location, both.end(), SelectionAffinity::Downstream, stillSelecting, false);
}

} // namespace platform
