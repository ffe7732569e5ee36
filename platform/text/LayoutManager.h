#pragma once
// Lays out the text of a TextStorage into TextContainers with QTextLayout,
// and answers where the text lies.
//
// Model:
//  - Glyph ranges are character ranges: glyph i shows character i (UTF-16
//    offsets), so both kinds of index and range convert as they are.
//  - Each paragraph (text up to and including its break) has its own
//    QTextLayout, laid out lazily on the first question that needs it and
//    laid out again only when an edit touches that paragraph; a paragraph
//    below an edit only moves. Layout is always contiguous: answering for a
//    glyph lays out every paragraph before it (non-contiguous layout is
//    off and cannot be turned on).
//  - All text goes into the first container; later containers get none.
//  - An AttachmentCharacter that carries an attachment is a fixed box of
//    the size the attachment gives, standing on the baseline; the line
//    grows to hold it. Nothing is drawn for it.
//  - Fonts come from the font attribute (QFont); 1 layout unit is 1 point.
//    Paragraph styles (AttributeName::paragraphStyle) give alignment,
//    indents, spacing, line heights, tab stops and direction.
//  - The empty last line (an empty text, or text ending in a paragraph
//    break) is the extra line fragment.
//
// Geometry is in container coordinates (origin at the container's top left).
// Laying out needs the font system (a QGuiApplication); without one nothing
// is ever laid out and every glyph is "in no container".
//
// Subclasses adjust layout through the virtual hooks (control characters,
// line and paragraph spacing, line fragment rectangles, the extra line
// fragment) and follow edits through processEditing().
//
// Thread: the thread of its text storage.

#include "platform_text_export.h"
#include "platform/text/TextRange.h"

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QPainter;
class QTextLayout;

namespace platform {

class TextContainer;
class TextStorage;
struct LayoutParagraph;
struct ParagraphStyle;

// What the layout does with a control character (values may combine).
enum ControlCharacterAction : unsigned {
    ControlCharacterZeroAdvancement = 1,
    ControlCharacterWhitespace = 2,
    ControlCharacterHorizontalTab = 4,
    ControlCharacterLineBreak = 8,
    ControlCharacterParagraphBreak = 16,
    ControlCharacterContainerBreak = 32,
};

class PLATFORM_TEXT_EXPORT LayoutManager {
public:
    LayoutManager();
    virtual ~LayoutManager();
    LayoutManager(const LayoutManager&) = delete;
    LayoutManager& operator=(const LayoutManager&) = delete;

    // ---- Storage and containers ----
    TextStorage* textStorage() const { return m_textStorage; }
    // Moves this layout manager to `storage` (joining its layout managers;
    // null detaches) and lays its text out afresh.
    virtual void setTextStorage(TextStorage* storage);

    const std::vector<std::shared_ptr<TextContainer>>& textContainers() const { return m_textContainers; }
    virtual void addTextContainer(std::shared_ptr<TextContainer> container);
    virtual void insertTextContainer(std::shared_ptr<TextContainer> container, qsizetype index);
    virtual void removeTextContainerAtIndex(qsizetype index);
    // A container changed size or padding: lays the whole text out again.
    virtual void textContainerChangedGeometry(TextContainer& container);

    bool allowsNonContiguousLayout() const { return m_allowsNonContiguousLayout; }
    // Kept for callers that set it; layout stays contiguous either way.
    void setAllowsNonContiguousLayout(bool allows) { m_allowsNonContiguousLayout = allows; }
    bool hasNonContiguousLayout() const { return false; }

    // Whether letters a font joins (fi, ti, ffl) may be laid out as one
    // ligature glyph; on by default. Text written to a PDF turns them off:
    // the PDF writer cannot map a ligature glyph back to its letters, so a
    // reader that copies or searches the text would lose them. Changing it
    // lays the whole text out again.
    bool usesLigatures() const { return m_usesLigatures; }
    void setUsesLigatures(bool uses);

    // True while the layout writes attributes of its own into the text (an
    // embedded object's measured size): the views it tells of that edit
    // do not count it as a change of what the user wrote.
    bool editsLayoutOnly() const { return m_editsLayoutOnly; }
    void setEditsLayoutOnly(bool only) { m_editsLayoutOnly = only; }

    // The colour a run of text is drawn in, given the colour its attributes
    // name: a view that knows its ground keeps text readable on it without
    // changing the stored attributes. None: the attributes' colour as it
    // is. Changing it lays the whole text out again.
    using ShownColour = std::function<QColor(const QColor& named)>;
    void setShownColour(ShownColour shown);
    QColor shownColour(const QColor& named) const { return m_shownColour ? m_shownColour(named) : named; }

    // ---- Edits ----
    // Called by the text storage once per processed edit: `editMask` as
    // MutableAttributedString::editedMask(), `newCharRange` the edited range
    // in the new text, `delta` the change in length, `invalidatedCharRange`
    // the range whose layout is no longer valid.
    virtual void processEditing(TextStorage& storage, unsigned editMask, TextRange newCharRange, qsizetype delta,
        TextRange invalidatedCharRange);

    // ---- Invalidation and layout ----
    // Lays out the paragraphs touching `range` again when next needed;
    // `actualRange` receives the whole paragraphs invalidated.
    virtual void invalidateLayoutForCharacterRange(TextRange range, TextRange* actualRange = nullptr);
    // The characters of `range` (in the new text) replaced `range.length -
    // delta` old ones: the paragraphs around them are split again.
    virtual void invalidateGlyphsForCharacterRange(TextRange range, qsizetype delta, TextRange* actualRange = nullptr);
    // For views: the range must be drawn again. Does nothing here.
    virtual void invalidateDisplayForCharacterRange(TextRange range);

    void ensureLayoutForCharacterRange(TextRange range);
    void ensureLayoutForGlyphRange(TextRange range) { ensureLayoutForCharacterRange(range); }
    void ensureLayoutForTextContainer(const TextContainer& container);

    // ---- Glyphs ----
    qsizetype numberOfGlyphs() const;
    bool isValidGlyphIndex(qsizetype glyphIndex) const { return glyphIndex >= 0 && glyphIndex < numberOfGlyphs(); }
    TextRange glyphRangeForCharacterRange(TextRange charRange, TextRange* actualCharRange = nullptr) const;
    TextRange characterRangeForGlyphRange(TextRange glyphRange, TextRange* actualGlyphRange = nullptr) const;
    qsizetype glyphIndexForCharacterAtIndex(qsizetype charIndex) const { return charIndex; }
    qsizetype characterIndexForGlyphAtIndex(qsizetype glyphIndex) const { return glyphIndex; }

    // ---- Geometry (lays out as far as needed) ----
    // The container of the glyph, or null (no container, index outside the
    // text, no font system). `effectiveGlyphRange` receives the container's.
    virtual TextContainer* textContainerForGlyphAtIndex(qsizetype glyphIndex, TextRange* effectiveGlyphRange = nullptr);
    TextRange glyphRangeForTextContainer(const TextContainer& container);
    // The line fragment holding the glyph (the zero rect when it has none);
    // `effectiveGlyphRange` receives the line's glyphs.
    virtual QRectF lineFragmentRectForGlyphAtIndex(qsizetype glyphIndex, TextRange* effectiveGlyphRange = nullptr);
    QRectF lineFragmentUsedRectForGlyphAtIndex(qsizetype glyphIndex, TextRange* effectiveGlyphRange = nullptr);
    // The glyph's point on the baseline, relative to its line fragment's origin.
    QPointF locationForGlyphAtIndex(qsizetype glyphIndex);
    // The size of an attachment's box, or (-1, -1) for any other glyph.
    virtual QSizeF attachmentSizeForGlyphAtIndex(qsizetype glyphIndex);
    // The box of the attachment at `glyphIndex` (container coordinates), or
    // the null rect for any other glyph.
    QRectF attachmentRectForGlyphAtIndex(qsizetype glyphIndex);
    // The glyphs of the whole lines that `rect` (container coordinates)
    // touches, in order; lays out only through the last of them. Empty (at
    // the end) when the rect lies below the text.
    TextRange glyphRangeForBoundingRect(QRectF rect, const TextContainer& container);
    // The smallest rect holding the glyphs of `glyphRange` in `container`,
    // each line counted at its full line fragment height.
    QRectF boundingRectForGlyphRange(TextRange glyphRange, const TextContainer& container);
    // The glyph nearest to `point` (container coordinates): the closest line,
    // then the glyph under or nearest to x. `fraction` receives where in the
    // glyph the point lies (0 leading edge, 1 trailing). numberOfGlyphs()
    // for a point on the extra line fragment; 0 for an empty text.
    virtual qsizetype glyphIndexForPoint(QPointF point, const TextContainer& container, double* fraction = nullptr);
    qsizetype characterIndexForPoint(QPointF point, const TextContainer& container, double* fraction = nullptr)
    {
        return glyphIndexForPoint(point, container, fraction);
    }
    // Calls `block` for each line fragment holding glyphs of `glyphRange`, in
    // order; the block sets `stop` to end the walk.
    void enumerateLineFragmentsForGlyphRange(TextRange glyphRange,
        const std::function<void(
            QRectF rect, QRectF usedRect, TextContainer& container, TextRange lineGlyphRange, bool& stop)>& block);
    // The union of the used rects of every line in `container`, the extra
    // line fragment's included.
    QRectF usedRectForTextContainer(const TextContainer& container);

    // ---- Placing a long text a part at a time (LayoutManagerPlacing.cpp) ----
    // Placement runs from the first paragraph on; these let a view show the
    // top of a long text before the rest is laid out.
    bool isFullyPlaced() const { return m_placedCount == m_paragraphs.size() && m_extraLineValid; }
    // The characters after the placed paragraphs.
    qsizetype unplacedCharacterCount() const;
    // Places paragraphs until the placed ones reach below `y` (container
    // coordinates) or the text ends. False without layout.
    bool placeThroughHeight(double y);
    // Places at least one more paragraph, and more for about `budget`;
    // answers whether every paragraph is placed now.
    bool placeFor(std::chrono::milliseconds budget);
    // usedRectForTextContainer of the placed paragraphs, the rest's height
    // taken at the placed paragraphs' height per character: what a view
    // scrolls over while the text is still being placed. The exact rect
    // once every paragraph is placed; lays nothing out.
    QRectF estimatedUsedRectForTextContainer(const TextContainer& container);

    QRectF extraLineFragmentRect() const { return m_extraLineFragmentRect; }
    QRectF extraLineFragmentUsedRect() const { return m_extraLineFragmentUsedRect; }
    TextContainer* extraLineFragmentTextContainer() const { return m_extraLineFragmentContainer; }
    // Called by layout with the empty last line, when there is one; stores
    // them. Subclasses may change the rects before passing them on. (Without
    // an empty last line the rects become zero and the container null
    // without this call.)
    virtual void setExtraLineFragmentRect(QRectF fragmentRect, QRectF usedRect, TextContainer* container);

    // The natural line height (ascent + descent + leading) and the distance
    // from a line's top to its baseline for `font`, in layout units.
    double defaultLineHeightForFont(const QFont& font) const;
    double defaultBaselineOffsetForFont(const QFont& font) const;
    // The font of text without a font attribute.
    static QFont defaultFont();
    // `font` as the layout uses it: its point size in layout units whatever
    // the screen's resolution. Measure with QFontMetricsF of this font to
    // agree with the layout.
    static QFont layoutFont(const QFont& font);

    // ---- Drawing (origin: where the container's origin lies on the painter) ----
    virtual void drawBackgroundForGlyphRange(QPainter& painter, TextRange glyphRange, QPointF origin);
    // Draws the glyphs, then, for each line's part of a run with an
    // underline style, drawUnderlineForGlyphRange().
    virtual void drawGlyphsForGlyphRange(QPainter& painter, TextRange glyphRange, QPointF origin);
    // One line's part of an underlined run: `baselineOffset` from the top of
    // `lineFragmentRect` (container coordinates); draws a line below the
    // baseline in the run's foreground colour (two for the double style).
    virtual void drawUnderlineForGlyphRange(QPainter& painter, TextRange glyphRange, int underlineType,
        double baselineOffset, QRectF lineFragmentRect, TextRange lineFragmentGlyphRange, QPointF containerOrigin);

    // ---- Counters (for tests and measurements) ----
    // Paragraphs laid out with QTextLayout since construction.
    qint64 paragraphLayoutCount() const { return m_paragraphLayoutCount; }
    // Paragraphs whose lines usedRectForTextContainer added up since
    // construction.
    qint64 usedRectParagraphCount() const { return m_usedRectParagraphCount; }
    qsizetype paragraphCount() const { return qsizetype(m_paragraphs.size()); }

protected:
    // ---- Hooks (all called while laying out) ----
    // The action for the control character at `charIndex`: `proposedAction`
    // is ParagraphBreak for "\n", "\r", U+2029 and U+0085, LineBreak for
    // U+2028 and form feed, HorizontalTab for "\t", ZeroAdvancement for the
    // others. A paragraph ends after a character with ParagraphBreak.
    virtual unsigned actionForControlCharacterAtIndex(qsizetype charIndex, unsigned proposedAction)
    {
        Q_UNUSED(charIndex);
        return proposedAction;
    }
    // Space added below the line holding `glyphIndex`; the default is the
    // paragraph style's lineSpacing.
    virtual double lineSpacingAfterGlyphAtIndex(qsizetype glyphIndex, QRectF proposedRect, double styleValue)
    {
        Q_UNUSED(glyphIndex);
        Q_UNUSED(proposedRect);
        return styleValue;
    }
    // Space above the first line and below the last line of the paragraph
    // of `glyphIndex`; the defaults are the paragraph style's values (none
    // above the first paragraph of the text).
    virtual double paragraphSpacingBeforeGlyphAtIndex(qsizetype glyphIndex, QRectF proposedRect, double styleValue)
    {
        Q_UNUSED(glyphIndex);
        Q_UNUSED(proposedRect);
        return styleValue;
    }
    virtual double paragraphSpacingAfterGlyphAtIndex(qsizetype glyphIndex, QRectF proposedRect, double styleValue)
    {
        Q_UNUSED(glyphIndex);
        Q_UNUSED(proposedRect);
        return styleValue;
    }
    // Last word on a line: may change its rects (paragraph-relative y) and
    // baseline offset (from the rect's top).
    virtual void adjustLineFragmentRect(
        QRectF& rect, QRectF& usedRect, double& baselineOffset, TextContainer& container, TextRange glyphRange)
    {
        Q_UNUSED(rect);
        Q_UNUSED(usedRect);
        Q_UNUSED(baselineOffset);
        Q_UNUSED(container);
        Q_UNUSED(glyphRange);
    }

private:
    friend class TextStorage;
    friend class TextContainer;

    TextStorage* m_textStorage = nullptr;
    std::vector<std::shared_ptr<TextContainer>> m_textContainers;
    bool m_allowsNonContiguousLayout = false;
    bool m_usesLigatures = true;
    bool m_editsLayoutOnly = false;
    ShownColour m_shownColour;

    std::vector<std::unique_ptr<LayoutParagraph>> m_paragraphs;
    // Paragraphs [0, m_placedCount) are laid out and placed.
    size_t m_placedCount = 0;
    // Element i: the used rects of the lines of paragraphs [0, i] united
    // (none while they have no line), for placed paragraphs only, so that
    // asking for the used rect after each append costs the new paragraphs,
    // not the whole text.
    std::vector<std::optional<QRectF>> m_usedRectThrough;
    bool m_extraLineValid = false;
    QRectF m_extraLineFragmentRect;
    QRectF m_extraLineFragmentUsedRect;
    TextContainer* m_extraLineFragmentContainer = nullptr;
    qint64 m_paragraphLayoutCount = 0;
    qint64 m_usedRectParagraphCount = 0;

    // Called by a storage that is going away.
    void storageWillBeDestroyed();
    // Tells the containers' views (TextContainerView.h).
    void tellTextViewsAboutEdit(unsigned editMask, TextRange newCharRange, qsizetype delta);
    void tellTextViewsLayoutIsInvalid();
    void rebuildAllParagraphs();
    // Splits [from, ...) of the text into paragraphs until a paragraph ends
    // at or after `atLeastTo`; returns them.
    std::vector<std::unique_ptr<LayoutParagraph>> splitParagraphs(qsizetype from, qsizetype atLeastTo);
    // Index of the paragraph holding `charIndex` (the last one for the end).
    size_t paragraphIndexForCharacter(qsizetype charIndex) const;
    void invalidatePlacementFrom(size_t paragraphIndex);
    // The union of the placed paragraphs' used rects, summed on from where
    // the last call left off.
    std::optional<QRectF> usedRectOfPlacedParagraphs();
    // Lays out and places paragraphs up to and including `paragraphIndex`
    // (all of them and the extra line for SIZE_MAX). False without layout.
    bool ensurePlacedThrough(size_t paragraphIndex);
    bool canLayOut() const;
    void layOutParagraph(LayoutParagraph& paragraph, bool isFirst);
    // The steps of layOutParagraph; attachment boxes by their index in
    // the paragraph.
    using ParagraphAttachmentBoxes = std::vector<std::pair<qsizetype, QRectF>>;
    QString paragraphLayoutText(LayoutParagraph& paragraph, double width, ParagraphAttachmentBoxes& boxes);
    // A run's font as laid out (screen resolution, shaping as asked).
    QFont paragraphRunFont(const QFont& font) const;
    void setParagraphFormats(
        QTextLayout& layout, const LayoutParagraph& paragraph, const ParagraphAttachmentBoxes& boxes) const;
    void placeParagraphLines(LayoutParagraph& paragraph, bool isFirst, const ParagraphStyle& style, double width,
        const ParagraphAttachmentBoxes& boxes);
    void updateExtraLineFragment();
    // The paragraph and line of a glyph after laying out; false when none.
    bool locateGlyph(qsizetype glyphIndex, size_t& paragraphIndex, size_t& lineIndex);
};

} // namespace platform
