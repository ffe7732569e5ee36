/*
 * Turns the markdown parser's flat token stream into a tree of MarkdownNode values. Tokens come
 * either from the text that the script in tokenStreamScript writes and TokenStreamReader decodes,
 * or from QVariant records read by tokenFromRecord; both paths yield the same MarkdownToken lists.
 * Converter then walks a list with a Cursor, and each container consumes tokens up to its own
 * close token. A token that does not fit becomes an unknown node while conversion goes on, whereas
 * a malformed text stream is rejected as a whole. The script, both readers and the converter share
 * the bound maximumDepth and must agree on it.
 */
#include "QMCore/Body/QMMarkdownParserTokenConverter.h"
#include "platform/foundation/VariantNumbers.h"

#include "QMCore/Logging/QMLog.h"

#include <QHash>
#include "platform/foundation/QMVariantJSON.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <optional>
#include <utility>

namespace {

using Kind = MarkdownNode::Kind;

// Tests the stored type instead of just calling toString, which would turn a number such as 5 into
// the text "5". A missing key gives an invalid QVariant and so an empty string.
QString stringField(const QVariantMap& token, const QString& key)
{
    const QVariant value = token.value(key);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

// Truncates toward zero, so 2.9 gives 2 and -2.9 gives -2. TokenStreamReader::number applies the
// same range, and the two must stay alike for both token sources to give equal tokens.
std::optional<int> intField(const QVariantMap& token, const QString& key)
{
    const QVariant value = token.value(key);
    if (!platform::variantHoldsNumber(value))
        return std::nullopt;
    const double number = value.toDouble();
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // refused as well. Casting a double outside the int range would be undefined behaviour.
    if (!(number >= -2147483648.0 && number <= 2147483647.0))
        return std::nullopt;
    return int(number);
}

// Accepts a real Boolean only; the number 1 or the text "true" counts as false, as the `=== true`
// tests in the script do.
bool boolField(const QVariantMap& token, const QString& key)
{
    const QVariant value = token.value(key);
    return value.typeId() == QMetaType::Bool && value.toBool();
}

// Cuts five characters and adds the close suffix: "em_open" becomes "em" and then "em_close". The
// ending is not checked, so callers must pass a type that ends in "_open".
QString closeTypeFor(const QString& openType)
{
    QString close = openType;
    // sizeof counts the terminating zero of the literal, hence the minus one.
    close.chop(int(sizeof("_open") - 1));
    return close + QStringLiteral("_close");
}

// Joins both numbers, with 0 for a missing one: id 2 and subId 1 give "2:1", id 2 alone gives
// "2:0". Footnotes, their links and their return links all use it, so equal numbers give the equal
// tags that tie them together.
QString tagIDOf(const MarkdownToken& token)
{
    return QString::number(token.id.value_or(0)) + QLatin1Char(':') + QString::number(token.subId.value_or(0));
}

// Types that a well-formed stream never brings to the end of Converter::convert, because the code
// for the enclosing construct consumes them first. The set only selects the wording of the warning
// there.
const QSet<QString>& handledElsewhereTypes()
{
    static const QSet<QString> types {
        QStringLiteral("blockquote_close"), QStringLiteral("bullet_list_close"), QStringLiteral("ordered_list_close"),
        QStringLiteral("del_close"),        QStringLiteral("em_close"),          QStringLiteral("mark_close"),
        QStringLiteral("strong_close"),     QStringLiteral("link_close"),        QStringLiteral("list_item_close"),
        QStringLiteral("heading_close"),    QStringLiteral("paragraph_close"),   QStringLiteral("footnote_close"),
        QStringLiteral("footnote_block_close"), QStringLiteral("inline"),        QStringLiteral("table_close"),
        QStringLiteral("thead_open"),       QStringLiteral("thead_close"),       QStringLiteral("tbody_open"),
        QStringLiteral("tbody_close"),      QStringLiteral("tr_close"),          QStringLiteral("th_close"),
        QStringLiteral("td_close"),
    };
    return types;
}

// Like the set above, this affects only which warning is logged; the resulting node is the same
// unknown node.
const QSet<QString>& disabledFeatureTypes()
{
    static const QSet<QString> types {
        QStringLiteral("abbr_open"), QStringLiteral("abbr_close"), QStringLiteral("dl_open"),  QStringLiteral("dl_close"),
        QStringLiteral("dt_open"),   QStringLiteral("dt_close"),   QStringLiteral("dd_open"),  QStringLiteral("dd_close"),
        QStringLiteral("ins_open"),  QStringLiteral("ins_close"),  QStringLiteral("sub"),      QStringLiteral("sup"),
    };
    return types;
}

// Container pairs whose children run to the matching close token. Asked of
// every token: compared, not hashed.
Kind simpleContainerKind(const QString& type, bool* found)
{
    // The close type is derived from the name by closeTypeFor, so an entry added here must end in
    // "_open" and have a partner ending in "_close".
    static const struct {
        QLatin1String type;
        Kind kind;
    } kinds[] = {
        { QLatin1String("blockquote_open"), Kind::blockQuote },
        { QLatin1String("del_open"), Kind::strikethrough },
        { QLatin1String("em_open"), Kind::emphasis },
        { QLatin1String("mark_open"), Kind::mark },
        { QLatin1String("strong_open"), Kind::strong },
        { QLatin1String("footnote_block_open"), Kind::footnoteSection },
    };
    for (const auto& entry : kinds) {
        if (type == entry.type) {
            *found = true;
            return entry.kind;
        }
    }
    *found = false;
    // The kind means nothing when `found` is false; callers must look at the flag.
    return Kind::unknown;
}

// The type names the parser uses, shared instead of copied for each token.
QString sharedTypeName(QStringView type)
{
    // QString shares its data on copy, so a token whose type is listed here costs no allocation
    // for the name. The list only saves memory: a type missing from it still works.
    static const QString names[] = {
        QStringLiteral("text"), QStringLiteral("inline"), QStringLiteral("paragraph_open"),
        QStringLiteral("paragraph_close"), QStringLiteral("softbreak"), QStringLiteral("hardbreak"),
        QStringLiteral("strong_open"), QStringLiteral("strong_close"), QStringLiteral("em_open"),
        QStringLiteral("em_close"), QStringLiteral("list_item_open"), QStringLiteral("list_item_close"),
        QStringLiteral("bullet_list_open"), QStringLiteral("bullet_list_close"), QStringLiteral("ordered_list_open"),
        QStringLiteral("ordered_list_close"), QStringLiteral("heading_open"), QStringLiteral("heading_close"),
        QStringLiteral("link_open"), QStringLiteral("link_close"), QStringLiteral("code"), QStringLiteral("fence"),
        QStringLiteral("blockquote_open"), QStringLiteral("blockquote_close"), QStringLiteral("mark_open"),
        QStringLiteral("mark_close"), QStringLiteral("del_open"), QStringLiteral("del_close"),
        QStringLiteral("table_open"), QStringLiteral("table_close"), QStringLiteral("thead_open"),
        QStringLiteral("thead_close"), QStringLiteral("tbody_open"), QStringLiteral("tbody_close"),
        QStringLiteral("tr_open"), QStringLiteral("tr_close"), QStringLiteral("th_open"), QStringLiteral("th_close"),
        QStringLiteral("td_open"), QStringLiteral("td_close"), QStringLiteral("hr"), QStringLiteral("image"),
        QStringLiteral("htmlblock"), QStringLiteral("htmltag"),
    };
    // The sizes are compared first, which rules out most names without looking at their
    // characters.
    for (const QString& name : names) {
        if (name.size() == type.size() && name == type)
            return name;
    }
    // An unlisted type gets its own copy, since the view points into the caller's stream.
    return type.toString();
}

// `level` counts the children lists above the record; the converter never
// looks into children deeper than its nesting bound, so they are not read.
MarkdownToken tokenFromRecord(const QVariantMap& record, int level = 0)
{
    MarkdownToken token;
    const QVariant type = record.value(QStringLiteral("type"));
    // The type is kept only when it is text. An empty text still counts as a type and later ends
    // as an invalid node type, not as a missing one.
    token.hasType = type.typeId() == QMetaType::QString;
    if (token.hasType)
        token.type = type.toString();
    else
        token.record = record;
    token.content = stringField(record, QStringLiteral("content"));
    token.href = stringField(record, QStringLiteral("href"));
    token.src = stringField(record, QStringLiteral("src"));
    token.alt = stringField(record, QStringLiteral("alt"));
    token.align = stringField(record, QStringLiteral("align"));
    token.id = intField(record, QStringLiteral("id"));
    token.subId = intField(record, QStringLiteral("subId"));
    token.order = intField(record, QStringLiteral("order"));
    token.hLevel = intField(record, QStringLiteral("hLevel"));
    token.block = boolField(record, QStringLiteral("block"));
    token.hasCheckbox = boolField(record, QStringLiteral("hasCheckbox"));
    // A missing or unusable checkboxMeta turns into an empty map, and the lookup in it gives
    // false.
    token.checked = boolField(record.value(QStringLiteral("checkboxMeta")).toMap(), QStringLiteral("checked"));
    // Level 0 is a token of the top list. At the bound the token's own fields are kept and its
    // children left out, the same cut that `level < %1` makes in the script.
    if (level >= MarkdownTokenConverter::maximumDepth)
        return token;
    const QVariantList children = record.value(QStringLiteral("children")).toList();
    token.children.reserve(children.size());
    // A child that is not a record becomes an empty map and so a token without a type, the
    // counterpart of 'N' in the text stream. It keeps its place among its siblings.
    for (const QVariant& child : children)
        token.children.append(tokenFromRecord(child.toMap(), level + 1));
    return token;
}

// A forward-only position in a token list. It is passed by reference through the converter, so
// what a nested container consumes is gone for the enclosing one too. It refers to the list
// without copying it: the list must outlive the cursor and stay unchanged, since peek and take
// return pointers into it.
class Cursor {
public:
    explicit Cursor(const QList<MarkdownToken>& tokens) : m_tokens(tokens) {}
    bool atEnd() const { return m_next >= m_tokens.size(); }
    // The next token without consuming it; null at the end.
    const MarkdownToken* peek() const { return atEnd() ? nullptr : &m_tokens.at(m_next); }
    // Consumes the next token; null at the end.
    const MarkdownToken* take() { return atEnd() ? nullptr : &m_tokens.at(m_next++); }

private:
    const QList<MarkdownToken>& m_tokens;
    qsizetype m_next = 0;
};

// A recursive descent over the tokens. Each step consumes one token, plus whatever belongs to it,
// and gives exactly one node. One Converter serves a whole conversion, including the children of
// inline tokens, so that its depth count covers the full nesting.
class Converter {
public:
    // Runs to the end of the list and stops at no close token; a stray one becomes an unknown node
    // among the others.
    QList<MarkdownNode> convertAll(Cursor& cursor)
    {
        QList<MarkdownNode> nodes;
        while (!cursor.atEnd())
            nodes.append(convertNext(cursor));
        return nodes;
    }

private:
    // Counts one level for as long as it lives, so each return path out of convertNext restores
    // the depth.
    struct DepthScope {
        explicit DepthScope(int& depth) : m_depth(depth) { ++m_depth; }
        ~DepthScope() { --m_depth; }
        int& m_depth;
    };

    // The cursor must not be at its end, because the taken token is used without a null test;
    // callers check with atEnd or peek first.
    MarkdownNode convertNext(Cursor& cursor)
    {
        const MarkdownToken& token = *cursor.take();
        // The token has already been consumed here, so the calling loops still move forward when
        // the bound is reached.
        if (m_depth >= MarkdownTokenConverter::maximumDepth)
            return MarkdownNode::makeUnknown(QStringLiteral("Nesting too deep"));
        DepthScope scope(m_depth);
        return convert(token, cursor);
    }

    // Converts tokens until one of type `closeType` has been consumed (or
    // the end); the nodes on the way.
    QList<MarkdownNode> convertUntil(Cursor& cursor, const QString& closeType)
    {
        QList<MarkdownNode> nodes;
        while (const MarkdownToken* next = cursor.peek()) {
            // A nested container of the same type does no harm: for open, open, close, close the
            // inner conversion consumes the first close, and this loop sees only the second.
            // Without any close token the container simply takes the rest of the list.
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
            // tagName drops the slash, so "</b>" gives "b" and matches. The search ends with the
            // current token list, which for inline HTML is the children of one inline token.
            if (next->type == QLatin1String("htmltag") && MarkdownTokenConverter::tagName(next->content) == name) {
                cursor.take();
                break;
            }
            nodes.append(convertNext(cursor));
        }
        return nodes;
    }

    // Uses a cursor of its own, so nothing inside the inline token can consume the tokens after
    // it, such as the paragraph's close token.
    QList<MarkdownNode> inlineChildren(const MarkdownToken& inlineToken)
    {
        Cursor cursor(inlineToken.children);
        return convertAll(cursor);
    }

    // `token` has already been taken and `cursor` stands right after it. Leaf types use the token
    // alone; container types go on consuming from the cursor until their close token.
    MarkdownNode convert(const MarkdownToken& token, Cursor& cursor)
    {
        if (!token.hasType) {
            QMLogWarn("Parsing markdown, found a node with no type. This is unexpected. %@", token.record);
            return MarkdownNode::makeUnknown(QStringLiteral("No type"));
        }
        const QString& type = token.type;

        bool simple = false;
        const Kind simpleKind = simpleContainerKind(type, &simple);
        if (simple)
            return MarkdownNode::container(simpleKind, convertUntil(cursor, closeTypeFor(type)));

        if (type == QLatin1String("bullet_list_open"))
            return MarkdownNode::makeBulletList(convertUntil(cursor, closeTypeFor(type)));
        if (type == QLatin1String("ordered_list_open"))
            return orderedList(token, cursor);
        if (type == QLatin1String("list_item_open"))
            return listItem(token, cursor);
        if (type == QLatin1String("tr_open"))
            return MarkdownNode::makeTableRow(convertUntil(cursor, closeTypeFor(type)));
        // The URL is tested before anything more is consumed. If it fails, only the open token is
        // used up, and the tokens of the link text are converted as siblings of the unknown node.
        if (type == QLatin1String("link_open")) {
            const QString& href = token.href;
            if (!MarkdownTokenConverter::isValidURL(href))
                return MarkdownNode::makeUnknown(QStringLiteral("Open link with invalid or missing url"));
            return MarkdownNode::makeLink(QUrl(href), convertUntil(cursor, closeTypeFor(type)));
        }
        // A missing id counts as 0, both for the footnote's number and within its tag.
        if (type == QLatin1String("footnote_open"))
            return MarkdownNode::makeFootnote(token.id.value_or(0), tagIDOf(token),
                                              convertUntil(cursor, closeTypeFor(type)));
        if (type == QLatin1String("image")) {
            const QString& src = token.src;
            if (!MarkdownTokenConverter::isValidURL(src))
                return MarkdownNode::makeUnknown(QStringLiteral("Markdown image with no source"));
            return MarkdownNode::makeImage(token.alt, QUrl(src));
        }
        // The parser's "code" type covers two cases, told apart by the block flag; a "fence" is a
        // block regardless of the flag.
        if (type == QLatin1String("code"))
            return MarkdownNode::textual(token.block ? Kind::codeBlock : Kind::inlineCode, token.content);
        if (type == QLatin1String("fence"))
            return MarkdownNode::textual(Kind::codeBlock, token.content);
        if (type == QLatin1String("text"))
            return MarkdownNode::textual(Kind::text, token.content);
        if (type == QLatin1String("footnote_ref"))
            return MarkdownNode::makeFootnoteLink(token.id.value_or(0), tagIDOf(token));
        if (type == QLatin1String("footnote_anchor"))
            return MarkdownNode::makeFootnoteReturnLink(tagIDOf(token));
        // Soft and hard line breaks give the same node, so a soft break in the source shows as a
        // line break too.
        if (type == QLatin1String("hardbreak") || type == QLatin1String("softbreak"))
            return MarkdownNode::plain(Kind::hardbreak);
        if (type == QLatin1String("hr"))
            return MarkdownNode::plain(Kind::hr);
        if (type == QLatin1String("heading_open"))
            return heading(token, cursor);
        if (type == QLatin1String("paragraph_open"))
            return paragraph(cursor);
        if (type == QLatin1String("table_open"))
            return table(cursor);
        if (type == QLatin1String("th_open") || type == QLatin1String("td_open"))
            return tableCell(token, type, cursor);
        // A block whose first tag is hr, with or without attributes, becomes a rule; other HTML
        // blocks keep their source text.
        if (type == QLatin1String("htmlblock")) {
            const QString& content = token.content;
            if (MarkdownTokenConverter::tagName(content) == QLatin1String("hr"))
                return MarkdownNode::plain(Kind::hr);
            return MarkdownNode::textual(Kind::htmlBlock, content);
        }
        if (type == QLatin1String("htmltag"))
            return inlineHTML(token.content, cursor);

        // No branch above knew the type. The tests below only choose the warning; each case ends
        // in the same unknown node, which names the type.
        if (handledElsewhereTypes().contains(type))
            QMLogWarn("Found a node (%@) that should have been handled already. Perhaps the node structure is wrong?",
                      type);
        else if (disabledFeatureTypes().contains(type))
            QMLogWarn("Markdown node type found for a feature we don't have enabled! %@", type);
        else
            QMLogWarn("Unhandled markdown node type: %@", type);
        return MarkdownNode::makeUnknown(QStringLiteral("Invalid node type found: ") + type);
    }

    // Numbers the items after converting them, since a list item token does not know its place.
    // With order 3, the items at positions 0 and 1 get 3 and 4; without an order the list starts
    // at 1.
    MarkdownNode orderedList(const MarkdownToken& token, Cursor& cursor)
    {
        const int startAt = token.order.value_or(1);
        QList<MarkdownNode> items = convertUntil(cursor, QStringLiteral("ordered_list_close"));
        for (qsizetype position = 0; position < items.size(); ++position) {
            // `position` counts all nodes of the list, but only list items have an index to fill
            // in.
            if (items[position].kind == Kind::listItem)
                items[position].index = startAt + int(position);
        }
        return MarkdownNode::makeOrderedList(startAt, std::move(items));
    }

    // The index is left unset here; orderedList fills it in, and in a bullet list it stays unset.
    MarkdownNode listItem(const MarkdownToken& token, Cursor& cursor)
    {
        // Three states: no value means that the item has no checkbox, otherwise the value says
        // whether it is ticked. The checked flag is ignored when there is no checkbox.
        std::optional<bool> isChecked;
        if (token.hasCheckbox)
            isChecked = token.checked;
        return MarkdownNode::makeListItem(std::nullopt, isChecked, convertUntil(cursor, QStringLiteral("list_item_close")));
    }

    // Expects the inline token directly after heading_open, then the close token. The inline
    // token's children hold the heading's text. Without a level the heading gets level 1.
    MarkdownNode heading(const MarkdownToken& token, Cursor& cursor)
    {
        const MarkdownToken* inlineToken = cursor.take();
        if (!inlineToken || inlineToken->type != QLatin1String("inline"))
            return MarkdownNode::makeUnknown(QStringLiteral("No inline node after heading_open"));
        QList<MarkdownNode> children = inlineChildren(*inlineToken);
        cursor.take(); // heading_close
        return MarkdownNode::makeHeading(token.hLevel.value_or(1), std::move(children));
    }

    MarkdownNode paragraph(Cursor& cursor)
    {
        const MarkdownToken* inlineToken = cursor.take();
        if (!inlineToken || inlineToken->type != QLatin1String("inline"))
            return MarkdownNode::makeUnknown(QStringLiteral("Paragraph open without following inline node"));
        // Converted from the inline token's own children, so the cursor stands directly behind the
        // inline token afterwards.
        QList<MarkdownNode> children = inlineChildren(*inlineToken);
        // A footnote's return link stands between the inline token and paragraph_close. It is
        // moved to the end of the paragraph's children; only after that is the next token the
        // close token.
        if (const MarkdownToken* next = cursor.peek(); next && next->type == QLatin1String("footnote_anchor"))
            children.append(convertNext(cursor));
        cursor.take(); // paragraph_close
        return MarkdownNode::container(Kind::paragraph, std::move(children));
    }

    // Accepts one fixed order: thead_open, a header row, thead_close, tbody_open, the body rows,
    // tbody_close and table_close. At the first mismatch it returns the unknown node, and the
    // tokens taken so far are not put back.
    MarkdownNode table(Cursor& cursor)
    {
        const MarkdownNode invalid = MarkdownNode::makeUnknown(QStringLiteral("Invalid table"));
        const MarkdownToken* head = cursor.take();
        // The atEnd test is needed for the convertNext below, which must not be called without a
        // token left.
        if (!head || head->type != QLatin1String("thead_open") || cursor.atEnd())
            return invalid;
        // The row converts itself through tr_open and consumes its tr_close, so the next token
        // should be thead_close.
        MarkdownNode headerRow = convertNext(cursor);
        if (headerRow.kind != Kind::tableRow)
            return invalid;
        const MarkdownToken* headClose = cursor.take();
        if (!headClose || headClose->type != QLatin1String("thead_close"))
            return invalid;
        const MarkdownToken* body = cursor.take();
        if (!body || body->type != QLatin1String("tbody_open"))
            return invalid;
        QList<MarkdownNode> rows = convertUntil(cursor, QStringLiteral("tbody_close"));
        cursor.take(); // table_close
        // Only the cells of the header row are passed on; the body rows stay whole nodes.
        return MarkdownNode::makeTable(std::move(headerRow.cells), std::move(rows));
    }

    // Serves both th_open and td_open. `type` is used to derive the matching close token, so a
    // header cell closed by td_close is refused.
    MarkdownNode tableCell(const MarkdownToken& token, const QString& type, Cursor& cursor)
    {
        const MarkdownToken* inlineToken = cursor.take();
        if (!inlineToken || inlineToken->type != QLatin1String("inline"))
            return MarkdownNode::makeUnknown(QStringLiteral("Table header open without inline node"));
        QList<MarkdownNode> children = inlineChildren(*inlineToken);
        const MarkdownToken* close = cursor.take();
        if (!close || close->type != closeTypeFor(type))
            return MarkdownNode::makeUnknown(QStringLiteral("No close tag for table header"));
        const QString& align = token.align;
        // A missing or unknown alignment text leaves the natural alignment.
        MarkdownNode::Alignment alignment = MarkdownNode::Alignment::natural;
        if (align == QLatin1String("left"))
            alignment = MarkdownNode::Alignment::left;
        else if (align == QLatin1String("right"))
            alignment = MarkdownNode::Alignment::right;
        else if (align == QLatin1String("center"))
            alignment = MarkdownNode::Alignment::center;
        return MarkdownNode::makeTableCell(alignment, std::move(children));
    }

    // Builds a node from one inline tag. Paired tags such as b, i, cite and a collect what follows
    // up to the next tag of that name, while hr, br and img stand alone.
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
            // The lazy match stops at the first closing quote: in src="a.png" alt="b" it captures
            // a.png and not the text up to the last quote.
            static const QRegularExpression sourcePattern(QStringLiteral("src=\"(.*?)\""));
            static const QRegularExpression titlePattern(QStringLiteral("(alt|title)=\"(.*?)\""));
            const QRegularExpressionMatch source = sourcePattern.match(html);
            if (!source.hasMatch())
                return MarkdownNode::makeUnknown(QStringLiteral("Html image with no image source"));
            const QString src = source.captured(1);
            if (!MarkdownTokenConverter::isValidURL(src))
                return MarkdownNode::textual(Kind::htmlTag, html);
            // Group 1 is the attribute's name and group 2 its text. Whichever of alt and title
            // comes first is used, and with neither the image gets an empty text.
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
        // A tag not handled above is shown as code, with its source text unchanged.
        return MarkdownNode::textual(Kind::inlineCode, html);
    }

    int m_depth = 0;
};

// The compact text form of a token stream (made by tokenStreamScript()):
//   stream   'X' (no tokens) | 'L' count ':' token*
//   token    'N' (a child that is not a record)
//            | 'U' length ':' JSON (a record without a text type)
//            | 'T' length ':' type field* '.'
//   field    one of "chsag" length ':' text (content, href, src, alt,
//            align) | one of "ijol" number ';' (id, subId, order, hLevel)
//            | 'b' | 'k' | 'x' (block, hasCheckbox, checkboxMeta.checked
//            true) | 'C' count ':' token* (children)
// Lengths count UTF-16 units, as both sides' strings do.
class TokenStreamReader {
public:
    // Holds a view, so the stream's text must outlive the reader. The tokens it returns copy their
    // text and do not depend on the stream.
    explicit TokenStreamReader(QStringView stream) : m_stream(stream) {}

    // Gives the tokens only when the whole stream is well formed. In "L1:T4:textc2:hi." the count
    // is 1, the type has 4 characters, "text", and the content has 2, "hi"; the dot ends the token
    // at position 16, the end of the stream. An empty result means a malformed stream, which
    // differs from an empty list.
    std::optional<QList<MarkdownToken>> read()
    {
        QList<MarkdownToken> tokens;
        // 'X' must stand alone. It gives an empty list, not a failure.
        if (take() == u'X')
            return m_position == m_stream.size() ? std::optional(tokens) : std::nullopt;
        // The test for 'X' consumed the first character, so the position goes back before 'L' is
        // looked for.
        m_position = 0;
        if (take() != u'L')
            return std::nullopt;
        const std::optional<qsizetype> count = counted();
        if (!count || !fitsRemainingStream(*count))
            return std::nullopt;
        tokens.reserve(*count);
        for (qsizetype index = 0; index < *count; ++index) {
            std::optional<MarkdownToken> token = readToken(0);
            if (!token)
                return std::nullopt;
            tokens.append(std::move(*token));
        }
        // Text left over after the counted tokens means that the count or a length was wrong, so
        // the result is discarded.
        if (m_position != m_stream.size())
            return std::nullopt;
        return tokens;
    }

private:
    // Every token takes at least one character, so a count beyond what is
    // left cannot be true and must not size an allocation.
    bool fitsRemainingStream(qsizetype count) const { return count <= m_stream.size() - m_position; }

    // Gives a zero character at the end. No marker of the format is zero, so a stream that is cut
    // short fails in the caller's comparison without an extra end test.
    char16_t take() { return m_position < m_stream.size() ? m_stream[m_position++].unicode() : u'\0'; }

    // Digits up to ':'.
    std::optional<qsizetype> counted()
    {
        qsizetype value = 0;
        bool any = false;
        while (m_position < m_stream.size()) {
            const char16_t c = m_stream[m_position++].unicode();
            // At least one digit is needed: "12:" gives 12, while ":" alone is malformed.
            if (c == u':')
                return any ? std::optional(value) : std::nullopt;
            // No count or length can exceed the stream's size. Testing the value before the next
            // multiplication also keeps a long run of digits from overflowing.
            if (c < u'0' || c > u'9' || value > m_stream.size())
                return std::nullopt;
            value = value * 10 + (c - u'0');
            any = true;
        }
        return std::nullopt;
    }

    // Reads a length, a colon and that many characters. As the length marks the end, the text may
    // contain colons, dots or semicolons without any escaping.
    std::optional<QStringView> text()
    {
        const std::optional<qsizetype> length = counted();
        // Compares with what is left instead of adding the length to the position, so the test
        // cannot overflow.
        if (!length || *length > m_stream.size() - m_position)
            return std::nullopt;
        const QStringView piece = m_stream.mid(m_position, *length);
        m_position += *length;
        return piece;
    }

    // A number up to ';': kept when it fits an int (truncated), as records
    // keep it.
    std::optional<std::optional<int>> number()
    {
        // The outer optional is empty when the stream is malformed, the inner one when the number
        // is readable as a field but not usable as an int. "2.9;" gives 2, and "NaN;" gives no
        // value while reading goes on.
        const qsizetype end = m_stream.indexOf(u';', m_position);
        if (end < 0)
            return std::nullopt;
        bool ok = false;
        const double value = m_stream.mid(m_position, end - m_position).toDouble(&ok);
        // Moved past the semicolon before the value is judged, so that the next field is read
        // correctly even after an unusable number.
        m_position = end + 1;
        if (!ok || !(value >= -2147483648.0 && value <= 2147483647.0))
            return std::optional<int>();
        return std::optional<int>(int(value));
    }

    // `level` is 0 for a token of the top list and grows by one with each children list, as in
    // tokenFromRecord.
    std::optional<MarkdownToken> readToken(int level)
    {
        MarkdownToken token;
        const char16_t kind = take();
        // The default token has hasType false and an empty record, just what tokenFromRecord makes
        // of a child that is not a record.
        if (kind == u'N')
            return token;
        if (kind == u'U') {
            const std::optional<QStringView> json = text();
            if (!json)
                return std::nullopt;
            const QMResult<QVariant> record = qm_VariantFromJSONText(json->toUtf8());
            // JSON that does not parse gives an empty record and not a failure: the record serves
            // only the warning, and its length was already consumed correctly.
            token.record = record ? record->toMap() : QVariantMap();
            return token;
        }
        if (kind != u'T')
            return std::nullopt;
        const std::optional<QStringView> type = text();
        if (!type)
            return std::nullopt;
        token.type = sharedTypeName(*type);
        token.hasType = true;
        // Fields may come in any order, each named by one character, until the dot. A field that
        // is absent keeps the default of MarkdownToken.
        for (;;) {
            const char16_t field = take();
            switch (field) {
            case u'.':
                return token;
            case u'c':
            case u'h':
            case u's':
            case u'a':
            case u'g': {
                const std::optional<QStringView> value = text();
                if (!value)
                    return std::nullopt;
                // The marker picks the member to fill, so the five text fields share one way of
                // reading.
                QString& target = field == u'c'   ? token.content
                                  : field == u'h' ? token.href
                                  : field == u's' ? token.src
                                  : field == u'a' ? token.alt
                                                  : token.align;
                target = value->toString();
                break;
            }
            case u'i':
            case u'j':
            case u'o':
            case u'l': {
                const std::optional<std::optional<int>> value = number();
                if (!value)
                    return std::nullopt;
                std::optional<int>& target = field == u'i'   ? token.id
                                             : field == u'j' ? token.subId
                                             : field == u'o' ? token.order
                                                             : token.hLevel;
                // An unusable number is stored as no value, the same as a missing field.
                target = *value;
                break;
            }
            case u'b':
                token.block = true;
                break;
            case u'k':
                token.hasCheckbox = true;
                break;
            case u'x':
                token.checked = true;
                break;
            case u'C': {
                const std::optional<qsizetype> count = counted();
                // The script writes no children at the bound, so finding some there means a
                // malformed stream. The test also limits how deep this function calls itself.
                if (!count || !fitsRemainingStream(*count) || level >= MarkdownTokenConverter::maximumDepth)
                    return std::nullopt;
                token.children.reserve(*count);
                for (qsizetype index = 0; index < *count; ++index) {
                    std::optional<MarkdownToken> child = readToken(level + 1);
                    if (!child)
                        return std::nullopt;
                    token.children.append(std::move(*child));
                }
                break;
            }
            default:
                // Reached by an unknown marker and by the zero that take gives at the end, so a
                // token without its closing dot is refused.
                return std::nullopt;
            }
        }
    }

    QStringView m_stream;
    // Only moves forward, apart from the one reset in read, and never passes the size of the
    // stream.
    qsizetype m_position = 0;
};

} // namespace

// Defines the global quillmarkTokenStream, whose parse method calls the global `remarkable` and
// returns the stream as one string, in the format TokenStreamReader reads. `remarkable` must exist
// when parse is called, not yet when this script is evaluated. A change to the format has to be
// made on both sides.
const QString& MarkdownTokenConverter::tokenStreamScript()
{
    // The depth bound matches maximumDepth: the converter never looks into
    // children deeper than that.
    static const QString script = QStringLiteral(R"(
var quillmarkTokenStream = (function () {
  function isRecord(v) { return typeof v === 'object' && v !== null && !Array.isArray(v) && !(v instanceof Date); }
  // One string per token, joined once; fields read by name, not through a
  // table, so the engine's property caches stay fast.
  function write(t, level, out) {
    var type = t.type;
    if (typeof type !== 'string') {
      var json;
      try { json = JSON.stringify(t); } catch (e) { json = '{}'; }
      if (typeof json !== 'string') json = '{}';
      out.push('U' + json.length + ':' + json);
      return;
    }
    var s = 'T' + type.length + ':' + type;
    var v = t.content;
    if (typeof v === 'string') s += 'c' + v.length + ':' + v;
    v = t.href;
    if (typeof v === 'string') s += 'h' + v.length + ':' + v;
    v = t.src;
    if (typeof v === 'string') s += 's' + v.length + ':' + v;
    v = t.alt;
    if (typeof v === 'string') s += 'a' + v.length + ':' + v;
    v = t.align;
    if (typeof v === 'string') s += 'g' + v.length + ':' + v;
    v = t.id;
    if (typeof v === 'number') s += 'i' + v + ';';
    v = t.subId;
    if (typeof v === 'number') s += 'j' + v + ';';
    v = t.order;
    if (typeof v === 'number') s += 'o' + v + ';';
    v = t.hLevel;
    if (typeof v === 'number') s += 'l' + v + ';';
    if (t.block === true) s += 'b';
    if (t.hasCheckbox === true) s += 'k';
    v = t.checkboxMeta;
    if (isRecord(v) && v.checked === true) s += 'x';
    var children = t.children;
    if (level < %1 && Array.isArray(children)) {
      out.push(s + 'C' + children.length + ':');
      for (var i = 0; i < children.length; i++) {
        if (isRecord(children[i])) write(children[i], level + 1, out); else out.push('N');
      }
      out.push('.');
      return;
    }
    out.push(s + '.');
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
)").arg(maximumDepth);
    // Built once. arg puts maximumDepth in place of %1, so the script must not contain another
    // percent sign followed by a digit.
    return script;
}

// An empty optional means a malformed stream. Both 'X' and "L0:" give an empty list.
std::optional<QList<MarkdownToken>> MarkdownTokenConverter::tokensFromStream(QStringView stream)
{
    return TokenStreamReader(stream).read();
}

// All or nothing: a result that is not a list, or a single entry that is not a record, gives no
// nodes at all. The script follows the same rule when it answers 'X'.
QList<MarkdownNode> MarkdownTokenConverter::nodesFromParseResult(const QVariant& parseResult)
{
    if (parseResult.typeId() != QMetaType::QVariantList)
        return {};
    QList<MarkdownToken> tokens;
    const QVariantList values = parseResult.toList();
    tokens.reserve(values.size());
    for (const QVariant& value : values) {
        if (value.typeId() != QMetaType::QVariantMap)
            return {};
        tokens.append(tokenFromRecord(value.toMap()));
    }
    return nodes(tokens);
}

QList<MarkdownNode> MarkdownTokenConverter::nodes(const QList<QVariantMap>& records)
{
    QList<MarkdownToken> tokens;
    tokens.reserve(records.size());
    for (const QVariantMap& record : records)
        tokens.append(tokenFromRecord(record));
    return nodes(tokens);
}

// The other ways in end here. A new Converter starts at depth 0 for each call, and the tokens are
// needed only until the call returns.
QList<MarkdownNode> MarkdownTokenConverter::nodes(const QList<MarkdownToken>& tokens)
{
    Cursor cursor(tokens);
    Converter converter;
    return converter.convertAll(cursor);
}

// Strips the brackets and slashes and takes the first word: "</b>" gives "b", "<br/>" gives "br"
// and "<a href=...>" gives "a". Removing slashes inside attributes does no harm, since only the
// first word is returned. Opening and closing tags give the same name, and text without a word
// gives an empty string.
QString MarkdownTokenConverter::tagName(const QString& html)
{
    QString stripped = html;
    stripped.remove(QLatin1Char('<'));
    stripped.remove(QLatin1Char('>'));
    stripped.remove(QLatin1Char('/'));
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    const QStringList pieces = stripped.trimmed().split(whiteSpace, Qt::SkipEmptyParts);
    return pieces.isEmpty() ? QString() : pieces.first();
}

// Strict mode refuses text that QUrl would otherwise repair, while a relative reference still
// passes. The callers build their QUrl from the text only after this test.
bool MarkdownTokenConverter::isValidURL(const QString& text)
{
    if (text.isEmpty())
        return false;
    return QUrl(text, QUrl::StrictMode).isValid();
}
