// Converting the parser's tokens, compact text or token records, into markdown node trees with
// bounded nesting.
#include "core/entities/Body/QMMarkdownParserTokenConverter.h"

#include "core/entities/Body/QMMarkdownTokenStream.h"
#include "core/foundation/Logging/QMLog.h"

#include "platform/foundation/Archives/QMVariantJSON.h"
#include "platform/foundation/Archives/VariantNumbers.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <optional>
#include <utility>

namespace {

using Kind = MarkdownNode::Kind;
using Type = MarkdownTokenType;

// Builds the tag that a footnote, the links to it and its return link are made with, so they share
// one format. Missing numbers count as 0: id 2 without a subId gives "2:0".
QString tagIDOf(const MarkdownToken& token)
{
    return QString::number(token.number.value_or(0)) + QLatin1Char(':') + QString::number(token.subId.value_or(0));
}

// Types that only ever follow a token whose conversion takes them.
bool isHandledElsewhere(Type type)
{
    // Selects only the wording of the warning in convert(). The opens listed here, thead and
    // tbody, are taken by table(), and inline tokens by heading(), paragraph() and tableCell().
    switch (type) {
    case Type::blockquoteClose:
    case Type::bulletListClose:
    case Type::orderedListClose:
    case Type::delClose:
    case Type::emClose:
    case Type::markClose:
    case Type::strongClose:
    case Type::linkClose:
    case Type::listItemClose:
    case Type::headingClose:
    case Type::paragraphClose:
    case Type::footnoteClose:
    case Type::footnoteBlockClose:
    case Type::inlineContent:
    case Type::tableClose:
    case Type::theadOpen:
    case Type::theadClose:
    case Type::tbodyOpen:
    case Type::tbodyClose:
    case Type::trClose:
    case Type::thClose:
    case Type::tdClose:
        return true;
    default:
        return false;
    }
}

// Like the check above, this affects just the logged text; the node is an unknown one either way.
bool isDisabledFeature(QStringView type)
{
    static const QLatin1String types[] = {
        QLatin1String("abbr_open"),
        QLatin1String("abbr_close"),
        QLatin1String("dl_open"),
        QLatin1String("dl_close"),
        QLatin1String("dt_open"),
        QLatin1String("dt_close"),
        QLatin1String("dd_open"),
        QLatin1String("dd_close"),
        QLatin1String("ins_open"),
        QLatin1String("ins_close"),
        QLatin1String("sub"),
        QLatin1String("sup"),
    };
    for (const QLatin1String& name : types) {
        if (type == name)
            return true;
    }
    return false;
}

// An `other` token carries its name in `text`, while the known types get theirs from the table. An
// untyped token has neither and must not come here; convert() has returned for it by then.
QString typeName(const MarkdownToken& token)
{
    if (token.type == Type::other)
        return token.text.toString();
    return MarkdownTokenTypes::info(token.type).name;
}

// The tokens of one children list (or the top level): each take() steps
// over the token's own children.
class Cursor {
public:
    // Works on the half-open index range from `begin` to `end`. It keeps a reference to the vector
    // and hands out pointers into it, so the tokens must not be added to or moved while a cursor
    // is in use.
    Cursor(const std::vector<MarkdownToken>& tokens, std::size_t begin, std::size_t end)
        : m_tokens(tokens)
        , m_next(begin)
        , m_end(end)
    {
    }
    bool atEnd() const { return m_next >= m_end; }
    // The next token without consuming it; null at the end.
    const MarkdownToken* peek() const { return atEnd() ? nullptr : &m_tokens[m_next]; }
    // Consumes the next token; null at the end.
    const MarkdownToken* take()
    {
        if (atEnd())
            return nullptr;
        const MarkdownToken* token = &m_tokens[m_next];
        // Jumps to the token's `end`, past all its descendants. With paragraph_open at 0, inline
        // at 1 (end 3), its text at 2 and paragraph_close at 3, taking the inline token leads
        // straight to 3. An `end` is at least the token's own index + 1, so every take moves
        // forward.
        m_next = std::size_t(token->end);
        return token;
    }
    // The children of `token`, one of this cursor's.
    Cursor children(const MarkdownToken& token) const
    {
        // The index is worked out from the token's address, so `token` has to be the element
        // inside the vector; a copy of it would give a meaningless position. A token without
        // children gives a cursor that is at its end from the start.
        return Cursor(m_tokens, std::size_t(&token - m_tokens.data()) + 1, std::size_t(token.end));
    }

private:
    const std::vector<MarkdownToken>& m_tokens;
    std::size_t m_next;
    std::size_t m_end;
};

// Turns the flat token sequence into a tree by recursion: an open token's method consumes tokens
// up to its close and hands the nodes on as children. All methods of one conversion share the
// caller's cursor, so what one consumes the next no longer sees, and they share `m_depth`, which
// bounds the recursion.
class Converter {
public:
    explicit Converter(const MarkdownTokenList& list)
        : m_list(list)
    {
    }

    // Runs until the cursor is empty, and one token may yield a node made from many. Serves the
    // top level as well as the children of an inline token.
    QList<MarkdownNode> convertAll(Cursor& cursor)
    {
        QList<MarkdownNode> nodes;
        while (!cursor.atEnd())
            nodes.append(convertNext(cursor));
        return nodes;
    }

private:
    // Counts one level for as long as it is in scope, so every return path out of a conversion
    // gives the level back.
    struct DepthScope {
        explicit DepthScope(int& depth)
            : m_depth(depth)
        {
            ++m_depth;
        }
        ~DepthScope() { --m_depth; }
        int& m_depth;
    };

    // Every nested conversion passes through here, which makes it the one place where the depth is
    // checked. The cursor must not be at its end, as the taken token is dereferenced at once.
    MarkdownNode convertNext(Cursor& cursor)
    {
        // Taken before the depth test, so that a refused token is consumed too; otherwise the
        // loops calling this would meet the same token forever.
        const MarkdownToken& token = *cursor.take();
        // A refused open token does not gather its contents. They stay in the cursor, and the
        // caller's loop turns them into further unknown nodes at the same level until its own
        // close token turns up.
        if (m_depth >= MarkdownTokenConverter::maximumDepth)
            return MarkdownNode::makeUnknown(QStringLiteral("Nesting too deep"));
        DepthScope scope(m_depth);
        return convert(token, cursor);
    }

    // Converts tokens until one of type `closeType` has been consumed (or
    // the end); the nodes on the way.
    QList<MarkdownNode> convertUntil(Cursor& cursor, Type closeType)
    {
        // The close token is consumed but leaves no node. When it is missing, everything up to the
        // end of this cursor's range becomes a child, so an unclosed element loses no content.
        QList<MarkdownNode> nodes;
        while (const MarkdownToken* next = cursor.peek()) {
            if (next->type == closeType) {
                cursor.take();
                break;
            }
            nodes.append(convertNext(cursor));
        }
        return nodes;
    }

    // Inline HTML: converts tokens up to and including the next htmltag
    // whose tag name is `name`.
    QList<MarkdownNode> convertUntilTag(Cursor& cursor, const QString& name)
    {
        QList<MarkdownNode> nodes;
        while (const MarkdownToken* next = cursor.peek()) {
            // Opening and closing tags have the same tagName(), so "</b>" ends the run begun by
            // "<b>". A tag of another name is converted as a child, along with whatever it
            // encloses.
            if (next->type == Type::htmltag && MarkdownTokenConverter::tagName(next->text) == name) {
                cursor.take();
                break;
            }
            nodes.append(convertNext(cursor));
        }
        return nodes;
    }

    // Uses a cursor of its own over the token's children. The caller's cursor has already stepped
    // past them and stays where it is.
    QList<MarkdownNode> inlineChildren(const Cursor& cursor, const MarkdownToken& inlineToken)
    {
        Cursor children = cursor.children(inlineToken);
        return convertAll(children);
    }

    MarkdownNode container(Kind kind, Cursor& cursor, Type closeType)
    {
        return MarkdownNode::container(kind, convertUntil(cursor, closeType));
    }

    // `token` is already consumed, and `cursor` stands on what follows it. Cases for open tokens
    // read on through the cursor, the others use the token alone. Each case gives exactly one
    // node; input it cannot use becomes an unknown node or literal text.
    MarkdownNode convert(const MarkdownToken& token, Cursor& cursor)
    {
        switch (token.type) {
        case Type::untyped:
            QMLogWarn("Parsing markdown, found a node with no type. This is unexpected. %@",
                token.record >= 0 ? m_list.records.at(token.record) : QVariantMap());
            return MarkdownNode::makeUnknown(QStringLiteral("No type"));
        case Type::blockquoteOpen:
            return container(Kind::blockQuote, cursor, Type::blockquoteClose);
        case Type::delOpen:
            return container(Kind::strikethrough, cursor, Type::delClose);
        case Type::emOpen:
            return container(Kind::emphasis, cursor, Type::emClose);
        case Type::markOpen:
            return container(Kind::mark, cursor, Type::markClose);
        case Type::strongOpen:
            return container(Kind::strong, cursor, Type::strongClose);
        case Type::footnoteBlockOpen:
            return container(Kind::footnoteSection, cursor, Type::footnoteBlockClose);
        case Type::bulletListOpen:
            return MarkdownNode::makeBulletList(convertUntil(cursor, Type::bulletListClose));
        case Type::orderedListOpen:
            return orderedList(token, cursor);
        case Type::listItemOpen:
            return listItem(token, cursor);
        case Type::trOpen:
            return MarkdownNode::makeTableRow(convertUntil(cursor, Type::trClose));
        case Type::linkOpen: {
            const QString href = token.text.toString();
            // Returns without reading on, so the link's contents remain in the cursor and are
            // converted as siblings of the unknown node instead of vanishing with the link.
            if (!MarkdownTokenConverter::isValidURL(href))
                return MarkdownNode::makeUnknown(QStringLiteral("Open link with invalid or missing url"));
            return MarkdownNode::makeLink(QUrl(href), convertUntil(cursor, Type::linkClose));
        }
        case Type::footnoteOpen:
            return MarkdownNode::makeFootnote(
                token.number.value_or(0), tagIDOf(token), convertUntil(cursor, Type::footnoteClose));
        case Type::image: {
            const QString src = token.text.toString();
            if (!MarkdownTokenConverter::isValidURL(src))
                return MarkdownNode::makeUnknown(QStringLiteral("Markdown image with no source"));
            return MarkdownNode::makeImage(token.alt.toString(), QUrl(src));
        }
        case Type::code:
            // One token type serves both forms of code, and only the `block` flag tells them
            // apart.
            return MarkdownNode::textual(token.block ? Kind::codeBlock : Kind::inlineCode, token.text.toString());
        case Type::fence:
            return MarkdownNode::textual(Kind::codeBlock, token.text.toString());
        case Type::text:
            return MarkdownNode::textual(Kind::text, token.text.toString());
        case Type::footnoteRef:
            return MarkdownNode::makeFootnoteLink(token.number.value_or(0), tagIDOf(token));
        case Type::footnoteAnchor:
            return MarkdownNode::makeFootnoteReturnLink(tagIDOf(token));
        case Type::hardbreak:
        case Type::softbreak:
            // Both breaks give the same node, so a single line end inside a paragraph shows as a
            // line break.
            return MarkdownNode::plain(Kind::hardbreak);
        case Type::hr:
            return MarkdownNode::plain(Kind::hr);
        case Type::headingOpen:
            return heading(token, cursor);
        case Type::paragraphOpen:
            return paragraph(cursor);
        case Type::tableOpen:
            return table(cursor);
        case Type::thOpen:
            return tableCell(token, Type::thClose, cursor);
        case Type::tdOpen:
            return tableCell(token, Type::tdClose, cursor);
        case Type::htmlblock:
            // A block that starts with an hr tag becomes a rule, the same node that the markdown
            // form gives.
            if (MarkdownTokenConverter::tagName(token.text) == QLatin1String("hr"))
                return MarkdownNode::plain(Kind::hr);
            return MarkdownNode::textual(Kind::htmlBlock, token.text.toString());
        case Type::htmltag:
            return inlineHTML(token.text.toString(), cursor);
        default:
            break;
        }

        // Reached by close tokens nobody was waiting for, by inline, thead and tbody tokens out of
        // place, and by `other` types. The name goes into the node as well as the log.
        const QString type = typeName(token);
        if (isHandledElsewhere(token.type))
            QMLogWarn(
                "Found a node (%@) that should have been handled already. Perhaps the node structure is wrong?", type);
        else if (isDisabledFeature(type))
            QMLogWarn("Markdown node type found for a feature we don't have enabled! %@", type);
        else
            QMLogWarn("Unhandled markdown node type: %@", type);
        return MarkdownNode::makeUnknown(QStringLiteral("Invalid node type found: ") + type);
    }

    // Numbers the items from the list's own start, or from 1 without one. With start 3 the items
    // at positions 0, 1 and 2 get 3, 4 and 5. The position counts every node, so an unknown node
    // among the items uses up a number without carrying it.
    MarkdownNode orderedList(const MarkdownToken& token, Cursor& cursor)
    {
        const int startAt = token.number.value_or(1);
        QList<MarkdownNode> items = convertUntil(cursor, Type::orderedListClose);
        for (qsizetype position = 0; position < items.size(); ++position) {
            if (items[position].kind == Kind::listItem)
                items[position].setIndex(startAt + int(position));
        }
        return MarkdownNode::makeOrderedList(startAt, std::move(items));
    }

    // The checked state has three values: none for an ordinary item, otherwise false or true. The
    // index is left open because only the list knows it; orderedList() fills it in later, and
    // items of a bullet list keep none.
    MarkdownNode listItem(const MarkdownToken& token, Cursor& cursor)
    {
        std::optional<bool> isChecked;
        if (token.hasCheckbox)
            isChecked = token.checked;
        return MarkdownNode::makeListItem(std::nullopt, isChecked, convertUntil(cursor, Type::listItemClose));
    }

    // Expects the parser's sequence of heading_open, inline, heading_close. The inline token is
    // consumed even when it has the wrong type. Without a level the heading gets level 1.
    MarkdownNode heading(const MarkdownToken& token, Cursor& cursor)
    {
        const MarkdownToken* inlineToken = cursor.take();
        if (!inlineToken || inlineToken->type != Type::inlineContent)
            return MarkdownNode::makeUnknown(QStringLiteral("No inline node after heading_open"));
        QList<MarkdownNode> children = inlineChildren(cursor, *inlineToken);
        cursor.take(); // heading_close
        return MarkdownNode::makeHeading(token.number.value_or(1), std::move(children));
    }

    MarkdownNode paragraph(Cursor& cursor)
    {
        const MarkdownToken* inlineToken = cursor.take();
        if (!inlineToken || inlineToken->type != Type::inlineContent)
            return MarkdownNode::makeUnknown(QStringLiteral("Paragraph open without following inline node"));
        QList<MarkdownNode> children = inlineChildren(cursor, *inlineToken);
        // A return link may stand between the inline token and the close. It has to be taken here
        // as the last child, or the take below would consume it in place of paragraph_close.
        if (const MarkdownToken* next = cursor.peek(); next && next->type == Type::footnoteAnchor)
            children.append(convertNext(cursor));
        cursor.take(); // paragraph_close
        return MarkdownNode::container(Kind::paragraph, std::move(children));
    }

    // Reads thead_open, one header row, thead_close, tbody_open and the rows up to tbody_close, in
    // that order. Any departure gives the "Invalid table" node, and tokens consumed by then are
    // not put back; the rest are converted by the caller. A table without a tbody_open counts as
    // invalid too.
    MarkdownNode table(Cursor& cursor)
    {
        const MarkdownNode invalid = MarkdownNode::makeUnknown(QStringLiteral("Invalid table"));
        const MarkdownToken* head = cursor.take();
        // The atEnd() test guards convertNext() below, which needs a token to take.
        if (!head || head->type != Type::theadOpen || cursor.atEnd())
            return invalid;
        MarkdownNode headerRow = convertNext(cursor);
        // Checked on the converted node, not on the token, so a row refused for its depth makes
        // the table invalid as well.
        if (headerRow.kind != Kind::tableRow)
            return invalid;
        const MarkdownToken* headClose = cursor.take();
        if (!headClose || headClose->type != Type::theadClose)
            return invalid;
        const MarkdownToken* body = cursor.take();
        if (!body || body->type != Type::tbodyOpen)
            return invalid;
        QList<MarkdownNode> rows = convertUntil(cursor, Type::tbodyClose);
        cursor.take(); // table_close
        return MarkdownNode::makeTable(headerRow.cells(), std::move(rows));
    }

    // Serves th and td alike, with `closeType` telling which close has to follow the inline token.
    // An alignment that is missing or none of the three known words leaves the cell at `natural`.
    MarkdownNode tableCell(const MarkdownToken& token, Type closeType, Cursor& cursor)
    {
        const MarkdownToken* inlineToken = cursor.take();
        if (!inlineToken || inlineToken->type != Type::inlineContent)
            return MarkdownNode::makeUnknown(QStringLiteral("Table header open without inline node"));
        QList<MarkdownNode> children = inlineChildren(cursor, *inlineToken);
        const MarkdownToken* close = cursor.take();
        if (!close || close->type != closeType)
            return MarkdownNode::makeUnknown(QStringLiteral("No close tag for table header"));
        const QStringView align = token.text;
        MarkdownNode::Alignment alignment = MarkdownNode::Alignment::natural;
        if (align == QLatin1String("left"))
            alignment = MarkdownNode::Alignment::left;
        else if (align == QLatin1String("right"))
            alignment = MarkdownNode::Alignment::right;
        else if (align == QLatin1String("center"))
            alignment = MarkdownNode::Alignment::center;
        return MarkdownNode::makeTableCell(alignment, std::move(children));
    }

    // Maps the few supported tags to the nodes their markdown forms give. Paired tags take their
    // contents from the cursor up to the next tag of the same name; hr, br and img stand alone. A
    // tag not handled here is shown as inline code, so the reader sees the markup itself.
    MarkdownNode inlineHTML(const QString& html, Cursor& cursor)
    {
        const QString name = MarkdownTokenConverter::tagName(html);
        if (name == QLatin1String("b"))
            return MarkdownNode::container(Kind::strong, convertUntilTag(cursor, name));
        if (name == QLatin1String("i") || name == QLatin1String("cite"))
            return MarkdownNode::container(Kind::emphasis, convertUntilTag(cursor, name));
        if (name == QLatin1String("hr"))
            return MarkdownNode::plain(Kind::hr);
        if (name == QLatin1String("br"))
            return MarkdownNode::plain(Kind::hardbreak);
        if (name == QLatin1String("img")) {
            // The lazy group stops at the first closing quote: `<img src="a.png" alt="x">` gives
            // a.png and not the rest of the tag. Only double-quoted attributes match.
            static const QRegularExpression sourcePattern(QStringLiteral("src=\"(.*?)\""));
            static const QRegularExpression titlePattern(QStringLiteral("(alt|title)=\"(.*?)\""));
            const QRegularExpressionMatch source = sourcePattern.match(html);
            if (!source.hasMatch())
                return MarkdownNode::makeUnknown(QStringLiteral("Html image with no image source"));
            const QString src = source.captured(1);
            if (!MarkdownTokenConverter::isValidURL(src))
                return MarkdownNode::textual(Kind::htmlTag, html);
            // Whichever of alt and title comes first in the tag supplies the text; with neither,
            // the failed match yields an empty one.
            return MarkdownNode::makeImage(titlePattern.match(html).captured(2), QUrl(src));
        }
        if (name == QLatin1String("a")) {
            static const QRegularExpression hrefPattern(QStringLiteral("href=\"(.*?)\""));
            const QRegularExpressionMatch href = hrefPattern.match(html);
            // Without a usable destination the tag stays as text and what it
            // encloses is converted as its siblings, so no text is lost.
            if (!href.hasMatch() || !MarkdownTokenConverter::isValidURL(href.captured(1)))
                return MarkdownNode::textual(Kind::htmlTag, html);
            return MarkdownNode::makeLink(QUrl(href.captured(1)), convertUntilTag(cursor, name));
        }
        return MarkdownNode::textual(Kind::inlineCode, html);
    }

    const MarkdownTokenList& m_list;
    int m_depth = 0;
};

} // namespace

// Accepts the JSON form of the stream, a list in which every entry is a record. One entry of
// another type makes the whole result empty, so a malformed stream is not shown in part.
QList<MarkdownNode> MarkdownTokenConverter::nodesFromParseResult(const QVariant& parseResult)
{
    if (parseResult.typeId() != QMetaType::QVariantList)
        return {};
    QList<QVariantMap> records;
    const QVariantList values = parseResult.toList();
    records.reserve(values.size());
    for (const QVariant& value : values) {
        if (value.typeId() != QMetaType::QVariantMap)
            return {};
        records.append(value.toMap());
    }
    return nodes(records);
}

QList<MarkdownNode> MarkdownTokenConverter::nodes(const QList<QVariantMap>& records)
{
    // The token list lives only for this call. Node texts are made with toString(), which copies,
    // so the nodes do not depend on the list's sources.
    return nodes(MarkdownTokenList::fromRecords(records));
}

QList<MarkdownNode> MarkdownTokenConverter::nodes(const MarkdownTokenList& tokens)
{
    Cursor cursor(tokens.tokens, 0, tokens.tokens.size());
    Converter converter(tokens);
    return converter.convertAll(cursor);
}

// None means the text was not a well-formed stream, which a caller can tell apart from an empty
// list, the answer for a stream without tokens.
std::optional<QList<MarkdownNode>> MarkdownTokenConverter::nodesFromStream(const QString& stream)
{
    const std::optional<MarkdownTokenList> tokens = MarkdownTokenStream::read(stream);
    if (!tokens)
        return std::nullopt;
    return nodes(*tokens);
}

// Drops every '<', '>' and '/' and answers the first word of what is left: "</b>", "<b>" and "<b
// class=x>" all give "b", and "<br/>" gives "br". Slashes inside attributes go too, which does not
// matter as only the first word is used. Text with nothing left gives an empty name.
QString MarkdownTokenConverter::tagName(QStringView html)
{
    QString stripped = html.toString();
    stripped.remove(QLatin1Char('<'));
    stripped.remove(QLatin1Char('>'));
    stripped.remove(QLatin1Char('/'));
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    const QStringList pieces = stripped.trimmed().split(whiteSpace, Qt::SkipEmptyParts);
    return pieces.isEmpty() ? QString() : pieces.first();
}

// Strict mode refuses malformed text, such as a broken percent escape, where the default mode
// would repair it. Relative references are valid, so no scheme is required.
bool MarkdownTokenConverter::isValidURL(const QString& text)
{
    if (text.isEmpty())
        return false;
    return QUrl(text, QUrl::StrictMode).isValid();
}

// ---- The token types and token records ----

namespace {

using Type = MarkdownTokenType;
using Fields = MarkdownTokenFields;

// A value of another type reads as an empty text and is not converted, so a number in a text field
// does not show up as digits.
QString recordText(const QVariantMap& record, const QString& key)
{
    const QVariant value = record.value(key);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

std::optional<int> recordInt(const QVariantMap& record, const QString& key)
{
    const QVariant value = record.value(key);
    if (!platform::variantHoldsNumber(value))
        return std::nullopt;
    const double number = value.toDouble();
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // refused too. The test comes before the cast because casting an out-of-range double to int is
    // undefined; 2.9 passes and becomes 2.
    if (!(number >= -2147483648.0 && number <= 2147483647.0))
        return std::nullopt;
    return int(number);
}

// Only a Boolean counts: the number 1 or the text "true" reads as false.
bool recordTrue(const QVariantMap& record, const QString& key)
{
    const QVariant value = record.value(key);
    return value.typeId() == QMetaType::Bool && value.toBool();
}

// Appends token records depth first to a list it does not own. A token goes in before its
// children, and its `end` is set after them, which gives the layout Cursor relies on.
class RecordReader {
public:
    explicit RecordReader(MarkdownTokenList& list)
        : m_list(list)
    {
    }

    // `level` counts the children lists above the record; the converter
    // never looks into children deeper than its nesting bound, so they are
    // not read.
    void read(const QVariantMap& record, int level)
    {
        MarkdownToken token;
        const QVariant type = record.value(QStringLiteral("type"));
        if (type.typeId() != QMetaType::QString) {
            // The index is taken before the append, so it names the slot this record is about to
            // fill. convert() uses it to put the record into its warning.
            token.record = m_list.records.size();
            m_list.records.append(record);
            m_list.finish(m_list.append(token));
            return;
        }
        const QString name = type.toString();
        token.type = MarkdownTokenTypes::named(name);
        // info() has no entry for `other`, so that type must be sorted out before the lookup.
        const Fields fields = token.type == Type::other ? Fields::none : MarkdownTokenTypes::info(token.type).fields;
        switch (fields) {
        case Fields::none:
            if (token.type == Type::other)
                token.text = keep(name);
            break;
        case Fields::content:
            token.text = keep(recordText(record, QStringLiteral("content")));
            break;
        case Fields::code:
            token.block = recordTrue(record, QStringLiteral("block"));
            token.text = keep(recordText(record, QStringLiteral("content")));
            break;
        case Fields::href:
            token.text = keep(recordText(record, QStringLiteral("href")));
            break;
        case Fields::image:
            token.text = keep(recordText(record, QStringLiteral("src")));
            token.alt = keep(recordText(record, QStringLiteral("alt")));
            break;
        case Fields::align:
            token.text = keep(recordText(record, QStringLiteral("align")));
            break;
        case Fields::footnote:
            token.number = recordInt(record, QStringLiteral("id"));
            token.subId = recordInt(record, QStringLiteral("subId"));
            break;
        case Fields::order:
            token.number = recordInt(record, QStringLiteral("order"));
            break;
        case Fields::level:
            token.number = recordInt(record, QStringLiteral("hLevel"));
            break;
        case Fields::checkbox:
            token.hasCheckbox = recordTrue(record, QStringLiteral("hasCheckbox"));
            // A missing or malformed "checkboxMeta" turns into an empty map, and `checked` is then
            // false.
            token.checked = recordTrue(record.value(QStringLiteral("checkboxMeta")).toMap(), QStringLiteral("checked"));
            break;
        case Fields::children:
            break;
        }
        // Later appends can move the tokens in memory, so the token is remembered by its index
        // across the recursion and not by reference.
        const qsizetype index = m_list.append(token);
        if (fields == Fields::children && level < MarkdownTokenConverter::maximumDepth) {
            // A child that is not a record reads as one without a type.
            const QVariantList children = record.value(QStringLiteral("children")).toList();
            for (const QVariant& child : children)
                read(child.toMap(), level + 1);
        }
        // Also needed without children: it sets `end` to the index + 1. Left at 0, it would send a
        // cursor back to the start of the list.
        m_list.finish(index);
    }

private:
    // Parks the text in the list's sources and answers a view of it. The view points at the
    // string's shared character data and not at the QString object, so it stays good when
    // `sources` grows and moves its elements.
    QStringView keep(const QString& text)
    {
        if (text.isEmpty())
            return {};
        m_list.sources.append(text);
        return m_list.sources.constLast();
    }

    MarkdownTokenList& m_list;
};

} // namespace

const std::vector<MarkdownTokenTypeInfo>& MarkdownTokenTypes::all()
{
    // The order must match MarkdownTokenType exactly, since info() finds entries by position. A
    // new type goes to the same place in both, and its `fields` entry steers both readers and the
    // script that writes the stream.
    static const std::vector<MarkdownTokenTypeInfo> types {
        { Type::text, QLatin1String("text"), Fields::content },
        { Type::inlineContent, QLatin1String("inline"), Fields::children },
        { Type::paragraphOpen, QLatin1String("paragraph_open"), Fields::none },
        { Type::paragraphClose, QLatin1String("paragraph_close"), Fields::none },
        { Type::softbreak, QLatin1String("softbreak"), Fields::none },
        { Type::hardbreak, QLatin1String("hardbreak"), Fields::none },
        { Type::strongOpen, QLatin1String("strong_open"), Fields::none },
        { Type::strongClose, QLatin1String("strong_close"), Fields::none },
        { Type::emOpen, QLatin1String("em_open"), Fields::none },
        { Type::emClose, QLatin1String("em_close"), Fields::none },
        { Type::delOpen, QLatin1String("del_open"), Fields::none },
        { Type::delClose, QLatin1String("del_close"), Fields::none },
        { Type::markOpen, QLatin1String("mark_open"), Fields::none },
        { Type::markClose, QLatin1String("mark_close"), Fields::none },
        { Type::blockquoteOpen, QLatin1String("blockquote_open"), Fields::none },
        { Type::blockquoteClose, QLatin1String("blockquote_close"), Fields::none },
        { Type::bulletListOpen, QLatin1String("bullet_list_open"), Fields::none },
        { Type::bulletListClose, QLatin1String("bullet_list_close"), Fields::none },
        { Type::orderedListOpen, QLatin1String("ordered_list_open"), Fields::order },
        { Type::orderedListClose, QLatin1String("ordered_list_close"), Fields::none },
        { Type::listItemOpen, QLatin1String("list_item_open"), Fields::checkbox },
        { Type::listItemClose, QLatin1String("list_item_close"), Fields::none },
        { Type::headingOpen, QLatin1String("heading_open"), Fields::level },
        { Type::headingClose, QLatin1String("heading_close"), Fields::none },
        { Type::linkOpen, QLatin1String("link_open"), Fields::href },
        { Type::linkClose, QLatin1String("link_close"), Fields::none },
        { Type::image, QLatin1String("image"), Fields::image },
        { Type::code, QLatin1String("code"), Fields::code },
        { Type::fence, QLatin1String("fence"), Fields::content },
        { Type::hr, QLatin1String("hr"), Fields::none },
        { Type::htmlblock, QLatin1String("htmlblock"), Fields::content },
        { Type::htmltag, QLatin1String("htmltag"), Fields::content },
        { Type::tableOpen, QLatin1String("table_open"), Fields::none },
        { Type::tableClose, QLatin1String("table_close"), Fields::none },
        { Type::theadOpen, QLatin1String("thead_open"), Fields::none },
        { Type::theadClose, QLatin1String("thead_close"), Fields::none },
        { Type::tbodyOpen, QLatin1String("tbody_open"), Fields::none },
        { Type::tbodyClose, QLatin1String("tbody_close"), Fields::none },
        { Type::trOpen, QLatin1String("tr_open"), Fields::none },
        { Type::trClose, QLatin1String("tr_close"), Fields::none },
        { Type::thOpen, QLatin1String("th_open"), Fields::align },
        { Type::thClose, QLatin1String("th_close"), Fields::none },
        { Type::tdOpen, QLatin1String("td_open"), Fields::align },
        { Type::tdClose, QLatin1String("td_close"), Fields::none },
        { Type::footnoteRef, QLatin1String("footnote_ref"), Fields::footnote },
        { Type::footnoteAnchor, QLatin1String("footnote_anchor"), Fields::footnote },
        { Type::footnoteOpen, QLatin1String("footnote_open"), Fields::footnote },
        { Type::footnoteClose, QLatin1String("footnote_close"), Fields::none },
        { Type::footnoteBlockOpen, QLatin1String("footnote_block_open"), Fields::none },
        { Type::footnoteBlockClose, QLatin1String("footnote_block_close"), Fields::none },
    };
    return types;
}

const MarkdownTokenTypeInfo& MarkdownTokenTypes::info(MarkdownTokenType type)
{
    Q_ASSERT(type != Type::untyped && type != Type::other);
    // The table starts at `text`, hence the subtraction: inlineContent has the value 3 and `text`
    // 2, so it is entry 1.
    return all()[std::size_t(type) - std::size_t(Type::text)];
}

MarkdownTokenType MarkdownTokenTypes::named(QStringView name)
{
    // Built once, on first use, from the same table as info(), so names and types cannot drift
    // apart.
    static const QHash<QString, MarkdownTokenType> byName = [] {
        QHash<QString, MarkdownTokenType> names;
        for (const MarkdownTokenTypeInfo& type : all())
            names.insert(type.name, type.type);
        return names;
    }();
    // Never answers `untyped`: an unknown name, the empty one included, is `other`.
    return byName.value(name.toString(), Type::other);
}

// The token's `end` is still 0 here, so each append must be followed by finish() with the answered
// index before the list is walked.
qsizetype MarkdownTokenList::append(MarkdownToken token)
{
    tokens.push_back(token);
    return qsizetype(tokens.size()) - 1;
}

MarkdownTokenList MarkdownTokenList::fromRecords(const QList<QVariantMap>& records)
{
    MarkdownTokenList list;
    RecordReader reader(list);
    // Top-level records start at level 0, the same base that the stream reader uses.
    for (const QVariantMap& record : records)
        reader.read(record, 0);
    return list;
}

// ---- The compact text form ----

namespace {

using Type = MarkdownTokenType;
using Fields = MarkdownTokenFields;

// Codes for the types from `text` on; 'N', 'T' and 'U' start the other
// tokens.
constexpr char16_t typeCodes[] = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMOPQRSVWXYZ0123456789";

// The type of each code, untyped where there is none.
struct CodeTable {
    // Zero-initialized, and zero is `untyped`, so a character without a code is recognized by that
    // value. All codes are ASCII, which keeps them within the 128 slots.
    Type types[128] {};
    CodeTable()
    {
        for (const MarkdownTokenTypeInfo& info : MarkdownTokenTypes::all())
            types[MarkdownTokenStream::codeOf(info.type).unicode()] = info.type;
    }
};

const CodeTable& codeTable()
{
    // Built at first use and kept for the life of the process, so the reference each reader holds
    // stays valid.
    static const CodeTable table;
    return table;
}

// Reads the text that the script below writes. A paragraph "hi" arrives as "L3:cb1:a2:hid": three
// top-level tokens, `c` the paragraph_open, `b` an inline token with one child, `a` a text of two
// characters, and `d` the paragraph_close. Any mismatch fails the whole read; there is no partial
// result.
class StreamReader {
public:
    StreamReader(const QString& stream, MarkdownTokenList& list)
        : m_stream(stream)
        , m_list(list)
        , m_codes(codeTable())
    {
    }

    bool read()
    {
        // A lone "X" says that the parser's result was not a list of records. It reads as a
        // success without tokens, matching the empty answer nodesFromParseResult() gives for such
        // a result.
        if (take() == u'X')
            return m_position == m_stream.size();
        // Goes back to the start, as the test for 'X' has consumed the first character. 'L' and
        // 'X' are token codes as well, but as headers they are looked for only here, so the two
        // uses do not clash.
        m_position = 0;
        if (take() != u'L')
            return false;
        const std::optional<qsizetype> count = counted();
        if (!count || !fitsRemainingStream(*count))
            return false;
        // Covers the top-level tokens only; nested ones let the vector grow further.
        m_list.tokens.reserve(std::size_t(*count));
        for (qsizetype index = 0; index < *count; ++index) {
            if (!readToken(0))
                return false;
        }
        // Characters left over after the announced tokens mean the counts do not fit the text, so
        // the stream is refused.
        return m_position == m_stream.size();
    }

private:
    // Every token takes at least one character, so a count beyond what is
    // left cannot be true and must not size an allocation.
    bool fitsRemainingStream(qsizetype count) const { return count <= m_stream.size() - m_position; }

    // At the end answers a zero character, which is no token code and no valid flag, so a
    // truncated stream fails in whichever check comes next.
    char16_t take() { return m_position < m_stream.size() ? m_stream[m_position++].unicode() : u'\0'; }

    // Digits up to ':'.
    std::optional<qsizetype> counted()
    {
        qsizetype value = 0;
        bool any = false;
        while (m_position < m_stream.size()) {
            const char16_t c = m_stream[m_position++].unicode();
            // At least one digit is required: "12:" gives 12, while ":" alone gives none.
            if (c == u':')
                return any ? std::optional(value) : std::nullopt;
            // Once the value exceeds the stream's length no count can be valid, so a long run of
            // digits stops here, before the multiplication could overflow.
            if (c < u'0' || c > u'9' || value > m_stream.size())
                return std::nullopt;
            value = value * 10 + (c - u'0');
            any = true;
        }
        return std::nullopt;
    }

    // The script writes a JavaScript string length, which counts UTF-16 units just as QStringView
    // does, so a character outside the basic plane is 2 on both sides. As the length is known up
    // front, the text may contain ':' or ';' without escaping. The result is a view into the
    // stream, not a copy.
    std::optional<QStringView> text()
    {
        const std::optional<qsizetype> length = counted();
        if (!length || *length > m_stream.size() - m_position)
            return std::nullopt;
        const QStringView piece = m_stream.mid(m_position, *length);
        m_position += *length;
        return piece;
    }

    // A number up to ';' into `value`: kept when it fits an int
    // (truncated), as records keep it; false when the form ends first.
    bool number(std::optional<int>& value)
    {
        // Cleared first, so a field the script left empty, written as just ";", ends up as none.
        // That is a valid reading and not a failure.
        value.reset();
        const qsizetype end = m_stream.indexOf(u';', m_position);
        if (end < 0)
            return false;
        const QStringView digits = m_stream.mid(m_position, end - m_position);
        m_position = end + 1;
        // Small whole numbers, nearly all of them, without the full parse.
        if (!digits.isEmpty() && digits.size() <= 9) {
            // Nine digits at most make 999999999, which fits an int, so the sum needs no overflow
            // check. A sign, a point or an exponent leaves the loop for the full parse below.
            int whole = 0;
            bool plain = true;
            for (const QChar c : digits) {
                if (c < u'0' || c > u'9') {
                    plain = false;
                    break;
                }
                whole = whole * 10 + (c.unicode() - u'0');
            }
            if (plain) {
                value = whole;
                return true;
            }
        }
        bool ok = false;
        const double parsed = digits.toDouble(&ok);
        // NaN and numbers beyond an int fail the comparisons and leave the value empty, while the
        // read goes on. This is the rule recordInt() applies, so both forms of the stream agree.
        if (ok && parsed >= -2147483648.0 && parsed <= 2147483647.0)
            value = int(parsed);
        return true;
    }

    // Reads one token with its fields, and its children by recursion. False means the text is
    // malformed, and callers pass it straight up. Tokens appended by then remain in the list,
    // which MarkdownTokenStream::read() then drops.
    bool readToken(int level)
    {
        MarkdownToken token;
        const char16_t code = take();
        // `N` is a child that was no record. Its `record` stays -1, so the warning shows an empty
        // map, just as for such a child in the record form.
        if (code == u'N') {
            m_list.finish(m_list.append(token));
            return true;
        }
        if (code == u'U') {
            const std::optional<QStringView> json = text();
            if (!json)
                return false;
            // Text that is not valid JSON gives an empty record. The token counts all the same,
            // since the record only serves the warning.
            const QMResult<QVariant> record = qm_VariantFromJSONText(json->toUtf8());
            token.record = m_list.records.size();
            m_list.records.append(record ? record->toMap() : QVariantMap());
            m_list.finish(m_list.append(token));
            return true;
        }
        if (code == u'T') {
            const std::optional<QStringView> name = text();
            if (!name)
                return false;
            // A type with a code is written with its code and fields.
            if (MarkdownTokenTypes::named(*name) != Type::other)
                return false;
            token.type = Type::other;
            token.text = *name;
            m_list.finish(m_list.append(token));
            return true;
        }
        // The range check must come first, as any UTF-16 unit can stand here and the table has 128
        // slots.
        token.type = code < 128 ? m_codes.types[code] : Type::untyped;
        if (token.type == Type::untyped)
            return false;
        switch (MarkdownTokenTypes::info(token.type).fields) {
        case Fields::none:
            break;
        case Fields::code: {
            const char16_t block = take();
            if (block != u'b' && block != u'-')
                return false;
            token.block = block == u'b';
            // The flag is followed by the code's content, which is read like any other single
            // text.
            [[fallthrough]];
        }
        case Fields::content:
        case Fields::href:
        case Fields::align: {
            const std::optional<QStringView> value = text();
            if (!value)
                return false;
            token.text = *value;
            break;
        }
        case Fields::image: {
            const std::optional<QStringView> source = text();
            // The alt text follows the source directly, so it can be read only once the source has
            // been. One check of `alt` then covers a failure of either.
            const std::optional<QStringView> alt = source ? text() : std::nullopt;
            if (!alt)
                return false;
            token.text = *source;
            token.alt = *alt;
            break;
        }
        case Fields::footnote: {
            if (!number(token.number) || !number(token.subId))
                return false;
            break;
        }
        case Fields::order:
        case Fields::level: {
            if (!number(token.number))
                return false;
            break;
        }
        case Fields::checkbox: {
            // One digit holds both Booleans: 0 is no checkbox, 1 an unchecked one and 2 a checked
            // one.
            const char16_t checkbox = take();
            if (checkbox < u'0' || checkbox > u'2')
                return false;
            token.hasCheckbox = checkbox != u'0';
            token.checked = checkbox == u'2';
            break;
        }
        case Fields::children: {
            const std::optional<qsizetype> count = counted();
            // The script writes a count of 0 at the nesting bound, so a larger one there is not
            // its output. Refusing it also bounds this function's recursion, whatever the text
            // says.
            if (!count || !fitsRemainingStream(*count) || (*count > 0 && level >= MarkdownTokenConverter::maximumDepth))
                return false;
            // Appended before its children, so that they follow it in the list. This case returns
            // on its own because the shared ending below would append the token a second time.
            const qsizetype index = m_list.append(token);
            for (qsizetype child = 0; child < *count; ++child) {
                if (!readToken(level + 1))
                    return false;
            }
            m_list.finish(index);
            return true;
        }
        }
        m_list.finish(m_list.append(token));
        return true;
    }

    QStringView m_stream;
    MarkdownTokenList& m_list;
    const CodeTable& m_codes;
    qsizetype m_position = 0;
};

} // namespace

// The single source of the codes: the reader's table and the script's are both made from it, so
// they always agree. Codes go by position: `text` is 'a', inlineContent 'b', paragraphOpen 'c'.
QChar MarkdownTokenStream::codeOf(MarkdownTokenType type)
{
    // The literal's closing zero is not a code, hence the - 1. A type added without a spare code
    // stops the build here instead of reading past the array.
    static_assert(std::size(typeCodes) - 1 >= std::size_t(Type::footnoteBlockClose) - std::size_t(Type::text) + 1,
        "every type needs a code");
    Q_ASSERT(type != Type::untyped && type != Type::other);
    return QChar(typeCodes[std::size_t(type) - std::size_t(Type::text)]);
}

// Answers the script that has the parser's tokens written as compact text. It calls the global
// `remarkable` when its parse() runs, so that object must exist in the context by then. The text
// is put together once and shared.
const QString& MarkdownTokenStream::script()
{
    static const QString script = [] {
        QString kinds;
        // Emits one line per type, for example kinds['text'] = { c: 'a', f: 1 }, where `f` is the
        // numeric value of the type's MarkdownTokenFields.
        for (const MarkdownTokenTypeInfo& info : MarkdownTokenTypes::all())
            kinds += QStringLiteral("  kinds['%1'] = { c: '%2', f: %3 };\n")
                         .arg(info.name, QString(codeOf(info.type)), QString::number(int(info.fields)));
        // `kinds` has no prototype, so a token type named like a built-in property, such as
        // "constructor", is not mistaken for a known one. What write() emits per field group has
        // to match readToken() step by step; a change to one needs the same change in the other.
        QString text = QStringLiteral(R"(
var quillmarkTokenStream = (function () {
  var kinds = Object.create(null);
@kinds@
  function isRecord(v) { return typeof v === 'object' && v !== null && !Array.isArray(v) && !(v instanceof Date); }
  function text(v) { return typeof v === 'string' ? v.length + ':' + v : '0:'; }
  function number(v) { return typeof v === 'number' ? v + ';' : ';'; }
  // One string per token, joined once; only the fields the type's tokens
  // carry are read.
  function write(t, level, out) {
    var type = t.type;
    if (typeof type !== 'string') {
      var json;
      try { json = JSON.stringify(t); } catch (e) { json = '{}'; }
      if (typeof json !== 'string') json = '{}';
      out.push('U' + json.length + ':' + json);
      return;
    }
    var kind = kinds[type];
    if (kind === undefined) { out.push('T' + type.length + ':' + type); return; }
    var c = kind.c;
    switch (kind.f) {
    case @content@: out.push(c + text(t.content)); return;
    case @href@: out.push(c + text(t.href)); return;
    case @align@: out.push(c + text(t.align)); return;
    case @code@: out.push(c + (t.block === true ? 'b' : '-') + text(t.content)); return;
    case @image@: out.push(c + text(t.src) + text(t.alt)); return;
    case @footnote@: out.push(c + number(t.id) + number(t.subId)); return;
    case @order@: out.push(c + number(t.order)); return;
    case @level@: out.push(c + number(t.hLevel)); return;
    case @checkbox@:
      var meta = t.checkboxMeta;
      out.push(c + (t.hasCheckbox !== true ? '0' : isRecord(meta) && meta.checked === true ? '2' : '1'));
      return;
    case @children@:
      var children = t.children;
      if (level >= @depth@ || !Array.isArray(children)) { out.push(c + '0:'); return; }
      out.push(c + children.length + ':');
      for (var i = 0; i < children.length; i++) {
        if (isRecord(children[i])) write(children[i], level + 1, out); else out.push('N');
      }
      return;
    default: out.push(c);
    }
  }
  return { parse: function (text, env) {
    var tokens = remarkable.parse(text, env);
    if (!Array.isArray(tokens)) return 'X';
    for (var i = 0; i < tokens.length; i++) { if (!isRecord(tokens[i])) return 'X'; }
    var out = ['L' + tokens.length + ':'];
    for (i = 0; i < tokens.length; i++) write(tokens[i], 0, out);
    return out.join('');
  } };
})();
)");
        text.replace(QStringLiteral("@kinds@"), kinds);
        // The `case` labels take their numbers from the enum itself, so reordering
        // MarkdownTokenFields cannot put the script and the reader out of step. A new group needs
        // a row here and a case in the script, or its tokens are written as a bare code.
        const struct {
            const char* placeholder;
            Fields fields;
        } numbers[] = { { "@content@", Fields::content }, { "@href@", Fields::href }, { "@align@", Fields::align },
            { "@code@", Fields::code }, { "@image@", Fields::image }, { "@footnote@", Fields::footnote },
            { "@order@", Fields::order }, { "@level@", Fields::level }, { "@checkbox@", Fields::checkbox },
            { "@children@", Fields::children } };
        for (const auto& number : numbers)
            text.replace(QLatin1String(number.placeholder), QString::number(int(number.fields)));
        // The converter never looks into children deeper than its bound.
        text.replace(QStringLiteral("@depth@"), QString::number(MarkdownTokenConverter::maximumDepth));
        return text;
    }();
    return script;
}

std::optional<MarkdownTokenList> MarkdownTokenStream::read(const QString& stream)
{
    MarkdownTokenList list;
    // Texts of the tokens are views into the stream, so the list keeps a reference to its
    // characters. They remain valid after the caller lets go of its own string.
    list.sources.append(stream);
    if (!StreamReader(stream, list).read())
        return std::nullopt;
    return list;
}
