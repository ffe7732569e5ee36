// LayoutManager: glyph ranges, the geometry questions and drawing.

#include "platform/text/LayoutManager.h"

#include "platform/text/LayoutParagraph.h"
#include "platform/text/TextContainer.h"
#include "platform/text/TextStorage.h"
#include "platform/text/TextValues.h"

#include <QColor>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Cuts a range to the text [0, length] so that the methods below can index with it unchecked. A
// negative length counts as empty. With length 10, (8, 5) becomes (8, 2), (-3, 5) becomes (0, 2),
// and (12, 4) becomes the empty range (10, 0) at the end.
TextRange layoutGeometryClip(TextRange range, qsizetype length)
{
    const qsizetype start = std::clamp<qsizetype>(range.location, 0, length);
    // The end is taken from the unclipped location, so a range starting before the text loses the
    // part that hangs out instead of sliding right. The lower bound `start` keeps the resulting
    // length from going negative.
    const qsizetype stop = std::clamp<qsizetype>(range.location + std::max<qsizetype>(range.length, 0), start, length);
    return TextRange(start, stop - start);
}

// The horizontal extent of the glyphs [from, to) of `line` (absolute
// indices within the line), attachment boxes included.
std::pair<double, double> layoutGeometryExtent(
    const LayoutParagraph& paragraph, const LayoutLine& line, qsizetype from, qsizetype to)
{
    // QTextLine counts positions from the start of the paragraph's own layout, while glyph ranges
    // count from the start of the text. Hence the subtractions of paragraph.start below.
    const QTextLine textLine = paragraph.layout->lineAt(line.textLine);
    const qsizetype contentEnd = paragraph.end() - paragraph.breakLength;
    const double x0 = textLine.cursorToX(int(from - paragraph.start));
    // The paragraph break adds no width: an end beyond the content is measured at the content's
    // end. For "abc\n" starting at 10, end() is 14 and contentEnd 13, so a range ending at 14 is
    // measured at position 3.
    const double x1 = textLine.cursorToX(int(std::min(to, contentEnd) - paragraph.start));
    // In right-to-left text x falls as the index rises, so the two cursor positions are sorted
    // before use.
    double left = std::min(x0, x1);
    double right = std::max(x0, x1);
    for (const LayoutAttachmentBox& box : paragraph.attachments) {
        // Half-open like the range itself, so an empty range (from == to) takes in no box and
        // comes back with left equal to right.
        if (box.charIndex >= from && box.charIndex < to) {
            left = std::min(left, box.box.left());
            right = std::max(right, box.box.right());
        }
    }
    return { left, right };
}

} // namespace

// ---- Glyphs ----

qsizetype LayoutManager::numberOfGlyphs() const
{
    // Without a storage the count is 0, which makes isValidGlyphIndex() refuse every index and
    // layoutGeometryClip() return empty ranges. That is how most questions below cope with a
    // detached manager.
    return m_textStorage ? m_textStorage->length() : 0;
}

// Glyph and character indices are the same numbers, so the conversion is only a clip to the text,
// and it needs no layout.
TextRange LayoutManager::glyphRangeForCharacterRange(TextRange charRange, TextRange* actualCharRange) const
{
    const TextRange clipped = layoutGeometryClip(charRange, numberOfGlyphs());
    if (actualCharRange)
        *actualCharRange = clipped;
    return clipped;
}

TextRange LayoutManager::characterRangeForGlyphRange(TextRange glyphRange, TextRange* actualGlyphRange) const
{
    const TextRange clipped = layoutGeometryClip(glyphRange, numberOfGlyphs());
    if (actualGlyphRange)
        *actualGlyphRange = clipped;
    return clipped;
}

// The common entry of the questions about one glyph: it finds the paragraph, places everything
// through it, then searches its lines. The outputs count only when it returns true, since
// paragraphIndex may already be written on a failure. The index just past the last glyph is
// refused too.
bool LayoutManager::locateGlyph(qsizetype glyphIndex, size_t& paragraphIndex, size_t& lineIndex)
{
    if (!isValidGlyphIndex(glyphIndex) || m_paragraphs.empty())
        return false;
    paragraphIndex = paragraphIndexForCharacter(glyphIndex);
    // This must come before the lines are read, because the lines and top of a paragraph not yet
    // placed cannot be relied on.
    if (!ensurePlacedThrough(paragraphIndex))
        return false;
    const auto& lines = m_paragraphs[paragraphIndex]->lines;
    // Finds the first line starting after the glyph; the one before it holds the glyph. With lines
    // starting at 0, 12 and 25, glyph 12 gives the line at 25, so lineIndex becomes 1. This relies
    // on the lines being in ascending order, and on glyphRange counting from the start of the
    // text.
    const auto after = std::upper_bound(lines.begin(), lines.end(), glyphIndex,
        [](qsizetype index, const LayoutLine& line) { return index < line.glyphRange.location; });
    // Reached when the paragraph has no lines or the glyph precedes its first one; stepping back
    // from begin() would leave the vector.
    if (after == lines.begin())
        return false;
    lineIndex = size_t(after - lines.begin() - 1);
    return true;
}

// ---- Geometry ----

TextContainer* LayoutManager::textContainerForGlyphAtIndex(qsizetype glyphIndex, TextRange* effectiveGlyphRange)
{
    size_t paragraph = 0;
    size_t line = 0;
    if (!locateGlyph(glyphIndex, paragraph, line)) {
        // The range is written on failure as well, so a caller does not go on with a leftover
        // value.
        if (effectiveGlyphRange)
            *effectiveGlyphRange = TextRange(0, 0);
        return nullptr;
    }
    if (effectiveGlyphRange)
        *effectiveGlyphRange = TextRange(0, numberOfGlyphs());
    return m_textContainers.front().get();
}

TextRange LayoutManager::glyphRangeForTextContainer(const TextContainer& container)
{
    // The container is recognised by its address, not by its size or content. SIZE_MAX asks for
    // the whole text, so the first call on a long text pays for laying out all of it.
    if (m_textContainers.empty() || m_textContainers.front().get() != &container || !ensurePlacedThrough(SIZE_MAX))
        return TextRange(0, 0);
    return TextRange(0, numberOfGlyphs());
}

QRectF LayoutManager::lineFragmentRectForGlyphAtIndex(qsizetype glyphIndex, TextRange* effectiveGlyphRange)
{
    size_t paragraph = 0;
    size_t line = 0;
    if (!locateGlyph(glyphIndex, paragraph, line)) {
        if (effectiveGlyphRange)
            *effectiveGlyphRange = TextRange(0, 0);
        return QRectF();
    }
    const LayoutParagraph& p = *m_paragraphs[paragraph];
    if (effectiveGlyphRange)
        *effectiveGlyphRange = p.lines[line].glyphRange;
    // Line rects are stored with y relative to their paragraph, and p.top brings them into
    // container coordinates. This is what lets a paragraph move by changing its top alone; x needs
    // no shift.
    return p.lines[line].rect.translated(0, p.top);
}

QRectF LayoutManager::lineFragmentUsedRectForGlyphAtIndex(qsizetype glyphIndex, TextRange* effectiveGlyphRange)
{
    size_t paragraph = 0;
    size_t line = 0;
    if (!locateGlyph(glyphIndex, paragraph, line)) {
        if (effectiveGlyphRange)
            *effectiveGlyphRange = TextRange(0, 0);
        return QRectF();
    }
    const LayoutParagraph& p = *m_paragraphs[paragraph];
    if (effectiveGlyphRange)
        *effectiveGlyphRange = p.lines[line].glyphRange;
    return p.lines[line].usedRect.translated(0, p.top);
}

// Adding this point to the origin of lineFragmentRectForGlyphAtIndex() gives the glyph's baseline
// point in the container. A failed lookup gives (0, 0), which is also a possible real answer.
QPointF LayoutManager::locationForGlyphAtIndex(qsizetype glyphIndex)
{
    size_t paragraph = 0;
    size_t line = 0;
    if (!locateGlyph(glyphIndex, paragraph, line))
        return QPointF();
    const LayoutParagraph& p = *m_paragraphs[paragraph];
    const LayoutLine& l = p.lines[line];
    const qsizetype contentEnd = p.end() - p.breakLength;
    // A glyph of the paragraph break is placed where the content ends, as the min() stops there:
    // in "abc\n" the break stands just after the c.
    const double x = p.layout->lineAt(l.textLine).cursorToX(int(std::min(glyphIndex, contentEnd) - p.start));
    return QPointF(x - l.rect.x(), l.baselineOffset);
}

QSizeF LayoutManager::attachmentSizeForGlyphAtIndex(qsizetype glyphIndex)
{
    size_t paragraph = 0;
    size_t line = 0;
    if (locateGlyph(glyphIndex, paragraph, line)) {
        for (const LayoutAttachmentBox& box : m_paragraphs[paragraph]->attachments) {
            if (box.charIndex == glyphIndex)
                return box.box.size();
        }
    }
    // Also the answer when the glyph could not be located, so a negative size does not prove that
    // the glyph is ordinary text.
    return QSizeF(-1, -1);
}

QRectF LayoutManager::attachmentRectForGlyphAtIndex(qsizetype glyphIndex)
{
    size_t paragraph = 0;
    size_t line = 0;
    if (!locateGlyph(glyphIndex, paragraph, line))
        return QRectF();
    const LayoutParagraph& p = *m_paragraphs[paragraph];
    for (const LayoutAttachmentBox& box : p.attachments) {
        // Boxes are kept relative to the paragraph in y, like the line rects, so the size can be
        // returned as it is but the position needs p.top.
        if (box.charIndex == glyphIndex)
            return box.box.translated(0, p.top);
    }
    return QRectF();
}

// Works in three steps: place paragraphs down to the rect's bottom, find the first and last
// paragraph touched by binary search, then find the first and last line within those two. A rect
// edge that falls in the space below a line counts as touching that line.
TextRange LayoutManager::glyphRangeForBoundingRect(QRectF rect, const TextContainer& container)
{
    const qsizetype length = numberOfGlyphs();
    // Placing paragraph 0 here guarantees m_placedCount is at least 1, which the m_placedCount - 1
    // in the loop and the std::prev(placedEnd) after it depend on.
    if (m_textContainers.empty() || m_textContainers.front().get() != &container || m_paragraphs.empty()
        || !ensurePlacedThrough(0))
        return TextRange(length, 0);
    // Placement is contiguous: place one paragraph after another until the
    // rect's bottom is covered, so nothing below it is laid out.
    while (m_placedCount < m_paragraphs.size()) {
        const LayoutParagraph& last = *m_paragraphs[m_placedCount - 1];
        if (last.top + last.height >= rect.bottom())
            break;
        // The count is also the index of the next unplaced paragraph, so this places one more.
        // With paragraphs 20 high and a rect bottom at 50, the loop ends once the third, reaching
        // 60, is placed.
        ensurePlacedThrough(m_placedCount);
    }
    // The searches stop here because the tops of later paragraphs are not settled yet, and a
    // binary search needs them ascending.
    const auto placedEnd = m_paragraphs.begin() + qsizetype(m_placedCount);
    const LayoutParagraph& lastPlaced = **std::prev(placedEnd);
    if (rect.top() >= lastPlaced.top + lastPlaced.height || rect.bottom() < 0)
        return TextRange(length, 0);
    // The last paragraph with top <= y, or the first one when y lies above them all. With tops 0,
    // 20 and 40, y = 20 gives the second.
    const auto paragraphAt = [&](double y) {
        const auto after = std::upper_bound(m_paragraphs.begin(), placedEnd, y,
            [](double value, const std::unique_ptr<LayoutParagraph>& paragraph) { return value < paragraph->top; });
        return after == m_paragraphs.begin() ? m_paragraphs.begin() : std::prev(after);
    };
    const auto lineAt = [](const LayoutParagraph& p, double y) {
        const auto after = std::upper_bound(p.lines.begin(), p.lines.end(), y - p.top,
            [](double value, const LayoutLine& line) { return value < line.rect.y(); });
        return after == p.lines.begin() ? p.lines.begin() : std::prev(after);
    };
    // A line starting at the rect's bottom edge lies outside it (unless the
    // rect is a mere line, of no height).
    const auto paragraphAbove = [&](double y) {
        // Differs from paragraphAt() only when y equals a top: with tops 0, 20 and 40, y = 40
        // gives the second paragraph here and the third there.
        const auto atOrBelow = std::lower_bound(m_paragraphs.begin(), placedEnd, y,
            [](const std::unique_ptr<LayoutParagraph>& paragraph, double value) { return paragraph->top < value; });
        return atOrBelow == m_paragraphs.begin() ? m_paragraphs.begin() : std::prev(atOrBelow);
    };
    const auto lineAbove = [](const LayoutParagraph& p, double y) {
        const auto atOrBelow = std::lower_bound(p.lines.begin(), p.lines.end(), y - p.top,
            [](const LayoutLine& line, double value) { return line.rect.y() < value; });
        return atOrBelow == p.lines.begin() ? p.lines.begin() : std::prev(atOrBelow);
    };
    // A rect of negative height is treated as having no height at its top edge, so the search for
    // the end cannot start above the one for the beginning.
    const double bottom = std::max(rect.top(), rect.bottom());
    const LayoutParagraph& first = **paragraphAt(rect.top());
    const LayoutParagraph& last = bottom > rect.top() ? **paragraphAbove(bottom) : first;
    // With no line to narrow the answer down, whole paragraphs are returned.
    if (first.lines.empty() || last.lines.empty())
        return TextRange(first.start, last.end() - first.start);
    const qsizetype start = lineAt(first, rect.top())->glyphRange.location;
    const qsizetype stop = (bottom > rect.top() ? lineAbove(last, bottom) : lineAt(last, bottom))->glyphRange.end();
    return TextRange(start, std::max<qsizetype>(stop - start, 0));
}

// Unites one piece per line: the horizontal extent of the range's glyphs on that line, at the full
// height of the line fragment. The union also covers any gap between the lines.
QRectF LayoutManager::boundingRectForGlyphRange(TextRange glyphRange, const TextContainer& container)
{
    if (m_textContainers.empty() || m_textContainers.front().get() != &container)
        return QRectF();
    const TextRange range = layoutGeometryClip(glyphRange, numberOfGlyphs());
    if (range.isEmpty()) {
        // Where the glyph at the range's start would stand.
        size_t paragraph = 0;
        size_t line = 0;
        // An empty range at the very end of the text has no glyph to stand at, so it gives the
        // null rect.
        if (!locateGlyph(range.location, paragraph, line))
            return QRectF();
        const LayoutParagraph& p = *m_paragraphs[paragraph];
        const LayoutLine& l = p.lines[line];
        const auto [left, right] = layoutGeometryExtent(p, l, range.location, range.location);
        Q_UNUSED(right);
        // A rect of no width but the line's full height. Callers cannot use QRectF::isEmpty() to
        // tell it from the null rect, as both count as empty; isNull() does tell them apart.
        return QRectF(left, p.top + l.rect.y(), 0, l.rect.height());
    }
    QRectF result;
    bool any = false;
    enumerateLineFragmentsForGlyphRange(range, [&](QRectF rect, QRectF, TextContainer&, TextRange lineRange, bool&) {
        const size_t paragraphIndex = paragraphIndexForCharacter(lineRange.location);
        const LayoutParagraph& p = *m_paragraphs[paragraphIndex];
        // The walk hands out rects and ranges but not the LayoutLine that layoutGeometryExtent()
        // needs, so the line is found again by its start. The search succeeds because lineRange
        // was taken from one of these lines.
        const auto found = std::find_if(p.lines.begin(), p.lines.end(),
            [&](const LayoutLine& line) { return line.glyphRange.location == lineRange.location; });
        const TextRange part = range.intersection(lineRange);
        const auto [left, right] = layoutGeometryExtent(p, *found, part.location, part.end());
        const QRectF piece(left, rect.y(), right - left, rect.height());
        result = any ? result.united(piece) : piece;
        any = true;
    });
    return result;
}

qsizetype LayoutManager::glyphIndexForPoint(QPointF point, const TextContainer& container, double* fraction)
{
    if (fraction)
        *fraction = 0;
    // Placement is contiguous: what lies below the point stays unplaced.
    if (m_textContainers.empty() || m_textContainers.front().get() != &container || !placeThroughHeight(point.y())
        || m_paragraphs.empty())
        return 0;
    // The extra line's rect holds only once the whole text is placed, so isFullyPlaced() is asked
    // first. Its top has no lower limit here: a point far below the text also lands on the empty
    // last line.
    if (isFullyPlaced() && m_extraLineFragmentContainer && point.y() >= m_extraLineFragmentRect.top())
        return numberOfGlyphs();
    // The last placed paragraph starting at or above the point, then its line.
    const auto placedEnd = m_paragraphs.begin() + qsizetype(m_placedCount);
    // Picks the last paragraph starting at or above the point. A point above the text falls to the
    // first paragraph, and one in the space between two paragraphs to the upper one.
    const auto paragraphAfter = std::upper_bound(m_paragraphs.begin(), placedEnd, point.y(),
        [](double y, const std::unique_ptr<LayoutParagraph>& paragraph) { return y < paragraph->top; });
    const LayoutParagraph& p
        = **(paragraphAfter == m_paragraphs.begin() ? m_paragraphs.begin() : std::prev(paragraphAfter));
    const double localY = point.y() - p.top;
    const auto lineAfter = std::upper_bound(
        p.lines.begin(), p.lines.end(), localY, [](double y, const LayoutLine& line) { return y < line.rect.y(); });
    const LayoutLine& line = *(lineAfter == p.lines.begin() ? p.lines.begin() : std::prev(lineAfter));
    const QTextLine textLine = p.layout->lineAt(line.textLine);

    const qsizetype lastGlyph = line.glyphRange.end() - 1;
    // CursorOnCharacter gives the character under x; the default mode would give the nearest gap
    // between two characters, often one index further.
    qsizetype glyph = p.start + textLine.xToCursor(point.x(), QTextLine::CursorOnCharacter);
    // An x beyond the line's end can yield the position after its last character, which on a
    // wrapped line belongs to the next line. For a line of glyphs [10, 20) a result of 20 becomes
    // 19.
    glyph = std::clamp(glyph, line.glyphRange.location, lastGlyph);
    if (fraction) {
        const auto [left, right] = layoutGeometryExtent(p, line, glyph, glyph + 1);
        // Guards the division: a paragraph break has no width, so the point's side of it decides
        // between 0 and 1. For a glyph from 30 to 40, x = 33 gives 0.3.
        if (right > left)
            *fraction = std::clamp((point.x() - left) / (right - left), 0.0, 1.0);
        else
            *fraction = point.x() > left ? 1.0 : 0.0;
    }
    return glyph;
}

void LayoutManager::enumerateLineFragmentsForGlyphRange(
    TextRange glyphRange, const std::function<void(QRectF, QRectF, TextContainer&, TextRange, bool&)>& block)
{
    const TextRange range = layoutGeometryClip(glyphRange, numberOfGlyphs());
    if (range.isEmpty() || m_paragraphs.empty())
        return;
    const size_t first = paragraphIndexForCharacter(range.location);
    // The range's end is exclusive and may be the start of the next paragraph, so the last glyph
    // is looked up instead. The empty check above keeps end() - 1 from falling before the start.
    const size_t last = paragraphIndexForCharacter(range.end() - 1);
    // Everything through the last paragraph is placed before the first call of the block, so
    // stopping early saves calls but no layout. If layout is impossible the block is not called at
    // all.
    if (!ensurePlacedThrough(last))
        return;
    TextContainer& container = *m_textContainers.front();
    bool stop = false;
    for (size_t i = first; i <= last && !stop; ++i) {
        const LayoutParagraph& p = *m_paragraphs[i];
        for (const LayoutLine& line : p.lines) {
            if (!line.glyphRange.intersects(range))
                continue;
            // The block runs while the paragraph and its line are held by reference, so it must
            // not edit the text or invalidate the layout. Asking for geometry of this range is
            // fine, as it is placed already. It receives the line's full glyph range, which can
            // reach beyond the range asked for.
            block(line.rect.translated(0, p.top), line.usedRect.translated(0, p.top), container, line.glyphRange, stop);
            if (stop)
                break;
        }
    }
}

QRectF LayoutManager::usedRectForTextContainer(const TextContainer& container)
{
    // The whole text must be placed first: the sum below covers placed paragraphs only, and the
    // extra line is known only after the last of them.
    if (m_textContainers.empty() || m_textContainers.front().get() != &container || !ensurePlacedThrough(SIZE_MAX))
        return QRectF();
    std::optional<QRectF> result = usedRectOfPlacedParagraphs();
    if (m_extraLineFragmentContainer)
        result = result ? result->united(m_extraLineFragmentUsedRect) : m_extraLineFragmentUsedRect;
    return result.value_or(QRectF());
}

// Keeps a running union per paragraph rather than one total, since a union cannot be undone: after
// entries are dropped from the end, the sum goes on from the last one left. m_usedRectThrough must
// not outlast the placement it was built from.
std::optional<QRectF> LayoutManager::usedRectOfPlacedParagraphs()
{
    const auto united = [](const std::optional<QRectF>& sum, QRectF rect) { return sum ? sum->united(rect) : rect; };
    // Those placed before were summed already.
    for (size_t i = m_usedRectThrough.size(); i < m_placedCount; ++i) {
        const LayoutParagraph& paragraph = *m_paragraphs[i];
        // Starting from the previous entry also covers a paragraph without lines, which simply
        // repeats the sum so far and keeps entries and paragraph indices in step.
        std::optional<QRectF> sum = i > 0 ? m_usedRectThrough[i - 1] : std::nullopt;
        for (const LayoutLine& line : paragraph.lines)
            sum = united(sum, line.usedRect.translated(0, paragraph.top));
        m_usedRectThrough.push_back(sum);
        ++m_usedRectParagraphCount;
    }
    return m_usedRectThrough.empty() ? std::nullopt : m_usedRectThrough.back();
}

// ---- Drawing ----

void LayoutManager::drawBackgroundForGlyphRange(QPainter& painter, TextRange glyphRange, QPointF origin)
{
    if (!m_textStorage)
        return;
    const TextRange range = layoutGeometryClip(glyphRange, numberOfGlyphs());
    m_textStorage->enumerateAttribute(AttributeName::backgroundColor, range, EnumerationOptions::Forward,
        [&](const QVariant& value, TextRange run, bool&) {
            // Runs without the attribute, or with a value of another type, are left unpainted.
            if (value.metaType() != QMetaType::fromType<QColor>())
                return;
            const QColor color = value.value<QColor>();
            // A run can span several lines, so it is cut per line and each piece is filled at the
            // full height of its line fragment, not just the height of its letters.
            enumerateLineFragmentsForGlyphRange(
                run, [&](QRectF rect, QRectF, TextContainer&, TextRange lineRange, bool&) {
                    const LayoutParagraph& p = *m_paragraphs[paragraphIndexForCharacter(lineRange.location)];
                    const auto found = std::find_if(p.lines.begin(), p.lines.end(),
                        [&](const LayoutLine& line) { return line.glyphRange.location == lineRange.location; });
                    const TextRange part = run.intersection(lineRange);
                    const auto [left, right] = layoutGeometryExtent(p, *found, part.location, part.end());
                    painter.fillRect(QRectF(left, rect.y(), right - left, rect.height()).translated(origin), color);
                });
        });
}

void LayoutManager::drawGlyphsForGlyphRange(QPainter& painter, TextRange glyphRange, QPointF origin)
{
    const TextRange range = layoutGeometryClip(glyphRange, numberOfGlyphs());
    if (range.isEmpty() || m_paragraphs.empty())
        return;
    const size_t first = paragraphIndexForCharacter(range.location);
    const size_t last = paragraphIndexForCharacter(range.end() - 1);
    if (!ensurePlacedThrough(last))
        return;
    for (size_t i = first; i <= last; ++i) {
        const LayoutParagraph& p = *m_paragraphs[i];
        for (const LayoutLine& line : p.lines) {
            // QTextLine::draw() paints the complete line, so a range touching part of a line still
            // draws all of it; a caller wanting less must set a clip. The line adds its own
            // position within the paragraph to the point given.
            if (line.glyphRange.intersects(range))
                p.layout->lineAt(line.textLine).draw(&painter, origin + QPointF(0, p.top));
        }
    }
    // Underlines come in a second pass, on top of the glyphs, and go through the virtual method so
    // that a subclass can draw them its own way. The storage is known to exist, since without one
    // the range would have been empty.
    m_textStorage->enumerateAttribute(AttributeName::underlineStyle, range, EnumerationOptions::Forward,
        [&](const QVariant& value, TextRange run, bool&) {
            const int style = value.isValid() ? value.toInt() : UnderlineStyleNone;
            if (style == UnderlineStyleNone)
                return;
            // The run lies within the range, so the paragraphs visited were placed above. A run of
            // [5, 30) over lines [0, 12) and [12, 40) gives two calls, for [5, 12) and [12, 30).
            for (size_t i = paragraphIndexForCharacter(run.location); i < m_paragraphs.size(); ++i) {
                const LayoutParagraph& p = *m_paragraphs[i];
                if (p.start >= run.end())
                    break;
                for (const LayoutLine& line : p.lines) {
                    if (line.glyphRange.intersects(run))
                        drawUnderlineForGlyphRange(painter, run.intersection(line.glyphRange), style,
                            line.baselineOffset, line.rect.translated(0, p.top), line.glyphRange, origin);
                }
            }
        });
}

// The glyphs must lie on one line: x is measured on the line of the first glyph, while the height
// comes from the rect and baseline passed in.
void LayoutManager::drawUnderlineForGlyphRange(QPainter& painter, TextRange glyphRange, int underlineType,
    double baselineOffset, QRectF lineFragmentRect, TextRange lineFragmentGlyphRange, QPointF containerOrigin)
{
    Q_UNUSED(lineFragmentGlyphRange);
    if (!m_textStorage || glyphRange.isEmpty())
        return;
    size_t paragraphIndex = 0;
    size_t lineIndex = 0;
    if (!locateGlyph(glyphRange.location, paragraphIndex, lineIndex))
        return;
    const LayoutParagraph& p = *m_paragraphs[paragraphIndex];
    const auto [left, right] = layoutGeometryExtent(p, p.lines[lineIndex], glyphRange.location, glyphRange.end());
    // Read at the first glyph only, so a colour change inside the part does not split the
    // underline. Without a QColor there the line is black.
    const QVariant color = m_textStorage->attribute(AttributeName::foregroundColor, glyphRange.location);
    const double thickness = (underlineType & UnderlineStyleThick) ? 2 : 1;
    QPen pen(color.metaType() == QMetaType::fromType<QColor>() ? shownColour(color.value<QColor>()) : QColor(Qt::black),
        thickness);
    painter.save();
    painter.setPen(pen);
    // With a line top of 100, a baseline offset of 12 and thickness 1, y is 113.5, so the stroke
    // covers 113 to 114. The second line of a double style is centred at 115.5, leaving a gap as
    // wide as the stroke.
    const double y = lineFragmentRect.y() + baselineOffset + thickness + 0.5;
    painter.drawLine(QPointF(left, y) + containerOrigin, QPointF(right, y) + containerOrigin);
    // Compares against the full mask, so a style that shares only some bits with the double style
    // still gets one line.
    if ((underlineType & UnderlineStyleDouble) == UnderlineStyleDouble)
        painter.drawLine(
            QPointF(left, y + 2 * thickness) + containerOrigin, QPointF(right, y + 2 * thickness) + containerOrigin);
    painter.restore();
}

} // namespace platform
