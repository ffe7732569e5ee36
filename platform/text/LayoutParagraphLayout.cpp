// LayoutManager: laying out one paragraph with QTextLayout, the extra line
// fragment, and the fonts and attachment boxes layout uses.

#include "platform/text/LayoutManager.h"

#include "platform/text/LayoutParagraph.h"
#include "platform/text/TextAttachmentObject.h"
#include "platform/text/TextContainer.h"
#include "platform/text/TextStorage.h"
#include "platform/text/TextValues.h"

#include <QColor>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>
#include <QTextOption>

#include <algorithm>
#include <optional>

namespace platform {

namespace {

// QTextLayout works in 26.6 fixed point: widths past this overflow.
constexpr double ParagraphLayoutLargestWidth = 1e7;
// Stands in the laid-out text for an attachment character: an ordinary
// glyph (line breaks may fall on both sides), widened to the box and drawn
// transparent.
constexpr char16_t ParagraphLayoutAttachmentStandIn = 0x2014;

// Factor that makes one point equal one layout unit whatever the screen. At 96 dpi it is 0.75: a
// 12 point font is asked for as 9 points, which Qt renders 12 units high. Without a screen 100 dpi
// is assumed, giving 0.72.
double paragraphLayoutPointScale()
{
    // QTextLayout sizes point fonts at the screen's resolution.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int dpi = screen ? qRound(screen->logicalDotsPerInchY()) : 100;
    return dpi > 0 ? 72.0 / dpi : 1.0;
}

QFont paragraphLayoutFontAt(const TextStorage& storage, qsizetype index)
{
    const QVariant value = storage.attribute(AttributeName::font, index);
    // The exact type test matters because QVariant can also convert a string to a QFont; such a
    // value falls back to the default font instead. The font returned is unscaled.
    return value.canConvert<QFont>() && value.metaType() == QMetaType::fromType<QFont>() ? value.value<QFont>()
                                                                                         : LayoutManager::defaultFont();
}

ParagraphStyle paragraphLayoutStyleAt(const TextStorage& storage, qsizetype index)
{
    const QVariant value = storage.attribute(AttributeName::paragraphStyle, index);
    return value.metaType() == QMetaType::fromType<ParagraphStyle>() ? value.value<ParagraphStyle>() : ParagraphStyle();
}

QTextOption paragraphLayoutOption(const ParagraphStyle& style, const QString& text)
{
    QTextOption option;
    option.setUseDesignMetrics(true);
    // A natural direction is the first strong character's.
    const bool rightToLeft = style.baseWritingDirection == WritingDirection::RightToLeft
        || (style.baseWritingDirection == WritingDirection::Natural && text.isRightToLeft());
    option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    // Breaks between words where possible, and inside a word that is wider than the line.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    switch (style.alignment) {
    case TextAlignment::Left:
        // AlignAbsolute keeps Qt from swapping left and right in a right-to-left paragraph.
        option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        break;
    case TextAlignment::Right:
        option.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
        break;
    case TextAlignment::Center:
        option.setAlignment(Qt::AlignHCenter);
        break;
    case TextAlignment::Justified:
        option.setAlignment(Qt::AlignJustify);
        break;
    case TextAlignment::Natural:
        // QTextLayout takes the alignment as visual: natural is the edge
        // the paragraph's direction starts from.
        option.setAlignment((rightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute);
        break;
    }
    if (!style.tabStops.isEmpty()) {
        QList<QTextOption::Tab> tabs;
        for (const TextTab& tab : style.tabStops) {
            // Justified and natural tabs have no counterpart here and become left tabs.
            const QTextOption::TabType type = tab.alignment == TextAlignment::Right ? QTextOption::RightTab
                : tab.alignment == TextAlignment::Center                            ? QTextOption::CenterTab
                                                                                    : QTextOption::LeftTab;
            tabs.append(QTextOption::Tab(tab.location, type));
        }
        option.setTabs(tabs);
    }
    if (style.defaultTabInterval > 0)
        option.setTabStopDistance(style.defaultTabInterval);
    return option;
}

// The box of the attachment at `index`; none when the character carries no
// attachment.
std::optional<QRectF> paragraphLayoutAttachmentBox(
    const TextStorage& storage, qsizetype index, TextContainer* container, QRectF proposedLineFragment)
{
    if (storage.string().at(index) != AttachmentCharacter)
        return std::nullopt;
    const QVariant value = storage.attribute(AttributeName::attachment, index);
    if (!value.isValid())
        return std::nullopt;
    // An attachment object comes before a plain attachment value, and within the object its cell
    // decides the frame if there is one. A value of any other type gives no box, so the character
    // is then laid out as ordinary text.
    if (const auto object = attributeObject<TextAttachmentObject>(value)) {
        if (const TextAttachmentCell* cell = object->attachmentCell())
            return cell->cellFrame(container, proposedLineFragment, QPointF(), index).normalized();
        return object->attachmentBounds(container, proposedLineFragment, QPointF(), index).normalized();
    }
    if (value.metaType() == QMetaType::fromType<TextAttachment>()) {
        const TextAttachment attachment = value.value<TextAttachment>();
        if (!attachment.bounds.isEmpty())
            return attachment.bounds.normalized();
        // Empty bounds mean the image's own size, standing on the baseline.
        return QRectF(QPointF(0, 0), QSizeF(attachment.image.size()));
    }
    return std::nullopt;
}

} // namespace

QFont LayoutManager::defaultFont()
{
    QFont font;
    font.setPointSizeF(12);
    return font;
}

// Scales a point size for the screen. A font sized in pixels reports a point size of -1 and passes
// unchanged. The scaling must happen once per font: feeding a result back in would shrink or grow
// it again.
QFont LayoutManager::layoutFont(const QFont& font)
{
    QFont result = font;
    if (result.pointSizeF() > 0)
        result.setPointSizeF(result.pointSizeF() * paragraphLayoutPointScale());
    return result;
}

double LayoutManager::defaultLineHeightForFont(const QFont& font) const
{
    const QFontMetricsF metrics(layoutFont(font));
    // Negative leading counts as zero, as in styledLineHeight, so lines don't overlap because of
    // it.
    return metrics.ascent() + metrics.descent() + std::max<double>(metrics.leading(), 0);
}

double LayoutManager::defaultBaselineOffsetForFont(const QFont& font) const
{
    return QFontMetricsF(layoutFont(font)).ascent();
}

namespace {

// Lines broken at the text width less the padding and the style's indents.
void breakParagraphIntoLines(QTextLayout& layout, const ParagraphStyle& style, double width, double padding)
{
    const double textWidth = std::max(width - 2 * padding, 0.0);
    // A positive tail indent is measured from the leading padding edge, zero or a negative one
    // back from the far edge. With width 300, padding 5 and tail indent -20, the text width is 290
    // and the tail edge 270; a first line indented by 30 is then 240 wide and starts at x 35.
    const double tailEdge = style.tailIndent > 0 ? style.tailIndent : textWidth + style.tailIndent;
    layout.beginLayout();
    for (int n = 0;; ++n) {
        QTextLine line = layout.createLine();
        // createLine gives an invalid line once the text is used up. An empty text still yields
        // one line, which gives an empty paragraph its height.
        if (!line.isValid())
            break;
        const double head = n == 0 ? style.firstLineHeadIndent : style.headIndent;
        // At least 1 wide, even where the indents cross or the container is narrower than its
        // padding.
        line.setLineWidth(std::max(tailEdge - head, 1.0));
        // The y is provisional; placeParagraphLines sets it once the line heights are known.
        line.setPosition(QPointF(padding + head, 0));
    }
    layout.endLayout();
}

// A line's height from its glyphs, then the style's multiple and bounds.
double styledLineHeight(const ParagraphStyle& style, double ascent, double descent, double leading)
{
    // The order decides conflicts: the multiple first, then the minimum, then the maximum, which
    // therefore wins over both. Ascent 10, descent 3 and leading 1 give 14; a multiple of 1.5
    // makes 21, and a maximum of 18 cuts that to 18. A bound or multiple of zero is not applied.
    double height = ascent + descent + std::max<double>(leading, 0);
    if (style.lineHeightMultiple > 0)
        height *= style.lineHeightMultiple;
    if (style.minimumLineHeight > 0)
        height = std::max(height, style.minimumLineHeight);
    if (style.maximumLineHeight > 0)
        height = std::min(height, style.maximumLineHeight);
    return height;
}

} // namespace

// The characters as laid out: same length, so positions carry over.
// Attachments become a stand-in glyph (their boxes into `boxes`), control
// characters what their action makes of them.
QString LayoutManager::paragraphLayoutText(LayoutParagraph& paragraph, double width, ParagraphAttachmentBoxes& boxes)
{
    TextStorage& storage = *m_textStorage;
    TextContainer& container = *m_textContainers.front();
    // The paragraph break is left out of the laid-out text; placeParagraphLines adds its length
    // back to the last line's range.
    const qsizetype contentLength = paragraph.length - paragraph.breakLength;
    QString layoutText = storage.string().mid(paragraph.start, contentLength);
    const QRectF proposed(0, 0, width, 0);
    for (qsizetype i = 0; i < contentLength; ++i) {
        const char16_t c = layoutText.at(i).unicode();
        if (c == AttachmentCharacter.unicode()) {
            if (const auto box = paragraphLayoutAttachmentBox(storage, paragraph.start + i, &container, proposed)) {
                // Indexes in `boxes` count from the paragraph's start, like positions in the
                // QTextLayout, not from the start of the text.
                boxes.emplace_back(i, *box);
                layoutText[i] = QChar(ParagraphLayoutAttachmentStandIn);
            }
            continue;
        }
        // Ordinary characters pass through. What goes on is the control characters below 0x20,
        // those from 0x7F to 0x9F, and the line and paragraph separators.
        if (c >= 0x20 && !(c >= 0x7F && c < 0xA0) && c != 0x2028 && c != 0x2029)
            continue;
        unsigned proposedAction = ControlCharacterZeroAdvancement;
        if (c == 0x2028 || c == 0x000C)
            proposedAction = ControlCharacterLineBreak;
        else if (c == u'\t')
            proposedAction = ControlCharacterHorizontalTab;
        // The action proposed above is only a suggestion, and the returned one is applied. It may
        // carry several bits, so the order of the tests below ranks them: a break, then a tab,
        // then a space. With none of these the character becomes a zero width space, which shows
        // nothing but still occupies its position.
        const unsigned action = actionForControlCharacterAtIndex(paragraph.start + i, proposedAction);
        if (action & (ControlCharacterLineBreak | ControlCharacterParagraphBreak | ControlCharacterContainerBreak))
            layoutText[i] = QChar(QChar::LineSeparator);
        else if (action & ControlCharacterHorizontalTab)
            layoutText[i] = u'\t';
        else if (action & ControlCharacterWhitespace)
            layoutText[i] = u' ';
        else
            layoutText[i] = QChar(0x200B);
    }
    return layoutText;
}

QFont LayoutManager::paragraphRunFont(const QFont& font) const
{
    QFont result = layoutFont(font);
    // Unshaped text keeps one glyph per letter; scripts that need
    // shaping to be read are shaped all the same.
    if (!m_usesLigatures)
        result.setStyleStrategy(QFont::StyleStrategy(result.styleStrategy() | QFont::PreferNoShaping));
    return result;
}

// Formats: the font of each run, the colour, a line through struck text, and
// a widened stand-in for each attachment.
void LayoutManager::setParagraphFormats(
    QTextLayout& layout, const LayoutParagraph& paragraph, const ParagraphAttachmentBoxes& boxes) const
{
    TextStorage& storage = *m_textStorage;
    const qsizetype contentLength = paragraph.length - paragraph.breakLength;
    QList<QTextLayout::FormatRange> formats;
    storage.enumerateAttributes(TextRange(paragraph.start, contentLength), EnumerationOptions::Forward,
        [&](const TextAttributes& attributes, TextRange range, bool&) {
            QTextLayout::FormatRange format;
            // The storage reports ranges in the whole text, while the layout counts from the
            // paragraph: a run at 125 in a paragraph starting at 120 gets start 5.
            format.start = int(range.location - paragraph.start);
            format.length = int(range.length);
            const QVariant font = attributes.value(AttributeName::font);
            format.format.setFont(font.metaType() == QMetaType::fromType<QFont>()
                    ? paragraphRunFont(font.value<QFont>())
                    : paragraphRunFont(defaultFont()));
            const QVariant color = attributes.value(AttributeName::foregroundColor);
            if (color.metaType() == QMetaType::fromType<QColor>())
                format.format.setForeground(shownColour(color.value<QColor>()));
            // Qt draws the line through in the run's colour.
            if (attributes.value(AttributeName::strikethroughStyle).toInt() != UnderlineStyleNone)
                format.format.setFontStrikeOut(true);
            formats.append(format);
        });
    // These come after the runs because each one overlaps the run holding its character and has to
    // override that run's font and colour.
    for (const auto& [index, box] : boxes) {
        QFont font = paragraphRunFont(paragraphLayoutFontAt(storage, paragraph.start + index));
        const double advance = QFontMetricsF(font).horizontalAdvance(QChar(ParagraphLayoutAttachmentStandIn));
        // Letter spacing is added to the glyph's advance, so the difference makes the total equal
        // the box width. A glyph 12 wide standing for a box of 40 gets 28; a box narrower than the
        // glyph gets a negative spacing.
        font.setLetterSpacing(QFont::AbsoluteSpacing, box.width() - advance);
        QTextLayout::FormatRange format;
        format.start = int(index);
        format.length = 1;
        format.format.setFont(font);
        format.format.setForeground(Qt::transparent);
        formats.append(format);
    }
    layout.setFormats(formats);
}

// Vertical geometry, line by line: each line's fragment and used rects,
// its baseline, and the boxes of the attachments on it.
void LayoutManager::placeParagraphLines(LayoutParagraph& paragraph, bool isFirst, const ParagraphStyle& style,
    double width, const ParagraphAttachmentBoxes& boxes)
{
    TextContainer& container = *m_textContainers.front();
    QTextLayout& layout = *paragraph.layout;
    paragraph.lines.clear();
    const int lineCount = layout.lineCount();
    double y = 0;
    for (int n = 0; n < lineCount; ++n) {
        QTextLine line = layout.lineAt(n);
        const qsizetype lineStart = paragraph.start + line.textStart();
        const bool lastLine = n == lineCount - 1;
        // The layout's text lacks the paragraph break, so the last line takes it in here. The line
        // ranges thus cover the whole paragraph without a gap.
        const TextRange glyphRange(lineStart, line.textLength() + (lastLine ? paragraph.breakLength : 0));
        const auto onLine = [&](qsizetype index) {
            return index >= line.textStart() && index < line.textStart() + line.textLength();
        };
        double ascent = line.ascent();
        double descent = line.descent();
        // A box's y is measured upwards from the baseline. One 20 high at y -4 needs 16 above the
        // baseline and 4 below, and the line grows to hold it unless a maximum line height limits
        // it.
        for (const auto& [index, box] : boxes) {
            if (onLine(index)) {
                ascent = std::max(ascent, box.height() + box.y());
                descent = std::max(descent, -box.y());
            }
        }
        const double height = styledLineHeight(style, ascent, descent, line.leading());
        const QRectF proposedRect(0, y, width, height);
        // The first paragraph starts at the top edge without spacing before. A paragraph that
        // becomes or stops being the first therefore needs a new layout, even if its text is the
        // same.
        const double before = (n == 0 && !isFirst)
            ? paragraphSpacingBeforeGlyphAtIndex(lineStart, proposedRect, style.paragraphSpacingBefore)
            : 0;
        // Asks about the last character of the line, normally the break. On an empty line without
        // a break, end - 1 would fall before the line, so the max keeps the index at its start.
        const double after = lastLine ? paragraphSpacingAfterGlyphAtIndex(
                                 std::max(glyphRange.end() - 1, lineStart), proposedRect, style.paragraphSpacing)
                                      : 0;
        const double spacing = lineSpacingAfterGlyphAtIndex(lineStart, proposedRect, style.lineSpacing);
        // The fragment holds, from the top, the spacing before, the line, the line spacing and the
        // spacing after. The used rect leaves out the first and last: with 6, 14, 2 and 8 the
        // fragment is 30 high, and the used rect is 16 high and starts 6 down.
        QRectF rect(0, y, width, before + height + spacing + after);
        const QRectF natural = line.naturalTextRect();
        QRectF used(natural.x(), y + before, natural.width(), height + spacing);
        // Measured up from the bottom of the styled height, so extra height from a multiple or
        // minimum goes above the glyphs. With 6 before, height 21 and descent 4, the baseline is
        // 23 below the fragment's top.
        double baselineOffset = before + height - descent;
        // Everything below reads rect, used and baselineOffset after this call, so an adjusted
        // line also moves its glyphs, its attachments and the lines that follow.
        adjustLineFragmentRect(rect, used, baselineOffset, container, glyphRange);
        // A QTextLine is positioned by its top, and its baseline lies its own ascent lower. The
        // ascent widened for attachments must not be used here, or the glyphs would sit too high.
        line.setPosition(QPointF(line.position().x(), rect.y() + baselineOffset - line.ascent()));
        paragraph.lines.push_back(LayoutLine { rect, used, baselineOffset, glyphRange, n });
        for (const auto& [index, box] : boxes) {
            if (onLine(index)) {
                // In right-to-left text the cursor's x falls as the index grows, so the smaller of
                // the two edges is the left one.
                const double x0 = line.cursorToX(int(index));
                const double x1 = line.cursorToX(int(index + 1));
                const double left = std::min(x0, x1);
                // The top is the baseline less the box's height and y: with the baseline at 50, a
                // box 20 high at y -4 spans 34 to 54.
                paragraph.attachments.push_back(LayoutAttachmentBox { paragraph.start + index,
                    QRectF(left, rect.y() + baselineOffset - box.height() - box.y(), box.width(), box.height()) });
            }
        }
        y = rect.bottom();
    }
    paragraph.height = y;
}

// Lays out one paragraph from scratch, reusing its QTextLayout if it has one. The caller must have
// a text storage and at least one container, as both are dereferenced unchecked. The results are
// relative to the paragraph's top, which is not set here, so whoever places the paragraph has to
// do that.
void LayoutManager::layOutParagraph(LayoutParagraph& paragraph, bool isFirst)
{
    TextStorage& storage = *m_textStorage;
    TextContainer& container = *m_textContainers.front();
    const double padding = container.lineFragmentPadding();
    const double width = std::min(container.size().width(), ParagraphLayoutLargestWidth);
    // The style at the paragraph's first character governs all of it; styles set further in have
    // no effect on its lines.
    const ParagraphStyle style = paragraphLayoutStyleAt(storage, paragraph.start);

    // placeParagraphLines appends to this list without clearing it, so a repeated layout would
    // otherwise keep the old boxes.
    paragraph.attachments.clear();
    ParagraphAttachmentBoxes boxes;
    // Has to run before the formats are set and the lines placed, because it fills `boxes` for
    // both.
    const QString layoutText = paragraphLayoutText(paragraph, width, boxes);
    // Gives a line its height where no format range applies, as in a paragraph that holds nothing
    // but its break.
    const QFont baseFont = paragraphRunFont(paragraphLayoutFontAt(storage, paragraph.start));

    if (!paragraph.layout)
        paragraph.layout = std::make_unique<QTextLayout>();
    QTextLayout& layout = *paragraph.layout;
    layout.clearLayout();
    layout.setText(layoutText);
    layout.setFont(baseFont);
    layout.setTextOption(paragraphLayoutOption(style, layoutText));
    setParagraphFormats(layout, paragraph, boxes);
    breakParagraphIntoLines(layout, style, width, padding);
    placeParagraphLines(paragraph, isFirst, style, width, boxes);
    paragraph.needsLayout = false;
    // Records which spacing rule the height was computed with, so it can be compared when the
    // paragraph's place in the list changes.
    paragraph.laidOutAsFirst = isFirst;
    ++m_paragraphLayoutCount;
}

void LayoutManager::updateExtraLineFragment()
{
    m_extraLineValid = true;
    TextContainer* container = m_textContainers.empty() ? nullptr : m_textContainers.front().get();
    // An extra line exists when the text is empty or ends in a break: "abc" followed by a newline
    // has one, "abc" alone has none.
    if (!m_textStorage || !container || (!m_paragraphs.empty() && m_paragraphs.back()->breakLength == 0)) {
        // No empty last line: nothing for subclasses to adjust.
        LayoutManager::setExtraLineFragmentRect(QRectF(), QRectF(), nullptr);
        return;
    }
    const qsizetype length = m_textStorage->length();
    // The empty line has no characters of its own, so it takes the font and style of the last one,
    // the break before it.
    const QFont font = length > 0 ? paragraphLayoutFontAt(*m_textStorage, length - 1) : defaultFont();
    const ParagraphStyle style = length > 0 ? paragraphLayoutStyleAt(*m_textStorage, length - 1) : ParagraphStyle();
    double y = 0;
    // Relies on the last paragraph's top and height being final, so the paragraphs must be placed
    // before this runs.
    if (!m_paragraphs.empty())
        y = m_paragraphs.back()->top + m_paragraphs.back()->height;
    const double width = std::min(container->size().width(), ParagraphLayoutLargestWidth);
    const double height = defaultLineHeightForFont(font);
    const double x = container->lineFragmentPadding() + style.firstLineHeadIndent;
    // The used rect has no width: it marks where typed text would start, after the padding and
    // first line indent.
    setExtraLineFragmentRect(QRectF(0, y, width, height), QRectF(x, y, 0, height), container);
}

void LayoutManager::setExtraLineFragmentRect(QRectF fragmentRect, QRectF usedRect, TextContainer* container)
{
    m_extraLineFragmentRect = fragmentRect;
    m_extraLineFragmentUsedRect = usedRect;
    m_extraLineFragmentContainer = container;
}

} // namespace platform
