/*
 * Turns an entry's rich text JSON into a short styled preview. The body is decoded up to the
 * maximum length, formatted by way of a stylist built from the text attributes, and then cut with
 * an ellipsis if formatting made it too long. Finished previews are cached by entry uuid together
 * with the JSON they came from. The cache knows nothing of the settings, so setters that change
 * the look or length must empty it.
 */
#include "QMCore/Preview/QMEntryPreviewGenerator.h"

#include "QMCore/Appearance/QMFont.h"
#include "QMCore/Body/QMRichTextFromDocument.h"
#include "QMCore/Body/QMRichTextJSONDocument.h"
#include "QMCore/Editor/QMEditorConfiguration.h"
#include "QMCore/Editor/QMRichTextStorage.h"
#include "QMCore/Entries/QMEntry.h"

#include "platform/text/AttributedString.h"
#include "platform/text/TextValues.h"

#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>

#include <algorithm>

using platform::AttributedString;
using platform::MutableAttributedString;
using platform::TextRange;

namespace {

// The font system is only there in a GUI application; elsewhere a font of
// the default family stands in at the same size.
// A first line longer than this is never taken as an automatic header.
constexpr qsizetype maximumAutomaticHeaderLength = 100;

} // namespace

QMEntryPreviewGenerator::QMEntryPreviewGenerator()
{
    m_richTextAttributes.insert(platform::AttributeName::font, QVariant::fromValue(systemFontOfSize(13)));
    m_richTextAttributes.insert(platform::AttributeName::paragraphStyle, QVariant::fromValue(platform::ParagraphStyle()));
    // Must follow the inserts above: the stylist takes its base font from these attributes.
    setUpStylist();
}

QMEntryPreviewGenerator::~QMEntryPreviewGenerator() = default;

void QMEntryPreviewGenerator::setRichTextAttributes(const platform::TextAttributes& attributes)
{
    m_richTextAttributes = attributes;
    // The stylist holds the base font of the old attributes, so it is rebuilt, and cached previews
    // in the old look are dropped.
    setUpStylist();
    m_cache.clear();
}

void QMEntryPreviewGenerator::setUsesImagesForListItems(bool value)
{
    if (m_usesImagesForListItems == value)
        return;
    m_usesImagesForListItems = value;
    m_cache.clear();
}

void QMEntryPreviewGenerator::setRichPreviewsEnabled(bool value)
{
    // No need to empty the cache: the flag is tested before each lookup, and kept previews are
    // still right when it is turned on again.
    m_richPreviewsEnabled = value;
}

void QMEntryPreviewGenerator::setMaximumPreviewLength(qsizetype length)
{
    // Zero and negative lengths become 1 before the comparison, so setting 0 twice empties the
    // cache at most once.
    length = std::max<qsizetype>(length, 1);
    if (m_maximumPreviewLength == length)
        return;
    m_maximumPreviewLength = length;
    m_cache.clear();
}

void QMEntryPreviewGenerator::setUpStylist()
{
    auto stylist = std::make_unique<QMTextStylist>();
    stylist->setUseVariableFontSizeForHeaders(false);
    const QVariant font = m_richTextAttributes.value(platform::AttributeName::font);
    // A QString variant can also convert to QFont, so the exact type is required too; anything
    // else leaves the stylist without a base font.
    stylist->setBaseFont(font.canConvert<QFont>() && font.typeId() == QMetaType::QFont
                             ? std::optional<QFont>(font.value<QFont>())
                             : std::nullopt);
    stylist->setMakeLinksNonClickable(true);
    m_stylist = std::move(stylist);
    // Has to come after the move, since the configuration is set on m_stylist itself.
    setEditorConfig();
}

void QMEntryPreviewGenerator::setEditorConfig()
{
    QMEditorConfiguration config;
    config.setAutomaticHeaderValidator([](const AttributedString& text, TextRange range) {
        // The limit applies just to a range at the start of the text: 100 units still pass, 101 do
        // not. A range further down is judged by the link test alone.
        if (range.location == 0 && range.length > maximumAutomaticHeaderLength)
            return false;
        return !containsAutoLinkURL(text.attributedSubstring(range));
    });
    m_stylist->setEditorConfig(config);
}

AttributedString QMEntryPreviewGenerator::truncatedPreview(const AttributedString& text, qsizetype maximumLength)
{
    if (text.length() <= maximumLength)
        return text;
    // The cut falls between whole characters, so fewer than maximumLength units may be kept. The
    // ellipsis is not counted: "abcdef" with a maximum of 3 gives "abc…", four units.
    const qsizetype keep = QMRichTextFromDocument::cutLength(text.string(), std::max<qsizetype>(maximumLength, 0));
    MutableAttributedString cut(text.attributedSubstring(TextRange(0, keep)));
    // The ellipsis continues the last character's look.
    const platform::TextAttributes attributes = keep > 0 ? text.attributesAt(keep - 1) : platform::TextAttributes();
    cut.append(AttributedString(QStringLiteral("…"), attributes));
    return cut;
}

std::optional<AttributedString> QMEntryPreviewGenerator::richTextPreview(const QString& richTextJSON)
{
    // An empty body gives no preview rather than an empty one.
    if (!m_richPreviewsEnabled || richTextJSON.isEmpty())
        return std::nullopt;
    const std::optional<QMRichTextJSONDocument> document = QMRichTextJSONDocument::document(richTextJSON);
    if (!document)
        return std::nullopt;
    const std::shared_ptr<QMRichTextStorage> storage
        = QMRichTextFromDocument::buildTextStorage(*document, static_cast<qint64>(m_maximumPreviewLength));
    const AttributedString& built = *storage;
    // Formatting gets at most twice the maximum, 20 units for a maximum of 10. The exact cut waits
    // until after it, because formatting can drop blank lines or add list markers.
    const qsizetype twice = QMRichTextFromDocument::cutLength(built.string(), 2 * m_maximumPreviewLength);
    const std::optional<AttributedString> formatted
        = formatEntryAttributedTextForPreview(built.attributedSubstring(TextRange(0, twice)));
    if (!formatted)
        return std::nullopt;
    return truncatedPreview(*formatted, m_maximumPreviewLength);
}

std::optional<AttributedString> QMEntryPreviewGenerator::richTextPreviewForEntry(QMEntry& entry)
{
    if (!m_richPreviewsEnabled)
        return std::nullopt;
    const QString json = entry.richTextJSON();
    const QString key = entry.uuid();
    // A hit needs the same uuid and the same JSON, so an edited body misses without anyone having
    // to invalidate it. Entries without a uuid are not cached, as they would all share one key.
    if (const auto it = m_cache.constFind(key); !key.isEmpty() && it != m_cache.constEnd() && it->richTextJSON == json)
        return it->preview;
    std::optional<AttributedString> preview = richTextPreview(json);
    if (!preview) {
        // Drops the preview of an earlier body of this entry, which can no longer match.
        m_cache.remove(key);
        return std::nullopt;
    }
    // Replaces what was kept for this uuid, so an entry holds one preview at a time.
    if (!key.isEmpty())
        m_cache.insert(key, CachedPreview {json, *preview});
    return preview;
}
