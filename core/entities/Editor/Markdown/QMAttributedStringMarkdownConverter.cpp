// Writing editor text as markdown run by run, with fenced code blocks and the markdown escape
// vocabulary.
#include "core/entities/Editor/Markdown/QMAttributedStringMarkdownConverter.h"

#include "core/entities/Editor/Content/QMEditorContentAnalyzer.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/foundation/Logging/QMProgrammingError.h"

#include <QUrl>

#include <algorithm>

#include <utility>
#include <vector>

using platform::AttributedString;
using platform::TextAttributes;
using platform::TextRange;

namespace {

constexpr QChar ZeroWidthSpace(0x200B);

// (syntax string, escaped form) in escaping order.
const std::vector<std::pair<QString, QString>>& escapeTable()
{
    static const std::vector<std::pair<QString, QString>> table = [] {
        std::vector<std::pair<QString, QString>> pairs;
        for (const QString& syntax : QMAttributedStringMarkdownConverter::syntaxChars())
            pairs.emplace_back(syntax, QLatin1Char('\\') + syntax);
        return pairs;
    }();
    return table;
}

// (escaped form, syntax string) in unescaping order. Any order inverts the
// writer's escaping; taking the backslash last also reads text the writer
// cannot produce as a left-to-right reader would: an escaped backslash
// before a bare asterisk stays a backslash and an asterisk.
const std::vector<std::pair<QString, QString>>& unescapeTable()
{
    static const std::vector<std::pair<QString, QString>> table = [] {
        std::vector<std::pair<QString, QString>> pairs;
        const QStringList& syntaxChars = QMAttributedStringMarkdownConverter::syntaxChars();
        for (auto syntax = syntaxChars.crbegin(); syntax != syntaxChars.crend(); ++syntax)
            pairs.emplace_back(QLatin1Char('\\') + *syntax, *syntax);
        return pairs;
    }();
    return table;
}

bool hasInlineEmphasis(const TextAttributes& attributes)
{
    return QMTextAttributes::flag(attributes, QMTextAttributes::inlineCode())
        || QMTextAttributes::flag(attributes, QMTextAttributes::italic())
        || QMTextAttributes::flag(attributes, QMTextAttributes::bold())
        || QMTextAttributes::flag(attributes, QMTextAttributes::strikethrough());
}

bool markdownIsLineBreak(QChar character)
{
    return character == u'\n' || character == u'\r' || character == QChar(0x2028) || character == QChar(0x2029);
}

qsizetype markdownLongestBacktickRun(const QString& text)
{
    qsizetype longest = 0;
    qsizetype current = 0;
    for (const QChar character : text) {
        current = character == u'`' ? current + 1 : 0;
        longest = std::max(longest, current);
    }
    return longest;
}

// Inline code between backticks: one, or more than any backtick run of
// the code (with a space inside each mark when the code starts or ends with
// a backtick), so a backtick in the code cannot close the span.
QString markdownWrappedInlineCode(const QString& code, bool useZWSpace)
{
    if (code.isEmpty())
        return code;
    const qsizetype inner = markdownLongestBacktickRun(code);
    const QString mark(inner + 1, QLatin1Char('`'));
    const bool pad = inner > 0 && (code.startsWith(u'`') || code.endsWith(u'`'));
    QString wrapped
        = mark + (pad ? QStringLiteral(" ") : QString()) + code + (pad ? QStringLiteral(" ") : QString()) + mark;
    if (useZWSpace)
        wrapped = ZeroWidthSpace + wrapped + ZeroWidthSpace;
    return wrapped;
}

QUrl linkTarget(const QVariant& value)
{
    if (value.typeId() == QMetaType::QUrl)
        return value.toUrl();
    if (value.typeId() == QMetaType::QString)
        return QUrl(value.toString());
    return QUrl();
}

bool isBlankLine(QStringView line)
{
    for (const QChar character : line) {
        if (!character.isSpace())
            return false;
    }
    return true;
}

// The start of the nearest line before `location` (when `location` starts a
// line) that holds more than white space, or -1.
qsizetype previousTextLineStart(const QString& string, qsizetype location)
{
    qsizetype end = location - 1;
    while (end >= 0) {
        const qsizetype start = end > 0 ? string.lastIndexOf(u'\n', end - 1) + 1 : 0;
        if (!isBlankLine(QStringView(string).mid(start, end - start)))
            return start;
        end = start - 1;
    }
    return -1;
}

// The start of the nearest line from `location` on that holds more than
// white space, or -1.
qsizetype nextTextLineStart(const QString& string, qsizetype location)
{
    qsizetype start = location;
    while (start < string.size()) {
        qsizetype end = string.indexOf(u'\n', start);
        if (end < 0)
            end = string.size();
        if (!isBlankLine(QStringView(string).mid(start, end - start)))
            return start;
        start = end + 1;
    }
    return -1;
}

// `block` with every line that holds text put behind `indent`.
QString indentedUnder(const QString& block, const QString& indent)
{
    if (indent.isEmpty())
        return block;
    QStringList lines = block.split(u'\n');
    for (QString& line : lines) {
        if (!line.isEmpty())
            line.prepend(indent);
    }
    return lines.join(u'\n');
}

} // namespace

struct QMAttributedStringMarkdownConverter::Conversion {
    explicit Conversion(const AttributedString& text)
        : text(text)
        , string(text.string())
        , analyzer(text)
    {
    }
    const AttributedString& text;
    const QString& string;
    QMEditorContentAnalyzer analyzer;
};

QMAttributedStringMarkdownConverter::QMAttributedStringMarkdownConverter() = default;
QMAttributedStringMarkdownConverter::~QMAttributedStringMarkdownConverter() = default;

const QStringList& QMAttributedStringMarkdownConverter::syntaxChars()
{
    static const QStringList chars {
        QStringLiteral("\\"),
        QStringLiteral("`"),
        QStringLiteral("*"),
        QStringLiteral("_"),
        QStringLiteral("{"),
        QStringLiteral("}"),
        QStringLiteral("["),
        QStringLiteral("]"),
        QStringLiteral("("),
        QStringLiteral(")"),
        QStringLiteral("# "),
        QStringLiteral("+"),
        QStringLiteral("-"),
        QStringLiteral("."),
        QStringLiteral("!"),
    };
    return chars;
}

QString QMAttributedStringMarkdownConverter::unescapeCommonSyntaxChars(const QString& string)
{
    static const QStringList common { QStringLiteral("."), QStringLiteral("!"), QStringLiteral("("),
        QStringLiteral(")"), QStringLiteral("["), QStringLiteral("]"), QStringLiteral("-") };
    QString result = string;
    for (const QString& character : common)
        result.replace(QLatin1Char('\\') + character, character);
    return result;
}

QString QMAttributedStringMarkdownConverter::convertAttributedStringToMarkdown(const AttributedString& attributedString)
{
    m_conversion = std::make_unique<Conversion>(attributedString);
    const QString& string = attributedString.string();
    const auto& runs = attributedString.runs();
    const auto inCodeBlock = [&](const auto& run) {
        const auto lineStyle = m_conversion->analyzer.lineStyleAtLocation(run.range.location);
        return lineStyle && lineStyle->isCodeBlock()
            && !QMTextAttributes::flag(run.attributes, QMTextAttributes::horizontalRuleLine());
    };
    QString markdown;
    markdown.reserve(string.size() + string.size() / 8);
    for (std::size_t index = 0; index < runs.size(); ++index) {
        const auto& run = runs[index];
        if (inCodeBlock(run)) {
            // Consecutive code-block lines are one block: one fence around
            // all of them, their text as it stands.
            qsizetype end = run.range.end();
            while (index + 1 < runs.size() && inCodeBlock(runs[index + 1]))
                end = runs[++index].range.end();
            QString code = string.mid(run.range.location, end - run.range.location);
            const QString indent = codeBlockItemIndent(TextRange(run.range.location, end - run.range.location));
            if (indent.isEmpty()) {
                markdown += fencedCodeBlock(code);
                continue;
            }
            // The closing fence ends the last code line: its own line break
            // would part the item from the next one by one more blank line
            // on every save.
            if (code.endsWith(u'\n'))
                code.chop(1);
            markdown += indentedUnder(fencedCodeBlock(code), indent);
            continue;
        }
        markdown += convertString(string.mid(run.range.location, run.range.length), run.range, run.attributes);
    }
    m_conversion.reset();
    return markdown;
}

QString QMAttributedStringMarkdownConverter::fencedCodeBlock(const QString& code)
{
    // Line breaks at the end stay after the closing fence, as they separate
    // the block from what follows.
    qsizetype bodyEnd = code.size();
    while (bodyEnd > 0 && markdownIsLineBreak(code.at(bodyEnd - 1)))
        --bodyEnd;
    const QString body = code.left(bodyEnd);
    // A fence longer than any backtick run of the code, so code that holds
    // "```" cannot end the block early.
    const QString fence(std::max<qsizetype>(3, markdownLongestBacktickRun(body) + 1), QLatin1Char('`'));
    return fence + QLatin1Char('\n') + body + QLatin1Char('\n') + fence + QLatin1Char('\n') + code.mid(bodyEnd);
}

namespace {

// The emphasis marks of a run, the innermost first.
QStringList emphasisMarks(const TextAttributes& attributes, bool code)
{
    const bool italic = QMTextAttributes::flag(attributes, QMTextAttributes::italic());
    const bool bold = QMTextAttributes::flag(attributes, QMTextAttributes::bold());
    const bool strikethrough = QMTextAttributes::flag(attributes, QMTextAttributes::strikethrough());
    const bool highlighted = attributes.contains(QMTextAttributes::highlighted());
    QStringList marks;
    if (code)
        marks << QStringLiteral("`");
    if (highlighted)
        marks << QStringLiteral("==");
    if (italic && bold)
        marks << QStringLiteral("***");
    else if (italic)
        marks << QStringLiteral("*");
    else if (bold)
        marks << QStringLiteral("**");
    if (strikethrough)
        marks << QStringLiteral("~~");
    return marks;
}

// Whether the run stands between separators or spaces with no emphasis on
// either side, so that its one mark needs no zero-width space.
bool isIsolatedRun(const AttributedString& text, TextRange range, bool separatorBefore, bool separatorAfter)
{
    const QString& whole = text.string();
    const qsizetype length = whole.size();
    const auto charAt = [&](qsizetype index) { return index >= 0 && index < length ? whole.at(index) : QChar(); };
    const auto emphasisAt
        = [&](qsizetype index) { return index >= 0 && index < length && hasInlineEmphasis(text.attributesAt(index)); };
    return (separatorBefore || charAt(range.location - 1) == u' ') && (separatorAfter || charAt(range.end()) == u' ')
        && !emphasisAt(range.location - 1) && !emphasisAt(range.end());
}

// Wraps the run's text (without its surrounding white space) in `marks`,
// code's backticks first.
void wrapInMarks(QString& result, const QStringList& marks, bool code, bool isolated)
{
    replaceTrimmedStringWithResultOfBlock(result, [&](const QString& trimmed) {
        QString wrapped = trimmed;
        for (qsizetype i = 0; i < marks.size(); ++i) {
            const bool zwSpace = i == 0 && (!isolated || marks.size() > 1);
            wrapped = code && i == 0
                ? markdownWrappedInlineCode(wrapped, zwSpace)
                : QMAttributedStringMarkdownConverter::stringByWrapping(wrapped, marks.at(i), zwSpace);
        }
        return wrapped;
    });
}

// `text` as a markdown link; a target without a scheme is taken for a web
// address when it reads as one, and a path, a fragment or anything else is
// kept as it was written. Brackets in the target are escaped, or they would
// end it.
QString markdownLink(const QString& text, const QVariant& linkValue)
{
    QUrl url = linkTarget(linkValue);
    if (url.scheme().isEmpty()) {
        const QString written = url.toString(QUrl::FullyEncoded);
        const QUrl web(QStringLiteral("http://") + written);
        if (!written.startsWith(u'/') && !written.startsWith(u'#') && !written.startsWith(u'?') && web.isValid()
            && !web.host().isEmpty())
            url = web;
    }
    QString target = url.toString(QUrl::FullyEncoded);
    target.replace(QStringLiteral("("), QStringLiteral("\\(")).replace(QStringLiteral(")"), QStringLiteral("\\)"));
    return QLatin1Char('[') + text + QStringLiteral("](") + target + QLatin1Char(')');
}

// A list item's marker, indented by tabs below the first level.
QString listItemPrefix(const QMTextLineStyle& lineStyle)
{
    QString prefix;
    switch (lineStyle.listStyle()) {
    case QMTextLineListStyleBullet:
        prefix = QStringLiteral("- ");
        break;
    case QMTextLineListStyleNumbered:
        prefix = QStringLiteral("%1. ").arg(lineStyle.listNumber());
        break;
    case QMTextLineListStyleChecked:
        prefix = lineStyle.isChecked() ? QStringLiteral("- [X] ") : QStringLiteral("- [ ] ");
        break;
    case QMTextLineListStyleNone:
        break;
    }
    const qint64 indentLevel = QMTextLineStyle::clampedIndentLevel(lineStyle.indentLevel());
    if (indentLevel > 1)
        prefix.prepend(QString(indentLevel - 1, QLatin1Char('\t')));
    return prefix;
}

// A header's hashes (on a line of their own after text) and then a quote's
// marker go before the line.
void prependHeaderAndQuoteMarkers(QString& result, const QMTextLineStyle& lineStyle, qsizetype location)
{
    if (lineStyle.headerLevel() > 0) {
        const qint64 headerLevel = QMTextLineStyle::clampedHeaderLevel(lineStyle.headerLevel());
        QString marker = QString(headerLevel, QLatin1Char('#')) + QLatin1Char(' ');
        if (location != 0)
            marker.prepend(QLatin1Char('\n'));
        result.prepend(marker);
    }
    if (lineStyle.isQuoted())
        result.prepend(QStringLiteral("> "));
}

} // namespace

QString QMAttributedStringMarkdownConverter::convertString(
    const QString& string, TextRange range, const TextAttributes& attributes)
{
    static const AttributedString emptyText;
    const AttributedString& text = m_conversion ? m_conversion->text : emptyText;
    const QString& whole = text.string();
    const qsizetype length = whole.size();

    std::shared_ptr<const QMTextLineStyle> lineStyle;
    if (m_conversion)
        lineStyle = m_conversion->analyzer.lineStyleAtLocation(range.location);

    const bool separatorBefore
        = range.location <= 0 || QMEditorContentSupport::isSeparatorCharacterAtLocation(whole, range.location - 1);
    const bool separatorAfter
        = range.end() >= length || QMEditorContentSupport::isSeparatorCharacterAtLocation(whole, range.end());

    if (QMTextAttributes::flag(attributes, QMTextAttributes::horizontalRuleLine())) {
        return (separatorBefore ? QString() : QStringLiteral("\n")) + QStringLiteral("---")
            + (separatorAfter ? QString() : QStringLiteral("\n"));
    }

    const bool code = QMTextAttributes::flag(attributes, QMTextAttributes::inlineCode());
    // Code keeps its characters: a backslash would show inside it.
    const bool codeBlock = lineStyle && lineStyle->isCodeBlock();
    QString result = code || codeBlock
        ? string
        : escapedMarkdownSyntaxFromString(string, TextRange(range.location, string.size()));

    if (codeBlock) {
        result = fencedCodeBlock(result);
    } else if (const QStringList marks = emphasisMarks(attributes, code); !marks.isEmpty()) {
        wrapInMarks(result, marks, code, isIsolatedRun(text, range, separatorBefore, separatorAfter));
    }

    if (const QVariant linkValue = attributes.value(QMTextAttributes::linkURL()); linkValue.isValid())
        result = markdownLink(result, linkValue);

    const bool startsLineStyle = lineStyle && position(range.location, QMTextAttributes::lineStyle());
    if (startsLineStyle && lineStyle->isListItem())
        result.prepend(listItemPrefix(*lineStyle));
    if (startsLineStyle && (lineStyle->headerLevel() > 0 || lineStyle->isQuoted()))
        prependHeaderAndQuoteMarkers(result, *lineStyle, range.location);
    return result;
}

QString QMAttributedStringMarkdownConverter::codeBlockItemIndent(TextRange block) const
{
    // A code block between two items of one list belongs to the first: it is
    // written under that item's text, so the list goes on after it with its
    // numbers, as the editor shows it.
    const QString& string = m_conversion->string;
    const qsizetype before = previousTextLineStart(string, block.location);
    const qsizetype after = nextTextLineStart(string, block.end());
    if (before < 0 || after < 0)
        return QString();
    const auto item = m_conversion->analyzer.lineStyleAtLocation(before);
    const auto next = m_conversion->analyzer.lineStyleAtLocation(after);
    if (!item || !next || !item->isListItem() || !next->isListItem() || item->isCodeBlock() || next->isCodeBlock()
        || item->listStyle() != next->listStyle() || item->indentLevel() != next->indentLevel())
        return QString();
    if (item->listStyle() == QMTextLineListStyleNumbered && next->listNumber() != item->listNumber() + 1)
        return QString();
    QString indent = listItemPrefix(*item);
    for (QChar& character : indent) {
        if (character != u'\t')
            character = u' ';
    }
    return indent;
}

QString QMAttributedStringMarkdownConverter::escapedMarkdownSyntaxFromString(const QString& string, TextRange range)
{
    if (range.length != string.size()) {
        QMReportProgrammingError(QStringLiteral("Invalid parameter not satisfying: range.length == string.length"));
        return string;
    }
    QString escaped = string;
    for (const auto& [syntax, replacement] : escapeTable())
        escaped.replace(syntax, replacement);
    return escaped;
}

QString QMAttributedStringMarkdownConverter::removeEscapes(const QString& string)
{
    QString result = string;
    for (const auto& [escaped, syntax] : unescapeTable())
        result.replace(escaped, syntax);
    return result;
}

QString QMAttributedStringMarkdownConverter::stringByWrapping(
    const QString& string, const QString& syntax, bool useZWSpace)
{
    QString result = string;
    replaceTrimmedStringWithResultOfBlock(result, [&](const QString& trimmed) {
        if (trimmed.isEmpty())
            return trimmed;
        QString wrapped = syntax + trimmed + syntax;
        if (useZWSpace)
            wrapped = ZeroWidthSpace + wrapped + ZeroWidthSpace;
        return wrapped;
    });
    return result;
}

bool QMAttributedStringMarkdownConverter::position(qsizetype index, const QString& isStartOfAttribute) const
{
    if (!m_conversion)
        return false;
    const AttributedString& text = m_conversion->text;
    if (index < 0 || index >= text.length())
        return false;
    TextRange longest;
    const QVariant value = text.attribute(isStartOfAttribute, index, &longest, TextRange(0, text.length()));
    return value.isValid() && longest.location == index;
}

void replaceTrimmedStringWithResultOfBlock(QString& string, const std::function<QString(const QString&)>& block)
{
    if (!block)
        return;
    qsizetype first = 0;
    while (first < string.size() && string.at(first).isSpace())
        ++first;
    if (first == string.size()) {
        string.append(block(QString()));
        return;
    }
    qsizetype last = string.size() - 1;
    while (last > first && string.at(last).isSpace())
        --last;
    string.replace(first, last - first + 1, block(string.mid(first, last - first + 1)));
}
