// The entry preview generator: rich previews of entry bodies, their attributes and list images, and
// when they are disabled.
#include "core/entities/Preview/QMEntryPreviewGenerator.h"

#include "core/foundation/Appearance/QMFont.h"
#include "core/entities/Body/QMRichTextFromDocument.h"
#include "core/entities/Body/QMRichTextJSONDocument.h"
#include "core/entities/Editor/Editing/QMEditorConfiguration.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Preview/QMEntryPreviewCache.h"
#include "core/entities/Preview/QMPreviewMarkdownNodes.h"
#include "core/entities/Body/QMMarkdownPlainText.h"
#include "core/entities/Preview/QMSimpleMarkdown.h"
#include "core/entities/Editor/Markdown/QMMarkdownToAttributedStringRenderer.h"

#include "platform/text/AttributedString.h"
#include "platform/text/TextValues.h"

#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>

#include <algorithm>
#include <mutex>

using platform::AttributedString;
using platform::MutableAttributedString;
using platform::TextRange;

namespace {

// The font system is only there in a GUI application; elsewhere a font of
// the default family stands in at the same size.
// A first line longer than this is never taken as an automatic header.
constexpr qsizetype maximumAutomaticHeaderLength = 100;

// Font families that draw emoji in their own colours.
bool isColorEmojiFamily(const QString& family)
{
    // The comparison is exact, including case.
    return family == QLatin1String("Noto Color Emoji") || family == QLatin1String(".Apple Color Emoji UI")
        || family == QLatin1String("Apple Color Emoji") || family == QLatin1String("Twemoji");
}

} // namespace

bool QMEntryPreviewGenerator::disablesRichPreview(const QByteArray& value)
{
    // Blanks around the value and its case are ignored: " Yes " disables. An empty value, "0" or
    // any word not listed here does not.
    const QByteArray v = value.trimmed().toLower();
    return v == "1" || v == "true" || v == "yes" || v == "on" || v == "y" || v == "t";
}

bool QMEntryPreviewGenerator::renderRichTextForPreview()
{
    static std::once_flag once;
    static bool render = true;
    // The environment is read at the first call only; a later change has no effect in this
    // process. An unset variable reads as empty and leaves rich previews on. Threads that call at
    // the same time wait for the one reading.
    std::call_once(once, [] { render = !disablesRichPreview(qgetenv("QM_DISABLE_RICH_PREVIEW")); });
    return render;
}

QMEntryPreviewGenerator::QMEntryPreviewGenerator()
{
    // The attributes have to be in place before setUpStylist, which takes its base font from them.
    m_richTextAttributes.insert(platform::AttributeName::font, QVariant::fromValue(systemFontOfSize(13)));
    m_richTextAttributes.insert(
        platform::AttributeName::paragraphStyle, QVariant::fromValue(platform::ParagraphStyle()));
    setUpStylist();
}

QMEntryPreviewGenerator::~QMEntryPreviewGenerator() = default;

void QMEntryPreviewGenerator::setRichTextAttributes(const platform::TextAttributes& attributes)
{
    // The map is replaced, not merged: attributes without a font leave the stylist without a base
    // font. The stylist is rebuilt at once, while the renderer, which also holds the old font and
    // paragraph style, is dropped and built again at its next use.
    m_richTextAttributes = attributes;
    setUpStylist();
    m_renderer.reset();
}

void QMEntryPreviewGenerator::setUsesImagesForListItems(bool value)
{
    if (m_usesImagesForListItems == value)
        return;
    // Nothing has to be rebuilt, since the value is handed to styleLines each time a text is
    // formatted.
    m_usesImagesForListItems = value;
}

void QMEntryPreviewGenerator::setRichPreviewsEnabled(bool value)
{
    m_richPreviewsEnabled = value;
}

void QMEntryPreviewGenerator::setMaximumPreviewLength(qsizetype length)
{
    // 0 stands for no limit throughout this class, and negative lengths are folded into it, so the
    // other methods need not expect them.
    m_maximumPreviewLength = std::max<qsizetype>(length, 0);
}

// The new stylist gets its fonts and link setting before it takes the place of the old one. The
// editor configuration lives in the stylist, so setEditorConfig must follow every exchange,
// otherwise the header rules would be lost.
void QMEntryPreviewGenerator::setUpStylist()
{
    auto stylist = std::make_unique<QMTextStylist>();
    stylist->setUseVariableFontSizeForHeaders(false);
    const QVariant font = m_richTextAttributes.value(platform::AttributeName::font);
    // The exact type is asked for as well, because QVariant also converts strings to fonts.
    stylist->setBaseFont(font.canConvert<QFont>() && font.typeId() == QMetaType::QFont
            ? std::optional<QFont>(font.value<QFont>())
            : std::nullopt);
    stylist->setMakeLinksNonClickable(true);
    m_stylist = std::move(stylist);
    setEditorConfig();
}

void QMEntryPreviewGenerator::setEditorConfig()
{
    QMEditorConfiguration config;
    // Decides whether a line may become a header without being marked as one. The length rule
    // applies only to a range at the very start of the text: 100 characters pass, 101 do not. A
    // line with an automatic link is refused wherever it stands.
    config.setAutomaticHeaderValidator([](const AttributedString& text, TextRange range) {
        if (range.location == 0 && range.length > maximumAutomaticHeaderLength)
            return false;
        return !containsAutoLinkURL(text.attributedSubstring(range));
    });
    m_stylist->setEditorConfig(config);
}

AttributedString QMEntryPreviewGenerator::truncatedPreview(
    const AttributedString& text, qsizetype maximumLength, bool attributedEllipsis)
{
    // A text of exactly the maximum length is returned untouched, without an ellipsis.
    if (text.length() <= maximumLength)
        return text;
    // The cut can keep nothing, for example with a maximum of 0; the attributes of the last kept
    // character are then not asked for, as there is none.
    const qsizetype keep = QMRichTextFromDocument::cutLength(text.string(), std::max<qsizetype>(maximumLength, 0));
    MutableAttributedString cut(text.attributedSubstring(TextRange(0, keep)));
    // The ellipsis continues the last character's look.
    const platform::TextAttributes attributes
        = attributedEllipsis && keep > 0 ? text.attributesAt(keep - 1) : platform::TextAttributes();
    cut.append(AttributedString(QStringLiteral("…"), attributes));
    return cut;
}

// Gives no value when rich previews are off, the JSON is empty or it cannot be read; it neither
// uses the cache nor falls back to Markdown, which richTextPreviewForEntry does.
std::optional<AttributedString> QMEntryPreviewGenerator::richTextPreview(const QString& richTextJSON)
{
    if (!m_richPreviewsEnabled || richTextJSON.isEmpty())
        return std::nullopt;
    const std::optional<QMRichTextJSONDocument> document = QMRichTextJSONDocument::document(richTextJSON);
    if (!document)
        return std::nullopt;
    const std::shared_ptr<QMRichTextStorage> storage
        = QMRichTextFromDocument::buildTextStorage(*document, static_cast<qint64>(m_maximumPreviewLength));
    // Cut twice on purpose of length: coarsely before formatting, which bounds the styling work,
    // and exactly afterwards. Formatting removes blank lines and collapses objects, so a text cut
    // to the exact maximum beforehand could end up too short.
    const std::optional<AttributedString> formatted
        = formatEntryAttributedTextForPreview(cutToTwiceTheMaximum(AttributedString(*storage)));
    if (!formatted)
        return std::nullopt;
    return m_maximumPreviewLength > 0 ? truncatedPreview(*formatted, m_maximumPreviewLength) : *formatted;
}

AttributedString QMEntryPreviewGenerator::cutToTwiceTheMaximum(const AttributedString& text) const
{
    // With a maximum of 200, texts of up to 400 characters pass whole. Without a limit nothing is
    // cut.
    if (m_maximumPreviewLength == 0 || text.length() <= 2 * m_maximumPreviewLength)
        return text;
    return text.attributedSubstring(
        TextRange(0, QMRichTextFromDocument::cutLength(text.string(), 2 * m_maximumPreviewLength)));
}

AttributedString QMEntryPreviewGenerator::plainPreviewInRichTextAttributes(QMEntry& entry)
{
    // Goes through the plain text cache, so the call may fill or use the entry's "plain-" key.
    return AttributedString(plainTextPreviewForEntry(entry), m_richTextAttributes);
}

// Built at the first call and kept, so the settings made here last until setRichTextAttributes
// drops it; a reference must not be held across that call. It has a stylist of its own, separate
// from the one used for formatting.
QMMarkdownToAttributedStringRenderer& QMEntryPreviewGenerator::renderer()
{
    if (!m_renderer) {
        auto renderer = std::make_unique<QMMarkdownToAttributedStringRenderer>();
        auto stylist = std::make_shared<QMTextStylist>();
        stylist->setUseVariableFontSizeForHeaders(false);
        stylist->setDisableSpecialParagraphBasedStyling(true);
        stylist->setUseParagraphSpacingTechniqueForHeaders(false);
        renderer->setStylist(stylist);
        renderer->setIncludesImages(false);
        renderer->setUsesSingleReturnParagraphBreaks(true);
        renderer->setMaxLengthForFirstLineAsHeader(0);
        const QVariant font = m_richTextAttributes.value(platform::AttributeName::font);
        if (font.typeId() == QMetaType::QFont)
            renderer->setFont(font.value<QFont>());
        const QVariant paragraph = m_richTextAttributes.value(platform::AttributeName::paragraphStyle);
        // Without a usable paragraph style in the attributes the renderer's own default is taken,
        // not an empty ParagraphStyle.
        renderer->setParagraphStyle(paragraph.canConvert<platform::ParagraphStyle>()
                ? paragraph.value<platform::ParagraphStyle>()
                : QMMarkdownToAttributedStringRenderer::defaultParagraphStyle());
        m_renderer = std::move(renderer);
    }
    return *m_renderer;
}

// Tries three ways in order: the simple reader, the nodes of the background parser if one is set,
// and last the renderer's own parsing during this call. When the background parser has no nodes
// yet, a provisional text is returned and marked as such.
AttributedString QMEntryPreviewGenerator::richTextPreviewFromMarkdownText(const QString& markdown)
{
    QMMarkdownToAttributedStringRenderer& markdownRenderer = renderer();
    markdownRenderer.stylist()->setMakeLinksNonClickable(true);
    if (m_usesAutomaticHeaders) {
        markdownRenderer.setMaxLengthForFirstLineAsHeader(maximumAutomaticHeaderLength);
        markdownRenderer.setShouldAutoTitleFirstLine(true);
    }
    QString text = markdown;
    // The limit applies to the Markdown source, whose marks vanish in rendering; twice the maximum
    // leaves room for them. It also bounds what has to be parsed.
    if (m_maximumPreviewLength > 0 && text.size() > 2 * m_maximumPreviewLength)
        text = text.left(QMRichTextFromDocument::cutLength(text, 2 * m_maximumPreviewLength));
    // Most bodies are in the common form read here; the parser script (and
    // its engine) is only loaded for the others.
    std::optional<QList<MarkdownNode>> nodes = QMNodesOfSimpleMarkdown(text);
    if (!nodes && m_backgroundParsing) {
        nodes = m_backgroundParsing->nodesOrRequest(text);
        if (!nodes) {
            // Tells richTextPreviewForEntry to keep this result out of the cache; stored there, it
            // would hide the real preview from later calls.
            m_lastPreviewIsProvisional = true;
            return provisionalPreviewOfMarkdown(text);
        }
    }
    // Nodes are missing here only when the simple reader gave up and there is no background
    // parser. A failed rendering gives an empty text.
    const QMMarkdownToAttributedStringRenderer::TextRef rendered
        = nodes ? markdownRenderer.renderParsedMarkdown(*nodes) : markdownRenderer.renderMarkdown(text);
    return rendered ? AttributedString(*rendered) : AttributedString();
}

// Needs no parsed nodes: each line is stripped of its marks by itself and blank lines are left
// out, so "a\n\nb" gives "a\nb". The result has the same attributes throughout, with no styles of
// its own for parts of the text.
AttributedString QMEntryPreviewGenerator::provisionalPreviewOfMarkdown(const QString& markdown) const
{
    QStringList lines;
    for (const QString& line : markdown.split(QLatin1Char('\n'))) {
        const QString plain = QMPlainTextOfMarkdownLine(line).trimmed();
        if (!plain.isEmpty())
            lines.append(plain);
    }
    return AttributedString(lines.join(QLatin1Char('\n')), m_richTextAttributes);
}

AttributedString QMEntryPreviewGenerator::richTextPreviewFromMarkdownForEntry(QMEntry& entry)
{
    // Photos vanish without a trace here, whereas the plain preview puts a line feed in their
    // place.
    return richTextPreviewFromMarkdownText(
        entry.entryTextByMappingEmbeddedPhotos([](QMAttachment*) { return QString(); }));
}

// Takes the text colour off runs set in a colour emoji font and leaves the other runs alone. It
// reads the runs of the original and changes a copy, so the ranges stay valid.
AttributedString QMEntryPreviewGenerator::attributedStringRemovingColorFromEmojiInString(const AttributedString& text)
{
    MutableAttributedString copy(text);
    for (const auto& run : text.runs()) {
        const QVariant font = run.attributes.value(platform::AttributeName::font);
        if (font.typeId() == QMetaType::QFont && isColorEmojiFamily(font.value<QFont>().family()))
            copy.removeAttribute(platform::AttributeName::foregroundColor, run.range);
    }
    return AttributedString(copy);
}

void QMEntryPreviewGenerator::clearCache()
{
    if (m_previewCache)
        m_previewCache->clear();
}

void QMEntryPreviewGenerator::clearCacheForEntry(QMEntry& entry)
{
    // Removes the rich preview only; the plain one stays until discardCachedPreviewsForEntry or
    // clearCache.
    const QString key = keyForCachingRichTextPreviewOfEntry(entry);
    if (m_previewCache && !key.isEmpty())
        m_previewCache->remove(key);
}

// Takes the text from the rich text JSON, or from the Markdown when there is none or it cannot be
// read, or from the plain preview when rich previews are off. It is then cut coarsely, formatted,
// cut to the maximum and cached.
AttributedString QMEntryPreviewGenerator::richTextPreviewForEntry(QMEntry& entry)
{
    // Reset before the cache is asked, so the flag describes this call even when a cached preview
    // is returned.
    m_lastPreviewIsProvisional = false;
    const QString key = keyForCachingRichTextPreviewOfEntry(entry);
    const bool cacheable = m_previewCache && !key.isEmpty();
    if (cacheable) {
        // The cache holds the preview with its emoji colours still set, so they are removed on
        // this way out as well as at the end.
        if (const std::optional<AttributedString> cached = m_previewCache->richText(key))
            return attributedStringRemovingColorFromEmojiInString(*cached);
    }

    std::optional<AttributedString> text;
    if (m_richPreviewsEnabled) {
        const QString json = entry.richTextJSON();
        if (const std::optional<QMRichTextJSONDocument> document
            = json.isEmpty() ? std::nullopt : QMRichTextJSONDocument::document(json)) {
            const std::shared_ptr<QMRichTextStorage> storage
                = QMRichTextFromDocument::buildTextStorage(*document, static_cast<qint64>(m_maximumPreviewLength));
            text = AttributedString(*storage);
        }
    } else {
        text = plainPreviewInRichTextAttributes(entry);
    }
    // Reached without a text only when rich previews are on and the JSON gave no document.
    if (!text)
        text = richTextPreviewFromMarkdownForEntry(entry);
    text = cutToTwiceTheMaximum(*text);
    // Provisional texts and those made from Markdown are formatted as well; with rich previews off
    // the plain text keeps its attributes as they are.
    if (m_richPreviewsEnabled)
        text = formatEntryAttributedTextForPreview(text);
    if (!text)
        text = plainPreviewInRichTextAttributes(entry);
    // The ellipsis is added without attributes here, so it does not take on a link colour or
    // highlight from the last character.
    AttributedString preview
        = m_maximumPreviewLength > 0 ? truncatedPreview(*text, m_maximumPreviewLength, false) : *text;
    // A provisional preview is asked for again once its nodes come.
    if (cacheable && !m_lastPreviewIsProvisional)
        m_previewCache->setRichText(key, preview);
    return attributedStringRemovingColorFromEmojiInString(preview);
}
