// Full-bleed media: a slice that shows nothing but one photo and video
// group (and blank lines) is printed as that group's pictures, enlarged to
// fill the rest of the page edge to edge.

#include "core/entities/Editor/Content/QMEditorContentAnalyzer.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/services/PDFContext/QMHeadlessEmbeddedContentHandler.h"
#include "core/services/PDFContext/QMPDFContext.h"
#include "core/services/PDFContext/QMPDFDebugText.h"
#include "core/entities/TextLayout/QMRichLayoutManager.h"

#include "platform/text/TextContainer.h"

#include <QPainter>

#include <algorithm>

namespace {

// The largest rectangle of `size`'s aspect ratio inside `space`, centred.
QRectF aspectFit(const QSizeF& size, const QRectF& space)
{
    // A size without area has no aspect ratio and would divide by zero below; it becomes an empty
    // rectangle at the centre.
    if (size.width() <= 0 || size.height() <= 0)
        return QRectF(space.center(), QSizeF(0, 0));
    // The smaller factor makes both sides fit, and it may be above 1. A size of 200 x 100 in a
    // space of 400 x 400 gets min(2, 4) = 2, becomes 400 x 200 and sits 100 below the top of the
    // space.
    const double scale = std::min(space.width() / size.width(), space.height() / size.height());
    const QSizeF fitted(size.width() * scale, size.height() * scale);
    return QRectF(QPointF(space.center().x() - fitted.width() / 2, space.center().y() - fitted.height() / 2), fitted);
}

} // namespace

// Runs the tests from cheap to costly: trim the slice, find its one group, collect that group's
// pictures, and only then compute the enlarged rectangles and draw. False means that nothing was
// drawn, because a test failed, there is no painter or no picture could be loaded.
bool QMPDFContext::drawFullBleedIfPossible(const QRectF& viewRectToRender)
{
    if (!view().layoutManager().textContainer())
        return false;
    debugLog(QStringLiteral("Considering Full-Bleed"));
    m_state.currentLogIndentLevel += 1;
    const QRectF slice = fullBleedSlice(viewRectToRender);
    const std::shared_ptr<const QMTextEmbeddedContent> content = fullBleedGroup(slice);
    // `kept` can hold a value only if `content` is not null, which the dereference at the drawing
    // call relies on.
    const std::optional<LaidOutMedia> kept = content ? fullBleedItems(*content, slice) : std::nullopt;
    if (!kept) {
        // The indent level was raised above and must come down on this way out as well, or later
        // log lines stay indented.
        m_state.currentLogIndentLevel -= 1;
        return false;
    }
    const LaidOutMedia stretched = fullBleedStretched(*kept, fullBleedSpace());
    m_state.currentLogIndentLevel -= 1;
    if (stretched.empty())
        return false;
    QPainter* painter = pagePainter();
    if (!painter)
        return false;
    painter->save();
    const bool drew = drawLaidOutMedia(*painter, stretched, *content);
    painter->restore();
    return drew;
}

QRectF QMPDFContext::fullBleedSlice(const QRectF& viewRectToRender)
{
    // A line cut by the slice's top by a hair (or a tall media line by a
    // little more) does not count as shown.
    QMRichLayoutManager& layoutManager = view().layoutManager();
    // Works on a copy, which is returned unchanged unless the line at its top edge is trimmed
    // away.
    QRectF slice = viewRectToRender;
    const QMLayoutManager::LineRectAndRange top
        = layoutManager.lineRectAndRange(QPointF(slice.center().x(), slice.top()));
    // True only for a line that starts above the slice and ends inside or below it; one that
    // starts exactly at the top is shown whole. An untrimmed cut line still counts later, where
    // its text or its cut picture rules the slice out.
    if (top.lineRect.top() < slice.top() && slice.top() < top.lineRect.bottom()) {
        const double cut = top.lineRect.bottom() - slice.top();
        bool trim = cut <= 1.5;
        // A line with embedded content that is taller than 40 may be cut by up to 5. With the
        // slice's top at 100, a media line from 50 to 104 is trimmed, while a text line from 80 to
        // 104 is not, as its cut of 4 exceeds 1.5.
        if (!trim && view().textStorage().analyzer().embeddedContentAtLocation(top.lineCharRage.location)
            && top.lineRect.height() > 40)
            trim = cut <= 5;
        // Top and height change by the same amount, so the bottom edge stays in place.
        if (trim)
            slice = QRectF(slice.x(), slice.top() + cut, slice.width(), slice.height() - cut);
    }
    return slice;
}

// Goes from geometry to text: lines that overlap the slice give a glyph range, that gives a
// character range, and its characters are checked one by one. Null means either that something
// else is in the slice or that no group was found.
std::shared_ptr<const QMTextEmbeddedContent> QMPDFContext::fullBleedGroup(const QRectF& slice)
{
    QMRichLayoutManager& layoutManager = view().layoutManager();
    QMEditorContentAnalyzer& analyzer = view().textStorage().analyzer();
    // The glyphs of the lines that reach into the slice.
    qsizetype firstGlyph = -1;
    qsizetype endGlyph = 0;
    layoutManager.enumerateLineFragmentsForGlyphRange(platform::TextRange(0, layoutManager.numberOfGlyphs()),
        [&](QRectF rect, QRectF, platform::TextContainer&, platform::TextRange lineGlyphs, bool&) {
            // Strict comparisons, so a line that merely touches an edge of the slice does not
            // count.
            if (rect.bottom() > slice.top() && rect.top() < slice.bottom()) {
                if (firstGlyph < 0)
                    firstGlyph = lineGlyphs.location;
                // Overwritten by each overlapping line, so the range runs from the first such line
                // to the end of the last.
                endGlyph = lineGlyphs.location + lineGlyphs.length;
            }
        });
    // If no line overlaps, the empty range skips the loop below and the result is null.
    const platform::TextRange characters = firstGlyph < 0
        ? platform::TextRange(0, 0)
        : layoutManager.characterRangeForGlyphRange(platform::TextRange(firstGlyph, endGlyph - firstGlyph));
    // Nothing but blank lines and the one group.
    const QString text = view().textStorage().string();
    std::shared_ptr<const QMTextEmbeddedContent> content;
    for (qsizetype i = characters.location; i < characters.location + characters.length && i < text.size(); ++i) {
        const QChar c = text.at(i);
        // U+FFFC is the object replacement character, which stands in the text for an embedded
        // object. Other characters, a tab included, rule the slice out.
        if (c != QLatin1Char('\n') && c != QLatin1Char(' ') && c != QChar(0xFFFC))
            return nullptr;
        if (const auto here = analyzer.embeddedContentAtLocation(i)) {
            // Compared by identifier, so one group met at several characters is not taken for two.
            if (content && content->identifier() != here->identifier()) {
                debugLog(QStringLiteral("Disqualified: Found second photo-group"));
                return nullptr;
            }
            content = here;
        }
    }
    return content;
}

// Pairs each picture the slice shows with its frame in the view's coordinates. One unsuitable
// picture rejects the whole slice, since the enlarged group replaces everything in it. A returned
// list has at least one entry.
std::optional<QMPDFContext::LaidOutMedia> QMPDFContext::fullBleedItems(
    const QMTextEmbeddedContent& content, const QRectF& slice)
{
    const auto& handlers = view().layoutManager().activeMomentHandlers();
    const auto found = handlers.find(content.identifier());
    if (found == handlers.end() || !found->second)
        return std::nullopt;
    QMVisualMediaCollectionViewLayout* layout = mediaCollectionViewLayout(*found->second);
    if (!layout || !layout->layoutInfo)
        return std::nullopt;
    const auto disqualified = [this](const QString& message) -> std::optional<LaidOutMedia> {
        debugLog(message);
        return std::nullopt;
    };

    // Every picture the slice touches lies wholly inside it and is a photo
    // or a video.
    const QPointF groupOrigin = found->second->frame().topLeft();
    LaidOutMedia kept;
    for (const auto& [path, itemFrame] : layout->layoutInfo->layoutFrames) {
        // The layout's frames are relative to the group; adding the group's origin makes them
        // comparable with the slice.
        const QRectF frame = itemFrame.translated(groupOrigin);
        // A picture outside the slice is passed over without rejecting the group, so a group may
        // continue beyond it. For a slice from 0 to 700, a picture from 700 to 900 is skipped, one
        // from 650 to 900 is rejected below, and one ending exactly at 700 is kept.
        if (!frame.intersects(slice)) {
            debugLog(
                QStringLiteral("Skipping item for full-bleed due to viewRectToRender(%1) not intersecting image "
                               "frame (%2) for ident (%3).")
                    .arg(QMPDFDebugText::rect(slice), QMPDFDebugText::rect(frame), QMPDFDebugText::indexPath(path)));
            continue;
        }
        if (!slice.contains(frame))
            return disqualified(
                QStringLiteral("Disqualified: viewRectToRender(%1) does not contain item frame (%2) for ident "
                               "(%3).")
                    .arg(QMPDFDebugText::rect(slice), QMPDFDebugText::rect(frame), QMPDFDebugText::indexPath(path)));
        // The index must have a URL, both for the type check that follows and for loading the
        // image later.
        if (path.item >= content.embeddedURLs().size())
            return disqualified(QStringLiteral("Disqualified: urlType == nil for frame (%1) with ident (%2).")
                                    .arg(QMPDFDebugText::rect(frame), QMPDFDebugText::indexPath(path)));
        const QMEmbeddedURLType& type = content.embeddedURLs().at(path.item)->urlType();
        if (type != QMEmbeddedURLTypeImage && type != QMEmbeddedURLTypeVideo)
            return disqualified(
                QStringLiteral("Disqualified: Encountered non-image/video (url (%1) for frame (%2) with ident "
                               "(%3).")
                    .arg(type, QMPDFDebugText::rect(frame), QMPDFDebugText::indexPath(path)));
        kept.emplace_back(path, frame);
    }
    if (kept.empty())
        return disqualified(QStringLiteral("Disqualified: found no items that intersected view-frame"));
    return kept;
}

QRectF QMPDFContext::fullBleedSpace()
{
    // The space to fill, in paper coordinates with the origin at the top left.
    const double H = m_style.paper.size.height();
    const double W = m_style.paper.size.width();
    // Counts upwards from the bottom of the paper, so it is also the height still free. With H at
    // 800 and Y at 300, the space starts at 500 from the top and is 300 high.
    const double Y = m_state.realPageY.value_or(0);
    const double topMargin = baseMargins().top + innerMarginInsets().value_or(QMEdgeInsets::zero()).top;
    // If nothing has used the page below its top margin yet, the whole sheet is taken, margins
    // included. The 1 allows for rounding: with H at 800 and a top margin of 50, a Y of 749 or
    // more counts as an unused page.
    QRectF space = Y >= H - topMargin - 1 ? QRectF(0, 0, W, H) : QRectF(0, H - Y, W, Y);
    debugLog(QStringLiteral("full-bleed spaceRect (%1)").arg(QMPDFDebugText::rect(space)));
    if (m_style.useInnerMargin) {
        const double shift = m_style.paper.innerMarginShift;
        space.setWidth(space.width() - shift);
        // moveLeft() keeps the width set just before. With W at 600 and a shift of 20, an odd page
        // gets 20 to 600 and an even page 0 to 580, so the free strip changes sides.
        space.moveLeft(m_state.pageNum % 2 != 0 ? shift : 0);
    }
    return space;
}

// Enlarges the pictures as a block: their union is fitted into the space, and the gain in width
// and height is shared out among them. `kept` is taken by value because it is sorted here.
QMPDFContext::LaidOutMedia QMPDFContext::fullBleedStretched(LaidOutMedia kept, const QRectF& space)
{
    const double W = m_style.paper.size.width();
    const bool odd = m_state.pageNum % 2 != 0;
    QRectF unionRect;
    for (const auto& item : kept)
        unionRect = unionRect.isNull() ? item.second : unionRect.united(item.second);
    debugLog(QStringLiteral("Doing full-bleed with items (%1) unionItemPreNormalizedRects (%2)")
                 .arg(qsizetype(kept.size()))
                 .arg(QMPDFDebugText::rect(unionRect)));
    // Has the union's aspect ratio, so width and height change by the same factor.
    QRectF target = aspectFit(unionRect.size(), space);
    debugLog(QStringLiteral("full-bleed initial aspectRect (%1) from spaceRect %2")
                 .arg(QMPDFDebugText::rect(target), QMPDFDebugText::rect(space)));
    // Replaces the horizontal centring: the block moves to the right edge on odd pages and to the
    // left on even ones. With W at 600 and a target 400 wide, it starts at 200 or at 0. The
    // vertical position is kept.
    if (m_style.useInnerMargin)
        target.moveLeft(odd ? W - target.width() : 0);
    debugLog(QStringLiteral("full-bleed aspectRect after pagePosition check (%1)").arg(QMPDFDebugText::rect(target)));

    // Rows of pictures, each row growing by its share of the height and
    // each picture by its share of the width.
    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
        return a.second.top() != b.second.top() ? a.second.top() < b.second.top() : a.second.left() < b.second.left();
    });
    debugLog(QStringLiteral("Normalizing rects from their current origin of (%1, %2)")
                 .arg(unionRect.x())
                 .arg(unionRect.y()));
    std::vector<LaidOutMedia> rows;
    for (auto item : kept) {
        item.second.translate(-unionRect.topLeft());
        // Tops must match exactly to share a row. A new row gets its first item right away, so
        // front() is valid here and in the loop below.
        if (rows.empty() || rows.back().front().second.top() != item.second.top())
            rows.emplace_back();
        rows.back().push_back(item);
    }
    // Negative if the union is larger than the space; the pictures then shrink by the same shares.
    const double extraW = target.width() - unionRect.width();
    const double extraH = target.height() - unionRect.height();
    debugLog(QStringLiteral("Full-bleed increasing by width/height (%1 / %2").arg(extraW).arg(extraH));
    LaidOutMedia stretched;
    double dy = 0;
    for (const LaidOutMedia& row : rows) {
        // The row's leftmost picture gives its share. For a union 200 high and an extraH of 100,
        // two rows of 100 gain 50 each, and the second starts at 150 instead of 100. The check
        // avoids a division by zero.
        const double rowExtra = unionRect.height() > 0 ? row.front().second.height() / unionRect.height() * extraH : 0;
        double dx = 0;
        for (const auto& [path, frame] : row) {
            // For a union 300 wide and an extraW of 150, pictures of 100 and 200 gain 50 and 100;
            // the second then starts at 100 + 50 and ends at 450, the target's width. Gaps between
            // pictures are not enlarged.
            const double itemExtra = unionRect.width() > 0 ? frame.width() / unionRect.width() * extraW : 0;
            stretched.emplace_back(path,
                QRectF(target.x() + dx + frame.x(), target.y() + dy + frame.y(), frame.width() + itemExtra,
                    frame.height() + rowExtra));
            // Added after the picture is placed, so the gain moves the pictures to its right and
            // not the picture itself; `dy` does the same for the rows below.
            dx += itemExtra;
        }
        dy += rowExtra;
    }
    return stretched;
}
