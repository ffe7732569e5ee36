// Texts around the index: the highlighted form of an FTS snippet, and the
// builders that turn what the user typed into prefix match expressions.

#include "QMCore/Search/QMSearchIndex.h"

#include "QMCore/Editor/QMAttributedStringMarkdownConverter.h"

#include <QRegularExpression>

platform::AttributedString QMSearchIndex::snippetFromResult(const QString& result)
{
    if (result.isNull())
        return {};
    static const QRegularExpression newlines(QStringLiteral("[\\n\\r\\x{85}\\x{2028}\\x{2029}]"));
    QString text = result.split(newlines, Qt::SkipEmptyParts).join(QLatin1Char('\n'));
    text = QMAttributedStringMarkdownConverter::removeEscapes(text);

    static const QRegularExpression marked(QStringLiteral("<_fts_match_>(.*?)</_fts_match_>"));
    platform::MutableAttributedString highlighted;
    qsizetype copied = 0;
    for (QRegularExpressionMatchIterator it = marked.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // Plain text as attributed text: appending a bare string would carry
        // the highlight of the run before it on.
        highlighted.append(platform::AttributedString(text.mid(copied, match.capturedStart() - copied)));
        highlighted.append(platform::AttributedString(match.captured(1), { { QMSearchHighlightAttributeName, true } }));
        copied = match.capturedEnd();
    }
    highlighted.append(platform::AttributedString(text.mid(copied)));
    return highlighted;
}

QString QMSearchIndex::stringByAppendingPrefixCharToCurrentTokenInSearchString(const QString& text,
                                                                               qsizetype currentPos)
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
