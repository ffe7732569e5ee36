// Preparing text for HTML output: escaping, attribute encoding and wrapped emoji.
#include "core/foundation/Types/QMHTMLText.h"

#include <QTextBoundaryFinder>

// Escapes text for HTML and wraps emoji in a styled span. Attribute encoding builds on the plain
// escaping, and the wrapper walks the text by grapheme and asks the range test about the first
// scalar of each. The wrapper escapes nothing, so escaping has to come before it, or its own tags
// would be escaped.
bool isEmojiScalar(char32_t scalar)
{
    const auto in = [scalar](char32_t low, char32_t high) { return scalar >= low && scalar <= high; };
    return in(0x1F300, 0x1F64F) || in(0x1F680, 0x1F6FF) || in(0x2600, 0x26FF) || in(0x2700, 0x27BF)
        || in(0xFE00, 0xFE0F) || in(0x1F900, 0x1F9FF) || in(0x20D0, 0x20FF);
}

QString stringByAddingHTMLEncoding(const QString& text)
{
    QString result = text;
    // The ampersand must go first; later it would hit the entities just written and turn "&lt;"
    // into "&amp;lt;".
    result.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    result.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    result.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    result.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return result;
}

QString addingHTMLEncoding(const QString& text)
{
    return stringByAddingHTMLEncoding(text);
}

QString htmlAttributeEncoding(const QString& text)
{
    QString result = stringByAddingHTMLEncoding(text);
    result.replace(QLatin1Char('\''), QStringLiteral("&#39;"));
    return result;
}

QString wrapEmojiInHtmlClass(const QString& text)
{
    QString result;
    result.reserve(text.size());
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (start < text.size()) {
        finder.setPosition(start);
        qsizetype end = finder.toNextBoundary();
        // The finder returns -1 when it has no further boundary; taking the rest then keeps the
        // loop moving forward.
        if (end <= start)
            end = text.size();
        const QStringView sequence = QStringView(text).mid(start, end - start);
        // Emoji above U+FFFF arrive as two units and must be joined before the range test.
        const char32_t first = sequence.size() >= 2 && sequence[0].isHighSurrogate() && sequence[1].isLowSurrogate()
            ? QChar::surrogateToUcs4(sequence[0], sequence[1])
            : sequence[0].unicode();
        if (isEmojiScalar(first)) {
            result += QStringLiteral("<span class='emoji'>");
            result += sequence;
            result += QStringLiteral("</span>");
        } else {
            result += sequence;
        }
        start = end;
    }
    return result;
}

QString wrapEmojiInHtmlClassFor(const QString& text)
{
    return wrapEmojiInHtmlClass(text);
}
