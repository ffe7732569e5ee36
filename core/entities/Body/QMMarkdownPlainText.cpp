// The plain text of one markdown line: block and inline marks taken off and backslash escapes
// resolved, without the parser.
#include "core/entities/Body/QMMarkdownPlainText.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// Escaped punctuation is parked on private-use characters while the marks
// are taken off, so that "\*" never pairs with another star. A line that
// holds such characters itself has its escapes resolved first instead.
constexpr char16_t kPlainLineParkedBase = 0xF000;
constexpr char16_t kPlainLineParkedLimit = kPlainLineParkedBase + 0x80;

bool plainLineIsParked(QChar character)
{
    return character.unicode() >= kPlainLineParkedBase && character.unicode() < kPlainLineParkedLimit;
}

bool plainLineIsEscapable(QChar character)
{
    return character.unicode() < 0x80 && (character.isPunct() || character.isSymbol());
}

// Resolves the backslash escapes; with `park`, each escaped character is
// parked instead.
QString plainLineResolveEscapes(const QString& line, bool park)
{
    QString parked;
    parked.reserve(line.size());
    for (qsizetype index = 0; index < line.size(); ++index) {
        const QChar character = line.at(index);
        const QChar next = index + 1 < line.size() ? line.at(index + 1) : QChar();
        if (character == QLatin1Char('\\') && plainLineIsEscapable(next)) {
            parked.append(park ? QChar(char16_t(kPlainLineParkedBase + next.unicode())) : next);
            ++index;
        } else {
            parked.append(character);
        }
    }
    return parked;
}

QString plainLineUnpark(QString text)
{
    for (QChar& character : text) {
        if (plainLineIsParked(character))
            character = QChar(char16_t(character.unicode() - kPlainLineParkedBase));
    }
    return text;
}

QString plainLineWithoutBlockMarks(const QString& line)
{
    static const QRegularExpression blockMark(
        QStringLiteral(R"(^ {0,3}(?:#{1,6}(?:[ \t]+|$)|>[ \t]?|(?:[-*+]|\d{1,9}[.)])[ \t]+(?:\[[ xX]\][ \t]+)?))"));
    QString text = line;
    for (;;) {
        const QRegularExpressionMatch match = blockMark.match(text);
        if (!match.hasMatch() || match.capturedLength() == 0)
            return text;
        text.remove(0, match.capturedLength());
    }
}

QString plainLineWithoutInlineMarks(QString text)
{
    static const struct {
        QRegularExpression pattern;
        QString replacement;
    } rules[] = {
        { QRegularExpression(QStringLiteral(R"(!\[([^\]]*)\]\([^)]*\))")), QStringLiteral("\\1") },
        { QRegularExpression(QStringLiteral(R"(\[([^\]]*)\]\([^)]*\))")), QStringLiteral("\\1") },
        { QRegularExpression(QStringLiteral(R"(<((?:https?|mailto):[^>\s]+)>)")), QStringLiteral("\\1") },
        { QRegularExpression(QStringLiteral(R"((\*\*|__)(?=\S)(.+?)(?<=\S)\1)")), QStringLiteral("\\2") },
        { QRegularExpression(QStringLiteral(R"(~~(?=\S)(.+?)(?<=\S)~~)")), QStringLiteral("\\1") },
        { QRegularExpression(QStringLiteral(R"(\*(?=\S)(.+?)(?<=\S)\*)")), QStringLiteral("\\1") },
        { QRegularExpression(QStringLiteral(R"((?<![\p{L}\p{N}])_(?=\S)(.+?)(?<=\S)_(?![\p{L}\p{N}]))")),
            QStringLiteral("\\1") },
    };
    for (const auto& rule : rules)
        text.replace(rule.pattern, rule.replacement);
    return text;
}

} // namespace

QString QMPlainTextOfMarkdownLine(const QString& line)
{
    const QString blockText = plainLineWithoutBlockMarks(line);
    const bool park = std::none_of(blockText.begin(), blockText.end(), plainLineIsParked);
    const QString parked = plainLineResolveEscapes(blockText, park);
    // Code spans keep what they hold; only the text between them loses marks.
    static const QRegularExpression codeSpan(QStringLiteral(R"((`+)(.+?)\1)"));
    QString plain;
    qsizetype position = 0;
    QRegularExpressionMatchIterator spans = codeSpan.globalMatch(parked);
    while (spans.hasNext()) {
        const QRegularExpressionMatch span = spans.next();
        plain += plainLineWithoutInlineMarks(parked.mid(position, span.capturedStart() - position));
        plain += span.captured(2);
        position = span.capturedEnd();
    }
    plain += plainLineWithoutInlineMarks(parked.mid(position));
    return park ? plainLineUnpark(plain) : plain;
}
