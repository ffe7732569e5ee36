/*
 * Produces the marker drawn for a list line: a bullet, a number or a check box, with font and
 * colour attached. The finished marker is cached on the line style and reused while font and
 * appearance match. Adjustments for number alignment and writing direction are made on a copy
 * afterwards, so the cached marker is independent of those two arguments.
 */
#include "QMCore/Editor/QMTextLineStyleListSymbol.h"

#include "QMCore/Editor/QMTextStylist.h"

#include <QLocale>

namespace {

QString bulletForIndentLevel(qint64 indentLevel)
{
    static const QString bullets[] = { QStringLiteral("\u2022"), QStringLiteral("\u25E6"), QStringLiteral("\u25AA") };
    // Levels 0 and 1 are both the outermost visible level.
    const qint64 level = indentLevel <= 1 ? 0 : indentLevel - 1;
    return bullets[level % 3];
}

} // namespace

QString listItemSymbolText(const QMTextLineStyle& style)
{
    switch (style.listStyle()) {
    case QMTextLineListStyleBullet:
        return bulletForIndentLevel(style.indentLevel());
    case QMTextLineListStyleNumbered:
        // Digits follow the default locale, so the number is not necessarily written in ASCII.
        return QLocale().toString(style.listNumber()) + QLatin1Char('.');
    case QMTextLineListStyleChecked:
        return style.isChecked() ? QStringLiteral("\u2611") : QStringLiteral("\u2610");
    case QMTextLineListStyleNone:
        break;
    }
    // Lines without a list style have an empty marker text.
    return {};
}

QColor listItemSymbolColor(bool darkMode)
{
    return darkMode ? QColor(0xB0, 0xB3, 0xB8) : QColor(0x6E, 0x71, 0x76);
}

std::optional<platform::AttributedString> listItemSymbolWithRightAlignNumbers(const QMTextLineStyle& style,
                                                                              bool rightAlignNumbers,
                                                                              platform::WritingDirection textDirection,
                                                                              const QFont& font)
{
    // An empty optional tells the caller that the line has no marker at all.
    if (!style.isListItem())
        return std::nullopt;

    // Read once, so the lookup, the colour and the new cache entry all use the same appearance.
    const bool darkMode = QMTextStylist::usesDarkModeColors();
    const double fontSize = font.pointSizeF();
    const QMTextLineStyle::SymbolCache& cache = style.cachedSymbol();
    platform::AttributedString symbol;
    // The cache is keyed by size and appearance; the family must match too,
    // since the marker carries the font itself.
    if (cache.text && cache.darkMode == darkMode && cache.fontSize == fontSize && cache.text->length() > 0
        && cache.text->attribute(platform::AttributeName::font, 0) == QVariant::fromValue(font)) {
        symbol = *cache.text;
    } else {
        const platform::TextAttributes attributes {
            { platform::AttributeName::font, QVariant::fromValue(font) },
            { platform::AttributeName::foregroundColor, QVariant::fromValue(listItemSymbolColor(darkMode)) },
        };
        symbol = platform::AttributedString(listItemSymbolText(style), attributes);
        // Stored before any tab or direction mark is added; otherwise a later call with other
        // arguments would reuse them.
        style.setCachedSymbol({ symbol, darkMode, fontSize });
    }

    const bool numbered = style.listStyle() == QMTextLineListStyleNumbered;
    // Only numbers are right-aligned, so bullets and check boxes in text that is not right-to-left
    // return here unchanged.
    if ((!rightAlignNumbers || !numbered) && textDirection != platform::WritingDirection::RightToLeft)
        return symbol;
    platform::MutableAttributedString adjusted(symbol);
    // The tab goes in front of the number: 3 becomes "\t3.", and in right-to-left text a closing
    // direction mark follows.
    if (rightAlignNumbers && numbered)
        adjusted.replaceCharacters(platform::TextRange(0, 0), QStringLiteral("\t"));
    // U+200F is the invisible right-to-left mark; it gives neutral characters such as the full
    // stop a right-to-left neighbour. It is added to bullets and check boxes too.
    if (textDirection == platform::WritingDirection::RightToLeft)
        adjusted.append(QStringLiteral("\u200F"));
    return platform::AttributedString(adjusted);
}
