// QMXEntryEditorView: the text column, points and characters, content
// breaks and their insertion marks, and scrolling the caret into its
// preferred band.

#include "QMXKit/EditorView/QMXEntryEditorView.h"

#include "QMXKit/EditorText/QMXEditorTextView.h"
#include "QMXKit/MediaViews/QMXVisualMediaGroupView.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Editor/Content/QMEditorContentAnalyzer.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/entities/TextLayout/QMRichLayoutManager.h"
#include "core/entities/TextLayout/QMRichTextContainer.h"

#include <QCoreApplication>
#include <QLayout>

#include <algorithm>
#include <cmath>

namespace {

// At 16 ms a frame, a scroll of 0.1 s takes about seven frames: six reach 96 ms, and the seventh
// is past the end and is held to the target.
constexpr double editorScrollAnimationSeconds = 0.1;
constexpr auto editorScrollFrameInterval = std::chrono::milliseconds(16);

// All four edges to the nearest whole point.
QRectF integralRect(const QRectF& rect)
{
    // The edges are rounded, not the origin and the size, so the width may change: left 10.4 and
    // right 20.6 become 10 and 21, a width of 11 where it was 10.2.
    return QRectF(QPointF(std::round(rect.left()), std::round(rect.top())),
        QPointF(std::round(rect.right()), std::round(rect.bottom())));
}

} // namespace

// ---- Layout ----

void QMXEntryEditorView::setMaxContentWidth(double width)
{
    m_maxContentWidth = width;
    setNeedsLayout();
}

// The text margin goes to the layout manager at once. The insets that depend on the flag are
// worked out only when layoutEditor() next runs, hence the layout request at the end.
void QMXEntryEditorView::setAdjustForMinimumMargin(bool adjust)
{
    m_adjustForMinimumMargin = adjust;
    m_layoutManager->setTextMargin(textInsetMargin());
    setNeedsLayout();
}

// Folds many requests into one: the first posts a LayoutRequest event, and later ones return until
// forceLayout() clears the flag. Several setters called in a row thus cost a single event. Qt
// takes ownership of the posted event.
void QMXEntryEditorView::setNeedsLayout()
{
    if (m_layoutRequested)
        return;
    m_layoutRequested = true;
    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

// Lays out at once, from the outside in: first the widget's own Qt layout, then the insets, which
// are derived from the width that layout gives, then the text inside them.
void QMXEntryEditorView::forceLayout()
{
    // Cleared before the work, so that a request made during this pass posts an event of its own
    // and isn't swallowed.
    m_layoutRequested = false;
    if (QLayout* own = layout())
        own->activate();
    layoutEditor();
    m_textView->ensureLayout();
    m_layoutManager->ensureLayoutForTextContainer(*m_textContainer);
    // Embedded views size their content's boxes, which moves the text below.
    m_layoutManager->updateMomentHandlers();
    m_layoutManager->ensureLayoutForTextContainer(*m_textContainer);
    // Controls come last, when the second text layout has taken in the new sizes of the embedded
    // views.
    m_layoutManager->syncTextControls();
}

// The insets are read back from the layout manager after the margins are set, so the text view
// gets the values the layout manager holds. Only left and top are passed on. The delegate hears of
// each run, and within forceLayout() that is before the text itself is laid out.
void QMXEntryEditorView::layoutEditor()
{
    m_layoutManager->setContentMargins(readableContentInsets());
    const QMEdgeInsets insets = m_layoutManager->textContainerInsets();
    m_textView->setTextContainerInset(QSizeF(insets.left, insets.top));
    if (QMXEntryEditorViewDelegate* host = delegate())
        host->editorViewDidFinishLayout(*this);
}

QMEdgeInsets QMXEntryEditorView::readableContentInsets() const
{
    QMEdgeInsets insets;
    // Centres the text column: a view 1000 wide with a maximum of 700 gets 150 on either side. A
    // view narrower than the maximum gets 0, never a negative inset.
    const double side = std::max(0.0, double(width()) - m_maxContentWidth) * 0.5;
    insets.left = side;
    insets.right = side;
    if (m_adjustForMinimumMargin) {
        // With the minimum margin the top inset is 0, except that a first line of header level 6
        // gets 3 points. A missing line style, which may come back null, counts as no header.
        const std::shared_ptr<const QMTextLineStyle> first = contentAnalyzer().lineStyleAtLocation(0);
        insets.top = first && first->headerLevel() == 6 ? 3 : 0;
        insets.bottom = 0;
    } else {
        insets.top = 5;
        insets.bottom = 5;
    }
    return insets;
}

// ---- Coordinates ----

QPointF QMXEntryEditorView::convertPointToTextView(QPointF point) const
{
    // Goes by way of the viewport: first from this widget to the viewport, then by the scroll
    // position to the document. Text view coordinates here are therefore document coordinates, and
    // the same point of the editor gives another result after a scroll.
    return m_textView->documentPointFromViewport(m_textView->viewport()->mapFrom(this, point));
}

QPointF QMXEntryEditorView::convertPointFromTextView(QPointF point) const
{
    return m_textView->viewport()->mapTo(this, m_textView->viewportPointFromDocument(point));
}

// Only the top left corner is converted and the size is kept, since the two systems are treated as
// differing by a shift alone.
QRectF QMXEntryEditorView::convertRectToTextView(QRectF rect) const
{
    return QRectF(convertPointToTextView(rect.topLeft()), rect.size());
}

QRectF QMXEntryEditorView::convertRectFromTextView(QRectF rect) const
{
    return QRectF(convertPointFromTextView(rect.topLeft()), rect.size());
}

// The part of the document not covered by the content insets, with y in document coordinates but x
// and width those of the editor. A clip at y 200 and 600 high, with insets of 50 above and 20
// below, gives y 250 and height 530. scrollContentOrigin() takes the top inset off again.
QRectF QMXEntryEditorView::visibleContentRect() const
{
    const QRectF clip = m_textView->visibleRect();
    const QMarginsF insets = m_textView->contentInsets();
    return QRectF(0, clip.y() + insets.top(), width(), clip.height() - insets.top() - insets.bottom());
}

QRectF QMXEntryEditorView::textContainerRect() const
{
    return QRectF(convertPointFromTextView(m_textView->textContainerOrigin()), m_textContainer->size());
}

// Gives the index where a caret would go, not the character that was hit: past the middle of a
// glyph the index moves on by one. In "abc", the left half of b gives 1 and its right half gives
// 2.
qsizetype QMXEntryEditorView::characterIndexForPoint(QPointF point) const
{
    const QPointF inContainer = m_textView->convertPointToTextContainer(convertPointToTextView(point));
    double fraction = 0;
    const qsizetype glyph = m_layoutManager->glyphIndexForPoint(inContainer, *m_textContainer, &fraction);
    const qsizetype index = m_layoutManager->characterIndexForGlyphAtIndex(glyph);
    if (fraction <= 0.5)
        return index;
    // A newline is never stepped over, or a point at the end of a line would put the caret at the
    // start of the next one. The result is also held to the text's length.
    const QString& text = m_textStorage->string();
    if (index < text.size() && text.at(index) == QLatin1Char('\n'))
        return index;
    return std::min<qsizetype>(index + 1, text.size());
}

// The result is in the editor's coordinates. A range that starts inside the text gets the bounds
// of its glyphs. One that starts at the end gets the empty last line if the layout has one, else
// the whole line of the last glyph. With no text and no such line the result is a null rect.
QRectF QMXEntryEditorView::boundingRectForCharacterRange(platform::TextRange range) const
{
    const qsizetype length = m_textStorage->length();
    const platform::TextRange glyphs = m_layoutManager->glyphRangeForCharacterRange(range);
    QRectF rect;
    platform::TextContainer* container = nullptr;
    if (range.location < length) {
        container = m_layoutManager->textContainerForGlyphAtIndex(glyphs.location);
        if (container)
            rect = m_layoutManager->boundingRectForGlyphRange(glyphs, *container);
    } else if (m_layoutManager->extraLineFragmentTextContainer()) {
        container = m_layoutManager->extraLineFragmentTextContainer();
        rect = m_layoutManager->extraLineFragmentRect();
    } else if (length > 0) {
        container = m_layoutManager->textContainerForGlyphAtIndex(length - 1);
        rect = m_layoutManager->lineFragmentRectForGlyphAtIndex(length - 1);
    }
    if (!container)
        return {};
    return convertRectFromTextView(m_textView->convertRectFromTextContainer(rect));
}

// Takes a point in text view coordinates, unlike characterIndexForPoint(), and uses the character
// found there without rounding on to the next.
platform::TextRange QMXEntryEditorView::paragraphRangeAtPoint(QPointF textViewPoint) const
{
    const QPointF inContainer = m_textView->convertPointToTextContainer(textViewPoint);
    const qsizetype index = m_layoutManager->characterIndexForPoint(inContainer, *m_textContainer);
    return contentAnalyzer().editorContentParagraphRangeForRange(platform::TextRange(index, 0));
}

// Finds the paragraph at the height y, given in the editor's coordinates. If its rect has no
// height in common with the document, as with a null rect, the whole document's rect and range are
// given instead. The range is optional: pass null to do without it.
QRectF QMXEntryEditorView::nearestContentRectAboveYPosition(double y, platform::TextRange* characterRange) const
{
    const QPointF inTextView = convertPointToTextView(QPointF(0, y));
    // Probes one point right of the left inset, so that the hit falls inside the text column
    // although the caller gives only a height.
    const platform::TextRange paragraph
        = paragraphRangeAtPoint(QPointF(m_textView->textContainerInset().width() + 1, inTextView.y()));
    const QRectF rect = boundingRectForCharacterRange(paragraph);
    const QSizeF document = m_textView->documentSize();
    const QRectF textViewBounds = convertRectFromTextView(QRectF(QPointF(0, 0), document));
    // The height both rects share: a paragraph from 100 to 140 in a document from -50 to 900 gives
    // 140 - 100 = 40. Zero or less means they don't overlap.
    const double overlap
        = std::min(rect.bottom(), textViewBounds.bottom()) - std::max(rect.top(), textViewBounds.top());
    if (overlap > 0) {
        if (characterRange)
            *characterRange = paragraph;
        return rect;
    }
    platform::TextRange all
        = m_layoutManager->characterRangeForGlyphRange(m_layoutManager->glyphRangeForTextContainer(*m_textContainer));
    // A text of one form feed counts as empty, so its range shrinks from length 1 to 0. The end is
    // compared with the length first, because the substring must lie within the storage.
    if (all.end() <= m_textStorage->length()
        && m_textStorage->attributedSubstring(all).string() == QString(QChar(0x000C)))
        all.length -= 1;
    if (characterRange)
        *characterRange = all;
    return textViewBounds;
}

// The strict form of nearestContentRectAboveYPosition(): a y outside the rect found gives a null
// rect. Both edges count as inside.
QRectF QMXEntryEditorView::contentRectAtYPosition(double y) const
{
    const QRectF rect = nearestContentRectAboveYPosition(y);
    return y >= rect.top() && y <= rect.bottom() ? rect : QRectF();
}

// Only the start of the selection counts: one that spans several lines gives an empty range at the
// start of its first line.
platform::TextRange QMXEntryEditorView::rangeForStartOfSelectedLine() const
{
    const platform::TextRange line
        = contentAnalyzer().rangeOfLineTextForRange(platform::TextRange(selectedRange().location, 0));
    return platform::TextRange(line.location, 0);
}

// A bar two points high, centred on the rect's top edge and as wide as the column less the text
// margin on both sides. For a column at x 150, 700 wide, with a margin of 10, and a rect at y 100,
// it runs from x 160 to 840 and from y 99 to 101.
QRectF QMXEntryEditorView::insertionRectAboveContentRect(QRectF rect) const
{
    const QRectF container = textContainerRect();
    const double margin = textInsetMargin();
    return integralRect(QRectF(container.x() + margin, rect.y() - 1, container.width() - 2 * margin, 2));
}

QRectF QMXEntryEditorView::insertionRectBelowContentRect(QRectF rect) const
{
    const QRectF container = textContainerRect();
    const double margin = textInsetMargin();
    return integralRect(QRectF(container.x() + margin, rect.bottom() - 1, container.width() - 2 * margin, 2));
}

// The order of the cases matters. A break that has characters of its own is marked by their rect.
// An empty break is tested for the start of the text before the end, so an empty text is marked at
// its top. Only after both tests is the location known to be a character whose line can be looked
// up.
QRectF QMXEntryEditorView::insertionRectForContentBreakIndex(qsizetype index) const
{
    const QMEditorContentAnalyzer& analyzer = contentAnalyzer();
    const platform::TextRange breakRange = analyzer.rangeOfContentBreakAtIndex(index);
    const qsizetype length = m_textStorage->length();
    if (breakRange.length > 0) {
        const QRectF rect = boundingRectForCharacterRange(breakRange);
        // An empty line is marked over its full rect, as there is no content to draw a bar under.
        return analyzer.hasEmptyLineAtCharacterIndex(breakRange.location) ? rect : insertionRectBelowContentRect(rect);
    }
    if (breakRange.location == 0)
        return insertionRectAboveContentRect(
            convertRectFromTextView(QRectF(QPointF(0, 0), m_textView->documentSize())));
    if (breakRange.location >= length) {
        const QRectF used = m_layoutManager->usedRectForTextContainer(*m_textContainer);
        return insertionRectBelowContentRect(convertRectFromTextView(m_textView->convertRectFromTextContainer(used)));
    }
    const QRectF line = convertRectFromTextView(
        m_textView->convertRectFromTextContainer(m_layoutManager->lineFragmentRectForGlyphAtIndex(
            m_layoutManager->glyphIndexForCharacterAtIndex(breakRange.location))));
    // At embedded content the bar goes below the content found at the line's top edge, not above
    // the line as for plain text.
    if (analyzer.hasMomentAtCharacterIndex(breakRange.location))
        return insertionRectBelowContentRect(nearestContentRectAboveYPosition(line.y()));
    // On an empty line the bar starts at the middle: a line at y 100 and 20 high gives y 110. This
    // rect is not rounded to whole points.
    if (analyzer.hasEmptyLineAtCharacterIndex(breakRange.location))
        return QRectF(line.x(), line.y() + line.height() * 0.5, line.width(), 2);
    return insertionRectAboveContentRect(line);
}

qsizetype QMXEntryEditorView::contentBreakIndexForPoint(QPointF point, QRectF* highlightRect) const
{
    const qsizetype character = characterIndexForPoint(point);
    const platform::TextRange paragraph
        = contentAnalyzer().editorContentParagraphRangeForRange(platform::TextRange(character, 0));
    const QRectF rect
        = convertRectFromTextView(m_textView->convertRectFromTextContainer(m_layoutManager->boundingRectForGlyphRange(
            m_layoutManager->glyphRangeForCharacterRange(paragraph), *m_textContainer)));
    // The nearer edge of the paragraph decides. In one from 100 to 160, y 140 is 40 from the top
    // and 20 from the bottom, so it rounds forward. At the exact middle, 130, the distances are
    // equal and it doesn't.
    const bool roundForward = (point.y() - rect.y()) > (rect.y() + rect.height() - point.y());
    const qsizetype index = contentAnalyzer().contentBreakIndexForPosition(character, roundForward);
    if (highlightRect)
        *highlightRect = insertionRectForContentBreakIndex(index);
    return index;
}

qsizetype QMXEntryEditorView::contentBreakIndexForYPosition(double y, QRectF* highlightRect) const
{
    // The hit test starts from the editor's left edge, as x is 0. The rounding by height is the
    // same as for a point.
    return contentBreakIndexForPoint(QPointF(0, y), highlightRect);
}

// True for an empty break with a form feed or an edge of the text on either side. An empty text
// qualifies, being bounded by both edges.
bool QMXEntryEditorView::contentBreakAtIndexContainsCollapsibleTextArea(qsizetype index) const
{
    const platform::TextRange breakRange = contentAnalyzer().rangeOfContentBreakAtIndex(index);
    if (breakRange.length != 0)
        return false;
    const QString& text = m_textStorage->string();
    const QChar formFeed(0x000C);
    // The edges are tested first, which keeps text.at() from index -1 at the start and from the
    // index past the last character at the end.
    const bool before = breakRange.location == 0 || text.at(breakRange.location - 1) == formFeed;
    const bool after = breakRange.location >= text.size() || text.at(breakRange.location) == formFeed;
    return before && after;
}

// Gives 1 for a break that isn't a collapsible area. For one that is, it gives 0 inside the
// selection and 3 outside it or with no selection. The selection's ends count as inside: with 5 to
// 9 selected, an empty break at 9 gives 0.
int QMXEntryEditorView::interactionOptionsForContentBreakAtIndex(qsizetype index) const
{
    if (!contentBreakAtIndexContainsCollapsibleTextArea(index))
        return 1;
    const platform::TextRange breakRange = contentAnalyzer().rangeOfContentBreakAtIndex(index);
    const platform::TextRange selection = selectedRange();
    const bool insideSelection
        = !selection.isNotFound() && breakRange.location >= selection.location && breakRange.end() <= selection.end();
    return insideSelection ? 0 : 3;
}

// ---- Scrolling ----

QRectF QMXEntryEditorView::cursorPreferredAreaWithinVisiblityRect(QRectF visible) const
{
    // A third of the visible height, but at most 120: a height of 600 gives 120, one of 240 gives
    // 80. Thanks to the third, at least a third of the height is left between the two margins.
    const double margin = std::min(120.0, visibleContentRect().height() / 3);
    return visible.adjusted(0, margin, 0, -margin);
}

// Finds the smallest scroll that brings the rect into the preferred band. With 500 to 1100 visible
// the band is 620 to 980: a rect ending at 1000 moves the origin to 520, one from 600 to 618 moves
// it to 480, and one inside the band leaves it at 500. The bottom is tested first, so a rect that
// sticks out at both ends is aligned by its bottom. The origin never goes above 0.
QPointF QMXEntryEditorView::constrainedContentOriginForEditingAtContentRect(QRectF rect) const
{
    const QRectF visible = visibleContentRect();
    const QRectF preferred = cursorPreferredAreaWithinVisiblityRect(visible);
    double y = visible.y();
    if (rect.bottom() > preferred.bottom())
        y = visible.y() + (rect.bottom() - preferred.bottom());
    else if (rect.y() < preferred.y())
        y = visible.y() - (preferred.y() - rect.y());
    return QPointF(0, std::max(0.0, y));
}

bool QMXEntryEditorView::editorTextViewScrollRangeToCentrallyVisible(QMXEditorTextView&, platform::TextRange range)
{
    scrollRangeToCentrallyVisible(range, true);
    return true;
}

void QMXEntryEditorView::scrollRangeToCentrallyVisible(platform::TextRange range, bool animated)
{
    QRectF rect = convertRectToTextView(boundingRectForCharacterRange(range));
    // At the end of the text a single line at the bottom of the found rect stands for the caret: a
    // bottom of 900 and a line height of 18 give 882 to 900. Its x and width don't matter, since
    // the scroll uses heights alone.
    if (range.location >= m_textStorage->length()) {
        const double lineHeight = m_layoutManager->defaultLineHeightForFont(font());
        rect = QRectF(0, rect.bottom() - lineHeight, 1, lineHeight);
    }
    scrollContentOrigin(constrainedContentOriginForEditingAtContentRect(rect), animated);
}

void QMXEntryEditorView::ensureCursorIsVisible()
{
    m_textView->centerSelectionInVisibleArea();
}

// Queued, so the view is looked up only when control is back in the event loop, and views placed
// until then can be found. The attachment is held by plain pointer and has to live until that call
// runs.
void QMXEntryEditorView::scrollToAttachment(QMAttachment* attachment)
{
    QPointer<QMXEntryEditorView> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, attachment] {
            if (!self)
                return;
            if (QWidget* view = self->findViewForAttachment(attachment))
                self->scrollToViewForAttachment(view, attachment);
        },
        Qt::QueuedConnection);
}

QWidget* QMXEntryEditorView::findViewForAttachment(QMAttachment* attachment) const
{
    if (!attachment)
        return nullptr;
    const QUrl momentURL = attachment->momentURL();
    if (!momentURL.isValid())
        return nullptr;
    // A handler needn't be a widget, hence the dynamic cast. No handler, or one that isn't a
    // widget, gives null.
    return dynamic_cast<QWidget*>(m_layoutManager->embeddedContentHandler(momentURL).get());
}

void QMXEntryEditorView::scrollToViewForAttachment(QWidget* view, QMAttachment* attachment)
{
    // Handler frames are in the text view's coordinates.
    const QRectF frame = m_textView->documentFrameOfSubview(view);
    QRectF rect = frame.isNull() ? QRectF(view->geometry()) : frame;
    // In a gallery the photo's own tile, not the gallery's top: a photo far
    // down a long gallery comes into view.
    if (auto* group = qobject_cast<QMXVisualMediaGroupView*>(view)) {
        // The tile's frame is relative to the gallery, so it is shifted by the gallery's corner: a
        // tile at y 900 in a gallery at y 300 is scrolled to at 1200. An empty tile leaves the
        // gallery's own rect in use.
        const QRectF tile = group->frameOf(attachment);
        if (!tile.isEmpty())
            rect = tile.translated(rect.topLeft());
    }
    scrollContentOrigin(rect.topLeft(), true);
}

// updateGeometry() tells the parent's layout to ask sizeHint() again. Without it the new height
// would wait for some other change.
void QMXEntryEditorView::setPreferredHeight(std::optional<double> height)
{
    m_preferredHeight = height;
    updateGeometry();
}

QSize QMXEntryEditorView::sizeHint() const
{
    QSize hint = QWidget::sizeHint();
    // Rounded to the nearest whole point and held at 0 or more: 199.6 gives 200. With no preferred
    // height the hint of QWidget stands.
    if (m_preferredHeight)
        hint.setHeight(std::max(0, int(std::lround(*m_preferredHeight))));
    return hint;
}

// The point is the top of the content to show below the top inset, so the inset comes off to give
// the scroll offset: 250 with an inset of 50 scrolls to 200. The x is dropped.
void QMXEntryEditorView::scrollContentOrigin(QPointF point, bool animated)
{
    m_pointToExtendAnimationTo = QPointF(0, point.y() - m_textView->contentInsets().top());
    // A running animation isn't restarted. Its next frame already aims at the new target, and the
    // flag makes it run once more when its time is up. The animated argument has no effect in this
    // case.
    if (m_currentlyAnimating) {
        m_extendAnimation = true;
        return;
    }
    m_animationDuration = animated ? editorScrollAnimationSeconds : 0;
    runScrollAnimation();
}

void QMXEntryEditorView::runScrollAnimation()
{
    m_currentlyAnimating = true;
    m_extendAnimation = false;
    if (m_animationDuration <= 0) {
        m_textView->scrollToPoint(m_pointToExtendAnimationTo);
        m_currentlyAnimating = false;
        return;
    }
    // The start is read from the actual offset on each run, so a follow-up run continues from
    // where the last one stopped.
    m_animationStart = m_textView->contentOffset();
    m_animationStartTime = m_clock->now();
    m_animationTimer = m_clock->schedule(editorScrollFrameInterval, this, [this] { animationFrame(); });
}

void QMXEntryEditorView::animationFrame()
{
    // Progress follows the clock, not the number of frames, so a late frame takes a longer step.
    // Halfway through, a scroll from 100 to 300 stands at 200.
    const double elapsed = std::chrono::duration<double>(m_clock->now() - m_animationStartTime).count();
    const double t = std::min(1.0, elapsed / m_animationDuration);
    m_textView->scrollToPoint(m_animationStart + (m_pointToExtendAnimationTo - m_animationStart) * t);
    // The timer that is firing now stays alive until the next frame.
    m_retiredAnimationTimer = std::move(m_animationTimer);
    // Each frame books the next until t reaches 1, and as t is capped there, the last step lands
    // exactly on the target.
    if (t < 1) {
        m_animationTimer = m_clock->schedule(editorScrollFrameInterval, this, [this] { animationFrame(); });
        return;
    }
    // The completion: once more to a target that came meanwhile.
    if (m_extendAnimation)
        runScrollAnimation();
    else
        m_currentlyAnimating = false;
}
