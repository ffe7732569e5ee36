// Page breaks inside an entry: where the page ends in entry-view
// coordinates, which line or object lies there (list items kept with their
// parent or child, objects moved whole unless taller than 95 % of a page,
// media groups broken between rows or an item shrunk), drawing one slice,
// and measuring the laid-out entry.

#include "core/entities/Editor/Content/QMEditorContentAnalyzer.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/services/PDFContext/QMHeadlessEmbeddedContentHandler.h"
#include "core/services/PDFContext/QMPDFContext.h"
#include "core/services/PDFContext/QMPDFDebugText.h"
#include "core/services/PDFContext/QMPDFLaidOutText.h"
#include "core/entities/TextLayout/QMRichLayoutManager.h"

#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace {

// Share of the usable page height. With 700 usable, an object 600 high that crosses the page end
// is returned whole, while one of 680 is over the limit of 665 and gets cut.
constexpr double objectMovesWholeBelow = 0.95;
// Share of the usable page height that must be free below the previous media item before the next
// is shrunk into it; less would make the item too small to be worth it.
constexpr double shrinkWhenSpaceAbove = 0.25;

// The line fragment of the character at `location`.
QRectF lineFragmentOfCharacter(QMLayoutManager& layoutManager, qsizetype location)
{
    // Line fragments are looked up by glyph, and glyph indexes need not equal character indexes.
    const platform::TextRange glyphs = layoutManager.glyphRangeForCharacterRange(platform::TextRange(location, 1));
    return layoutManager.lineFragmentRectForGlyphAtIndex(glyphs.location);
}

void strokeSliceDebugFrame(QPainter& painter, const QRectF& rect)
{
    const QList<QColor> colors = QMJournal::colorOptions();
    painter.save();
    // A random colour per slice makes neighbouring slices easy to tell apart.
    if (!colors.isEmpty())
        painter.setPen(QPen(colors.at(int(QRandomGenerator::global()->bounded(qsizetype(colors.size())))), 0.5));
    painter.drawRect(rect);
    painter.restore();
}

} // namespace

double QMPDFContext::pageMaxViewY() const
{
    // viewY is the view position that falls on realPageY, so the free height below it is added.
    // With viewY 300, realPageY 500 and a text bottom of 50, the page ends at 750 in the view.
    return m_state.viewY + m_state.realPageY.value_or(0) - textAreaBottom();
}

QRectF QMPDFContext::contentRectForLineOrObject(double atY, bool useCurrentViewY, bool allowResize)
{
    // One unit further down puts the probe inside the line that starts at viewY instead of on its
    // edge.
    const double y = useCurrentViewY ? m_state.viewY + 1 : atY;
    debugLog(QStringLiteral("contentRectForLineOrObject atY(%1)").arg(y));
    const int indent = m_state.currentLogIndentLevel;
    m_state.currentLogIndentLevel += 1;
    // Sets the saved indent back instead of subtracting, because the exits lie at different
    // depths.
    const auto done = [&](const QRectF& rect) {
        m_state.currentLogIndentLevel = indent;
        return rect;
    };

    QMRichLayoutManager& layoutManager = view().layoutManager();
    QMEditorContentAnalyzer& analyzer = view().textStorage().analyzer();
    const QMLayoutManager::LineRectAndRange line = layoutManager.lineRectAndRange(QPointF(10, y));
    QRectF lineRect = line.lineRect;
    const platform::TextRange range = line.lineCharRage;
    if (range.location == 0 && range.length == 0) {
        const auto first = layoutManager.fullBoundingRect(platform::TextRange(0, 1), false);
        debugLog(QStringLiteral("ContentRect|FirstChar - Line Rect %1 - %2")
                     .arg(QMPDFDebugText::rect(first ? first->rect : QRectF()),
                         QMPDFDebugText::range(platform::TextRange(0, 1))));
    }
    // No line at this height: the caller gets a null rectangle.
    if (range.location == platform::TextRange::NotFound) {
        debugLog(QStringLiteral("ContentRect|charRange.location == NSNotFound [returning %1]")
                     .arg(QMPDFDebugText::rect(QRectF())));
        return done(QRectF());
    }

    if (const auto style = analyzer.lineStyleAtLocation(range.location); style && style->isListItem()) {
        const qsizetype next = range.location + range.length;
        const auto nextStyle = analyzer.lineStyleAtLocation(next);
        // The character just before the line belongs to the previous one; at location 0 there is
        // none to ask for.
        const auto previousStyle = range.location > 0 ? analyzer.lineStyleAtLocation(range.location - 1) : nullptr;
        // A parent is joined with the line of its first child, so a page break cannot part them.
        // An item without a deeper one after it is joined with the line before if that is less
        // indented. At most one neighbour is added.
        if (nextStyle && nextStyle->isListItem() && nextStyle->indentLevel() > style->indentLevel())
            lineRect = lineRect.united(lineFragmentOfCharacter(layoutManager, next));
        else if (previousStyle && previousStyle->isListItem() && previousStyle->indentLevel() < style->indentLevel())
            lineRect = lineRect.united(lineFragmentOfCharacter(layoutManager, range.location - 1));
    }

    debugLog(QStringLiteral("ContentRect|Text - Page %1 - %2 - %3")
                 .arg(m_state.pageNum)
                 .arg(QMPDFDebugText::rect(lineRect), QMPDFDebugText::range(range)));
    m_state.currentLogIndentLevel += 1;

    const auto content = analyzer.embeddedContentAtLocation(range.location);
    if (!content) {
        debugLog(QStringLiteral("ContentRect|Text - rect %1").arg(QMPDFDebugText::rect(lineRect)));
        return done(lineRect);
    }
    const auto& handlers = layoutManager.activeMomentHandlers();
    // An object without an active handler skips the media handling and is treated as one block
    // below.
    if (const auto found = handlers.find(content->identifier()); found != handlers.end() && found->second) {
        const PageEndFullWidthContentRectResult result = pageEndFullWidthContentRect(*found->second, allowResize);
        switch (result.kind) {
        case PageEndFullWidthContentRectResult::Kind::foundRect:
            debugLog(QStringLiteral("ContentRect|Embedded - endGroupRect %1").arg(QMPDFDebugText::rect(result.rect)));
            return done(result.rect);
        case PageEndFullWidthContentRectResult::Kind::requiresRemeasurement:
            debugLog(QStringLiteral("requiresRemeasurement - re-running contentRectForLineOrObject"));
            m_state.currentLogIndentLevel = indent;
            // The shrinking changed the layout, so the line and its rectangle are looked up again
            // at the same y. Passing false for allowResize rules out a second shrink and ends the
            // recursion here.
            return contentRectForLineOrObject(y, false, false);
        case PageEndFullWidthContentRectResult::Kind::notFound:
            debugLog(QStringLiteral("pageEndFullWidthContentRect - .notFound"));
            break;
        }
    }
    const double pageMax = pageMaxViewY();
    // Crosses the page end but is short enough to move: the whole rectangle is returned, its top
    // being where the page can break.
    if (pageMax < lineRect.bottom() && lineRect.height() < objectMovesWholeBelow * usablePageHeight())
        return done(lineRect);
    QRectF cut = lineRect;
    // The cut ends half a unit above the page end. An object starting at 100 with the page end at
    // 400 gets a height of 299.5.
    cut.setHeight(pageMax - lineRect.top() - 0.5);
    debugLog(QStringLiteral("ContentRect|Embedded - Cutting-Off - currentPageMaxViewY (%1) %2")
                 .arg(pageMax)
                 .arg(QMPDFDebugText::rect(cut)));
    return done(cut);
}

QMPDFContext::PageEndFullWidthContentRectResult QMPDFContext::pageEndFullWidthContentRect(
    QMEmbeddedContentHandler& handler, bool allowResize)
{
    using Kind = PageEndFullWidthContentRectResult::Kind;
    debugLog(QStringLiteral("EmbeddedContent - pageEndFullWidthContentRect - Start"));
    QMVisualMediaCollectionViewLayout* layout = mediaCollectionViewLayout(handler);
    // Not a media group, or one not laid out yet: the default result is returned and the caller
    // goes on with its general rule for objects.
    if (!layout || !layout->layoutInfo)
        return {};
    const QRectF groupFrame = handler.frame();
    // A copy, so the sorting leaves the layout's own order alone and the frames outlive the
    // replacement of layoutInfo below.
    std::vector<std::pair<QMEmbeddedContentIndexPath, QRectF>> items = layout->layoutInfo->layoutFrames;
    // The search below needs the items from top to bottom; being stable, the sort keeps items with
    // equal tops in their given order.
    std::stable_sort(
        items.begin(), items.end(), [](const auto& a, const auto& b) { return a.second.top() < b.second.top(); });
    const double pageMax = pageMaxViewY();
    debugLog(QStringLiteral("EmbeddedContent - Group Rect %1 - pageMaxViewY %2")
                 .arg(QMPDFDebugText::rect(groupFrame))
                 .arg(pageMax));
    const int indent = m_state.currentLogIndentLevel;
    m_state.currentLogIndentLevel += 1;
    const auto done = [&](PageEndFullWidthContentRectResult result) {
        m_state.currentLogIndentLevel = indent;
        return result;
    };
    if (items.empty())
        return done({});

    // With no item before it, the first one has the space from the top of the group.
    double previousBottom = groupFrame.top();
    std::optional<QRectF> previous;
    for (size_t i = 0; i < items.size(); ++i) {
        // Item frames are relative to the group; the page end is in view coordinates.
        const QRectF r = items[i].second.translated(groupFrame.topLeft());
        debugLog(QStringLiteral("LayoutFrame - maxY %1 - rect %2").arg(r.bottom()).arg(QMPDFDebugText::rect(r)));
        // An item that just touches the page end counts as not fitting.
        if (r.bottom() < pageMax) {
            previous = r;
            continue;
        }
        if (i > 0 && previous)
            previousBottom = previous->bottom();
        const double space = pageMax - previousBottom;
        // With 700 usable the threshold is 175. If the page ends at 750 and the previous item at
        // 500, the space is 250 and the item is limited to a height of 248.
        if (allowResize && space > shrinkWhenSpaceAbove * usablePageHeight()) {
            const qsizetype item = items[i].first.item;
            const QMEditorMediaGroupLayout shrunk
                = layout->layoutInfo->layoutWithOverrides({ { item, space - 2 } }, true);
            layout->layoutInfo = shrunk;
            // The new layout has to be in place before it is invalidated and the handler updated;
            // measuring comes last, since a smaller group changes the height of the whole entry.
            layout->invalidateLayout();
            handler.updateStyle();
            measureEntryHeight();
            debugLog(QStringLiteral("Found a media item I can reduce in size to fit on end of current page - "
                                    "newOverride (%1: %2) - currentOverrides (%3)")
                         .arg(item)
                         .arg(space - 2)
                         .arg(shrunk.perItemIdentifierMaxHeightOverrides.size()));
            return done({ Kind::requiresRemeasurement, {} });
        }
        // Moves the break into the middle of the gap between rows: with the previous item ending
        // at 500 and this one starting at 510, the rectangle starts at 505. Its bottom stays, as
        // the height grows by the same amount.
        const double lift = i == 0 ? 1 : (r.top() - previousBottom) * 0.5;
        return done({ Kind::foundRect, QRectF(r.x(), r.y() - lift, r.width(), r.height() + lift) });
    }
    // Reached when the items all end before the page does. The list is not empty here, so
    // `previous` is set.
    return done({ Kind::foundRect, *previous });
}

QMPDFStatus QMPDFContext::renderEntryViewSlice(QPainter* painter, double height)
{
    const QMEdgeInsets base = baseMargins();
    const QMEdgeInsets inner = innerMarginInsets().value_or(QMEdgeInsets::zero());
    // textMargin is left out, unlike in textColumnLeft(): the slice spans the width between the
    // margins.
    const double x0 = base.left + inner.left;
    const double sliceWidth = m_style.paper.size.width() - (base.right + inner.right) - x0;
    const double translateY = m_state.realPageY.value_or(0) - height - m_state.viewY;
    const QRectF viewRect(0, m_state.viewY, sliceWidth, height);
    debugLog(QStringLiteral("Render View - height(%1) - realPageY(%2) - viewRect %3 - translateY(%4)")
                 .arg(height)
                 .arg(m_state.realPageY.value_or(0))
                 .arg(QMPDFDebugText::rect(viewRect))
                 .arg(translateY));
    // A full-bleed photo takes the place of the slice and closes the page. This comes before the
    // test of the painter, so a pass without one ends its page at the same point.
    if (drawFullBleedIfPossible(viewRect)) {
        debugLog(QStringLiteral("Rendered full-bleed photo instead of entry view, ending page."));
        return endPage(true);
    }
    QMPDFGraphicsContext* graphics = nullptr;
    if (const QMPDFStatus got = graphicsContext(&graphics); !got.ok())
        return got;
    // Without a painter the slice is not drawn, but a failing graphics context has been reported
    // by now.
    if (!painter)
        return {};
    // The band's top in the painter's coordinates (origin top left).
    const QPointF topLeft(x0, m_style.paper.size.height() - m_state.realPageY.value_or(0));
    view().drawBand(*painter, m_state.viewY, height, topLeft);
    // Gets the same rectangle and corner as the band, so the link areas lie over the text just
    // drawn.
    drawEntryLinks(*painter, viewRect, topLeft);
    if (m_state.debug)
        strokeSliceDebugFrame(*painter, QRectF(topLeft, QSizeF(sliceWidth, height)));
    return {};
}

void QMPDFContext::measureEntryHeight()
{
    debugLog(QStringLiteral("Force-Laying Out Entry..."));
    if (!m_state.entry)
        return;
    QMEntryView& entryView = view();
    QRectF frame = entryView.frame();
    // Extra height gives the text room to be laid out beyond the present frame.
    frame.setHeight(frame.height() + 10000);
    entryView.setFrame(frame);
    entryView.forceLayout();
    QMRichTextStorage& storage = entryView.textStorage();
    double height = 0;
    // Up to four measurements, the frame growing by 100000 after each that gives zero. An empty
    // entry leaves at once with height 0.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const qsizetype length = storage.length();
        if (length == 0)
            break;
        height = QMPDFLaidOutTextBottom(entryView);
        if (height > 0)
            break;
        debugLog(QStringLiteral("Got zero entryHeight(%1) with view height of (%2); I may increasing view height and "
                                "trying again.")
                     .arg(height)
                     .arg(entryView.frame().height()));
        frame = entryView.frame();
        frame.setHeight(frame.height() + 100000);
        entryView.setFrame(frame);
        entryView.forceLayout();
    }
    // Logged and not returned as an error: the height found is still stored, and an entry without
    // text is not reported.
    if (storage.length() > 0 && height <= 0) {
        const QString uuid = m_state.entry->uuid();
        QMLogError("%@",
            QStringLiteral("Most likely we have an error determining the height of an entry (%1, it's "
                           "reading at a zero-height (%2).")
                .arg(uuid.isEmpty() ? QStringLiteral("(null)") : uuid)
                .arg(height));
    }
    m_state.entryHeight = height;
    // The view is kept 20 higher than the measured text.
    m_state.viewHeight = height + 20;
    // Comes after both heights are stored, so fitting the frame to one page does not alter them.
    if (m_state.debug) {
        frame = entryView.frame();
        frame.setHeight(m_style.paper.size.height() - baseMargins().top - baseMargins().bottom);
        entryView.setFrame(frame);
        entryView.forceLayout();
    }
}
