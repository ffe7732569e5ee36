// TextView: selecting with the mouse, link clicks, the pointer's shape,
// the context menu and dropping text.

#include "platform/textview/TextView.h"

#include "platform/text/TextStorage.h"
#include "platform/textview/TextViewDelegate.h"

#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleHints>
#include <QUrl>

#include <algorithm>

namespace platform {

// Turns mouse, context menu and drop events on the viewport into selection changes, pointer
// shapes, link activations and inserted text. A press goes through pressAt, which fixes the click
// anchor and the granularity; moves and autoScrollTick then extend from that anchor while the
// selection is still marked as in progress. The release sets the same selection once more as
// final, and a link is followed only after that. m_mouseSelecting ties these steps together, so
// moves extend nothing unless a press began the selection. Event positions are viewport
// coordinates and are converted to document coordinates before any hit test.
QVariant TextView::linkAtPoint(QPointF documentPoint, qsizetype* characterIndex)
{
    const TextStorage* storage = textStorage();
    if (!storage || storage->length() == 0)
        return {};
    const qsizetype index = characterIndexForPoint(documentPoint);
    // An index equal to the length has no character behind it, so there is no attribute to read.
    if (index >= storage->length())
        return {};
    // Only over the glyph itself, not beside the end of its line.
    if (!boundingRectForCharacterRange(TextRange(index, 1)).contains(documentPoint))
        return {};
    const QVariant link = storage->attribute(AttributeName::link, index);
    // The index is written only when a link was found, so a caller has to test the returned
    // variant before using it.
    if (link.isValid() && characterIndex)
        *characterIndex = index;
    return link;
}

// Tries the most specific shape first: a link's hand, then the cursor attribute of the character,
// then the I-beam. A view that can't be selected shows the arrow even over links, matching
// mousePressEvent, which ignores presses there.
void TextView::updateCursorShape(QPointF documentPoint)
{
    if (!m_selectable) {
        viewport()->setCursor(Qt::ArrowCursor);
        return;
    }
    if (linkAtPoint(documentPoint).isValid()) {
        viewport()->setCursor(Qt::PointingHandCursor);
        return;
    }
    const TextStorage* storage = textStorage();
    if (storage && storage->length() > 0) {
        // Attributes exist only for real characters, so a hit at the text's end is moved back to
        // the last one: with a length of 5, index 5 becomes 4.
        const qsizetype index = std::min(characterIndexForPoint(documentPoint), storage->length() - 1);
        const QVariant shape = storage->attribute(AttributeName::cursor, index);
        if (shape.isValid()) {
            viewport()->setCursor(Qt::CursorShape(shape.toInt()));
            return;
        }
    }
    viewport()->setCursor(Qt::IBeamCursor);
}

// Starts a selection for both press handlers. The click count decides the granularity, and the
// anchor stored here is what every later drag step measures from until the next press.
void TextView::pressAt(QMouseEvent* event, int clickCount)
{
    // Composition and completion end before the point is turned into an index, so the index refers
    // to the text these calls leave behind.
    if (hasMarkedText())
        unmarkText();
    if (isShowingCompletions())
        endCompletion(TextMovement::Other, false);
    const QPointF point = documentPointFromViewport(event->position());
    m_pressPoint = event->position().toPoint();
    m_lastMouseViewportPoint = event->position();
    m_clickCount = clickCount;
    // Counts above 3 also mean a paragraph; mouseDoubleClickEvent can pass 4.
    m_clickGranularity = clickCount >= 3 ? ClickGranularity::Paragraph
        : clickCount == 2                ? ClickGranularity::Word
                                         : ClickGranularity::Character;
    SelectionAffinity affinity = SelectionAffinity::Downstream;
    const qsizetype index = characterIndexForInsertionAtPoint(point, &affinity);
    if (m_clickGranularity == ClickGranularity::Character) {
        // Shift keeps the existing anchor and moves only the head. With the anchor at 5, a
        // shift-click at 12 selects 5 to 12, and dragging on to 3 selects 3 to 5.
        if (event->modifiers() & Qt::ShiftModifier) {
            m_clickAnchor = m_anchor;
            setSelection(m_anchor, index, affinity, true, false);
        } else {
            m_clickAnchor = index;
            setSelection(index, index, affinity, true, false);
        }
    } else {
        // A word or paragraph: the one under the pointer.
        const TextStorage* storage = textStorage();
        const qsizetype length = storage ? storage->length() : 0;
        // The character hit picks the word or paragraph here, not the insertion index used for a
        // caret. It can equal the length, which rangeForGranularity then has to handle.
        const qsizetype glyph = std::min(characterIndexForPoint(point), std::max<qsizetype>(length, 0));
        m_clickAnchor = glyph;
        selectWithGranularity(glyph, glyph, m_clickGranularity, true);
    }
    // From here on mouseMoveEvent extends the selection instead of only updating the pointer;
    // mouseReleaseEvent clears the flag.
    m_mouseSelecting = true;
}

void TextView::mousePressEvent(QMouseEvent* event)
{
    if (!m_selectable) {
        event->ignore();
        return;
    }
    if (event->button() == Qt::RightButton) {
        // A right click outside the selection moves the caret there first.
        const QPointF point = documentPointFromViewport(event->position());
        // With 4 to 9 selected, a right click anywhere from 4 through 9 keeps the selection, so
        // the menu can act on it. An empty selection always gives way to a caret at the click.
        const qsizetype index = characterIndexForInsertionAtPoint(point);
        const TextRange selection = selectedRange();
        if (index < selection.location || index > selection.end() || selection.isEmpty())
            setSelection(index, index, SelectionAffinity::Downstream, false, false);
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Clicks are counted here rather than left to Qt's double-click event, because triple clicks
    // are needed too. A press continues the series if it is close enough in both time and place to
    // the one before it.
    const quint64 interval = quint64(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    const QPoint position = event->position().toPoint();
    const bool again = m_lastPressTimestamp != 0 && event->timestamp() - m_lastPressTimestamp <= interval
        && (position - m_lastPressPoint).manhattanLength() <= QGuiApplication::styleHints()->mouseDoubleClickDistance();
    // m_clickCount still holds the previous press's count. With an interval of 400, presses at
    // 1000, 1200 and 1400 in one spot count 1, 2 and 3, and a fourth quick one stays at 3.
    const int count = again ? std::min(m_clickCount + 1, 3) : 1;
    // Zero stands for "no press yet" in the test above, so a real timestamp of 0 is stored as 1.
    m_lastPressTimestamp = std::max<quint64>(event->timestamp(), 1);
    m_lastPressPoint = position;
    pressAt(event, count);
    event->accept();
}

// Handles a double click that mousePressEvent has not already counted. Without the first test a
// double click could be counted twice: the press makes the count 2, and adding one here would give
// 3 and select the paragraph instead of the word.
void TextView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The press that came with this event already counted the click.
    if (event->button() == Qt::LeftButton && event->timestamp() == m_lastPressTimestamp && m_clickCount >= 2) {
        event->accept();
        return;
    }
    if (!m_selectable || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_lastPressTimestamp = std::max<quint64>(event->timestamp(), 1);
    m_lastPressPoint = event->position().toPoint();
    // At least 2, since the event itself says that this is a double click, whatever the stored
    // count.
    pressAt(event, std::max(m_clickCount + 1, 2));
    event->accept();
}

void TextView::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF point = documentPointFromViewport(event->position());
    // The button state is tested as well as the flag, so a move without the left button held never
    // extends the selection.
    if (!m_mouseSelecting || !(event->buttons() & Qt::LeftButton)) {
        updateCursorShape(point);
        return;
    }
    // Kept for autoScrollTick, which has no event of its own to take a position from.
    m_lastMouseViewportPoint = event->position();
    if (m_clickGranularity == ClickGranularity::Character) {
        SelectionAffinity affinity = SelectionAffinity::Downstream;
        const qsizetype index = characterIndexForInsertionAtPoint(point, &affinity);
        setSelection(m_clickAnchor, index, affinity, true, false);
    } else {
        // The original click index is passed each time, not the current anchor, so the word or
        // paragraph first clicked stays selected whichever way the drag goes.
        selectWithGranularity(m_clickAnchor, characterIndexForPoint(point), m_clickGranularity, true);
    }
    // A pointer resting outside the viewport sends no further moves, so a timer has to keep the
    // scrolling going. An active timer is not started again, because that would put off its next
    // tick with each move.
    const bool outside = event->position().y() < 0 || event->position().y() > viewport()->height();
    if (outside && !m_autoScrollTimer.isActive())
        m_autoScrollTimer.start();
    else if (!outside)
        m_autoScrollTimer.stop();
    event->accept();
}

void TextView::autoScrollTick()
{
    if (!m_mouseSelecting) {
        m_autoScrollTimer.stop();
        return;
    }
    const double y = m_lastMouseViewportPoint.y();
    // The further out the pointer is, the faster the scrolling: 15 above the top scrolls back by
    // 15, while 200 below the bottom is limited to 60 per tick.
    const double step = y < 0 ? y : y > viewport()->height() ? y - viewport()->height() : 0;
    if (step == 0)
        return;
    verticalScrollBar()->setValue(verticalScrollBar()->value() + int(std::clamp(step, -60.0, 60.0)));
    // Converted only after scrolling, since the same viewport point now lies over other text.
    const QPointF point = documentPointFromViewport(m_lastMouseViewportPoint);
    if (m_clickGranularity == ClickGranularity::Character)
        setSelection(
            m_clickAnchor, characterIndexForInsertionAtPoint(point), SelectionAffinity::Downstream, true, false);
    else
        selectWithGranularity(m_clickAnchor, characterIndexForPoint(point), m_clickGranularity, true);
}

void TextView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_mouseSelecting || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Drag state ends before the final setSelection, whose listeners may run code that looks at
    // it.
    m_mouseSelecting = false;
    m_autoScrollTimer.stop();
    // The selection is final now: the held-back notifications go out.
    setSelection(m_anchor, m_head, m_affinity, false, false);
    // Only a single press released near where it began counts as a click on a link; a drag or a
    // word selection ending on one must not open it. Shift is excluded below because it extends
    // the selection.
    const bool click = m_clickCount == 1
        && (event->position().toPoint() - m_pressPoint).manhattanLength()
            < QGuiApplication::styleHints()->startDragDistance();
    if (click && !(event->modifiers() & Qt::ShiftModifier)) {
        qsizetype index = 0;
        const QVariant link = linkAtPoint(documentPointFromViewport(event->position()), &index);
        if (link.isValid())
            clickedOnLink(link, index);
    }
    event->accept();
}

// The delegate is asked first, and a true result ends the handling. Otherwise the link, a QUrl or
// anything readable as a string, goes to the desktop; an empty or invalid URL opens nothing.
void TextView::clickedOnLink(const QVariant& link, qsizetype characterIndex)
{
    if (m_delegate && m_delegate->textViewClickedOnLink(*this, link, characterIndex))
        return;
    const QUrl url = link.metaType() == QMetaType::fromType<QUrl>() ? link.toUrl() : QUrl(link.toString());
    if (url.isValid() && !url.isEmpty())
        QDesktopServices::openUrl(url);
}

void TextView::contextMenuEvent(QContextMenuEvent* event)
{
    // Forwarded from the viewport: viewport coordinates.
    QMenu* menu = menuForEvent(event->pos());
    if (!menu)
        return;
    validateMenu(menu);
    // Blocks until the menu closes and returns null if nothing was chosen.
    QAction* chosen = menu->exec(event->globalPos());
    if (chosen) {
        const QString selector = selectorOfAction(chosen);
        if (!selector.isEmpty())
            doCommandBySelector(selector, argumentOfAction(chosen));
    }
    // The view owns the menu it got from menuForEvent. It goes last because the chosen action,
    // read above, may belong to it.
    delete menu;
}

// ---- Dropping text ----

void TextView::dragEnterEvent(QDragEnterEvent* event)
{
    if (m_editable && event->mimeData()->hasText())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TextView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!m_editable || !event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    // paintEvent draws a second caret at this index while it isn't NotFound, showing where the
    // drop would insert.
    m_dropCaret = characterIndexForInsertionAtPoint(documentPointFromViewport(event->position()));
    viewport()->update();
    event->acceptProposedAction();
}

void TextView::dragLeaveEvent(QDragLeaveEvent* event)
{
    m_dropCaret = TextRange::NotFound;
    viewport()->update();
    event->accept();
}

void TextView::dropEvent(QDropEvent* event)
{
    // Cleared before any early return, so a refused drop leaves no drop caret behind.
    m_dropCaret = TextRange::NotFound;
    if (!m_editable || !event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    // The caret moves to the drop point first, and the text goes into an empty range there, so the
    // drop replaces nothing. The action is accepted only if the insertion succeeded, which tells
    // the drag's source whether its text was taken.
    const qsizetype index = characterIndexForInsertionAtPoint(documentPointFromViewport(event->position()));
    setSelection(index, index, SelectionAffinity::Downstream, false, false);
    if (insertFromMimeData(*event->mimeData(), TextRange(index, 0)))
        event->acceptProposedAction();
    else
        event->ignore();
    setFocus(Qt::MouseFocusReason);
}

} // namespace platform
