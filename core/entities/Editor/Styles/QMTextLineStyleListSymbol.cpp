// List line markers as attributed text, a bullet, number or checkbox, and whether a text carries
// any block style.
#include "core/entities/Editor/Styles/QMTextLineStyleListSymbol.h"

#include "core/foundation/Appearance/QMPaletteColors.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextStylist.h"
#include "core/entities/Editor/Styles/QMTextStylistColors.h"

#include <QLocale>

namespace {

// 0, 1 or 2 for any indent level, negative ones included.
qint64 bulletCycle(qint64 indentLevel)
{
    // The remainder keeps the sign of the dividend, so -1 % 3 is -1; adding 3 and reducing again
    // gives 2. Level 4 gives 1, and -4 gives 2.
    return ((indentLevel % 3) + 3) % 3;
}

QString numberText(qint64 number)
{
    // The locale's digits without grouping: item 1234 reads "1234.".
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    QString digits = locale.toString(number);
    // An empty result would leave a bare full stop as the marker, so plain decimal digits step in.
    if (digits.isEmpty())
        digits = QString::number(number);
    return digits + QLatin1Char('.');
}

bool isNumbered(const QMTextLineStyle& style)
{
    return style.listStyle() == QMTextLineListStyleNumbered;
}

} // namespace

QString listItemSymbolText(const QMTextLineStyle& style)
{
    // The guard comes first because the default branch below would otherwise give a bullet to a
    // line outside any list.
    if (!style.isListItem())
        return {};
    switch (style.listStyle()) {
    case QMTextLineListStyleNumbered:
        return numberText(style.listNumber());
    case QMTextLineListStyleChecked:
        return style.isChecked() ? QStringLiteral("\u2611\uFE0E") : QStringLiteral("\u2610");
    default:
        // Cycles 1 and 2 share a character and differ in colour, which listItemSymbolColor picks
        // from the same cycle: level 3 gives the hollow bullet, level 4 the filled blue one, level
        // 5 the filled one in the list colour.
        return bulletCycle(style.indentLevel()) == 0 ? QStringLiteral("\u25E6") : QStringLiteral("\u2022");
    }
}

QColor listItemSymbolColor(bool darkMode)
{
    // Precondition: "listItem" must be a defined colour in both appearances, because the optional
    // is dereferenced here.
    return *QMEditorNamedColor(QStringLiteral("listItem"), darkMode);
}

QColor listItemSymbolColor(const QMTextLineStyle& style, bool darkMode)
{
    // Bullet means neither numbered nor checked, matching the default branch of
    // listItemSymbolText; a new list style with its own marker has to be added in both places.
    const bool bullet
        = style.listStyle() != QMTextLineListStyleNumbered && style.listStyle() != QMTextLineListStyleChecked;
    if (bullet && bulletCycle(style.indentLevel()) == 1)
        return qmi_quillmarkBlueColor();
    return listItemSymbolColor(darkMode);
}

std::optional<platform::AttributedString> listItemSymbolWithRightAlignNumbers(
    const QMTextLineStyle& style, bool rightAlignNumbers, platform::WritingDirection textDirection, const QFont& font)
{
    if (!style.isListItem())
        return std::nullopt;

    const bool darkMode = QMTextStylist::usesDarkModeColors();
    const double fontSize = font.pointSizeF();
    // The length test precedes the read of attribute 0, which needs a first character. One font
    // covers the whole marker, so comparing it at index 0 is enough.
    const QMTextLineStyle::SymbolCache& cache = style.cachedSymbol();
    platform::AttributedString symbol;
    // Keyed by size and appearance, and by the font itself: the editor and
    // the export ask at the same size in different fonts, and the marker
    // carries its font.
    if (cache.text && cache.darkMode == darkMode && cache.fontSize == fontSize && cache.text->length() > 0
        && cache.text->attribute(platform::AttributeName::font, 0) == QVariant::fromValue(font)) {
        symbol = *cache.text;
    } else {
        const platform::TextAttributes attributes {
            { platform::AttributeName::font, QVariant::fromValue(font) },
            { platform::AttributeName::foregroundColor, QVariant::fromValue(listItemSymbolColor(style, darkMode)) },
        };
        symbol = platform::AttributedString(listItemSymbolText(style), attributes);
        // Stored before any paragraph style is added, so callers with other alignment or direction
        // can start from the same entry.
        style.setCachedSymbol({ symbol, darkMode, fontSize });
    }

    const bool rightToLeft = textDirection == platform::WritingDirection::RightToLeft;
    // A left-to-right number without right alignment needs no paragraph style and leaves as it is.
    if (!isNumbered(style) || (!rightAlignNumbers && !rightToLeft))
        return symbol;
    platform::ParagraphStyle paragraph;
    if (rightToLeft)
        paragraph.baseWritingDirection = platform::WritingDirection::RightToLeft;
    if (rightAlignNumbers)
        paragraph.alignment = platform::TextAlignment::Right;
    // The attribute goes onto a mutable copy, so the cached marker stays plain.
    platform::MutableAttributedString adjusted(symbol);
    adjusted.addAttribute(platform::AttributeName::paragraphStyle, QVariant::fromValue(paragraph),
        platform::TextRange(0, adjusted.length()));
    return platform::AttributedString(adjusted);
}

bool textContainsBlockStyle(const platform::AttributedString& text, platform::TextRange range)
{
    bool found = false;
    text.enumerateAttribute(QMTextAttributes::lineStyle(), range, platform::EnumerationOptions::Forward,
        [&](const QVariant& value, platform::TextRange, bool& stop) {
            // Runs without a line style give null and count as having no block style.
            const auto style = lineStyleIn(value);
            if (style && style->hasBlockStyle()) {
                found = true;
                stop = true;
            }
        });
    return found;
}

bool textContainsBlockStyle(const platform::AttributedString& text)
{
    return textContainsBlockStyle(text, platform::TextRange(0, text.length()));
}
