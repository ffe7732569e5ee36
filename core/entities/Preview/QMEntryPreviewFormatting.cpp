// The preview formatting of QMEntryPreviewGenerator: editor text restyled
// for a read-only preview.

#include "core/entities/Preview/QMEntryPreviewGenerator.h"

#include "core/foundation/Appearance/QMFont.h"
#include "core/foundation/Appearance/QMPreviewColors.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/entities/Editor/Styles/QMTextStylistColors.h"
#include "core/entities/TextLayout/QMPreviewImages.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"
#include "core/foundation/Text/QMStringSearch.h"

#include "platform/text/TextValues.h"

#include <QColor>
#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>

#include <algorithm>
#include <vector>

using platform::AttributedString;
using platform::MutableAttributedString;
using platform::TextAttributes;
using platform::TextRange;
namespace Name = platform::AttributeName;

namespace {

// The height of a capital letter of `font`. Without the font system (no GUI
// application) it is estimated from the point size with the usual ratio of
// text faces.
double capHeight(const QFont& font)
{
    if (haveFontSystem())
        return QFontMetricsF(font).capHeight();
    // A 10 point font gives 7.
    return font.pointSizeF() * 0.7;
}

QColor lightGrayColor()
{
    return QColor::fromRgbF(2.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f);
}

// The type must be exactly QFont: QVariant would also convert a string to a font. A missing
// attribute or any other type gives no value, and the callers choose their own fallback.
std::optional<QFont> fontAt(const AttributedString& text, qsizetype index)
{
    const QVariant value = text.attribute(Name::font, index);
    if (value.typeId() != QMetaType::QFont)
        return std::nullopt;
    return value.value<QFont>();
}

// The font of `font`'s family and size whose only trait is italic.
QFont italicOnly(const QFont& font)
{
    QFont italic = font;
    italic.setWeight(QFont::Normal);
    italic.setStretch(QFont::AnyStretch);
    italic.setItalic(true);
    return italic;
}

// The marker carries its own trailing space, so a numbered item 3 reads "3. " before its text. A
// style without a list gives an empty text. Without a font the marker uses the system font at 12
// points.
AttributedString textMarker(const QMTextLineStyle& style, const std::optional<QFont>& font)
{
    QString marker;
    switch (style.listStyle()) {
    case QMTextLineListStyleBullet:
        marker = QStringLiteral("\u2022 ");
        break;
    case QMTextLineListStyleNumbered:
        marker = QString::number(style.listNumber()) + QStringLiteral(". ");
        break;
    case QMTextLineListStyleChecked:
        marker = style.isChecked() ? QStringLiteral("\u2611 ") : QStringLiteral("\u2610 ");
        break;
    case QMTextLineListStyleNone:
        break;
    }
    return AttributedString(marker,
        { { Name::font, QVariant::fromValue(font.value_or(systemFontOfSize(12))) },
            { Name::foregroundColor, QVariant::fromValue(lightGrayColor()) } });
}

// Numbers stay text, as they have no image; checkboxes and bullets become one attachment character
// that carries the image. The space that follows has no attributes. A style that is neither
// numbered nor checked gets the bullet, so callers must pass list items only, as styleLines does.
AttributedString imageMarker(const QMTextLineStyle& style, const std::optional<QFont>& font)
{
    MutableAttributedString marker;
    if (style.listStyle() == QMTextLineListStyleNumbered) {
        marker.append(AttributedString(QString::number(style.listNumber()) + QLatin1Char('.'),
            { { Name::font, QVariant::fromValue(font.value_or(systemFontOfSize(12))) },
                { Name::foregroundColor, QVariant::fromValue(lightGrayColor()) } }));
    } else {
        // Only the checkbox images have a dark variant; the bullet uses one name in both modes.
        const bool dark = QMTextStylist::usesDarkModeColors();
        QString name;
        if (style.listStyle() == QMTextLineListStyleChecked) {
            name = style.isChecked() ? QStringLiteral("editor/checked") : QStringLiteral("editor/unchecked");
            if (dark)
                name += QStringLiteral("-dark");
        } else {
            name = QStringLiteral("editor/bullet");
        }
        // The image is a square as high as a capital letter of the line's font, so it grows with
        // the text. Without a font the side is 0.
        const double side = font ? capHeight(*font) : 0;
        platform::TextAttachment attachment;
        attachment.image = QMPreviewImageNamed(name);
        attachment.bounds = QRectF(0, 0, side, side);
        marker.append(AttributedString(
            QString(platform::AttachmentCharacter), { { Name::attachment, QVariant::fromValue(attachment) } }));
    }
    marker.append(AttributedString(QStringLiteral(" ")));
    return marker;
}

// A run noted before the text is changed. The shared pointer keeps the style alive whatever
// happens to the attribute in the text meanwhile.
struct LineStyleRun {
    TextRange range;
    std::shared_ptr<const QMTextLineStyle> style;
};

// As LineStyleRun, for embedded objects: replacing the object's characters drops the attribute
// from the text, while the content stays usable here.
struct EmbeddedRun {
    TextRange range;
    std::shared_ptr<const QMTextEmbeddedContent> content;
};

// Only the presence of the attribute counts, not its value. The ranges are gathered first and
// coloured afterwards, so the text does not change while it is being enumerated.
void colorRunsOf(MutableAttributedString& text, const QString& key, const QColor& color)
{
    std::vector<TextRange> ranges;
    text.enumerateAttribute(key, TextRange(0, text.length()), platform::EnumerationOptions::Forward,
        [&](const QVariant& value, TextRange range, bool&) {
            if (value.isValid())
                ranges.push_back(range);
        });
    for (const TextRange& range : ranges)
        text.addAttribute(Name::foregroundColor, QVariant::fromValue(color), range);
}

// Adds the look that depends on the line style: italics for quotes, a colour for level six
// headers, and the list marker. Attributes come before the marker within each run, because the
// insertion shifts the run's text away from its recorded range.
void styleLines(MutableAttributedString& text, bool usesImagesForListItems)
{
    std::vector<LineStyleRun> runs;
    text.enumerateAttribute(QMTextAttributes::lineStyle(), TextRange(0, text.length()),
        platform::EnumerationOptions::Forward, [&](const QVariant& value, TextRange range, bool&) {
            if (auto style = platform::attributeObject<QMTextLineStyle>(value))
                runs.push_back({ range, std::move(style) });
        });
    // Markers are inserted at the start of their run; going from the last run
    // to the first keeps the ranges of the runs still to do valid.
    for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
        const TextRange range = it->range;
        const QMTextLineStyle& style = *it->style;
        // Read before the italics are applied, so the marker of a quoted list item keeps the
        // upright font. The font of the first character stands for the entire run: a quoted run
        // with mixed fonts becomes uniform.
        const std::optional<QFont> font = fontAt(text, range.location);
        if (style.isQuoted() && font)
            text.addAttribute(Name::font, QVariant::fromValue(italicOnly(*font)), range);
        if (style.headerLevel() == 6)
            text.addAttribute(Name::foregroundColor, QVariant::fromValue(qm_headerSixPreview()), range);
        if (!style.isListItem())
            continue;
        if (usesImagesForListItems) {
            // A ticked item drawn with an image takes the body colour over its full range,
            // replacing colours set earlier by the stylist or for links. With text markers the
            // earlier colours stay.
            if (style.listStyle() == QMTextLineListStyleChecked && style.isChecked()) {
                const QColor body = QMEditorNamedColor(QStringLiteral("body"), QMTextStylist::usesDarkModeColors())
                                        .value_or(QColor(Qt::black));
                text.addAttribute(Name::foregroundColor, QVariant::fromValue(body), range);
            }
            text.insert(imageMarker(style, font), range.location);
        } else {
            text.insert(textMarker(style, font), range.location);
        }
    }
}

// Replaces `range` of `text` with `replacement` and moves the recorded ranges
// behind it by the change in length.
void replaceKeepingRecorded(MutableAttributedString& text, TextRange range, const AttributedString& replacement,
    std::vector<TextRange>& recorded)
{
    // Negative when the replacement is shorter. Replacing 10 to 20 with 4 characters gives -6: a
    // recorded range starting at 30 moves to 24, and one from 5 to 25 that encloses the place
    // shrinks from 20 to 14 characters. Ranges that end before the place stay as they are.
    const qsizetype delta = replacement.length() - range.length;
    text.replaceCharacters(range, replacement);
    for (TextRange& r : recorded) {
        if (r.location >= range.end())
            r.location += delta;
        else if (r.end() >= range.end())
            r.length += delta;
    }
}

// Works in two passes. The first turns video, audio and code objects into their Markdown text and
// only records the place of the others; the second puts a line feed in each recorded place. The
// runs are walked from the end of the text, so a replacement leaves the runs still to come where
// they were, but the recorded places lie behind it and have to be moved along.
void collapseEmbeddedObjects(MutableAttributedString& text, QMTextStylist& stylist)
{
    std::vector<EmbeddedRun> runs;
    text.enumerateAttribute(QMTextAttributes::embeddedContent(), TextRange(0, text.length()),
        platform::EnumerationOptions::Reverse, [&](const QVariant& value, TextRange range, bool&) {
            if (auto content = platform::attributeObject<QMTextEmbeddedContent>(value))
                runs.push_back({ range, std::move(content) });
        });
    std::vector<TextRange> recorded;
    for (const EmbeddedRun& run : runs) {
        // A content without embedded URLs stands for nothing that can be
        // shown: it collapses like any other object.
        const QMEmbeddedURLRef first = run.content->embeddedURL();
        const QMEmbeddedURLType type = first ? first->urlType() : QMEmbeddedURLType();
        if (type == QMEmbeddedURLTypeExternalVideo || type == QMEmbeddedURLTypeExternalAudio) {
            // The text has the link colour as its only attribute; no link address is attached, so
            // it looks like a link without acting as one.
            const AttributedString link(run.content->embeddableMarkdownText(),
                { { Name::foregroundColor, QVariant::fromValue(qmi_quillmarkBlue()) } });
            replaceKeepingRecorded(text, run.range, link, recorded);
        } else if (type == QMEmbeddedURLTypeRenderableCodeBlock) {
            MutableAttributedString code(
                run.content->embeddableMarkdownText(), { { QMTextAttributes::inlineCode(), true } });
            // The stylist has already gone over the main text by now, so the new code text must be
            // styled by itself before it goes in.
            stylist.style(code);
            replaceKeepingRecorded(text, run.range, code, recorded);
        } else {
            // What is recorded is the range of the atomic unit, which need not equal the run of
            // the embedded content. An object without a unit is not recorded and its characters
            // stay.
            TextRange unitRange;
            const QVariant unit = text.attribute(QMTextAttributes::atomicUnit(), run.range.location, &unitRange);
            if (unit.isValid() && unitRange.location != TextRange::notFound().location)
                recorded.push_back(unitRange);
        }
    }
    // Last in the text first; a range overlapping one already replaced (two
    // objects under one unit) is the same placeholder and is skipped.
    std::sort(recorded.begin(), recorded.end(),
        [](const TextRange& a, const TextRange& b) { return a.location > b.location; });
    // Starts beyond the end so that the first range passes. With ranges 30 to 35 and 28 to 35, the
    // first is replaced and sets this to 30; the second ends at 35, past 30, and is skipped. A
    // range ending exactly at 30 only touches it and is replaced.
    qsizetype replacedStart = text.length() + 1;
    for (const TextRange& range : recorded) {
        if (range.end() > replacedStart)
            continue;
        // The line feed keeps the text on both sides apart; surplus ones are left to
        // removeBlankLines, which therefore has to run later.
        text.replaceCharacters(range, QStringLiteral("\n"));
        replacedStart = range.location;
    }
}

// Deletes a line feed that is followed by another or that ends the text, so of a group between two
// lines the last one survives: "a\n\n\nb\n" becomes "a\nb".
void removeBlankLines(MutableAttributedString& text)
{
    if (text.length() > 0 && text.string().at(0) == QLatin1Char('\n'))
        text.deleteCharacters(TextRange(0, 1));
    // From the last line feed to the first: a deletion never moves the
    // ones still to come, so the walk can run over the text as it was.
    const QString before = text.string();
    enumerateOccurrencesOfString(before, QStringLiteral("\n"), QMBackwardsSearch, [&](QMRange found, bool&) {
        const qsizetype i = found.location;
        // Measured against the shrinking text, so several line feeds at the end go one after
        // another. It also guards the look at the next character, which does not exist behind the
        // last one.
        const bool last = i == text.length() - 1;
        if (last || text.string().at(i + 1) == QLatin1Char('\n'))
            text.deleteCharacters(TextRange(i, 1));
    });
}

} // namespace

// No text in gives no text out; otherwise there is a result, possibly empty. The order of the
// steps matters: the stylist lays the base that later steps override, line styles and objects are
// handled while their attributes are still in place, and the blank lines go once the objects have
// collapsed.
std::optional<AttributedString> QMEntryPreviewGenerator::formatEntryAttributedTextForPreview(
    const std::optional<AttributedString>& text) const
{
    if (!text)
        return std::nullopt;
    MutableAttributedString t(*text);

    m_stylist->style(t);

    // Both explicit and detected links get the link colour. The platform link attribute is then
    // taken off, which leaves the colour without a clickable link.
    colorRunsOf(t, QMTextAttributes::linkURL(), qmi_quillmarkBlue());
    colorRunsOf(t, QMTextAttributes::autoLinkURL(), qmi_quillmarkBlue());
    t.removeAttribute(Name::link, TextRange(0, t.length()));

    std::vector<std::pair<TextRange, QColor>> highlights;
    t.enumerateAttribute(QMTextAttributes::highlighted(), TextRange(0, t.length()),
        platform::EnumerationOptions::Forward, [&](const QVariant& value, TextRange range, bool&) {
            // The attribute's value is itself the colour to paint behind the text; a value of
            // another type paints nothing.
            if (value.typeId() == QMetaType::QColor)
                highlights.emplace_back(range, value.value<QColor>());
        });
    for (const auto& [range, color] : highlights)
        t.addAttribute(Name::backgroundColor, QVariant::fromValue(color), range);

    styleLines(t, m_usesImagesForListItems);
    collapseEmbeddedObjects(t, *m_stylist);
    removeBlankLines(t);

    // One paragraph style for the entire text, markers and replaced objects included, so it is set
    // after the last change in length. It overrides what the stylist chose per line; a missing or
    // differently typed value gives the default style.
    const QVariant paragraph = m_richTextAttributes.value(Name::paragraphStyle);
    const platform::ParagraphStyle style = paragraph.typeId() == qMetaTypeId<platform::ParagraphStyle>()
        ? paragraph.value<platform::ParagraphStyle>()
        : platform::ParagraphStyle();
    t.addAttribute(Name::paragraphStyle, QVariant::fromValue(style), TextRange(0, t.length()));
    return AttributedString(t);
}
