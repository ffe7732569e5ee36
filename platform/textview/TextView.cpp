// TextView: construction, the text system it shows, switches, geometry,
// scrolling and what the layout manager tells it.

#include "platform/textview/TextView.h"
#include "platform/textview/TextViewAccessible.h"
#include "platform/textview/TextViewAccessibleEvents.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/foundation/UndoManager.h"
#include "platform/text/LayoutManager.h"
#include "platform/text/TextContainer.h"
#include "platform/text/TextStorage.h"
#include "platform/textview/FindBar.h"
#include "platform/textview/TextBoundaries.h"
#include "platform/textview/TextViewDelegate.h"
#include "platform/ui/accessibility/AccessibleFocus.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleHints>

#include <algorithm>
#include <cmath>

namespace platform {

// Builds a complete private text system: the container goes into the layout manager and that onto
// the storage before setUpView() runs, because layoutManager() and textStorage() find both through
// the container. The width of 100 is only a start; as the container tracks the view,
// updateContainerWidth() replaces it during set-up.
TextView::TextView(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    m_ownStorage = std::make_unique<TextStorage>();
    m_ownLayoutManager = std::make_unique<LayoutManager>();
    m_container = std::make_shared<TextContainer>(QSizeF(100, TextContainer::LargestSize));
    m_container->setWidthTracksTextView(true);
    m_ownLayoutManager->addTextContainer(m_container);
    m_ownStorage->addLayoutManager(m_ownLayoutManager.get());
    setUpView();
}

// m_ownStorage and m_ownLayoutManager stay null here, so code that needs them must go through
// layoutManager() and textStorage(), which work for both constructors. Whether the width follows
// the view is left as the container has it.
TextView::TextView(std::shared_ptr<TextContainer> container, QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_container(std::move(container))
{
    setUpView();
}

TextView::~TextView()
{
    // The container is shared and may outlive the view. Its back pointer is cleared only while it
    // still names this view, so a view that has taken the container over keeps it.
    if (m_container && m_container->textView() == this)
        m_container->setTextView(nullptr);
    // The subviews are the owners' (a view hosted here is not deleted with it).
    for (Subview& subview : m_subviews) {
        // A widget destroyed elsewhere has already turned its QPointer null. The others must lose
        // their parent here, or the QWidget destructor would delete them as children.
        if (subview.view)
            subview.view->setParent(nullptr);
    }
    // Storage before layout manager: the layout manager detaches from it.
    m_ownStorage.reset();
    m_ownLayoutManager.reset();
}

void TextView::setUpView()
{
    TextViewAccessible::installFactory();
    accessiblefocus::install();
    // Made before connectContainer() hooks the view up, because textStorageDidProcessEditing()
    // uses it without a null check.
    m_accessibleEvents = std::make_unique<TextViewAccessibleEvents>(*this);
    m_ownUndoManager = std::make_unique<UndoManager>();
    m_undoManager = m_ownUndoManager.get();
    m_backgroundColor = palette().color(QPalette::Base);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, true);
    setAcceptDrops(true);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The flash time covers one on and one off phase, so a tick is half of it: 1000 ms gives 500.
    // The floor of 100 keeps a flash time of 0 from making a timer that fires on every pass of the
    // event loop.
    m_caretTimer.setInterval(std::max(QGuiApplication::styleHints()->cursorFlashTime() / 2, 100));
    connect(&m_caretTimer, &QTimer::timeout, this, [this] { caretBlinkTick(); });
    m_autoScrollTimer.setInterval(50);
    connect(&m_autoScrollTimer, &QTimer::timeout, this, [this] { autoScrollTick(); });
    connectContainer();
}

void TextView::connectContainer()
{
    if (!m_container)
        return;
    m_container->setTextView(this);
    updateContainerWidth();
    scheduleGeometryUpdate();
}

void TextView::replaceTextContainer(std::shared_ptr<TextContainer> container)
{
    if (container == m_container)
        return;
    // Ends the marking while m_container still is the old one: the marked range holds offsets into
    // the old text and would mean nothing in the new one.
    unmarkText();
    if (m_container && m_container->textView() == this)
        m_container->setTextView(nullptr);
    m_container = std::move(container);
    // The counter is raised first and then copied. Undo can put m_editGeneration back to an older
    // value, so counting on from that one could repeat a value a reader has already seen.
    m_editGeneration = ++m_lastEditGeneration;
    m_typingRun.reset();
    m_spellingCache.clear();
    invalidateFindMatches();
    connectContainer();
    if (m_accessibleEvents->isTelling())
        m_accessibleEvents->startTelling();
    const qsizetype length = textStorage() ? textStorage()->length() : 0;
    // The old selection is kept as far as the new text reaches: anchor 50 and head 80 become 50
    // and 60 in a text of 60 characters, and both become 0 without a storage.
    setSelection(std::min(m_anchor, length), std::min(m_head, length), SelectionAffinity::Downstream, false, false);
}

LayoutManager* TextView::layoutManager() const
{
    return m_container ? m_container->layoutManager() : nullptr;
}

TextStorage* TextView::textStorage() const
{
    LayoutManager* manager = layoutManager();
    return manager ? manager->textStorage() : nullptr;
}

QString TextView::string() const
{
    const TextStorage* storage = textStorage();
    return storage ? storage->string() : QString();
}

void TextView::setString(const QString& string)
{
    TextStorage* storage = textStorage();
    if (!storage)
        return;
    // Taken out raw, since unmarkText() would type the preedit for good through insertText() just
    // before the whole text is replaced.
    if (hasMarkedText())
        removeMarkedTextRaw();
    breakUndoCoalescing();
    // While the depth is above zero, textStorageDidProcessEditing() returns before it moves the
    // selection. The caret is then set once, after the edit, when the storage has its new length.
    ++m_ownEditDepth;
    storage->replaceCharacters(TextRange(0, storage->length()), AttributedString(string, m_typingAttributes));
    --m_ownEditDepth;
    setSelection(string.size(), string.size(), SelectionAffinity::Downstream, false, false);
    updateGeometryNow();
}

bool TextView::sendToCommandHandler(const QString& selector, const QVariant& argument)
{
    return m_commandHandler && m_commandHandler(selector, argument);
}

// ---- Switches ----

void TextView::setEditable(bool editable)
{
    if (editable == m_editable)
        return;
    // Must come before the flag is cleared: unmarkText() types through insertText(), and a view
    // that is not editable refuses changes.
    if (!editable)
        unmarkText();
    m_editable = editable;
    if (editable)
        m_selectable = true;
    setAttribute(Qt::WA_InputMethodEnabled, editable);
    breakUndoCoalescing();
    restartCaretBlink();
    viewport()->update();
}

void TextView::setSelectable(bool selectable)
{
    if (selectable == m_selectable)
        return;
    m_selectable = selectable;
    if (!selectable) {
        setEditable(false);
        // Read after setEditable(false), which may type marked text and so move the selection. The
        // selection then collapses to its start: 5 to 9 leaves a caret at 5.
        const TextRange range = selectedRange();
        setSelection(range.location, range.location, SelectionAffinity::Downstream, false, false);
    }
    viewport()->setCursor(selectable ? Qt::IBeamCursor : Qt::ArrowCursor);
    viewport()->update();
}

void TextView::setDrawsBackground(bool draws)
{
    m_drawsBackground = draws;
    viewport()->update();
}

void TextView::setBackgroundColor(const QColor& color)
{
    m_backgroundColor = color;
    viewport()->update();
}

void TextView::setInsertionPointColor(const QColor& color)
{
    m_insertionPointColor = color;
    viewport()->update();
}

void TextView::setBaseWritingDirection(WritingDirection direction)
{
    m_baseWritingDirection = direction;
    TextAttributes attributes = typingAttributes();
    const QVariant value = attributes.value(AttributeName::paragraphStyle);
    // The existing style is copied so that its other settings survive. A missing value, or one of
    // another type, starts from a default ParagraphStyle.
    ParagraphStyle style
        = value.metaType() == QMetaType::fromType<ParagraphStyle>() ? value.value<ParagraphStyle>() : ParagraphStyle();
    style.baseWritingDirection = direction;
    attributes.insert(AttributeName::paragraphStyle, QVariant::fromValue(style));
    setTypingAttributes(attributes);
}

// ---- Geometry ----

void TextView::setTextContainerInset(QSizeF inset)
{
    if (inset == m_textContainerInset)
        return;
    m_textContainerInset = inset;
    updateContainerWidth();
    scheduleGeometryUpdate();
    viewport()->update();
}

void TextView::setContentInsets(const QMarginsF& insets)
{
    const QMarginsF vertical(0, insets.top(), 0, insets.bottom());
    if (vertical == m_contentInsets)
        return;
    // Compares with the old inset, so it has to run before m_contentInsets changes. When the top
    // inset goes from 0 to 40, a view resting at 0 moves to -40 and shows the new room; a view
    // scrolled further down is not moved to the top.
    const bool atRestAtTop = verticalScrollBar()->value() == -int(std::lround(m_contentInsets.top()));
    m_contentInsets = vertical;
    updateScrollBars();
    // Only after updateScrollBars() has widened the range: a scroll bar clamps its value, and -40
    // would be cut to the old minimum.
    if (atRestAtTop)
        verticalScrollBar()->setValue(-int(std::lround(vertical.top())));
    placeSubviews();
    viewport()->update();
}

void TextView::updateContainerWidth()
{
    if (!m_container || !m_container->widthTracksTextView())
        return;
    // The inset counts on both sides, and the floor of 1 keeps the width positive in a tiny view:
    // a wrapping width of 15 with an inset of 10 would give -5. The height is passed through
    // unchanged.
    const double width = std::max(1.0, wrappingWidth() - 2 * m_textContainerInset.width());
    m_container->setSize(QSizeF(width, m_container->size().height()));
}

double TextView::wrappingWidth() const
{
    // The text keeps the room of a vertical scroll bar that comes and goes
    // while the bar is away: were the text rewrapped when it came, a text
    // whose height follows its width (a picture drawn at the text's width)
    // could need the bar at the wider width and not at the narrower one, and
    // the bar would come and go without end.
    double width = viewport()->width();
    // With a bar 15 wide in a view 400 wide, the viewport is 400 without the bar and 385 with it,
    // and both cases answer 385. Transient bars lie over the content and take no room, so nothing
    // is subtracted for them.
    const QScrollBar* vertical = verticalScrollBar();
    if (verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded && !vertical->isVisibleTo(this)
        && !style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, vertical))
        width -= vertical->sizeHint().width();
    return width;
}

QPointF TextView::contentOffset() const
{
    // The scroll bars are where the scroll position is kept. y is negative while the room of the
    // top content inset shows.
    return QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

QSizeF TextView::documentSize()
{
    if (geometryStale())
        updateGeometryNow();
    // The cap of 1e7 is the one updateScrollBars() uses, so the size told here matches the
    // horizontal range. It keeps a practically unbounded container width within what an int scroll
    // range can hold.
    const double width = m_container && !m_container->widthTracksTextView()
        ? std::min(m_container->size().width(), 1e7) + 2 * m_textContainerInset.width()
        : double(viewport()->width());
    return QSizeF(width, std::max(m_documentHeight, double(viewport()->height())));
}

QRectF TextView::visibleRect() const
{
    return QRectF(contentOffset(), QSizeF(viewport()->size()));
}

void TextView::scrollToPoint(QPointF point)
{
    // setValue() clamps to the bar's range, so a range left over from a shorter document would cut
    // the target off.
    if (geometryStale())
        updateGeometryNow();
    horizontalScrollBar()->setValue(int(std::lround(point.x())));
    verticalScrollBar()->setValue(int(std::lround(point.y())));
}

bool TextView::scrollRectToVisible(QRectF rect)
{
    if (geometryStale())
        updateGeometryNow();
    const QRectF visible = visibleRect();
    QPointF target = visible.topLeft();
    // The far edge is tried first and the near edge second, so the near edge wins when the rect is
    // larger than the viewport. With 100 to 300 visible and a rect from 350 to 600, the bottom
    // asks for 400, then the top brings it back to 350.
    if (rect.bottom() > visible.bottom())
        target.setY(rect.bottom() - visible.height());
    if (rect.top() < target.y())
        target.setY(rect.top());
    if (rect.right() > visible.right())
        target.setX(rect.right() - visible.width());
    if (rect.left() < target.x())
        target.setX(rect.left());
    const QPointF before = contentOffset();
    // Whole pixels towards the rect, so that all of it shows.
    const auto toward = [](double to, double from) { return int(to > from ? std::ceil(to) : std::floor(to)); };
    horizontalScrollBar()->setValue(toward(target.x(), visible.x()));
    verticalScrollBar()->setValue(toward(target.y(), visible.y()));
    // Compared after the bars have clamped the values, so a target outside the range that moves
    // nothing answers false.
    return contentOffset() != before;
}

void TextView::scrollRangeToVisible(TextRange range)
{
    const TextStorage* storage = textStorage();
    if (!storage)
        return;
    const qsizetype length = storage->length();
    // Each end is clamped on its own: 90 to 120 in a text of 100 characters becomes 90 to 100, and
    // a range wholly past the end becomes a caret at the end.
    range = TextRange(std::clamp<qsizetype>(range.location, 0, length), 0)
                .united(TextRange(std::clamp<qsizetype>(range.end(), 0, length), 0));
    QRectF rect = range.isEmpty() ? insertionRectForCharacterIndex(range.location, m_affinity)
                                  : boundingRectForCharacterRange(range);
    if (rect.isNull())
        return;
    if (rect.width() < 1)
        rect.setWidth(1);
    scrollRectToVisible(rect);
}

void TextView::centerSelectionInVisibleArea()
{
    const TextRange range = selectedRange();
    const QRectF rect = range.isEmpty() ? insertionRectForCharacterIndex(range.location, m_affinity)
                                        : boundingRectForCharacterRange(range);
    if (rect.isNull())
        return;
    const QRectF visible = visibleRect();
    scrollToPoint(QPointF(contentOffset().x(), rect.center().y() - visible.height() / 2));
}

void TextView::ensureLayout()
{
    updateGeometryNow();
}

qsizetype TextView::characterIndexForPoint(QPointF point, double* fraction)
{
    LayoutManager* manager = layoutManager();
    if (fraction)
        *fraction = 0;
    if (!manager || !m_container)
        return 0;
    return manager->characterIndexForPoint(convertPointToTextContainer(point), *m_container, fraction);
}

qsizetype TextView::characterIndexForInsertionAtPoint(QPointF point, SelectionAffinity* affinity)
{
    if (affinity)
        *affinity = SelectionAffinity::Downstream;
    LayoutManager* manager = layoutManager();
    const TextStorage* storage = textStorage();
    if (!manager || !storage || !m_container)
        return 0;
    const QString& text = storage->string();
    const qsizetype length = text.size();
    // Below the text: its end; above it: its start.
    const QPointF inContainer = convertPointToTextContainer(point);
    const QRectF used = manager->usedRectForTextContainer(*m_container);
    if (inContainer.y() >= used.bottom())
        return length;
    if (inContainer.y() < 0)
        return 0;
    double fraction = 0;
    const qsizetype glyph = manager->characterIndexForPoint(inContainer, *m_container, &fraction);
    if (glyph >= length)
        return length;
    TextRange line;
    manager->lineFragmentRectForGlyphAtIndex(glyph, &line);
    // A point past the middle of a glyph belongs to the position after it: 0.6 into character 7
    // gives 8, while exactly 0.5 stays at 7.
    qsizetype index = fraction > 0.5 ? glyph + 1 : glyph;
    if (index == line.end()) {
        const QChar last = text.at(line.end() - 1);
        // Without this step, a click to the right of a line would put the caret at the start of
        // the next paragraph. In "ab\r\ncd" such a click gives index 4, which goes back to 3
        // before the line feed and then to 2 before the carriage return.
        if (textboundaries::isParagraphBreak(last)) {
            // Past a line's end: before its break ("\r\n" counts once).
            index = line.end() - 1;
            if (last == u'\n' && index > line.location && text.at(index - 1) == u'\r')
                --index;
        } else if (index < length && affinity) {
            *affinity = SelectionAffinity::Upstream; // the end of a wrapped line
        }
    }
    // The index may fall inside a cluster, such as a surrogate pair at 4 and 5. Coming from the
    // trailing half of 4, index 5 snaps to 4 and then goes on to 6, keeping the side that was
    // clicked; coming from the leading half of 5, it stays at 4.
    const qsizetype snapped = textboundaries::snapToCharacterBoundary(text, index);
    if (snapped != index && index > glyph)
        return textboundaries::nextCharacterBoundary(text, snapped);
    return snapped;
}

QRectF TextView::boundingRectForCharacterRange(TextRange range)
{
    LayoutManager* manager = layoutManager();
    if (!manager || !m_container)
        return QRectF();
    const TextRange glyphs = manager->glyphRangeForCharacterRange(range);
    // An empty range still has a place in the text, so it answers the caret's rect and not a null
    // one.
    if (glyphs.isEmpty())
        return insertionRectForCharacterIndex(glyphs.location);
    return convertRectFromTextContainer(manager->boundingRectForGlyphRange(glyphs, *m_container));
}

QRectF TextView::firstRectForCharacterRange(TextRange range, TextRange* actualRange)
{
    LayoutManager* manager = layoutManager();
    if (actualRange)
        *actualRange = range;
    if (!manager || !m_container)
        return QRectF();
    const TextRange glyphs = manager->glyphRangeForCharacterRange(range);
    if (glyphs.isEmpty()) {
        if (actualRange)
            *actualRange = glyphs;
        return insertionRectForCharacterIndex(glyphs.location);
    }
    TextRange line;
    manager->lineFragmentRectForGlyphAtIndex(glyphs.location, &line);
    // Cuts the range at the end of its first line: 5 to 30 on a line ending at 12 gives 5 to 12,
    // and the caller can ask again from there for the rest.
    const TextRange part = glyphs.intersection(line);
    if (actualRange)
        *actualRange = part;
    return convertRectFromTextContainer(manager->boundingRectForGlyphRange(part, *m_container));
}

QRectF TextView::insertionRectForCharacterIndex(qsizetype index, SelectionAffinity affinity)
{
    LayoutManager* manager = layoutManager();
    const TextStorage* storage = textStorage();
    if (!manager || !storage || !m_container)
        return QRectF();
    const QString& text = storage->string();
    const qsizetype length = text.size();
    index = std::clamp<qsizetype>(index, 0, length);
    const double width = 1;
    // The empty last line has no glyph to measure, so its rects come from the extra line fragment,
    // which is known only once the container is laid out. A text that ends in an ordinary line
    // goes on to the line-end case below.
    if (index == length) {
        manager->ensureLayoutForTextContainer(*m_container);
        if (manager->extraLineFragmentTextContainer() || length == 0) {
            const QRectF used = manager->extraLineFragmentUsedRect();
            const QRectF rect = manager->extraLineFragmentRect();
            return convertRectFromTextContainer(QRectF(used.x(), rect.y(), width, rect.height()));
        }
    }
    // An upstream caret is drawn on the line above only at a wrap: with a line starting at 12, it
    // stands after character 11. In mid-line, or after a paragraph break, the affinity changes
    // nothing. The empty text has returned above, so index - 1 is valid where this holds.
    const bool atLineEnd = index == length
        || (affinity == SelectionAffinity::Upstream && index > 0
            && !textboundaries::isParagraphBreak(text.at(index - 1)) && [&] {
                   TextRange line;
                   manager->lineFragmentRectForGlyphAtIndex(index, &line);
                   return line.location == index;
               }());
    if (atLineEnd) {
        // After the last glyph of the line above.
        const QRectF used = manager->lineFragmentUsedRectForGlyphAtIndex(index - 1);
        const QRectF glyph = manager->boundingRectForGlyphRange(TextRange(index - 1, 1), *m_container);
        return convertRectFromTextContainer(QRectF(glyph.right(), used.y(), width, used.height()));
    }
    const QRectF used = manager->lineFragmentUsedRectForGlyphAtIndex(index);
    const QRectF position = manager->boundingRectForGlyphRange(TextRange(index, 0), *m_container);
    return convertRectFromTextContainer(QRectF(position.left(), used.y(), width, used.height()));
}

void TextView::setNeedsDisplayInRect(QRectF rect)
{
    viewport()->update(rect.translated(-contentOffset()).toAlignedRect());
}

// ---- Layout and geometry updates ----

void TextView::scheduleGeometryUpdate()
{
    // The flag is set on each call, but one timer serves all the calls made before it fires. If
    // updateGeometryNow() has run in between, the timer finds nothing stale and does no work.
    m_geometryDirty = true;
    viewport()->update();
    if (m_geometryUpdateScheduled)
        return;
    m_geometryUpdateScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_geometryUpdateScheduled = false;
        if (geometryStale())
            updateGeometryNow();
    });
}

void TextView::updateGeometryNow()
{
    // Changing the scroll bars can resize the viewport and lead back here. The nested call
    // returns, and the width comparison at the end of the outer one catches what it would have
    // done.
    if (m_updatingGeometry)
        return;
    m_updatingGeometry = true;
    // The viewport may have changed width without a resize of the view
    // (a scroll bar came or went).
    updateContainerWidth();
    // Cleared after the width is set, so this pass covers an invalidation the new width causes,
    // and before layout is asked for, so a change reported later stays marked.
    m_geometryDirty = false;
    LayoutManager* manager = layoutManager();
    double height = 2 * m_textContainerInset.height();
    if (manager && m_container) {
        const QRectF used = usedRectForGeometry(*manager);
        height += used.isNull() ? 0 : used.bottom();
    }
    m_documentHeight = height;
    const int viewportWidth = viewport()->width();
    updateScrollBars();
    placeSubviews();
    m_updatingGeometry = false;
    // The second pass settles, because wrappingWidth() gives the same width with the bar and
    // without it.
    if (viewport()->width() != viewportWidth)
        updateGeometryNow(); // the scroll bar's coming or going rewrapped the text
}

QRectF TextView::usedRectForGeometry(LayoutManager& manager)
{
    if (manager.unplacedCharacterCount() > PlacedAtOnceCharacters) {
        // A page below the visible part, so that scrolling by a page finds it laid out.
        // Without layout (no width yet) nothing is placed, and no step is
        // scheduled that could not progress.
        const double shown = convertPointToTextContainer(visibleRect().bottomLeft()).y();
        // In a viewport 600 high scrolled to 1000, with no inset, text is placed through 2200. The
        // estimated height answered then keeps geometryStale() true, so later geometry questions
        // work it out again.
        if (manager.placeThroughHeight(shown + viewport()->height()) && !manager.isFullyPlaced()) {
            m_documentHeightEstimated = true;
            schedulePlacement();
            return manager.estimatedUsedRectForTextContainer(*m_container);
        }
    }
    m_documentHeightEstimated = false;
    return manager.usedRectForTextContainer(*m_container);
}

void TextView::schedulePlacement()
{
    if (m_placementScheduled)
        return;
    m_placementScheduled = true;
    QTimer::singleShot(0, this, [this] {
        // Must be cleared before updateGeometryNow(), which comes back to schedulePlacement() for
        // the next step; with the flag still set the chain would stop. Once no more than
        // PlacedAtOnceCharacters are left, usedRectForGeometry() asks for the full used rect and
        // schedules nothing.
        m_placementScheduled = false;
        LayoutManager* manager = layoutManager();
        if (!manager || !m_container)
            return;
        // Another step follows from the update while text is left.
        manager->placeFor(std::chrono::milliseconds(15));
        updateGeometryNow();
    });
}

void TextView::updateScrollBars()
{
    const int pageHeight = viewport()->height();
    QScrollBar* vertical = verticalScrollBar();
    vertical->setPageStep(std::max(pageHeight - 20, 10));
    vertical->setSingleStep(20);
    const int top = int(std::lround(m_contentInsets.top()));
    const int bottom = int(std::lround(m_contentInsets.bottom()));
    // A document of 1000 in a viewport of 300, with insets of 40 and 20, scrolls from -40 to 720.
    // For a document of 100 the end would be -180, so it is raised to -40 and the view cannot
    // scroll.
    vertical->setRange(-top, std::max(-top, int(std::ceil(m_documentHeight)) + bottom - pageHeight));
    QScrollBar* horizontal = horizontalScrollBar();
    if (m_container && !m_container->widthTracksTextView()) {
        const double width = std::min(m_container->size().width(), 1e7) + 2 * m_textContainerInset.width();
        horizontal->setPageStep(viewport()->width());
        horizontal->setRange(0, std::max(0, int(std::ceil(width)) - viewport()->width()));
    } else {
        horizontal->setRange(0, 0);
    }
}

void TextView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    layoutFindBar();
    updateContainerWidth();
    // A resize never scrolls: the offset stays unless the document got shorter.
    updateGeometryNow();
}

bool TextView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        // The viewport changes size on its own when a scroll bar comes or goes.
        updateContainerWidth();
        // Scheduled, not run at once: this resize can arrive in the middle of updateGeometryNow(),
        // where a direct call would return without doing anything.
        scheduleGeometryUpdate();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void TextView::scrollContentsBy(int dx, int dy)
{
    Q_UNUSED(dx);
    Q_UNUSED(dy);
    // Child widgets are placed again and the whole viewport is repainted, so the deltas are not
    // needed.
    placeSubviews();
    viewport()->update();
}

void TextView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    restartCaretBlink();
    viewport()->update();
}

void TextView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // A popup of our own (the completion list) does not end the editing.
    if (event->reason() != Qt::PopupFocusReason) {
        // Marked text is typed and the completion list closed before the end of editing is
        // announced, so observers see the finished text.
        if (hasMarkedText())
            unmarkText();
        if (isShowingCompletions())
            endCompletion(TextMovement::Other, false);
        breakUndoCoalescing();
        if (m_editingBegan) {
            // Cleared before anyone is told, so a handler that causes another focus change does
            // not get a second announcement.
            m_editingBegan = false;
            NotificationCenter::defaultCenter().post(TextDidEndEditingNotification, this);
            if (m_delegate)
                m_delegate->textDidEndEditing(*this);
        }
    }
    restartCaretBlink();
    viewport()->update();
}

QSize TextView::sizeHint() const
{
    return QSize(400, 300);
}

// ---- What the layout manager tells ----

void TextView::textStorageDidProcessEditing(
    LayoutManager& manager, unsigned editMask, TextRange newCharRange, qsizetype delta)
{
    // Edits that touch only the layout leave the generation alone, as the text a reader compares
    // has not changed.
    if (editMask != 0 && !manager.editsLayoutOnly())
        m_editGeneration = ++m_lastEditGeneration;
    // Readers, find matches and child widgets must follow the view's own edits and attribute
    // changes too, so this part stands before the early returns.
    m_accessibleEvents->textDidChange(editMask & EditedCharacters, newCharRange);
    invalidateFindMatches();
    moveSubviewAnchors(editMask, newCharRange, delta);
    if (!(editMask & EditedCharacters)) {
        scheduleGeometryUpdate();
        return;
    }
    if (m_ownEditDepth > 0) {
        scheduleGeometryUpdate();
        return;
    }
    // Someone else changed the characters: the selection and marked text
    // follow, and the typing run ends.
    breakUndoCoalescing();
    const qsizetype length = textStorage() ? textStorage()->length() : 0;
    // newCharRange is the range after the edit. When 3 characters at 10 are replaced by 5, it is
    // 10 to 15 with a delta of 2, so the old end was 13.
    const qsizetype oldEnd = newCharRange.end() - delta;
    // Maps a position from before the edit to one after it. In that example 8 and 10 stay, 20
    // becomes 22, and 11, whose character was replaced, goes to 15. A position exactly where text
    // is inserted stays before the new text.
    const auto follow = [&](qsizetype position) {
        if (position <= newCharRange.location)
            return std::min(position, length);
        if (position >= oldEnd)
            return std::clamp<qsizetype>(position + delta, 0, length);
        return std::min(newCharRange.end(), length);
    };
    if (hasMarkedText()) {
        const qsizetype start = follow(m_markedRange.location);
        const qsizetype end = follow(m_markedRange.end());
        // When all the marked characters were deleted, both ends meet and the marking simply ends,
        // with nothing typed.
        m_markedRange = end > start ? TextRange(start, end - start) : TextRange::notFound();
    }
    const qsizetype anchor = follow(m_anchor);
    const qsizetype head = follow(m_head);
    if (anchor != m_anchor || head != m_head)
        setSelection(anchor, head, m_affinity, false, false);
    scheduleGeometryUpdate();
}

ParagraphReading TextView::readingOfParagraph(qsizetype paragraphStart) const
{
    Q_UNUSED(paragraphStart);
    return {};
}

const TextViewReading& TextView::accessibleReading()
{
    return m_accessibleEvents->reading();
}

void TextView::layoutDidInvalidate(LayoutManager& manager)
{
    Q_UNUSED(manager);
    // Only schedules, because an invalidation can come while updateGeometryNow() is changing the
    // container's width, and many in a row then cost one update.
    scheduleGeometryUpdate();
}

} // namespace platform
