#pragma once
// Turns the editor's attribute vocabulary (QMTextAttributes, line styles)
// into what the text system draws: fonts, foreground colours,
// strikethrough, kerning, link targets and paragraph styles. It never
// changes characters nor the product's own attributes; it rewrites platform
// attributes over whole lines, after first resetting them to the base look.
//
// A stylist refers to the text it styles without owning it (style() makes
// the text its current one); the caller keeps the text alive while styling.
//
// Thread: the thread that owns the styled text. The header tables and the
// dark-mode flag are class-wide and guarded by one lock.

#include "qmcoreentities_export.h"
#include "core/entities/Editor/Editing/QMEditorConfiguration.h"
#include "core/entities/Editor/Content/QMEditorContentAnalyzer.h"
#include "core/entities/Editor/Styles/QMTextStylistMetrics.h"

#include "platform/text/AttributedString.h"
#include "platform/text/TextValues.h"

#include <QColor>
#include <QFont>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// The platform attribute the stylist copies a run's expansion into
// (a double, the log of the horizontal stretch factor).
inline const QString QMTextStylistExpansionAttribute = QStringLiteral("expansion");

class QMTextLineStyle;

class QMCOREENTITIES_EXPORT QMTextStylist {
public:
    using Range = platform::TextRange;
    using Metrics = QMTextStylistMetrics;
    using ParagraphMutation = std::function<void(platform::ParagraphStyle& style, Range enclosingRange)>;

    // Code fonts, tried in this order.
    static const QStringList& monospaceFontNames();
    // The fixed link colour 0x44C0FF.
    static QColor linkColor();

    QMTextStylist();

    // ---- Styling ----
    // Styles `range` of `str` (making it the current text) and returns the
    // range actually styled: the range itself when styling is skipped or it
    // is empty, else the range widened to whole lines and their neighbours.
    Range style(platform::MutableAttributedString& str, Range range);
    Range style(platform::MutableAttributedString& str);
    // One styling pass over the current text.
    Range applyStylingInRange(Range range);
    // Resets platform attributes over the lines of `range` and the lines
    // around them to the base look; returns that widened range.
    Range resetToBaseInRange(Range range);

    // ---- Character styling of the current text ----
    void addBoldInRange(Range range);
    void addItalicsInRange(Range range);
    void addBoldItalicsInRange(Range range);
    // `level` 1...6.
    void addHeaderStylingInRange(Range range, qint64 level, bool italic);
    // `fontTrait`: 1 bold, 2 italic, 3 both; `weight`: 0, or a step heavier
    // (> 0) or lighter (< 0).
    void addStyleInRange(Range range, int fontTrait, const QString& traitString, double sizeFactor, int weight);
    void applyAllCapsStylingInRange(Range range);
    void applyMonospaceStylingInRange(Range range);
    void addStrikethroughInRange(Range range);
    void addProvisionalColorInRange(Range range);
    void applyQuoteColorInRange(Range range);
    void applyLinkColorInRange(Range range);
    void applyClickableLinkInRange(Range range);
    void applyClickableHashtagInRange(Range range);
    void applyClickableLinkInRange(Range range, const QUrl& url);

    // Calls `block` once per paragraph of `range` with a copy of its
    // paragraph style (or of the adjusted base style, or a default one) and
    // the paragraph's range including its terminator; a changed style is
    // set over that whole range.
    void mutateParagraphsForRange(Range range, const ParagraphMutation& block);

    // ---- Size-dependent layout ----
    // The metrics for a font size (cached per size).
    static Metrics layoutMetrics(double fontSize) { return layoutMetricsForFontSize(fontSize); }
    // The base font's point size, or the reference size without a base font.
    double baseFontSize() const;
    Metrics metrics() const { return layoutMetrics(baseFontSize()); }

    // Paragraph indents of every line-style run of `range` from its indent
    // level, scalable offset and code-block and level-6-header insets, on
    // top of the adjusted base paragraph style. Runs whose indentation stays
    // at or below 0.05 points keep theirs.
    void applyLineStyleIndentionWithRange(Range range);
    // The base writing direction of each full line of `range`, as the rich
    // layout manager of a rich text storage finds it; nothing for any other
    // text.
    void applyTextDirectionToParagraphStyleWithRange(Range range);
    // Header paragraph spacing (points) for the base font size.
    double scaledHeaderParagraphSpacing() const { return metrics().headerParagraphSpacing; }
    double scaledHeaderParagraphSpacingBefore() const { return metrics().headerParagraphSpacingBefore; }
    double header6AdditionalParagraphSpacing() const { return metrics().header6AdditionalParagraphSpacing; }

    // ---- Settings ----
    platform::MutableAttributedString* str() const { return m_str; }
    const QMEditorContentAnalyzer* analyzer() const { return m_analyzer.get(); }

    bool useVariableFontSizeForHeaders() const { return m_useVariableFontSizeForHeaders; }
    void setUseVariableFontSizeForHeaders(bool value) { m_useVariableFontSizeForHeaders = value; }
    bool richTextMode() const { return m_richTextMode; }
    void setRichTextMode(bool value) { m_richTextMode = value; }
    bool disableSpecialParagraphBasedStyling() const { return m_disableSpecialParagraphBasedStyling; }
    void setDisableSpecialParagraphBasedStyling(bool value) { m_disableSpecialParagraphBasedStyling = value; }
    bool makeLinksNonClickable() const { return m_makeLinksNonClickable; }
    void setMakeLinksNonClickable(bool value) { m_makeLinksNonClickable = value; }
    bool useParagraphSpacingTechniqueForHeaders() const { return m_useParagraphSpacingTechniqueForHeaders; }
    void setUseParagraphSpacingTechniqueForHeaders(bool value) { m_useParagraphSpacingTechniqueForHeaders = value; }
    bool useStrikethoughForCheckedListLines() const { return m_useStrikethoughForCheckedListLines; }
    void setUseStrikethoughForCheckedListLines(bool value) { m_useStrikethoughForCheckedListLines = value; }
    bool skipStyling() const { return m_skipStyling; }
    void setSkipStyling(bool value) { m_skipStyling = value; }
    bool styleForPDF() const { return m_styleForPDF; }
    void setStyleForPDF(bool value) { m_styleForPDF = value; }

    const std::optional<QFont>& baseFont() const { return m_baseFont; }
    void setBaseFont(const std::optional<QFont>& font) { m_baseFont = font; }
    const std::optional<platform::ParagraphStyle>& baseParagraphStyle() const { return m_baseParagraphStyle; }
    void setBaseParagraphStyle(const std::optional<platform::ParagraphStyle>& style);
    double defaultIndentForBaseParagraphStyle() const { return m_defaultIndentForBaseParagraphStyle; }
    void setDefaultIndentForBaseParagraphStyle(double indent);
    double adjustTabStopsBy() const { return m_adjustTabStopsBy; }
    void setAdjustTabStopsBy(double value) { m_adjustTabStopsBy = value; }
    const std::optional<platform::ParagraphStyle>& adjustedBaseParagraphStyle() const
    {
        return m_adjustedBaseParagraphStyle;
    }
    void updateAdjustedBaseParagraphStyle();

    const QMEditorConfiguration& editorConfig() const { return m_editorConfig; }
    void setEditorConfig(const QMEditorConfiguration& config) { m_editorConfig = config; }
    // Installs the default configuration. Its automatic-header rule refuses
    // every range while autoHeaderEnabledByDefault() is off, and a range at
    // location 0 longer than 100 UTF-16 units; it accepts any other range
    // whose text holds no automatically detected link.
    void setEditorConfig();

    // Process-wide switch read each time the automatic-header rule runs, so
    // a change reaches every configured stylist; initially on.
    static bool autoHeaderEnabledByDefault();
    static void setAutoHeaderEnabledByDefault(bool enabled);

    const QMap<double, QFont>& monospaceFontCache() const { return m_monospaceFontCache; }

    // Class-wide; reads false while a PDF render is active. Changing it
    // discards the size, weight and screen-colour header tables.
    static bool usesDarkModeColors();
    static void setUsesDarkModeColors(bool value);

private:
    platform::MutableAttributedString* m_str = nullptr;
    std::unique_ptr<QMEditorContentAnalyzer> m_analyzer;
    bool m_useVariableFontSizeForHeaders = true;
    bool m_richTextMode = false;
    bool m_disableSpecialParagraphBasedStyling = false;
    bool m_makeLinksNonClickable = false;
    bool m_useParagraphSpacingTechniqueForHeaders = true;
    bool m_useStrikethoughForCheckedListLines = false;
    bool m_skipStyling = false;
    bool m_styleForPDF = false;
    std::optional<QFont> m_baseFont;
    std::optional<platform::ParagraphStyle> m_baseParagraphStyle;
    double m_defaultIndentForBaseParagraphStyle = 0;
    double m_adjustTabStopsBy = 20;
    QMEditorConfiguration m_editorConfig;
    std::optional<platform::ParagraphStyle> m_adjustedBaseParagraphStyle;
    QMap<double, QFont> m_monospaceFontCache;

    // The direction finder of the current text's rich layout manager, or
    // empty when the text has none.
    std::function<int(Range)> lineDirectionFinder() const;

    // The steps of applyStylingInRange for one run of the current text: its
    // line's look (a done task, a quote, code), its line's height, its
    // character styles (a header's look taking the place of bold and
    // italics) and its link or hashtag.
    void applyLineStyleInRange(const QMTextLineStyle& lineStyle, Range range, const QColor& completed);
    void applyLineHeightInRange(const QMTextLineStyle& lineStyle, Range range);
    void applyCharacterStyleInRange(const platform::TextAttributes& attributes, qint64 headerLevel, Range range);
    void applyLinkInRange(const platform::TextAttributes& attributes, Range range);

    // Sets `font` over `range` of the current text.
    void setFont(const QFont& font, Range range);
    std::optional<QFont> fontAt(qsizetype index) const;
};
