#pragma once
// The layout manager of the rich entry editor. On top of QMLayoutManager it
//  - turns the editor's text margin into the indent of the stylist's base
//    paragraph style (textMargin() reads and writes it);
//  - gives the empty last line the height of one line of the storage's
//    default font plus its default line spacing, whatever the text before
//    it looks like;
//  - ends a paragraph at a form feed;
//  - keeps the control views over checked-list and code-block lines in
//    step with the text (synchronised after every finished edit);
//  - draws under the platform's backgrounds the boxes behind level-6
//    header lines, inline code and code blocks and the fills behind
//    highlighted text, and over them (under the glyphs) the bullet or
//    number before every bullet and numbered list line (checked lines have
//    their checkbox control instead) and the bar before quoted lines;
//  - measures character ranges in container coordinates (right-to-left
//    lines by their used width, the text's last line optionally with the
//    descent of its largest font, ranges at the container's left edge inset
//    by the base indent), and finds the writing direction of a range.
//
// It works only with a QMRichTextStorage: attaching any other kind stops
// the process. Layout is contiguous.
//
// Thread: the main thread, like the text system.

#include "qmcoreentities_export.h"
#include "core/entities/Editor/Styles/QMTextStylistMetrics.h"
#include "core/entities/TextLayout/QMLayoutManager.h"
#include "core/entities/TextLayout/QMRichTextControl.h"

#include <QPainterPath>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QMEditorRichContentMutator;
class QMRichTextStorage;
class QMTextLineStyle;
class QMTextStylist;

class QMCOREENTITIES_EXPORT QMRichLayoutManager : public QMLayoutManager {
public:
    // Where a range of characters lies: its rectangle in container
    // coordinates, the container of its first glyph, and whether the
    // rectangle started at the container's left edge and was inset.
    struct FullBoundingRect {
        QRectF rect;
        platform::TextContainer* container = nullptr;
        bool onEdge = false;
    };

    QMRichLayoutManager();
    ~QMRichLayoutManager() override;

    // ---- Settings ----
    bool mustacheModeEnabled() const { return m_mustacheModeEnabled; }
    // Stores the value and invalidates the whole text, also when unchanged.
    void setMustacheModeEnabled(bool enabled);

    std::weak_ptr<QMRichLayoutDelegate> richLayoutDelegate() const { return m_richLayoutDelegate; }
    void setRichLayoutDelegate(std::weak_ptr<QMRichLayoutDelegate> delegate)
    {
        m_richLayoutDelegate = std::move(delegate);
    }
    std::weak_ptr<QMEditorRichContentMutator> mutator() const { return m_mutator; }
    void setMutator(std::weak_ptr<QMEditorRichContentMutator> mutator) { m_mutator = std::move(mutator); }

    // The stylist's defaultIndentForBaseParagraphStyle. Writing another value
    // sets it and restyles the whole text once. Both need a rich storage.
    double textMargin() const override;
    void setTextMargin(double textMargin) override;
    // Every change also asks for a control synchronisation.
    void setContentMargins(const QMEdgeInsets& margins) override;

    // ---- Text ----
    // The attached storage as a rich storage; stops the process without one.
    QMRichTextStorage& qmTextStorage() const;
    // The rich storage's stylist, taken on first use and kept while that
    // storage stays attached; null without a storage.
    QMTextStylist* stylist() const;
    // The metrics for the stylist's base font size (18 without base font);
    // without stylist, for the storage's default font (the system font of
    // size 15 when it has none).
    QMTextStylistMetrics metrics() const;
    // The first run whose line style has `identifier`, with its range.
    std::optional<std::pair<platform::TextRange, std::shared_ptr<const QMTextLineStyle>>> getLineStyle(
        const QString& identifier) const;
    // The direction of the range's strong character (-1 natural, 0 left to
    // right, 1 right to left); natural without storage or for an empty text.
    int writingDirectionForCharacterRange(platform::TextRange range) const;

    // ---- Invalidation ----
    // Layout, glyphs and display of the whole text, now.
    void redrawGlyphs();
    // After the storage's current processing: layout of the whole text again,
    // then one update pass of the embedded-content views.
    void resetLayout();
    // The default font was replaced: list-marker measures are taken anew.
    void defaultFontChanged();
    std::optional<double> cachedDotWidth() const { return m_cachedDotWidth; }
    void setCachedDotWidth(std::optional<double> width) { m_cachedDotWidth = width; }
    const std::map<QString, QSizeF>& cachedSymbolSize() const { return m_cachedSymbolSize; }
    void setCachedSymbolSize(const QString& symbol, QSizeF size) { m_cachedSymbolSize[symbol] = size; }

    // ---- Text controls ----
    const std::map<QString, std::shared_ptr<QMRichTextControl>>& textControls() const { return m_textControls; }
    bool needSyncTextControls() const { return m_needSyncTextControls; }
    void setNeedSyncTextControls() { m_needSyncTextControls = true; }
    // Synchronises the controls on the main operation queue, once, when
    // they are still out of date by then (the container was resized, the
    // margins changed, a line was not laid out yet): the views then stand
    // on their lines again without waiting for the next edit.
    void queueTextControlSync();
    bool needsCursorSizeReset() const { return m_needsCursorSizeReset; }
    void setNeedsCursorSizeReset(bool value) { m_needsCursorSizeReset = value; }
    // Brings the control views in line with the whole text: one view per
    // checked-list line (a checkbox) and per line style with a button (the
    // code-block button), reused by line-style identifier, placed, enabled
    // while the storage is user-editable and put into the container view;
    // views whose line left the text are removed. A line whose measured
    // character has no container yet gets no view this time, and a new
    // synchronisation is asked for on the main operation queue.
    virtual void syncTextControls();
    // The control for a line style: the one kept under its identifier when
    // it is of the wanted kind, else a new one from the delegate (or none).
    std::shared_ptr<QMRichTextControl> textControl(const std::shared_ptr<const QMTextLineStyle>& lineStyle);
    // Removes every control view and asks for a new synchronisation.
    void removeAllTextControls();
    // Sets the frame of `control` for the character rectangle `characterRect`
    // of its line in `container` (direction -1, 0 or 1), rounded to whole
    // points; nothing without stylist. A code-block button is at least
    // 40 × 36 and sits below the block's last character at the trailing
    // side; a checkbox sits at the line's marker position, grown by its
    // requested padding; any other control takes the rectangle.
    void positionTextControl(QMRichTextControl& control, const platform::TextContainer& container, int writingDirection,
        QRectF characterRect);
    // The left x of a checkbox or list marker `markerWidth` wide of a line
    // of `lineStyle`, from `baseX` (the checkbox counts one level less).
    double markerOriginX(const QMTextLineStyle& lineStyle, int writingDirection,
        const platform::TextContainer& container, double baseX, double markerWidth) const;

    // ---- Measurement ----
    // Where `charRange` lies; none when its first glyph is in no container.
    // `shouldAdjustForBlankLine` and `wantOnlyFirstFragment` are accepted
    // for callers and change nothing.
    virtual std::optional<FullBoundingRect> fullBoundingRect(platform::TextRange charRange,
        bool shouldUseAlternativeLastLineHeight, bool shouldAdjustForBlankLine = false,
        bool wantOnlyFirstFragment = false);
    // fullBoundingRect() with the alternative last-line height; the zero
    // rectangle when there is none.
    virtual QRectF boundingRectForCharRange(platform::TextRange charRange);

    // ---- Drawing (origin: where the first container's origin lies on the painter) ----
    // One box of a block: `fill` is its closed area, `stroke` its outline,
    // which leaves out the top edge of a box that goes on above and the
    // bottom edge of one that goes on below.
    struct BlockPath {
        QPainterPath stroke;
        QPainterPath fill;
    };

    // For `glyphRange`: the level-6 header boxes, the inline-code boxes, the
    // highlight fills, the code-block boxes, the platform's backgrounds, the
    // list markers and the quote bars, in this order (the text controls are
    // synchronised first when they are out of date).
    void drawBackgroundForGlyphRange(QPainter& painter, platform::TextRange glyphRange, QPointF origin) override;
    // The rounded box around the whole level-6 header line that has its
    // line style at `location` (also when only part of it is drawn), in
    // the header-6 palette colours; nothing for another level.
    virtual void drawHeaderSixBackground(
        QPainter& painter, const QMTextLineStyle& lineStyle, qsizetype location, QPointF origin);
    // One box per line fragment of an inline-code span, from 5 points left
    // of its glyphs to 2 points right of them; rounded (radius 3) only at
    // the ends where the span really starts and ends, open where it wraps.
    virtual void drawInlineCodeBackgrounds(QPainter& painter, platform::TextRange glyphRange, QPointF origin);
    // Each highlighted run filled with its own colour; a highlight that goes
    // on after its line fills to the end of the text column.
    virtual void drawHighlightBackgrounds(QPainter& painter, platform::TextRange glyphRange, QPointF origin);
    // One box per line of a code block across the text column, the lines
    // of a block joined into one box rounded (radius 4) at its top and
    // bottom.
    virtual void drawCodeBlockBackgrounds(QPainter& painter, platform::TextRange glyphRange, QPointF origin);
    // A bar of the metrics' quote width before every line fragment of a
    // quoted line, at its indent level (after the text for right to left).
    virtual void drawQuoteBars(QPainter& painter, platform::TextRange glyphRange, QPointF origin);
    // One line of a block box in `rect`: side edges always, the top edge
    // with corners of `radius` when `roundTop`, the bottom one when
    // `roundBottom`; 1-point strokes fall on pixel centres.
    static BlockPath blockPath(bool roundTop, bool roundBottom, QRectF rect, double radius);
    // Fills and then strokes (1 point) every path, moved by `origin`.
    static void paintBlockPaths(QPainter& painter, const std::vector<BlockPath>& paths, const QColor& fill,
        const QColor& stroke, QPointF origin);
    // The marker of every bullet and numbered line run in `glyphRange`;
    // nothing without storage or container.
    virtual void drawListMarkers(QPainter& painter, platform::TextRange glyphRange, QPointF origin);
    // One marker, in the storage's default font and the writing direction
    // of `range`, standing on the baseline of the run's first line: at
    // markerOriginX() in a rectangle as wide as the marker or, for a
    // number, as wide as the line style's scalable offset plus the widest
    // digit and a full stop (the number right-aligned in it).
    virtual void drawListMarker(QPainter& painter, const QMTextLineStyle& lineStyle, platform::TextRange range,
        const platform::TextContainer& container, QPointF origin, double digitWidth, double dotWidth);
    // The marker's natural size, kept in cachedSymbolSize() under its text.
    QSizeF symbolSize(const platform::AttributedString& symbol);

    // ---- Platform overrides ----
    void setTextStorage(platform::TextStorage* storage) override;
    void addTextContainer(std::shared_ptr<platform::TextContainer> container) override;
    void insertTextContainer(std::shared_ptr<platform::TextContainer> container, qsizetype index) override;
    void removeTextContainerAtIndex(qsizetype index) override;
    void processEditing(platform::TextStorage& storage, unsigned editMask, platform::TextRange newCharRange,
        qsizetype delta, platform::TextRange invalidatedCharRange) override;
    void textContainerChangedGeometry(platform::TextContainer& container) override;
    void setExtraLineFragmentRect(QRectF fragmentRect, QRectF usedRect, platform::TextContainer* container) override;
    // Draws nothing: the rich editor never underlines.
    void drawUnderlineForGlyphRange(QPainter& painter, platform::TextRange glyphRange, int underlineType,
        double baselineOffset, QRectF lineFragmentRect, platform::TextRange lineFragmentGlyphRange,
        QPointF containerOrigin) override;

protected:
    unsigned actionForControlCharacterAtIndex(qsizetype charIndex, unsigned proposedAction) override;
    // The bounds of `glyphRange` in `container`; right-to-left text by the
    // smallest x and the largest width of its lines' used rectangles.
    QRectF glyphRangeBounds(platform::TextRange glyphRange, platform::TextContainer& container);

private:
    bool m_mustacheModeEnabled = false;
    mutable std::optional<std::pair<const platform::TextStorage*, QMTextStylist*>> m_stylist;
    std::weak_ptr<QMRichLayoutDelegate> m_richLayoutDelegate;
    std::weak_ptr<QMEditorRichContentMutator> m_mutator;
    std::map<QString, std::shared_ptr<QMRichTextControl>> m_textControls;
    bool m_needsCursorSizeReset = false;
    bool m_needSyncTextControls = true;
    bool m_textControlSyncQueued = false;
    bool m_inQueuedTextControlSync = false;
    std::optional<double> m_cachedDotWidth;
    std::map<QString, QSizeF> m_cachedSymbolSize;
    // Lets queued blocks find out that this object is gone.
    std::shared_ptr<QMRichLayoutManager*> m_richSelf;

    // The attached rich storage, or null.
    QMRichTextStorage* richStorage() const;
    // `rect` cut to the text of the lines of `characters` (their
    // paragraph spacing left out).
    QRectF withinLineText(QRectF rect, platform::TextRange characters);
};
