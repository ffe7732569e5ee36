// Reading markdown into a small common form of nodes without the parser script.
#include "core/entities/Preview/QMSimpleMarkdown.h"

#include "core/entities/Body/QMMarkdownParserTokenConverter.h"

#include <QUrl>

namespace {

using Kind = MarkdownNode::Kind;
using Nodes = QList<MarkdownNode>;

// Letters, digits, combining marks, emoji and other symbols.
bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c.isSurrogate() || c.category() == QChar::Symbol_Other;
}

// Punctuation outside ASCII (dashes, curly quotes and apostrophes, the
// ellipsis): the parser reads it as text, as the marks it knows are all
// ASCII, and no address is made of it.
bool isUnicodePunctuation(QChar c)
{
    return c.unicode() >= 0x80 && c.isPunct();
}

// The characters a backslash may escape here: marks whose escaped form is
// plain text that no later pass reads again (no "." or ":" of an address).
bool isEscapable(QChar c)
{
    return QStringView(u"\\`*_{}[]()#+-!").contains(c);
}

bool isAddressCharacter(QChar c)
{
    return (c.unicode() < 128 && c.isLetterOrNumber()) || QStringView(u"-._~:/?#=&+").contains(c);
}

// The inline nodes of one line.
class LineReader {
public:
    explicit LineReader(QStringView line)
        : m_line(line)
    {
    }

    std::optional<Nodes> read()
    {
        qsizetype i = 0;
        while (i < m_line.size()) {
            const QChar c = m_line[i];
            qsizetype next = -1;
            if (c == u'*')
                next = emphasis(i);
            else if (c == u'`')
                next = code(i);
            else if (c == u'[')
                next = link(i, false);
            else if (c == u'!' && at(i + 1) == u'[')
                next = link(i + 1, true);
            else if (c == u'\\' && isEscapable(at(i + 1)))
                next = addPlain(at(i + 1), i + 2);
            else if (isPlainAt(i))
                next = addPlain(c, i + 1);
            if (next < 0 || m_failed)
                return std::nullopt;
            i = next;
        }
        flush();
        if (m_failed)
            return std::nullopt;
        return std::move(m_nodes);
    }

private:
    qsizetype addPlain(QChar c, qsizetype next)
    {
        m_pending += c;
        return next;
    }

    QChar at(qsizetype i) const { return i >= 0 && i < m_line.size() ? m_line[i] : QChar(); }

    // A character of plain text in its place on the line: single spaces
    // between words, "." and ":" only before a space or the end, or between
    // digits (a time, a number): the parser's link detection reads
    // addresses out of plain text, and none ends in a digit.
    bool isPlainAt(qsizetype i) const
    {
        const QChar c = m_line[i];
        if (c == u' ')
            return i > 0 && i + 1 < m_line.size() && at(i + 1) != u' ';
        if (c == u'.' || c == u':') {
            const QChar next = at(i + 1);
            return i + 1 == m_line.size() || next == u' ' || (isASCIIDigit(at(i - 1)) && isASCIIDigit(next))
                || endsAddress(next);
        }
        if (c == u'!')
            return at(i + 1) != u'[';
        return isWordCharacter(c) || QStringView(u",;?'\"()-#").contains(c) || isUnicodePunctuation(c);
    }

    static bool isASCIIDigit(QChar c) { return c >= u'0' && c <= u'9'; }
    // Punctuation after which no address goes on (closing brackets and
    // quotes): none of the characters addresses are made of, nor a mark.
    static bool endsAddress(QChar c) { return c.isPunct() && !QStringView(u"-_/#?&=%~+@.:!*[]\\`").contains(c); }

    // Plain text from `from` up to the first `end` character; the position
    // of that character, or -1 when something else comes first.
    qsizetype plainUntil(qsizetype from, QChar end) const
    {
        for (qsizetype i = from; i < m_line.size(); ++i) {
            if (m_line[i] == end)
                return i;
            if (!isPlainAt(i))
                return -1;
        }
        return -1;
    }

    // "*text*" or "**text**" opening after a space or the line's start and
    // closing before a space, punctuation or the end.
    qsizetype emphasis(qsizetype start)
    {
        const qsizetype marks = at(start + 1) == u'*' ? 2 : 1;
        const qsizetype content = start + marks;
        if ((start > 0 && at(start - 1) != u' ') || !isWordCharacter(at(content)))
            return -1;
        const qsizetype close = plainUntil(content, u'*');
        if (close < 0 || !isWordCharacter(at(close - 1)))
            return -1;
        for (qsizetype k = 0; k < marks; ++k) {
            if (at(close + k) != u'*')
                return -1;
        }
        const qsizetype after = close + marks;
        if (after < m_line.size() && !QStringView(u" ,.;:!?)").contains(at(after)))
            return -1;
        const Kind kind = marks == 2 ? Kind::strong : Kind::emphasis;
        append(MarkdownNode::container(kind, { text(m_line.sliced(content, close - content).toString()) }));
        return after;
    }

    // "`code`" without back-ticks, edge spaces or runs of spaces inside.
    qsizetype code(qsizetype start)
    {
        if (at(start + 1) == u'`' || at(start + 1) == u' ')
            return -1;
        const qsizetype close = m_line.indexOf(u'`', start + 1);
        if (close < 0 || at(close - 1) == u' ' || at(close + 1) == u'`')
            return -1;
        const QStringView body = m_line.sliced(start + 1, close - start - 1);
        for (qsizetype i = 0; i < body.size(); ++i) {
            if (body[i].category() == QChar::Other_Control
                || (body[i] == u' ' && i + 1 < body.size() && body[i + 1] == u' '))
                return -1;
        }
        append(MarkdownNode::textual(Kind::inlineCode, body.toString()));
        return close + 1;
    }

    // "[text](address)" or, as an image, "![text](address)".
    qsizetype link(qsizetype bracket, bool image)
    {
        const qsizetype label = bracket + 1;
        if (!isWordCharacter(at(label)))
            return -1;
        const qsizetype close = plainUntil(label, u']');
        if (close < 0 || at(close + 1) != u'(')
            return -1;
        const qsizetype address = close + 2;
        qsizetype end = address;
        while (end < m_line.size() && isAddressCharacter(m_line[end]))
            ++end;
        if (end == address || at(end) != u')')
            return -1;
        const QString destination = m_line.sliced(address, end - address).toString();
        if (!MarkdownTokenConverter::isValidURL(destination))
            return -1;
        const QString labelText = m_line.sliced(label, close - label).toString();
        append(image ? MarkdownNode::makeImage(labelText, QUrl(destination))
                     : MarkdownNode::makeLink(QUrl(destination), { text(labelText) }));
        return end + 1;
    }

    MarkdownNode text(const QString& value)
    {
        // The parser's link detection looks at text holding "www".
        if (value.contains(QLatin1String("www"), Qt::CaseInsensitive))
            m_failed = true;
        return MarkdownNode::textual(Kind::text, value);
    }

    void flush()
    {
        if (!m_pending.isEmpty())
            m_nodes.append(text(std::exchange(m_pending, QString())));
    }

    void append(MarkdownNode node)
    {
        flush();
        m_nodes.append(std::move(node));
    }

    QStringView m_line;
    QString m_pending;
    Nodes m_nodes;
    bool m_failed = false;
};

// How a line of text, a heading's text or an item's text may begin: not
// with anything that opens a block.
bool beginsPlainly(QStringView line)
{
    if (line.isEmpty())
        return false;
    const QChar c = line[0];
    if (c.isDigit()) {
        qsizetype i = 0;
        while (i < line.size() && line[i].isDigit())
            ++i;
        return i == line.size() || (line[i] != u'.' && line[i] != u')');
    }
    if (c == u'*')
        return line.size() > 1 && line[1] != u' ' && !line.startsWith(u"***");
    if (c == u'[')
        return !line.startsWith(u"[ ]") && !line.startsWith(u"[x]") && !line.startsWith(u"[X]");
    if (c == u'`')
        return !line.startsWith(u"``");
    if (c == u'!' || c == u'\\' || c == u'"' || c == u'\'' || c == u'(')
        return true;
    return isWordCharacter(c) || isUnicodePunctuation(c);
}

std::optional<Nodes> inlineNodes(QStringView text)
{
    if (!beginsPlainly(text))
        return std::nullopt;
    return LineReader(text).read();
}

// The level of a heading line ("# " to "###### "), 0 for any other line.
int headingLevel(QStringView line)
{
    int level = 0;
    while (level < line.size() && line[level] == u'#')
        ++level;
    return level >= 1 && level <= 6 && level < line.size() && line[level] == u' ' ? level : 0;
}

bool isListLine(QStringView line)
{
    return line.startsWith(u"- ");
}

} // namespace

std::optional<QList<MarkdownNode>> QMNodesOfSimpleMarkdown(const QString& markdown)
{
    // Spaces at the very end are no text to the parser (a preview's cut
    // often leaves one).
    QStringView text(markdown);
    while (!text.isEmpty() && text.back() == u' ')
        text.chop(1);
    const QList<QStringView> lines = text.split(u'\n');
    Nodes blocks;
    // Whether the next line may open a heading or a list.
    bool separated = true;
    qsizetype i = 0;
    while (i < lines.size()) {
        const QStringView line = lines[i];
        if (line.isEmpty()) {
            separated = true;
            ++i;
            continue;
        }
        if (const int level = headingLevel(line)) {
            const QStringView content = line.sliced(level + 1);
            if (!separated || content.endsWith(u'#'))
                return std::nullopt;
            std::optional<Nodes> children = inlineNodes(content);
            if (!children)
                return std::nullopt;
            blocks.append(MarkdownNode::makeHeading(level, std::move(*children)));
            ++i;
            continue;
        }
        if (isListLine(line)) {
            // After another list only a heading or text may follow: one more
            // item would join the first list and loosen it.
            if (!separated || (!blocks.isEmpty() && blocks.last().kind == Kind::bulletList))
                return std::nullopt;
            Nodes items;
            for (; i < lines.size() && isListLine(lines[i]); ++i) {
                std::optional<Nodes> children = inlineNodes(lines[i].sliced(2));
                if (!children)
                    return std::nullopt;
                items.append(MarkdownNode::makeListItem(
                    std::nullopt, std::nullopt, { MarkdownNode::container(Kind::paragraph, std::move(*children)) }));
            }
            if (i < lines.size() && !lines[i].isEmpty())
                return std::nullopt;
            blocks.append(MarkdownNode::makeBulletList(std::move(items)));
            separated = false;
            continue;
        }
        Nodes children;
        for (; i < lines.size() && !lines[i].isEmpty(); ++i) {
            std::optional<Nodes> lineNodes = inlineNodes(lines[i]);
            if (!lineNodes)
                return std::nullopt;
            if (!children.isEmpty())
                children.append(MarkdownNode::plain(Kind::hardbreak));
            children.append(std::move(*lineNodes));
        }
        blocks.append(MarkdownNode::container(Kind::paragraph, std::move(children)));
        separated = false;
    }
    if (blocks.isEmpty())
        return std::nullopt;
    return blocks;
}
