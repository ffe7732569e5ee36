// The boxes, fills and bars the rich layout manager draws around the
// glyphs: the box behind a level-6 header line, the boxes behind inline
// code and code blocks, the fills behind highlighted text and the bar
// before quoted lines, in the order that puts each one under or over the
// platform's own backgrounds.

#include "core/entities/TextLayout/QMRichLayoutManager.h"

#include "core/foundation/Appearance/QMPaletteColors.h"
#include "core/entities/Editor/Content/QMEditorContentAnalyzer.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMAttrRange.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/entities/Editor/Styles/QMTextStylist.h"

#include "platform/text/TextContainer.h"
#include "platform/text/TextStorage.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The colour of a highlighted run, or an invalid one.
QColor highlightColorIn(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<QColor>() ? value.value<QColor>() : QColor();
}

// A palette colour in the appearance the editor's text is styled for.
QColor editorPaletteColor(QColor (*lightColor)(), const char* name)
{
    if (!QMTextStylist::usesDarkModeColors())
        return lightColor();
    return qm_colorNamed(QString::fromLatin1(name), QMColorAppearance::dark).value_or(lightColor());
}

// Calls `visit` with the fragment rectangle, characters and style of each
// line fragment in `glyphRange` whose line style has `flag` on.
void forEachLineWith(QMRichLayoutManager& layout, platform::TextStorage& storage, platform::TextRange glyphRange,
    bool (QMTextLineStyle::*flag)() const,
    const std::function<void(QRectF fragment, platform::TextRange line, const QMTextLineStyle& style)>& visit)
{
    layout.enumerateLineFragmentsForGlyphRange(
        glyphRange, [&](QRectF fragment, QRectF, platform::TextContainer&, platform::TextRange lineGlyphs, bool&) {
            const platform::TextRange line = layout.characterRangeForGlyphRange(lineGlyphs);
            if (line.location >= storage.length())
                return;
            const auto lineStyle = lineStyleIn(storage.attribute(QMTextAttributes::lineStyle(), line.location));
            if (lineStyle && ((*lineStyle).*flag)())
                visit(fragment, line, *lineStyle);
        });
}

// 1-point strokes on pixel centres: points of the left and top edges go up
// and left by half a point, those of the right and bottom edges down and
// right.
QPointF leadingEdge(double x, double y)
{
    return QPointF(x - 0.5, y - 0.5);
}
QPointF trailingEdge(double x, double y)
{
    return QPointF(x + 0.5, y + 0.5);
}

// `rect` with its corners on whole points, so 1-point edges drawn half a
// point outside it fill whole pixels.
QRectF onWholePoints(const QRectF& rect)
{
    return QRectF(QPointF(std::round(rect.left()), std::round(rect.top())),
        QPointF(std::round(rect.right()), std::round(rect.bottom())));
}

} // namespace

QRectF QMRichLayoutManager::withinLineText(QRectF rect, platform::TextRange characters)
{
    // The lines' used parts: their text without the paragraph spacing
    // before and after it, which a box must not take in.
    std::optional<QRectF> used;
    enumerateLineFragmentsForGlyphRange(glyphRangeForCharacterRange(characters),
        [&](QRectF, QRectF usedRect, platform::TextContainer&, platform::TextRange, bool&) {
            used = used ? used->united(usedRect) : usedRect;
        });
    if (!used)
        return rect;
    rect.setTop(std::max(rect.top(), used->top()));
    rect.setBottom(std::min(rect.bottom(), used->bottom()));
    return rect;
}

void QMRichLayoutManager::drawBackgroundForGlyphRange(QPainter& painter, platform::TextRange glyphRange, QPointF origin)
{
    // The view repaints its background under every dirty rectangle, so the
    // band above the text never holds an earlier frame's boxes.
    if (needSyncTextControls())
        syncTextControls();
    if (platform::TextStorage* storage = textStorage()) {
        const platform::TextRange characters = characterRangeForGlyphRange(glyphRange);
        storage->enumerateAttribute(QMTextAttributes::lineStyle(), characters, platform::EnumerationOptions::Forward,
            [&](const QVariant& value, platform::TextRange run, bool&) {
                if (const auto lineStyle = lineStyleIn(value))
                    drawHeaderSixBackground(painter, *lineStyle, run.location, origin);
            });
    }
    drawInlineCodeBackgrounds(painter, glyphRange, origin);
    drawHighlightBackgrounds(painter, glyphRange, origin);
    drawCodeBlockBackgrounds(painter, glyphRange, origin);
    // Selection and the text's own background colours lie over the boxes.
    QMLayoutManager::drawBackgroundForGlyphRange(painter, glyphRange, origin);
    drawListMarkers(painter, glyphRange, origin);
    if (textStorage() && stylist())
        drawQuoteBars(painter, glyphRange, origin);
}

void QMRichLayoutManager::drawHeaderSixBackground(
    QPainter& painter, const QMTextLineStyle& lineStyle, qsizetype location, QPointF origin)
{
    platform::TextStorage* storage = textStorage();
    if (!storage || lineStyle.headerLevel() != 6)
        return;
    platform::TextRange line;
    const QVariant value
        = storage->attribute(QMTextAttributes::lineStyle(), location, &line, platform::TextRange(0, storage->length()));
    if (!value.isValid() || line.isEmpty())
        return;
    // The box ends with the line's text, not with its line feed.
    if (analyzer()->characterExistsForString(QStringLiteral("\n"), line.end() - 1))
        line.length -= 1;
    const std::optional<FullBoundingRect> measured = fullBoundingRect(line, true);
    if (!measured)
        return;
    const QMTextStylistMetrics m = metrics();
    QRectF box = withinLineText(measured->rect, line);
    if (measured->onEdge)
        box.adjust(m.headerSixTextIndent, 0, -m.headerSixTextIndent, 0);
    const double insetX = 1 - m.headerSixPadding.width();
    box.adjust(insetX, -m.headerSixPadding.height(), -insetX, m.headerSixPadding.height());
    box.translate(0, m.headerSixOffset);
    paintBlockPaths(painter, { blockPath(true, true, onWholePoints(box), m.headerSixPadding.width()) },
        editorPaletteColor(&qm_header6BackgroundMac, "header6BackgroundMac"),
        editorPaletteColor(&qm_header6BackgroundBorderMac, "header6BackgroundBorderMac"), origin);
}

// A highlight that goes on after the fragment fills up to the end of the
// text column, so a wrapped highlight reads as one band.
void QMRichLayoutManager::drawHighlightBackgrounds(QPainter& painter, platform::TextRange glyphRange, QPointF origin)
{
    QMRichTextStorage* storage = richStorage();
    if (!storage || !storage->stylist())
        return;
    const qsizetype length = storage->length();
    const double margin = storage->stylist()->defaultIndentForBaseParagraphStyle();
    const QString& key = QMTextAttributes::highlighted();
    struct Fill {
        QRectF rect;
        QColor color;
    };
    std::vector<Fill> fills;
    enumerateLineFragmentsForGlyphRange(
        glyphRange, [&](QRectF fragment, QRectF, platform::TextContainer&, platform::TextRange lineGlyphs, bool&) {
            const platform::TextRange line
                = characterRangeForGlyphRange(lineGlyphs).intersection(platform::TextRange(0, length));
            if (line.isEmpty())
                return;
            storage->enumerateAttribute(key, line, platform::EnumerationOptions::Forward,
                [&](const QVariant& value, platform::TextRange run, bool&) {
                    QColor color = highlightColorIn(value);
                    if (!color.isValid())
                        return;
                    // The text keeps the palette's highlight in its light
                    // value; a dark theme shows the dark one.
                    if (color.rgba() == qm_highlightedText().rgba())
                        color = editorPaletteColor(&qm_highlightedText, "highlightedTextColor");
                    const auto measured = fullBoundingRect(run, true);
                    if (!measured)
                        return;
                    QRectF box = withinLineText(measured->rect, run);
                    const bool continues
                        = run.end() < length && highlightColorIn(storage->attribute(key, run.end())).isValid();
                    if (continues) {
                        const double columnLeft = fragment.x() + margin;
                        double width = fragment.width() - 2 * margin;
                        if (box.x() > columnLeft)
                            width -= box.x() - columnLeft;
                        box.setWidth(width);
                    }
                    fills.push_back({ box, color });
                });
        });
    for (const Fill& fill : fills) {
        painter.save();
        painter.translate(origin);
        painter.fillRect(fill.rect, fill.color);
        painter.restore();
    }
}

void QMRichLayoutManager::drawCodeBlockBackgrounds(QPainter& painter, platform::TextRange glyphRange, QPointF origin)
{
    platform::TextStorage* storage = textStorage();
    if (!storage || !stylist())
        return;
    const double margin = stylist()->defaultIndentForBaseParagraphStyle();
    const QSizeF padding = metrics().codeBlockPadding;
    const std::shared_ptr<QMEditorContentAnalyzer> contentAnalyzer = analyzer();
    std::vector<BlockPath> paths;
    forEachLineWith(*this, *storage, glyphRange, &QMTextLineStyle::isCodeBlock,
        [&](QRectF fragment, platform::TextRange line, const QMTextLineStyle&) {
            const std::optional<FullBoundingRect> measured = fullBoundingRect(line, true);
            if (!measured)
                return;
            const platform::TextRange block = contentAnalyzer->rangeOfCodeBlockAtIndex(line.location);
            const QRectF text = withinLineText(measured->rect, line);
            QRectF box(fragment.x() + margin + padding.width(), text.y(),
                fragment.width() - 2 * margin - 2 * padding.width(), text.height());
            const double insetX = 1 - padding.width();
            box.adjust(insetX, -padding.height(), -insetX, padding.height());
            box.translate(0, -2);
            // The lines of one block join into one box: rounded at its
            // first line's top and its last line's bottom only.
            paths.push_back(
                blockPath(line.location == block.location, line.end() == block.end(), onWholePoints(box), 4));
        });
    paintBlockPaths(painter, paths, editorPaletteColor(&qm_codeBackground, "codeBackground"),
        editorPaletteColor(&qm_codeBorder, "codeBorder"), origin);
}

void QMRichLayoutManager::drawInlineCodeBackgrounds(QPainter& painter, platform::TextRange glyphRange, QPointF origin)
{
    platform::TextStorage* storage = textStorage();
    if (!storage)
        return;
    const platform::TextRange whole(0, storage->length());
    const QString& key = QMTextAttributes::inlineCode();
    std::vector<BlockPath> paths;
    enumerateLineFragmentsForGlyphRange(
        glyphRange, [&](QRectF, QRectF, platform::TextContainer&, platform::TextRange lineGlyphs, bool&) {
            const platform::TextRange line = characterRangeForGlyphRange(lineGlyphs).intersection(whole);
            if (line.isEmpty())
                return;
            storage->enumerateAttribute(key, line, platform::EnumerationOptions::Forward,
                [&](const QVariant& value, platform::TextRange run, bool&) {
                    // Code is marked by a true flag or number.
                    if (!attrRangeValueIsOn(attrRangeValue<bool>(value)))
                        return;
                    // The whole span, which may go on over other lines.
                    platform::TextRange span;
                    storage->attribute(key, run.location, &span, whole);
                    const bool startsHere = span.location >= run.location;
                    const bool endsHere = span.end() <= run.end();
                    const std::optional<FullBoundingRect> measured = fullBoundingRect(run, true);
                    if (!measured)
                        return;
                    const QRectF b = withinLineText(measured->rect, run);
                    const QRectF outer = onWholePoints(QRectF(b.x() - 6 + (startsHere ? 1 : 0), b.y() + 1,
                        b.width() + 8 - (startsHere && endsHere ? 1 : 0), b.height() - 2));
                    const QRectF inner = outer.adjusted(3, 3, -3, -3);
                    const double top = outer.top();
                    const double bottom = outer.bottom();
                    const double left = startsHere ? inner.left() : outer.left();
                    const double right = endsHere ? inner.right() : outer.right();
                    constexpr double radius = 3;
                    const QPointF half(0.5, 0.5);
                    QPainterPath fill;
                    QPainterPath stroke;
                    fill.moveTo(left, top);
                    stroke.moveTo(QPointF(left, top) + half);
                    fill.lineTo(right, top);
                    stroke.lineTo(QPointF(right, top) + half);
                    // A rounded corner from the current point past `at` to
                    // `next`, `radius` from it on both sides.
                    const auto corner = [](QPainterPath& path, QPointF at, QPointF next) { path.quadTo(at, next); };
                    if (endsHere) {
                        for (auto [path, shift] : { std::pair { &fill, QPointF() }, std::pair { &stroke, half } }) {
                            corner(*path, QPointF(outer.right(), top) + shift,
                                QPointF(outer.right(), top + radius) + shift);
                            path->lineTo(QPointF(outer.right(), inner.bottom()) + shift);
                            corner(
                                *path, QPointF(outer.right(), bottom) + shift, QPointF(inner.right(), bottom) + shift);
                        }
                    } else {
                        fill.lineTo(outer.right(), bottom);
                        fill.lineTo(inner.right(), bottom);
                        stroke.moveTo(QPointF(outer.right(), bottom) + half);
                        stroke.lineTo(QPointF(inner.right(), bottom) + half);
                    }
                    fill.lineTo(left, bottom);
                    stroke.lineTo(QPointF(left, bottom) + half);
                    if (startsHere) {
                        for (auto [path, shift] : { std::pair { &fill, QPointF() }, std::pair { &stroke, half } }) {
                            corner(*path, QPointF(outer.left(), bottom) + shift,
                                QPointF(outer.left(), bottom - radius) + shift);
                            path->lineTo(QPointF(outer.left(), inner.top()) + shift);
                            corner(*path, QPointF(outer.left(), top) + shift, QPointF(inner.left(), top) + shift);
                        }
                    } else {
                        fill.lineTo(outer.left(), top);
                    }
                    fill.closeSubpath();
                    paths.push_back({ stroke, fill });
                });
        });
    paintBlockPaths(painter, paths, editorPaletteColor(&qm_codeBackground, "codeBackground"),
        editorPaletteColor(&qm_codeBorder, "codeBorder"), origin);
}

void QMRichLayoutManager::drawQuoteBars(QPainter& painter, platform::TextRange glyphRange, QPointF origin)
{
    platform::TextStorage* storage = textStorage();
    if (!storage || !stylist())
        return;
    const QMTextStylistMetrics m = metrics();
    const double margin = stylist()->defaultIndentForBaseParagraphStyle();
    const double containerWidth = textContainers().empty() ? 0 : textContainers().front()->size().width();
    const QColor color = editorPaletteColor(&qm_quoteBlock, "quoteBlock");
    forEachLineWith(*this, *storage, glyphRange, &QMTextLineStyle::isQuoted,
        [&](QRectF fragment, platform::TextRange line, const QMTextLineStyle& lineStyle) {
            const double fromEdge = lineStyle.indentLevel() * m.indentPointsPerLevel + m.quoteOffsetFromText + margin;
            const bool rightToLeft = writingDirectionForCharacterRange(line) == 1;
            const double x = rightToLeft ? containerWidth - m.quoteBlockWidth - fromEdge : fromEdge;
            // One bar per line fragment: a quote of several lines shows one
            // unbroken bar.
            painter.fillRect(
                QRectF(origin.x() + x, origin.y() + fragment.y(), m.quoteBlockWidth, fragment.height()), color);
        });
}

QMRichLayoutManager::BlockPath QMRichLayoutManager::blockPath(
    bool roundTop, bool roundBottom, QRectF rect, double radius)
{
    const double x0 = rect.left();
    const double y0 = rect.top();
    const double x1 = rect.right();
    const double y1 = rect.bottom();
    const double r = radius;
    BlockPath path;
    QPainterPath& stroke = path.stroke;
    QPainterPath& fill = path.fill;
    if (roundBottom) {
        stroke.moveTo(leadingEdge(x0, y1 - r));
        fill.moveTo(x0, y1 - r);
    } else {
        // The left side only: the box goes on below.
        stroke.moveTo(leadingEdge(x0, y1));
        fill.moveTo(x1, y1);
        fill.lineTo(x0, y1);
    }
    if (roundTop) {
        stroke.lineTo(leadingEdge(x0, y0 + r));
        stroke.quadTo(leadingEdge(x0, y0), leadingEdge(x0 + r, y0));
        stroke.lineTo(leadingEdge(x1 - r, y0));
        stroke.quadTo(trailingEdge(x1, y0), trailingEdge(x1, y0 + r));
        fill.lineTo(x0, y0 + r);
        fill.quadTo(leadingEdge(x0, y0), leadingEdge(x0 + r, y0));
        fill.lineTo(x1 - r, y0);
        fill.quadTo(trailingEdge(x1, y0), trailingEdge(x1, y0 + r));
    } else {
        // No top edge: the box began above.
        stroke.lineTo(leadingEdge(x0, y0));
        stroke.moveTo(trailingEdge(x1, y0));
        fill.lineTo(x0, y0);
        fill.lineTo(x1, y0);
    }
    if (roundBottom) {
        stroke.lineTo(trailingEdge(x1, y1 - r));
        stroke.quadTo(trailingEdge(x1, y1), trailingEdge(x1 - r, y1));
        stroke.lineTo(trailingEdge(x0 + r, y1));
        stroke.quadTo(leadingEdge(x0, y1), leadingEdge(x0, y1 - r));
        fill.lineTo(x1, y1 - r);
        fill.quadTo(trailingEdge(x1, y1), trailingEdge(x1 - r, y1));
        fill.lineTo(x0 + r, y1);
        fill.quadTo(leadingEdge(x0, y1), leadingEdge(x0, y1 - r));
    } else {
        stroke.lineTo(trailingEdge(x1, y1));
        fill.lineTo(x1, y1);
    }
    fill.closeSubpath();
    return path;
}

void QMRichLayoutManager::paintBlockPaths(
    QPainter& painter, const std::vector<BlockPath>& paths, const QColor& fill, const QColor& stroke, QPointF origin)
{
    if (paths.empty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(origin);
    for (const BlockPath& path : paths) {
        // A box reaching above the container (a block on the first line)
        // is drawn whole: nothing clips the band above the text.
        painter.fillPath(path.fill, fill);
        painter.strokePath(path.stroke, QPen(stroke, 1));
    }
    painter.restore();
}
