// The text stylist: turning editor attributes and line styles into fonts, colours, strikethrough,
// kerning, links and paragraph styles.
#include "core/entities/Editor/Styles/QMTextStylist.h"

#include "core/foundation/Appearance/QMColor.h"
#include "core/foundation/Appearance/QMFont.h"
#include "core/entities/Editor/Embedded/QMURLUtilities.h"
#include "core/entities/Editor/Content/QMEditorContentSupport.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Storage/QMTextStorage.h"
#include "core/entities/Editor/Styles/QMTextStylistColors.h"
#include "core/model/Model/QMAppPlatform.h"

#include <QGuiApplication>

#include <atomic>
#include <cmath>
#include <mutex>

using platform::MutableAttributedString;
using platform::ParagraphStyle;
using platform::TextAttributes;
using platform::TextRange;

namespace {

// Class-wide header tables, built lazily under g_lock.
struct HeaderTables {
    // The two PDF and screen colour lists, the factors and the weight steps are indexed by header
    // level minus one, so level 6 is entry 5.
    std::optional<QList<double>> sizeFactors;
    std::optional<QList<int>> weightSteps;
    // Depends on g_usesDarkModeColors and is dropped when that changes.
    std::optional<QList<std::optional<QColor>>> screenColors;
    std::optional<QList<std::optional<QColor>>> pdfColors;
};

// Guards g_tables and g_usesDarkModeColors. It is not recursive: code that holds it must read the
// flag directly, because usesDarkModeColors() would lock it again.
std::mutex g_lock;
HeaderTables g_tables;
bool g_usesDarkModeColors = false;
// Atomic instead of guarded by g_lock, so the automatic header validator can read it without
// taking the mutex.
std::atomic<bool> g_autoHeaderEnabledByDefault { true };

void buildTablesIfNeededLocked()
{
    // The caller must hold g_lock. One empty table is enough to have all four built again.
    if (g_tables.sizeFactors && g_tables.weightSteps && g_tables.screenColors && g_tables.pdfColors)
        return;
    // Multipliers of the base point size: at 18 points, level 1 becomes 18 × 1.3 = 23.4 and level
    // 6 becomes 18 × 0.9 = 16.2.
    g_tables.sizeFactors = QList<double> { 1.3, 1.1, 1.1, 1.2, 1.0, 0.9 };
    // Steps along the weight scale, taken after the header has been made bold: -1 turns Bold into
    // DemiBold, 0 leaves it.
    g_tables.weightSteps = QList<int> { 0, 0, 0, -1, 0, -1 };
    QList<std::optional<QColor>> screen;
    for (int level = 1; level <= 6; ++level)
        screen.append(QMEditorNamedColor(QStringLiteral("header%1").arg(level), g_usesDarkModeColors));
    g_tables.screenColors = screen;
    const QColor black(Qt::black);
    // Levels 3 and 6 take their named colour in its light form whatever the current appearance, so
    // this table does not depend on dark mode.
    g_tables.pdfColors
        = QList<std::optional<QColor>> { black, black, QMEditorNamedColor(QStringLiteral("header3"), false), black,
              black, QMEditorNamedColor(QStringLiteral("header6"), false) };
}

std::shared_ptr<const QMTextLineStyle> lineStyleOf(const TextAttributes& attributes)
{
    // The result can be null, for text with no line style, and callers test it before use.
    return platform::attributeObject<QMTextLineStyle>(attributes.value(QMTextAttributes::lineStyle()));
}

// Moves a weight one place along Qt's nine named weights. The size of the step is ignored and 0
// would count as lighter, so callers must skip the call for 0.
int steppedWeight(int weight, int step)
{
    static const int weights[] = { QFont::Thin, QFont::ExtraLight, QFont::Light, QFont::Normal, QFont::Medium,
        QFont::DemiBold, QFont::Bold, QFont::ExtraBold, QFont::Black };
    // Finds the nearest named weight first. The strict comparison lets the lighter one win a tie:
    // 350 lies as far from Light (300) as from Normal (400) and becomes Light.
    int index = 0;
    for (int i = 0; i < 9; ++i) {
        if (std::abs(weights[i] - weight) < std::abs(weights[index] - weight))
            index = i;
    }
    // The clamp keeps the ends in place: Black plus one stays Black, Thin minus one stays Thin.
    // Bold, at index 6, minus one is DemiBold at index 5.
    index = std::clamp(index + (step > 0 ? 1 : -1), 0, 8);
    return weights[index];
}

} // namespace

const QStringList& QMTextStylist::monospaceFontNames()
{
    // In order of preference; applyMonospaceStylingInRange takes the first one that can be found.
    static const QStringList names { QStringLiteral("SF Mono"), QStringLiteral("AnonymousPro"),
        QStringLiteral("Menlo-Regular") };
    return names;
}

QColor QMTextStylist::linkColor()
{
    return RGBHex(0x44C0FF);
}

QMTextStylist::QMTextStylist()
    : m_baseFont(systemFontOfSize(18))
{
    setEditorConfig();
}

void QMTextStylist::setEditorConfig()
{
    QMEditorConfiguration config;
    // Called from applyCharacterStyleInRange for lines with the automatic header level; returning
    // false leaves the text with its ordinary bold and italic styling. The default is read at each
    // call, so a later change applies to the next styling pass without a new configuration.
    config.setAutomaticHeaderValidator([](const platform::AttributedString& text, TextRange range) {
        if (!autoHeaderEnabledByDefault())
            return false;
        // A long first paragraph is prose, not a title.
        if (range.location == 0 && range.length > 100)
            return false;
        // Text holding something that would be linked automatically is not taken for a title.
        return !containsAutoLinkURL(text.attributedSubstring(range));
    });
    m_editorConfig = config;
}

bool QMTextStylist::autoHeaderEnabledByDefault()
{
    // Relaxed order is enough, since the flag stands alone and no other data is published through
    // it.
    return g_autoHeaderEnabledByDefault.load(std::memory_order_relaxed);
}

void QMTextStylist::setAutoHeaderEnabledByDefault(bool enabled)
{
    g_autoHeaderEnabledByDefault.store(enabled, std::memory_order_relaxed);
}

double QMTextStylist::baseFontSize() const
{
    return m_baseFont ? m_baseFont->pointSizeF() : QMTextStylistReferenceFontSize;
}

// ---- Settings ----

void QMTextStylist::setBaseParagraphStyle(const std::optional<ParagraphStyle>& style)
{
    m_baseParagraphStyle = style;
    // The adjusted style is derived from the base style and the default indent, so both setters
    // must recompute it; styling reads the adjusted one.
    updateAdjustedBaseParagraphStyle();
}

void QMTextStylist::setDefaultIndentForBaseParagraphStyle(double indent)
{
    m_defaultIndentForBaseParagraphStyle = indent;
    updateAdjustedBaseParagraphStyle();
}

void QMTextStylist::updateAdjustedBaseParagraphStyle()
{
    // Without a base style there is no adjusted one either, and then resetToBaseInRange leaves
    // paragraph styles alone and applyLineStyleIndentionWithRange does nothing.
    if (!m_baseParagraphStyle) {
        m_adjustedBaseParagraphStyle.reset();
        return;
    }
    // Starts again from the untouched base, so repeated calls do not add up. With all indents 0
    // and a default indent of 10, the head and first-line indents become 10 and the tail indent
    // -10, an inset from both sides.
    ParagraphStyle adjusted = *m_baseParagraphStyle;
    adjusted.headIndent += m_defaultIndentForBaseParagraphStyle;
    adjusted.firstLineHeadIndent += m_defaultIndentForBaseParagraphStyle;
    adjusted.tailIndent -= m_defaultIndentForBaseParagraphStyle;
    // Tab stops move by their own amount, not by the default indent. A changed m_adjustTabStopsBy
    // reaches the adjusted style when this function runs again.
    for (platform::TextTab& tab : adjusted.tabStops)
        tab.location += m_adjustTabStopsBy;
    m_adjustedBaseParagraphStyle = adjusted;
}

bool QMTextStylist::usesDarkModeColors()
{
    std::lock_guard lock(g_lock);
    return g_usesDarkModeColors;
}

void QMTextStylist::setUsesDarkModeColors(bool value)
{
    std::lock_guard lock(g_lock);
    // Setting the same value keeps the tables.
    if (g_usesDarkModeColors == value)
        return;
    g_usesDarkModeColors = value;
    // Dropping these makes the next header rebuild the tables with the new appearance. The PDF
    // colours can stay because they do not depend on it. Text that is already styled keeps its
    // colours until it is styled again.
    g_tables.sizeFactors.reset();
    g_tables.weightSteps.reset();
    g_tables.screenColors.reset();
}

// ---- Styling ----

TextRange QMTextStylist::style(MutableAttributedString& str)
{
    return style(str, TextRange(0, str.length()));
}

// Returns the range that was actually restyled, which can be larger than the one asked for because
// the neighbouring lines are included.
TextRange QMTextStylist::style(MutableAttributedString& str, TextRange range)
{
    if (m_skipStyling || range.length == 0)
        return range;
    // The analyzer is bound to one text, so it is replaced when another object is passed and kept
    // across calls for the same one. m_str must be set before applyStylingInRange, as the helpers
    // below write through it.
    if (m_str != &str || !m_analyzer) {
        m_analyzer = std::make_unique<QMEditorContentAnalyzer>(static_cast<const platform::AttributedString&>(str));
        m_str = &str;
    }
    auto* storage = dynamic_cast<QMTextStorage*>(&str);
    // The earlier value is remembered so that a nested call does not clear the flag while the
    // outer one is still styling.
    const bool wasExecuting = storage && storage->textStylistIsExecuting();
    if (storage) {
        // The flag goes up before editing begins and comes down after endEditing, so whatever the
        // storage does while closing the edit still sees that the stylist is at work.
        storage->setTextStylistIsExecuting(true);
        storage->beginEditing();
    } else {
        str.beginEditing();
    }
    const TextRange styled = applyStylingInRange(range);
    if (storage) {
        storage->endEditing();
        storage->setTextStylistIsExecuting(wasExecuting);
    } else {
        str.endEditing();
    }
    return styled;
}

// Clears the results of an earlier pass so that styling starts from a known state, and returns the
// range it cleared. The caller must style that whole range, or the neighbouring lines would be
// left bare. m_str and m_analyzer must be set.
TextRange QMTextStylist::resetToBaseInRange(TextRange range)
{
    MutableAttributedString& text = *m_str;
    const qsizetype length = text.length();
    range = range.intersection(TextRange(0, length));
    // The lines before and after are included because some styling looks at neighbours: header
    // spacing at the line before, small line height at the code block after. In "ab\ncd\nef", a
    // change at 3 first covers 3 to 5, then reaches "ef" past the separator at 5, then "ab",
    // giving 0 to 8.
    TextRange widened = range.united(m_analyzer->rangeOfLineTextForRange(range));
    if (widened.end() < length) {
        // Line text stops at its separator, whose own line text is the line
        // just covered; the next line starts after that separator.
        qsizetype next = widened.end();
        const TextRange separator = m_analyzer->rangeOfLineSeparatorAtLocation(next);
        if (!separator.isNotFound())
            next = separator.end();
        widened = widened.united(m_analyzer->rangeOfLineTextForRange(TextRange(next, 1)));
    }
    // The character before the range is the previous line's separator, which belongs to that
    // line's text.
    if (widened.location > 0)
        widened = widened.united(m_analyzer->rangeOfLineTextForRange(TextRange(widened.location - 1, 1)));
    // When the text ends in a separator, the one-character range asked for above can start at the
    // very end; the intersection cuts off anything beyond it.
    widened = widened.intersection(TextRange(0, length));

    if (m_adjustedBaseParagraphStyle) {
        // Runs are collected first and changed afterwards, so the text is not altered while it is
        // being enumerated.
        std::vector<std::pair<TextRange, QVariant>> runs;
        text.enumerateAttribute(platform::AttributeName::paragraphStyle, widened, platform::EnumerationOptions::Forward,
            [&](const QVariant& value, TextRange runRange, bool&) { runs.emplace_back(runRange, value); });
        for (const auto& [runRange, value] : runs) {
            ParagraphStyle style = *m_adjustedBaseParagraphStyle;
            // The writing direction survives the reset, because
            // applyTextDirectionToParagraphStyleWithRange does nothing without a direction finder
            // and could not restore it.
            if (value.isValid())
                style.baseWritingDirection = value.value<ParagraphStyle>().baseWritingDirection;
            text.addAttribute(platform::AttributeName::paragraphStyle, QVariant::fromValue(style), runRange);
        }
    }
    if (m_baseFont)
        text.addAttribute(platform::AttributeName::font, QVariant::fromValue(*m_baseFont), widened);
    // These are set only where a run calls for them, so a link or strikethrough that no longer
    // applies has to be removed here. The foreground colour is put back for each run in
    // applyStylingInRange.
    for (const QString& key : { platform::AttributeName::foregroundColor, platform::AttributeName::strikethroughStyle,
             platform::AttributeName::link, QMTextStylistExpansionAttribute, platform::AttributeName::kern })
        text.removeAttribute(key, widened);
    return widened;
}

TextRange QMTextStylist::applyStylingInRange(TextRange range)
{
    if (!m_str)
        return range;
    MutableAttributedString& text = *m_str;
    // From here on the widened range is used, not the one passed in.
    const TextRange r = resetToBaseInRange(range);
    QColor body = QMEditorNamedColor(QStringLiteral("body"), usesDarkModeColors()).value_or(QColor(Qt::black));
    QColor completed
        = QMEditorNamedColor(QStringLiteral("completedTask"), usesDarkModeColors()).value_or(QColor(Qt::gray));
    // In PDF output body text and completed items are both black.
    if (m_styleForPDF) {
        body = QColor(Qt::black);
        completed = QColor(Qt::black);
    }

    // A snapshot of the runs and their attributes, taken after the reset. The loop changes fonts
    // and colours, which would split or merge runs under a live enumeration.
    std::vector<platform::AttributedString::Run> runs;
    text.enumerateAttributes(
        r, platform::EnumerationOptions::Forward, [&](const TextAttributes& attributes, TextRange runRange, bool&) {
            runs.push_back({ runRange, attributes });
        });
    for (const auto& run : runs) {
        const TextRange runRange = run.range;
        const TextAttributes& attributes = run.attributes;
        // Later steps override earlier ones: body colour, then completed or quote colour, then
        // header colour, then link colour. Reordering the calls changes which one wins.
        text.addAttribute(platform::AttributeName::foregroundColor, QVariant::fromValue(body), runRange);
        const auto lineStyle = lineStyleOf(attributes);
        if (lineStyle) {
            applyLineStyleInRange(*lineStyle, runRange, completed);
            applyLineHeightInRange(*lineStyle, runRange);
        }
        // A run without a line style is passed as level 0.
        applyCharacterStyleInRange(attributes, lineStyle ? lineStyle->headerLevel() : 0, runRange);
        applyLinkInRange(attributes, runRange);
        const double expansion = attributes.value(QMTextAttributes::expansion()).toDouble();
        if (expansion > 0)
            text.addAttribute(QMTextStylistExpansionAttribute, expansion, runRange);
        // Last in the run because it halves the opacity of whatever colour the steps above have
        // left.
        if (QMTextAttributes::flag(attributes, QMTextAttributes::provisional()))
            addProvisionalColorInRange(runRange);
    }

    // Indents and direction follow once all runs are done, since they work on whole paragraphs and
    // build on the paragraph styles written in the loop.
    applyLineStyleIndentionWithRange(r);
    applyTextDirectionToParagraphStyleWithRange(r);
    return r;
}

void QMTextStylist::applyLineStyleInRange(const QMTextLineStyle& lineStyle, TextRange range, const QColor& completed)
{
    // The first match wins: a checked item that is also quoted gets the completed colour, not the
    // quote colour. An unchecked item falls through to the quote and code block tests.
    if (lineStyle.listStyle() == QMTextLineListStyleChecked && lineStyle.isChecked()) {
        m_str->addAttribute(platform::AttributeName::foregroundColor, QVariant::fromValue(completed), range);
        if (m_useStrikethoughForCheckedListLines)
            addStrikethroughInRange(range);
    } else if (lineStyle.isQuoted()) {
        if (!m_styleForPDF)
            applyQuoteColorInRange(range);
    } else if (lineStyle.isCodeBlock() && !m_disableSpecialParagraphBasedStyling) {
        applyMonospaceStylingInRange(range);
    }
}

void QMTextStylist::applyLineHeightInRange(const QMTextLineStyle& lineStyle, TextRange range)
{
    switch (lineStyle.lineHeightStyle()) {
    case QMTextLineHeightStyleSmall: {
        // The run that follows is looked at only when a character exists there; at the end of the
        // text there is no next style and no extra spacing.
        const auto next = range.end() < m_str->length() ? lineStyleOf(m_str->attributesAt(range.end()))
                                                        : std::shared_ptr<const QMTextLineStyle>();
        const bool beforeCode = next && next->isCodeBlock();
        // Caps the line height at 5 points, and a following code block adds 11 points of space
        // after it. Like the other cases, it affects the full paragraphs the run touches, not just
        // the run.
        mutateParagraphsForRange(range, [beforeCode](ParagraphStyle& style, TextRange) {
            style.maximumLineHeight = 5;
            if (beforeCode)
                style.paragraphSpacing = 11;
        });
        break;
    }
    case QMTextLineHeightStyleTall:
        mutateParagraphsForRange(range, [](ParagraphStyle& style, TextRange) { style.minimumLineHeight = 20; });
        break;
    case QMTextLineHeightStyleExtraTall:
        mutateParagraphsForRange(range, [](ParagraphStyle& style, TextRange) { style.minimumLineHeight = 30; });
        break;
    case QMTextLineHeightStyleNormal:
        break;
    }
}

void QMTextStylist::applyCharacterStyleInRange(const TextAttributes& attributes, qint64 headerLevel, TextRange range)
{
    const bool bold = QMTextAttributes::flag(attributes, QMTextAttributes::bold());
    const bool italic = QMTextAttributes::flag(attributes, QMTextAttributes::italic());
    bool styledAsHeader = false;
    // Explicit levels are styled without asking the validator; an automatic header that the
    // validator accepts is styled as level 1.
    if (headerLevel >= 1 && headerLevel <= 6) {
        addHeaderStylingInRange(range, headerLevel, italic);
        styledAsHeader = true;
    } else if (headerLevel == QMTextHeaderStyleAutomatic) {
        const auto& validator = m_editorConfig.automaticHeaderValidator();
        // The validator sees one attribute run, not necessarily the whole line, so its length test
        // counts the characters of that run.
        if (validator && validator(*m_str, range)) {
            addHeaderStylingInRange(range, 1, italic);
            styledAsHeader = true;
        }
    }
    // Header styling sets its own weight, so bold is not applied on top of it, while italic has
    // already been passed along.
    if (!styledAsHeader) {
        if (bold && italic)
            addBoldItalicsInRange(range);
        else if (bold)
            addBoldInRange(range);
        else if (italic)
            addItalicsInRange(range);
    }

    // Comes after the header and bold steps because it takes its size from the font they set and
    // then replaces that font: inline code in a 23.4-point header starts from 23.4 points.
    if (QMTextAttributes::flag(attributes, QMTextAttributes::inlineCode()))
        applyMonospaceStylingInRange(range);
    if (QMTextAttributes::flag(attributes, QMTextAttributes::strikethrough()))
        addStrikethroughInRange(range);
}

void QMTextStylist::applyLinkInRange(const TextAttributes& attributes, TextRange range)
{
    const QVariant linkValue = attributes.value(QMTextAttributes::linkURL());
    QUrl link = linkValue.toUrl();
    if (!link.isValid() && linkValue.typeId() == QMetaType::QString)
        link = QUrl(linkValue.toString());
    // An explicit link wins over an automatic one, and that over a hashtag, so a run gets one
    // target at most.
    if (link.isValid() && !link.isEmpty())
        applyClickableLinkInRange(range, link);
    else if (QMTextAttributes::flag(attributes, QMTextAttributes::autoLinkURL()))
        applyClickableLinkInRange(range);
    else if (QMTextAttributes::flag(attributes, QMTextAttributes::hashtag()))
        applyClickableHashtagInRange(range);
}

// ---- Character styling ----

std::optional<QFont> QMTextStylist::fontAt(qsizetype index) const
{
    // Returns nothing when the text has no font at the index; callers then fall back to the base
    // font or skip the change.
    const QVariant value = m_str->attribute(platform::AttributeName::font, index);
    if (!value.isValid())
        return std::nullopt;
    return value.value<QFont>();
}

void QMTextStylist::setFont(const QFont& value, TextRange range)
{
    m_str->addAttribute(platform::AttributeName::font, QVariant::fromValue(value), range);
}

void QMTextStylist::addBoldInRange(TextRange range)
{
    addStyleInRange(range, 1, QStringLiteral("Bold"), 1, 0);
}

void QMTextStylist::addItalicsInRange(TextRange range)
{
    addStyleInRange(range, 2, QStringLiteral("Italic"), 1, 0);
}

void QMTextStylist::addBoldItalicsInRange(TextRange range)
{
    addStyleInRange(range, 3, QStringLiteral("Bold"), 1, 0);
}

// The trait is a bit mask: 1 is bold, 2 italic, 3 both. The size factor multiplies the point size,
// and weight is a step for steppedWeight.
void QMTextStylist::addStyleInRange(TextRange range, int fontTrait, const QString&, double sizeFactor, int weight)
{
    if (!m_str)
        return;
    // The base font comes before the font already in the text, so calls do not compound: a factor
    // of 1.3 on 18 points gives 23.4 each time, not 30.42 the second time.
    std::optional<QFont> start = m_baseFont ? m_baseFont : fontAt(range.location);
    if (!start)
        return;
    QFont result = *start;
    if (sizeFactor != 1 && sizeFactor > 0)
        result.setPointSizeF(result.pointSizeF() * sizeFactor);
    if (fontTrait & 1)
        result.setWeight(QFont::Bold);
    if (fontTrait & 2)
        result.setItalic(true);
    // After the bold trait, so the step starts from Bold: -1 ends at DemiBold.
    if (weight != 0)
        result.setWeight(QFont::Weight(steppedWeight(result.weight(), weight)));
    setFont(result, range);
}

// Sets spacing, font, kerning and colour for one header run. g_lock is held to the end because the
// tables are read throughout, so nothing called from here may take it again, usesDarkModeColors()
// included.
void QMTextStylist::addHeaderStylingInRange(TextRange range, qint64 level, bool italic)
{
    // Keeps the index below within 0 to 5.
    if (!m_str || level < 1 || level > 6)
        return;
    std::lock_guard lock(g_lock);
    buildTablesIfNeededLocked();
    const int index = int(level) - 1;

    if (m_useParagraphSpacingTechniqueForHeaders) {
        const MutableAttributedString& text = *m_str;
        mutateParagraphsForRange(range, [&](ParagraphStyle& style, TextRange paragraph) {
            // Not the paragraph's own spacing: after an undo it already holds
            // the header spacing, which would then be added twice.
            const double base = m_adjustedBaseParagraphStyle ? m_adjustedBaseParagraphStyle->paragraphSpacing
                                                             : ParagraphStyle().paragraphSpacing;
            style.paragraphSpacing
                = base + scaledHeaderParagraphSpacing() + (level == 6 ? header6AdditionalParagraphSpacing() : 0);
            // The character just before the paragraph is the separator of the line above, so its
            // attributes tell whether that line is a header. The first paragraph has none and
            // counts as following ordinary text.
            const auto previous = paragraph.location > 0 ? lineStyleOf(text.attributesAt(paragraph.location - 1))
                                                         : std::shared_ptr<const QMTextLineStyle>();
            // Space above is for a header that follows ordinary text; in a stack of headers, level
            // 6 sits directly under the one above.
            if (!previous || !previous->isHeader())
                style.paragraphSpacingBefore = scaledHeaderParagraphSpacingBefore();
            else if (level == 6)
                style.paragraphSpacingBefore = 0;
        });
    }

    const double factor = g_tables.sizeFactors->at(index);
    // A factor below 0.1 is ignored and the size stays as it is, as it does when variable header
    // sizes are off.
    const double sizeFactor = m_useVariableFontSizeForHeaders && factor >= 0.1 ? factor : 1;
    addStyleInRange(range, italic ? 3 : 1, QStringLiteral("Bold"), sizeFactor, g_tables.weightSteps->at(index));

    // The small-caps font must come after addStyleInRange, whose point size it takes over.
    if (level == 5) {
        m_str->addAttribute(platform::AttributeName::kern, 2.0, range);
        applyAllCapsStylingInRange(range);
    } else if (level == 4 || level == 6) {
        applyAllCapsStylingInRange(range);
    }

    // Replaces the colour set by the line style. Where the table has no colour, the earlier one
    // stays.
    const std::optional<QColor>& color
        = m_styleForPDF ? g_tables.pdfColors->at(index) : g_tables.screenColors->at(index);
    if (color)
        m_str->addAttribute(platform::AttributeName::foregroundColor, QVariant::fromValue(*color), range);
}

void QMTextStylist::applyAllCapsStylingInRange(TextRange range)
{
    // Only the size is carried over; family, weight and slant come from the light system font. The
    // size is read at the start of the range and used for all of it.
    const auto current = fontAt(range.location);
    const double size = current ? current->pointSizeF() : (m_baseFont ? m_baseFont->pointSizeF() : 18);
    QFont smallCaps = systemFontOfSize(size);
    smallCaps.setWeight(QFont::Light);
    smallCaps.setCapitalization(QFont::SmallCaps);
    setFont(smallCaps, range);
}

void QMTextStylist::applyMonospaceStylingInRange(TextRange range)
{
    const auto current = fontAt(range.location);
    double size = current ? current->pointSizeF() : (m_baseFont ? m_baseFont->pointSizeF() : 18);
    // Rich text shrinks code to four fifths, rounded up: 18 becomes 14.4 and then 15. This happens
    // before the lookup, so the cache holds the final size.
    if (m_richTextMode)
        size = std::ceil(size * 0.8);
    // Keyed by the exact point size, so font lookup by name runs once per size.
    auto cached = m_monospaceFontCache.constFind(size);
    if (cached == m_monospaceFontCache.constEnd()) {
        std::optional<QFont> found;
        // Named fonts are looked up only when a GUI application is running; otherwise the generic
        // family is used and cached for that size.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            for (const QString& name : monospaceFontNames()) {
                if ((found = fontWithName(name, size)))
                    break;
            }
        }
        if (!found) {
            // None of the preferred code fonts is installed: the generic
            // fixed-pitch family.
            QFont fixed(QStringLiteral("monospace"));
            fixed.setStyleHint(QFont::TypeWriter);
            fixed.setFixedPitch(true);
            fixed.setPointSizeF(size);
            found = fixed;
        }
        cached = m_monospaceFontCache.insert(size, *found);
    }
    setFont(*cached, range);
}

void QMTextStylist::addStrikethroughInRange(TextRange range)
{
    m_str->addAttribute(platform::AttributeName::strikethroughStyle, int(platform::UnderlineStyleSingle), range);
}

void QMTextStylist::addProvisionalColorInRange(TextRange range)
{
    // Each colour run is faded separately, so a link inside provisional text keeps its own hue.
    // Repeated passes do not fade further, because styling sets the full colour again first:
    // opacity 1 becomes 0.5 each time.
    std::vector<std::pair<TextRange, QColor>> runs;
    m_str->enumerateAttribute(platform::AttributeName::foregroundColor, range, platform::EnumerationOptions::Forward,
        [&](const QVariant& value, TextRange runRange, bool&) {
            if (value.isValid())
                runs.emplace_back(runRange, value.value<QColor>());
        });
    for (auto [runRange, color] : runs) {
        // The disabled look: the same colour, half as opaque.
        color.setAlphaF(color.alphaF() * 0.5f);
        m_str->addAttribute(platform::AttributeName::foregroundColor, QVariant::fromValue(color), runRange);
    }
}

void QMTextStylist::applyQuoteColorInRange(TextRange range)
{
    m_str->addAttribute(
        platform::AttributeName::foregroundColor, QVariant::fromValue(qm_quoteTextColor(usesDarkModeColors())), range);
}

void QMTextStylist::applyLinkColorInRange(TextRange range)
{
    m_str->addAttribute(platform::AttributeName::foregroundColor, QVariant::fromValue(linkColor()), range);
}

void QMTextStylist::applyClickableLinkInRange(TextRange range)
{
    // The visible text itself serves as the address. If it cannot be made into a URL, the empty
    // one makes the call below return without changing anything.
    const QString text = m_str->string().mid(range.location, range.length);
    applyClickableLinkInRange(range, QMURLUtilities::URLByEscapingString(text).value_or(QUrl()));
}

void QMTextStylist::applyClickableHashtagInRange(TextRange range)
{
    // Skips the leading sign: "#a b" gives "a b", encoded as "a%20b". The lower bound of 0 matters
    // because mid() with a length of -1 would return the rest of the text.
    const QString tag = m_str->string().mid(range.location + 1, std::max<qsizetype>(range.length - 1, 0));
    // Characters a URL fragment may hold as they are.
    const QByteArray encoded = QUrl::toPercentEncoding(tag, QByteArrayLiteral("!$&'()*+,;=:@/?"));
    applyClickableLinkInRange(range, QUrl::fromEncoded(QByteArrayLiteral("editor://hashtag#") + encoded));
}

void QMTextStylist::applyClickableLinkInRange(TextRange range, const QUrl& url)
{
    if (url.isEmpty())
        return;
    // With clickable links turned off the text still gets the link colour, just no target.
    if (!m_makeLinksNonClickable) {
        QUrl target = url;
        // An address typed without a scheme would be a relative URL, so http is put in front.
        if (target.scheme().isEmpty())
            target = QUrl(QStringLiteral("http://") + url.toString(QUrl::FullyEncoded));
        m_str->addAttribute(platform::AttributeName::link, target, range);
    }
    applyLinkColorInRange(range);
}

// ---- Paragraphs ----

void QMTextStylist::mutateParagraphsForRange(TextRange range, const ParagraphMutation& block)
{
    if (!m_str || !block)
        return;
    MutableAttributedString& text = *m_str;
    // Collected before the loop, so the block and the writes below do not run during the
    // enumeration.
    std::vector<TextRange> paragraphs;
    QMEditorContentSupport::enumerateParagraphs(
        text.string(), range, false, [&](TextRange, TextRange enclosing, bool&) { paragraphs.push_back(enclosing); });
    for (const TextRange& paragraph : paragraphs) {
        TextRange effective;
        // The style at the paragraph's first character stands for all of it; effective tells how
        // far that style reaches within the paragraph.
        const QVariant existing
            = text.attribute(platform::AttributeName::paragraphStyle, paragraph.location, &effective, paragraph);
        ParagraphStyle style = existing.isValid() ? existing.value<ParagraphStyle>()
                                                  : m_adjustedBaseParagraphStyle.value_or(ParagraphStyle());
        block(style, paragraph);
        // An unchanged style is written only if it was missing or did not cover the whole
        // paragraph, which saves needless edits and leaves each paragraph with a single style.
        if (!existing.isValid() || !(existing.value<ParagraphStyle>() == style) || !effective.contains(paragraph))
            text.addAttribute(platform::AttributeName::paragraphStyle, QVariant::fromValue(style), paragraph);
    }
}

void QMTextStylist::applyLineStyleIndentionWithRange(TextRange range)
{
    if (!m_str || !m_adjustedBaseParagraphStyle)
        return;
    // Indents are computed from the base and not from the paragraph's present values, so several
    // runs in one paragraph, or a second pass, do not add the indent twice.
    const double baseFirstLine = m_adjustedBaseParagraphStyle->firstLineHeadIndent;
    const double baseHead = m_adjustedBaseParagraphStyle->headIndent;
    const Metrics m = metrics();
    const auto platformSupport = QMAppPlatform::shared();
    const bool interfaceIsRTL = platformSupport && platformSupport->isUserInterfaceRTL();

    std::vector<std::pair<TextRange, std::shared_ptr<const QMTextLineStyle>>> runs;
    m_str->enumerateAttribute(QMTextAttributes::lineStyle(), range.intersection(TextRange(0, m_str->length())),
        platform::EnumerationOptions::Forward, [&](const QVariant& value, TextRange run, bool&) {
            if (auto lineStyle = platform::attributeObject<QMTextLineStyle>(value))
                runs.emplace_back(run, std::move(lineStyle));
        });
    for (const auto& [run, lineStyle] : runs) {
        const double level = double(lineStyle->indentLevel());
        // For instance, with 20 points per level, a base offset of 4 and no scalable offset, level
        // 2 gives 2 × 20 + 4 = 44. The base offset is added once, not per level, and level 0 goes
        // without it.
        double indent = level * m.indentPointsPerLevel + lineStyle->scalableOffset();
        if (lineStyle->indentLevel() > 0)
            indent += m.indentBaseOffset;
        // Kept apart from the indent because the trailing side of a left-to-right interface takes
        // in the extra but not the level's indent.
        double extra = 0;
        if (lineStyle->isCodeBlock())
            extra += m.codeBlockPadding.width();
        if (lineStyle->headerLevel() == 6)
            extra += m.headerSixTextIndent;
        // Lines with practically no inset keep the adjusted base style; 0.05 points absorbs
        // rounding.
        if (indent + extra <= 0.05 && extra <= 0.05)
            continue;
        mutateParagraphsForRange(run, [&](ParagraphStyle& style, TextRange) {
            style.firstLineHeadIndent = baseFirstLine + indent + extra;
            style.headIndent = baseHead + indent + extra;
            // The trailing side mirrors the leading inset when the whole
            // interface runs right to left.
            style.tailIndent = interfaceIsRTL ? -(baseFirstLine + indent + extra) : -(baseHead + extra);
        });
    }
}

void QMTextStylist::applyTextDirectionToParagraphStyleWithRange(TextRange range)
{
    if (!m_str || !m_analyzer)
        return;
    // No finder means no direction is imposed, and the paragraphs keep the one they have.
    const std::function<int(TextRange)> directionOf = lineDirectionFinder();
    if (!directionOf)
        return;
    std::vector<std::pair<TextRange, int>> lines;
    // Directions are worked out for all lines before the first change; returning true continues to
    // the next line.
    m_analyzer->enumerateFullLineTextInRange(range, [&](TextRange line, const std::shared_ptr<const QMTextLineStyle>&) {
        lines.emplace_back(line, directionOf(line));
        return true;
    });
    MutableAttributedString& text = *m_str;
    for (const auto& [line, direction] : lines) {
        const auto wanted = platform::WritingDirection(direction);
        std::vector<std::pair<TextRange, ParagraphStyle>> changes;
        text.enumerateAttribute(platform::AttributeName::paragraphStyle, line.intersection(TextRange(0, text.length())),
            platform::EnumerationOptions::Forward, [&](const QVariant& value, TextRange run, bool&) {
                // A run without a paragraph style is left without one.
                if (!value.isValid())
                    return;
                ParagraphStyle style = value.value<ParagraphStyle>();
                // Runs that already have the wanted direction are skipped, so a pass that changes
                // nothing makes no edits.
                if (style.baseWritingDirection == wanted)
                    return;
                style.baseWritingDirection = wanted;
                changes.emplace_back(run, style);
            });
        // Applied after the enumeration, and run by run, so differing indents and spacing within a
        // line are kept.
        for (const auto& [run, style] : changes)
            text.addAttribute(platform::AttributeName::paragraphStyle, QVariant::fromValue(style), run);
    }
}
