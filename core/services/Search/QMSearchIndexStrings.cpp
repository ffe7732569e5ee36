// Texts around the index: the highlighted form of an FTS snippet, and the
// builders that turn what the user typed into prefix match expressions.

#include "core/services/Search/QMSearchIndex.h"

#include "core/entities/Editor/Markdown/QMAttributedStringMarkdownConverter.h"

#include <QRegularExpression>

namespace {

bool hasLineBreak(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\n' || u == u'\r' || u == 0x85 || u == 0x2028 || u == 0x2029)
            return true;
    }
    return false;
}

} // namespace

// Every search result passes here, so the common case (one line, no escape)
// skips the work it does not need.
platform::AttributedString QMSearchIndex::snippetFromResult(const QString& result)
{
    if (result.isNull())
        return {};
    QString text = result;
    if (hasLineBreak(text)) {
        static const QRegularExpression newlines(QStringLiteral("[\\n\\r\\x{85}\\x{2028}\\x{2029}]"));
        text = text.split(newlines, Qt::SkipEmptyParts).join(QLatin1Char('\n'));
    }
    if (text.contains(QLatin1Char('\\')))
        text = QMAttributedStringMarkdownConverter::removeEscapes(text);

    // Each "<_fts_match_>…</_fts_match_>" on one line becomes its inner text,
    // highlighted.
    static const QString open = QStringLiteral("<_fts_match_>");
    static const QString close = QStringLiteral("</_fts_match_>");
    platform::MutableAttributedString highlighted;
    qsizetype copied = 0;
    qsizetype from = 0;
    for (qsizetype start; (start = text.indexOf(open, from)) >= 0;) {
        const qsizetype inner = start + open.size();
        const qsizetype end = text.indexOf(close, inner);
        if (end < 0)
            break;
        const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), inner);
        if (lineEnd >= 0 && lineEnd < end) {
            from = inner;
            continue;
        }
        // Plain text as attributed text: appending a bare string would carry
        // the highlight of the run before it on.
        highlighted.append(platform::AttributedString(text.mid(copied, start - copied)));
        highlighted.append(
            platform::AttributedString(text.mid(inner, end - inner), { { QMSearchHighlightAttributeName, true } }));
        copied = from = end + close.size();
    }
    highlighted.append(platform::AttributedString(text.mid(copied)));
    return highlighted;
}

QString QMSearchIndex::stringByAppendingPrefixCharToCurrentTokenInSearchString(
    const QString& text, qsizetype currentPos)
{
    const qsizetype position = std::clamp<qsizetype>(currentPos, 0, text.size());
    if (position == 0 || text.at(position - 1).isSpace())
        return text;
    if (position == text.size() || text.at(position).isSpace()) {
        QString starred = text;
        starred.insert(position, QLatin1Char('*'));
        return starred;
    }
    return text;
}

QString QMSearchIndex::stringByAppendingPrefixCharToTokensInSearchString(const QString& text)
{
    static const QRegularExpression word(QStringLiteral("([\\S]+)(\\s|$)"));
    QStringList parts = text.split(QLatin1Char('"'));
    // Even parts lie outside double quotes; phrases keep their words whole.
    for (qsizetype i = 0; i < parts.size(); i += 2)
        parts[i].replace(word, QStringLiteral("\\1*\\2"));
    return parts.join(QLatin1Char('"'));
}
